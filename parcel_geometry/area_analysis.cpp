/*
 * Turns drawing entities into text rows and the rows back into zoom windows, and draws leaders in
 * a pick loop. The rows are the only link between listing and zooming: the coordinates are parsed
 * out of the text again, so a zoom works with the rounded box. Each command looks up the CAD first
 * and returns quietly without it.
 */
#include "parcel_geometry/area_analysis.h"

#include "parcel_geometry/area_rows.h"
#include "platform/basic_text.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"
#include "shell/maimod_text.h"

namespace dravik::parcel_geometry {

namespace {

// The dialog's connect step: the running CAD looked up without a message,
// its window brought to the front (made visible first when asked), never
// maximised.  nullptr when no CAD runs.
host::DocumentPtr Connect(bool makeVisible) { return shell::ConnectedDocument({false, makeVisible, true, false}); }

}  // namespace

std::vector<std::string> SelectedPolylineRows() {
  std::vector<std::string> rows;
  if (!Connect(false)) return rows;
  host::ResumeNext step;
  for (const auto& e : shell::SelectOnScreen("text", shell::Filter(0, "polyline,lwpolyline"))) {
    // The cap counts rows written, so entities skipped below do not use it up.
    if (static_cast<int>(rows.size()) >= kMaxAreaRows) break;
    auto area = step.value([&] { return e->Area(); });
    host::Point3 lo, hi;
    if (!area || !step([&] { e->GetBoundingBox(lo, hi); })) continue;
    rows.push_back(AreaRow(*area, lo.x, lo.y, hi.x, hi.y));
  }
  return rows;
}

void ZoomToRow(const std::string& row, const ZoomMargins& m) {
  if (!Connect(false)) return;
  host::ResumeNext step;
  auto field = [&](int n) {
    return step.value([&] { return platform::basic::Val(shell::MaiMod::GetCommaField(row, n)); });
  };
  // Field 1 is the area; the box starts at field 2.
  const auto minX = field(2), minY = field(3), maxX = field(4), maxY = field(5);
  if (!minX || !minY || !maxX || !maxY) return;
  shell::ZoomWindow({*minX - m.left, *minY - m.bottom, 0}, {*maxX + m.right, *maxY + m.top, 0});
}

void DrawLeaderLines() {
  auto doc = Connect(true);
  if (!doc) return;
  host::ResumeNext step;
  for (;;) {
    auto text = shell::PickEntity(doc, "请选择文字:");
    if (!text) return;
    if (step.value([&] { return text->ObjectName(); }).value_or("") != "AcDbText") return;
    auto to = shell::PickPoint(doc, "指向位置:");
    if (!to) return;
    auto box = shell::BoundingBox(text);
    if (!box) continue;
    const double d = 0.2 * (box->max.y - box->min.y);
    step([&] {
      // A text box from (100, 200) to (110, 202.5) gives d = 0.5, so the line runs from the place
      // to (99.5, 199.5) and on to (110.5, 199.5). The height of the picked point is dropped.
      doc->ModelSpace()->AddPolyline(
          {to->x, to->y, 0, box->min.x - d, box->min.y - d, 0, box->max.x + d, box->min.y - d, 0});
    });
  }
}

}  // namespace dravik::parcel_geometry
