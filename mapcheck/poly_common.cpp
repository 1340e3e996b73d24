#include "mapcheck/poly_common.h"

#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::mapcheck::poly {

host::DocumentPtr OpenDrawing() {
  host::ResumeNext step;
  auto doc = step.value([] {
    if (!host::AcadApp()) host::Raise(host::kObjectRequired, "AcadApp");
    return host::AcadApp()->ActiveDocument();
  });
  if (doc && *doc) return *doc;
  platform::MsgBox("没有打开的图形！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
  return nullptr;
}

host::SelectionSetPtr SelectOnScreen(const std::string& setName, std::int16_t code, const std::string& value) {
  host::SelectionSetPtr set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return nullptr;
  host::ResumeNext step;
  step([&] {
    set->SelectOnScreen(shell::MaiMod::BuildFilter({host::Variant(std::int32_t{code}), host::Variant(value)}));
  });
  return set;
}

host::Entities Members(const host::SelectionSetPtr& set) {
  host::Entities out;
  if (!set) return out;
  host::ResumeNext step;
  const int n = step.value([&] { return set->Count(); }).value_or(0);
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    if (auto e = step.value([&] { return set->Item(i); }); e && *e) out.push_back(*e);
  return out;
}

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

host::EntityPtr AddUpwardFlag(host::Document& doc, double x, double y) {
  host::ResumeNext step;
  return step.value([&] { return doc.ModelSpace()->AddPolyline({x, 0, 0, x, y, 0}); }).value_or(nullptr);
}

host::EntityPtr AddDownwardFlag(host::Document& doc, double x, double y) {
  host::ResumeNext step;
  return step.value([&] { return doc.ModelSpace()->AddLightWeightPolyline({x, y, x, 0}); }).value_or(nullptr);
}

std::vector<double> ProbePolygon(host::Utility& util, const host::Point3& centre, double radius) {
  constexpr double kDegree = 0.01745;
  std::vector<double> probe;
  probe.reserve(36);
  host::ResumeNext step;
  for (int a = 0; a <= 330; a += 30) {
    auto p = step.value([&] { return util.PolarPoint(centre, a * kDegree, radius); });
    if (!p) return {};
    probe.insert(probe.end(), {p->x, p->y, 0.0});
  }
  return probe;
}

void ZoomAbout(const host::Point3& p, double half) {
  host::ResumeNext step;
  step([&] { host::AutoAcadApp().ZoomWindow({p.x - half, p.y - half, 0}, {p.x + half, p.y + half, 0}); });
}

}  // namespace dravik::mapcheck::poly
