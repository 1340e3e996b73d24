#include "cass_aids/coordinate_notes.h"

#include "cass_aids/cass_steps.h"
#include "platform/basic_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::cass_aids {

namespace basic = platform::basic;

// ---------------------------------------------------------------------------
// 标线坐标 [引线式]
// ---------------------------------------------------------------------------

LeaderLabel LayoutLeaderLabel(double x, double y, double px, double py, double k) {
  // The tail is as long as the east coordinate's text plus four characters.
  const std::string east = basic::Format(x, "0.000");
  const double tail = double(basic::Len(east) + 4) * k;
  // A point left of the vertex takes the tail to the left, the texts
  // starting at its far end; a point right of it (or straight above or
  // below it) to the right, the texts starting at the point.
  const bool left = px < x;
  const double tailEnd = left ? px - tail : px + tail;
  const double textStart = left ? px - tail : px;
  LeaderLabel label;
  label.leader = {x, y, 0, px, py, 0, tailEnd, py, 0};
  label.north = "X=" + basic::Format(y, "0.000");
  label.east = "Y=" + east;
  label.northAt = {textStart, py + k, 0};
  label.eastAt = {textStart, py - 2.4 * k, 0};
  label.height = 1.2 * k;
  return label;
}

namespace {

constexpr const char* kLeaderLayer = "ZB_ZJ";

// The vertices of a picked lightweight polyline as x, y pairs; nothing for
// any other kind.
std::vector<double> PolylineVertices(host::ResumeNext& step, const host::EntityPtr& e) {
  if (step.value([&] { return e->ObjectName(); }).value_or("") != "AcDbPolyline") return {};
  return step.value([&] { return e->Coordinates(); }).value_or(std::vector<double>{});
}

// The three entities of one vertex's label: leader, north text, east text.
host::Entities DrawLeaderLabel(host::ResumeNext& step, const host::BlockPtr& ms, const LeaderLabel& label) {
  host::Entities drawn;
  auto keep = [&](const std::optional<host::EntityPtr>& e) {
    if (e && *e) drawn.push_back(*e);
  };
  keep(step.value([&] { return ms->AddPolyline(label.leader); }));
  keep(step.value([&] { return ms->AddText(label.north, label.northAt, label.height); }));
  keep(step.value([&] { return ms->AddText(label.east, label.eastAt, label.height); }));
  return drawn;
}

}  // namespace

void LeaderCoordinateNotes() {
  // Skip a failing step and go on.  Without a CAD nothing is shown: the
  // pick fails and the command ends.
  host::ConnectPreamble({.showBox = false, .maximise = false});
  host::ResumeNext step;
  const auto doc = step.value([] { return RequiredDocument(); }).value_or(nullptr);
  if (!doc) return;
  host::Utility& util = doc->Utility();

  host::Point3 at;
  const auto picked = step.value([&] { return util.GetEntity(at, "选择多义线："); });
  if (!picked || !*picked) return;
  const std::vector<double> xy = PolylineVertices(step, *picked);
  if (xy.size() < 2) return;  // no lightweight polyline
  const auto denominator = step.value([&] { return util.GetReal("请输入比例尺分母："); });
  if (!denominator) return;
  if (!(*denominator > 0)) {
    Prompt(doc, "\r\n比例尺分母应大于0！");
    return;
  }

  const auto layer = step.value([&] { return doc->Layers().Add(kLeaderLayer); });
  if (layer) step([&] { doc->SetActiveLayer(*layer); });
  const double k = *denominator / 500;
  const auto group = step.value([&] { return doc->Groups().Add("*"); });
  const auto ms = step.value([&] { return doc->ModelSpace(); }).value_or(nullptr);
  if (!ms) return;

  host::Entities labels;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    const double x = xy[i], y = xy[i + 1];
    const auto marker = step.value([&] { return ms->AddCircle({x, y, 0}, 0.5); });
    if (marker) step([&] { (*marker)->Update(); });
    step([&] { host::AutoAcadApp().ZoomWindow({x - 20 * k, y - 16 * k, 0}, {x + 23 * k, y + 16 * k, 0}); });
    const auto p = step.value([&] { return util.GetPoint(std::nullopt, "注记位置："); });
    // The marker only shows which vertex is asked for.
    if (marker) step([&] { (*marker)->Delete(); });
    // Esc or Enter ends the run; the labels made so far still form a group.
    if (!p) break;
    const host::Entities drawn = DrawLeaderLabel(step, ms, LayoutLeaderLabel(x, y, p->x, p->y, k));
    labels.insert(labels.end(), drawn.begin(), drawn.end());
  }
  if (group && *group && !labels.empty()) step([&] { (*group)->AppendItems(labels); });
}

// ---------------------------------------------------------------------------
// 坐标注记 [纵横式]
// ---------------------------------------------------------------------------

namespace {

void DressCoordinateText(host::ResumeNext& step, const host::EntityPtr& text) {
  step([&] { text->SetLayer("tk"); });
  step([&] { text->SetStyleName("hz"); });
  step([&] { text->SetColor(7); });
}

}  // namespace

void CrossCoordinateNotes() {
  // Skip a failing step and go on.
  const auto doc = ConnectedDocument({.makeVisible = false});
  if (!doc) return;
  host::ResumeNext step;
  // k from the add-on's scale; an unset scale (0) counts as 1:500.
  double scale = step.value([&] { return host::VarToDouble(doc->GetVariable("userr1")); }).value_or(0);
  if (scale == 0) scale = 500;
  const double k = scale / 500;
  // Intersection snap while the crossings are picked; the user's snaps
  // come back.
  shell::VariableGuard snap(doc);
  snap.Set("osmode", std::int32_t{32});

  const auto ms = step.value([&] { return doc->ModelSpace(); }).value_or(nullptr);
  for (;;) {
    const auto p = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "\r\n注记的位置:"); });
    if (!p || p->x == 0) break;
    if (!ms) continue;
    const auto east = step.value([&] {
      return ms->AddText(" Y " + basic::CStr(p->x), {p->x + k, p->y, p->z}, 1.2 * k);
    });
    if (east) DressCoordinateText(step, *east);
    const auto north = step.value([&] {
      return ms->AddText(" X " + basic::CStr(p->y), {p->x + k, p->y - 1.5 * k, p->z}, 1.2 * k);
    });
    if (north) {
      // Turned to read upward about the picked point.
      step([&] { (*north)->Rotate(*p, 1.5708); });
      DressCoordinateText(step, *north);
    }
  }
}

}  // namespace dravik::cass_aids
