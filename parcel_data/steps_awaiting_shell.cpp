/*
 * Both steps run their host call through host::ResumeNext, so a failure ends as an empty kind or a
 * skipped layer, not an error for the caller.
 */
#include "parcel_data/steps_awaiting_shell.h"

#include "shell/host/error.h"

namespace dravik::parcel_data {

std::string KindOf(const host::EntityPtr& entity) {
  if (!entity) return {};
  host::ResumeNext step;
  return step.value([&] { return entity->ObjectName(); }).value_or("");
}

void EnsureLayer(const host::DocumentPtr& doc, const std::string& name) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Layers().Add(name); });
}

}  // namespace dravik::parcel_data
