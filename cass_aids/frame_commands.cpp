#include "cass_aids/frame_commands.h"

#include <algorithm>
#include <cmath>

#include "cass_aids/cass_steps.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/map_sheet_name.h"
#include "survey/map_sheet.h"

namespace dravik::cass_aids {

namespace basic = platform::basic;
using platform::Buttons;
using platform::Icon;

// ---------------------------------------------------------------------------
// Frames, grids and labels
// ---------------------------------------------------------------------------

std::vector<double> FrameVertices(double x, double y, double w, double h) {
  return {x, y, 0, x + w, y, 0, x + w, y + h, 0, x, y + h, 0};
}

host::Point3 SheetCellCorner(double x, double y) {
  const survey::MapSheetCorner sheet = survey::MapSheetOf(y, x);
  return {sheet.east, sheet.north, 0};
}

std::optional<FrameSize> PaperSize(double paper, const std::string& reverse) {
  FrameSize size;
  if (paper == 1)
    size = {400, 285};
  else if (paper == 2)
    size = {279, 201};
  else
    return std::nullopt;
  if (reverse == "Y" || reverse == "y") std::swap(size.w, size.h);
  return size;
}

FrameGrid PrintFrameGrid(const host::Point3& p1, const host::Point3& p2, double w, double h) {
  if (!(w > 0) || !(h > 0)) return {};
  // Counted in doubles and held within range, so that a tiny frame size
  // gives a huge count rather than an overflow.
  auto count = [](double d, double size) {
    const double n = std::floor(d / size) + 1;
    return static_cast<long>(std::clamp(n, 0.0, 1e15));
  };
  return {count(p2.x - p1.x, w), count(p2.y - p1.y, h)};
}

std::string SheetLabel(double xmin, double ymin) { return shell::MapSheetName(ymin, xmin); }

std::string SerialText(double v) { return basic::Trim(basic::Str(v)); }

// ---------------------------------------------------------------------------
// 加250*200图框
// ---------------------------------------------------------------------------

void AddSheetFrames() {
  // Ends at its first failing step, normally Esc or Enter at the point
  // prompt; without a CAD at the first step, silently.
  host::ConnectPreamble({.showBox = false, .makeVisible = false, .maximise = false});
  const auto doc = RequiredDocument();
  for (;;) {
    const host::Point3 p = doc->Utility().GetPoint(std::nullopt, "\r\n图幅内点:");
    const host::Point3 corner = SheetCellCorner(p.x, p.y);
    const auto frame = doc->ModelSpace()->AddPolyline(
        FrameVertices(corner.x, corner.y, survey::kMapSheetEast, survey::kMapSheetNorth));
    frame->SetClosed(true);
    frame->Update();
  }
}

// ---------------------------------------------------------------------------
// 生成打印图框
// ---------------------------------------------------------------------------

namespace {

// The frame size in drawing units from the user's answers; {0, 0} for an
// answer that names no paper.
FrameSize AskFrameSize(host::ResumeNext& step, host::Utility& util) {
  const double paper =
      step.value([&] { return util.GetReal("请选择纸张[<1>.A3 <2>.A4 <3>.自定义纸张大小]/<1>:"); }).value_or(1);
  FrameSize size;
  double factor = 1;
  if (paper == 1 || paper == 2) {
    const std::string reverse = step.value([&] { return util.GetString(false, "是否反向[Y/N]<N>:"); }).value_or("N");
    size = *PaperSize(paper, reverse);
    // Paper millimetres to drawing units at the print scale.
    if (const auto scale = step.value([&] { return util.GetReal("请输入打印的比例尺分母[1000]:"); }))
      factor = *scale / 1000;
  }
  if (paper == 3) {
    size.w = step.value([&] { return util.GetReal("请输入横向长度:"); }).value_or(0);
    size.h = step.value([&] { return util.GetReal("请输入纵向长度:"); }).value_or(0);
  }
  return {size.w * factor, size.h * factor};
}

}  // namespace

void MakePrintFrames() {
  // Skip a failing step and go on.
  const auto doc = ConnectedDocument({.maximise = false});
  if (!doc) return;
  host::ResumeNext step;
  host::Utility& util = doc->Utility();

  const FrameSize size = AskFrameSize(step, util);
  const auto p1 = step.value([&] { return util.GetPoint(std::nullopt, "\r\n点取所打印范围的左下角:"); });
  const auto p2 = step.value([&] { return util.GetPoint(std::nullopt, "\r\n点取所打印范围的右上角:"); });
  // Without a first corner there is no place to draw at; without a second
  // the range is the first corner alone, one frame.
  if (!p1) return;
  const FrameGrid grid = PrintFrameGrid(*p1, p2.value_or(*p1), size.w, size.h);
  if (static_cast<double>(grid.columns) * static_cast<double>(grid.rows) > kMaxPrintFrames) {
    platform::MsgBox("打印图框数量过多(" + basic::Format(double(grid.columns), "0") + "列×" +
                         basic::Format(double(grid.rows), "0") + "行)，请检查纸张大小和比例尺！",
                     Icon::Exclamation, Buttons::Ok, "提示");
    return;
  }

  for (long i = 0; i < grid.columns; ++i)
    for (long j = 0; j < grid.rows; ++j) {
      const auto frame = step.value([&] {
        return doc->ModelSpace()->AddPolyline(FrameVertices(p1->x + i * size.w, p1->y + j * size.h, size.w, size.h));
      });
      if (!frame) continue;
      step([&] { (*frame)->SetClosed(true); });
      step([&] { (*frame)->SetLayer("0"); });
    }
}

// ---------------------------------------------------------------------------
// 注记图号
// ---------------------------------------------------------------------------

void LabelSheetNumbers() {
  // Skip a failing step and go on.
  const auto doc = ConnectedDocument();
  if (!doc) return;
  const auto set = RecreateSelectionSet("text");
  host::ShowCadWindow({.makeVisible = false});
  const host::Entities frames = SelectOnScreen(set, TypeFilter("LWPOLYLINE,polyline"));

  host::ResumeNext step;
  for (const auto& frame : frames) {
    host::Point3 lower, upper;
    if (!step([&] { frame->GetBoundingBox(lower, upper); })) continue;  // no corner: no label
    const auto text = step.value([&] {
      return doc->ModelSpace()->AddText(SheetLabel(lower.x, lower.y), {lower.x + 25, lower.y + 90, lower.z}, 20);
    });
    if (!text) continue;
    step([&] { (*text)->SetScaleFactor(0.8); });
    step([&] { (*text)->SetColor(4); });
    step([&] { (*text)->Update(); });
  }
  Prompt(doc, "程序运行结束");
}

// ---------------------------------------------------------------------------
// 注记序号
// ---------------------------------------------------------------------------

void LabelSerialNumbers() {
  // Ends at its first failing step, normally Esc or Enter at the position
  // prompt; without a CAD at the first step, silently.
  host::ConnectPreamble({.showBox = false, .makeVisible = false});
  const auto doc = RequiredDocument();
  double v = doc->Utility().GetReal("\r\n请输入初始值:");
  while (v <= 1000000) {
    const host::Point3 at = doc->Utility().GetPoint(std::nullopt, "\r\n注记的位置:");
    doc->ModelSpace()->AddText(SerialText(v), at, 60)->Update();
    v += 1;
  }
}

// ---------------------------------------------------------------------------
// 绘正四边形
// ---------------------------------------------------------------------------

void DrawRectangle() {
  const auto doc = ConnectedDocument({.makeVisible = false});
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->SendCommand("rectang\r\n"); });
}

}  // namespace dravik::cass_aids
