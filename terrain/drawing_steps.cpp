#include "terrain/drawing_steps.h"

#include "shell/host/error.h"

namespace dravik::terrain {

host::LayerPtr EnsureLayer(const host::DocumentPtr& doc, const std::string& name) {
  if (!doc) return nullptr;
  host::ResumeNext step;
  return step.value([&] { return doc->Layers().Add(name); }).value_or(nullptr);
}

std::string KindOf(const host::EntityPtr& entity) {
  if (!entity) return {};
  host::ResumeNext step;
  return step.value([&] { return entity->ObjectName(); }).value_or("");
}

}  // namespace dravik::terrain
