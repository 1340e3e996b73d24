#include "settlement/house_steps.h"

#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::settlement {

host::DocumentPtr ConnectedDocument(const host::ConnectForm& form) {
  if (!host::ConnectPreamble(form)) return nullptr;
  auto doc = ActiveDocument();
  // Without a drawing every step would fail in silence; the user would take
  // the quiet end for a finished run.
  if (!doc) platform::MsgBox("没有打开的图形！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
  return doc;
}

host::Entities SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] { set->SelectOnScreen(filter); })) return {};
  return Items(set);
}

host::SelectionFilter Filter(const std::vector<std::pair<std::int16_t, std::string>>& pairs) {
  host::SelectionFilter f;
  for (const auto& [code, value] : pairs) {
    f.codes.push_back(code);
    f.values.emplace_back(value);
  }
  return f;
}

host::SelectionFilter OutlineFilter(const std::string& layers) {
  return Filter({{0, "POLYLINE,lwPOLYLINE"}, {8, layers}});
}

std::optional<std::string> FeatureCode(const host::Entity& entity) {
  host::ResumeNext step;
  auto data = step.value([&] { return entity.GetXData(""); });
  if (!data || data->size() < 2) return std::nullopt;
  return host::VarToString(data->values[1]);
}

host::XDataArrays CodeRecord(const std::string& code) {
  host::XDataArrays record;
  record.push(1001, std::string(kRadoz));
  record.push(1000, code);
  return record;
}

void Prompt(host::Document& doc, std::string_view text) {
  host::ResumeNext step;
  step([&] { doc.Utility().Prompt(std::string(text)); });
}

std::optional<std::string> Ask(host::Document& doc, const std::string& question) {
  host::ResumeNext step;
  return step.value([&] { return doc.Utility().GetString(false, question); });
}

void ZoomWindow(const host::Point3& lower, const host::Point3& upper, double margin) {
  host::ResumeNext step;
  step([&] {
    host::AutoAcadApp().ZoomWindow({lower.x - margin, lower.y - margin, 0}, {upper.x + margin, upper.y + margin, 0});
  });
}

std::optional<Box> BoundingBox(const host::Entity& entity) {
  Box box;
  host::ResumeNext step;
  if (!step([&] { entity.GetBoundingBox(box.min, box.max); })) return std::nullopt;
  return box;
}

std::optional<Box> ZoomToEntity(const host::Entity& entity, double margin) {
  auto box = BoundingBox(entity);
  if (box) ZoomWindow(box->min, box->max, margin);
  return box;
}

host::EntityPtr AddFlagLine(host::Document& doc, double x, double y) {
  host::ResumeNext step;
  auto line = step.value([&] { return doc.ModelSpace()->AddPolyline({x, 0, 0, x, y, 0}); });
  if (!line || !*line) return nullptr;
  step([&] { (*line)->Update(); });
  return *line;
}

std::optional<host::Point3> FirstVertex(const host::Entity& polyline) {
  host::ResumeNext step;
  const auto coords = step.value([&] { return polyline.Coordinates(); });
  if (!coords || coords->size() < 2) return std::nullopt;
  return host::Point3{(*coords)[0], (*coords)[1], 0};
}

std::vector<host::Point3> Vertices(const host::Entity& polyline) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return polyline.ObjectName(); });
  const auto coords = step.value([&] { return polyline.Coordinates(); });
  if (!kind || !coords) return {};
  // Old-style polylines hold x, y, z triples; their outline is the x, y of
  // each vertex, as for a lightweight one.
  const std::size_t stride = *kind == "AcDbPolyline" ? 2 : 3;
  std::vector<host::Point3> out;
  for (std::size_t i = 0; i + 1 < coords->size(); i += stride) out.push_back({(*coords)[i], (*coords)[i + 1], 0});
  return out;
}

std::vector<double> PolygonOf(const std::vector<host::Point3>& vertices) {
  std::vector<double> out;
  out.reserve(vertices.size() * 3);
  for (const auto& v : vertices) out.insert(out.end(), {v.x, v.y, 0});
  return out;
}

}  // namespace dravik::settlement
