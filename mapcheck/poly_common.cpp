#include "mapcheck/poly_common.h"

#include "mapcheck/window_link.h"
#include "platform/services.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"

namespace dravik::mapcheck::poly {

std::optional<PolylineVertices> ReadVertices(const host::Entity& polyline) {
  host::ResumeNext step;
  auto kind = step.value([&] { return polyline.ObjectName(); });
  if (!kind) return std::nullopt;
  PolylineVertices v;
  std::size_t stride = 0;
  if (*kind == kLwPolyline) {
    stride = 2;
    v.lightweight = true;
  } else if (*kind == k2dPolyline || *kind == k3dPolyline) {
    stride = 3;
  } else {
    return std::nullopt;
  }
  auto coords = step.value([&] { return polyline.Coordinates(); });
  if (!coords) return std::nullopt;
  v.points.reserve(coords->size() / stride);
  for (std::size_t i = 0; i + stride <= coords->size(); i += stride)
    v.points.push_back({(*coords)[i], (*coords)[i + 1], stride == 3 ? (*coords)[i + 2] : 0.0});
  return v;
}

namespace {

// Calls visit(k) for k from 0 to count - 1 (above).
bool Walk(std::size_t count, const std::function<void(std::size_t)>& visit) {
  LoopProgress progress(count);
  for (std::size_t k = 0; k < count; ++k) {
    if (shell::MaiMod::EscAbort()) {
      platform::MsgBox("被用户中断！", platform::Icon::Critical, platform::Buttons::Ok, "提示");
      return false;
    }
    visit(k);
    progress.Step();
  }
  return true;
}

}  // namespace

bool WalkWithProgress(const host::Entities& entities, const std::function<void(const host::EntityPtr&)>& visit) {
  return Walk(entities.size(), [&](std::size_t k) { visit(entities[k]); });
}

bool WalkWithProgress(const host::SelectionSetPtr& set, const std::function<void(int, const host::EntityPtr&)>& visit) {
  return Walk(static_cast<std::size_t>(shell::CountOf(set)), [&](std::size_t k) {
    host::ResumeNext step;
    const int index = static_cast<int>(k);
    if (auto e = step.value([&] { return set->Item(index); }); e && *e) visit(index, *e);
  });
}

}  // namespace dravik::mapcheck::poly
