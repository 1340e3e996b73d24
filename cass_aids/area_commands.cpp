#include "cass_aids/area_commands.h"

#include <cmath>
#include <optional>

#include "cass_aids/area_math.h"
#include "cass_aids/cass_steps.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::cass_aids {

namespace basic = platform::basic;
using platform::Buttons;
using platform::Icon;

namespace {

// The set every area command selects into.
constexpr const char* kSetName = "text";

// The coordinate-formula area of a polyline; 0 when its vertices cannot be
// read.
double FormulaArea(host::ResumeNext& step, const host::EntityPtr& e) {
  return CoordinateArea(step.value([&] { return e->Coordinates(); }).value_or(std::vector<double>{}));
}

}  // namespace

// ---------------------------------------------------------------------------
// 面积统计 [系统]
// ---------------------------------------------------------------------------

std::string SystemAreaPrompt(int count, int invalid, double total) {
  return "\r\n共获取实体数:" + basic::Str(count) + " 个 : " + "其中无效实体:" + basic::Str(invalid) + "\r\n\r\n" +
         "面积:" + basic::Format(total, "0.00") + "平方米(合" + basic::Format(total * kMuPerSquareMetre, "0.000") +
         "亩)";
}

void AreaStatisticsSystem() {
  // Skip a failing step and go on.
  const auto doc = ConnectedDocument({.makeVisible = false, .activate = false, .maximise = false});
  if (!doc) return;
  const auto set = RecreateSelectionSet(kSetName);
  host::ShowCadWindow({.makeVisible = false});
  const host::Entities polylines = SelectOnScreen(set, TypeFilter("LWPOLYLINE,polyline"));

  host::ResumeNext step;
  int count = 0, invalid = 0;
  double total = 0;
  for (const auto& e : polylines) {
    ++count;
    const auto area = step.value([&] { return e->Area(); });
    if (!area) {  // no area: invalid, adds nothing
      ++invalid;
      continue;
    }
    total += *area;
    if (basic::Val(basic::CStr(*area)) == 0) ++invalid;
  }
  Prompt(doc, SystemAreaPrompt(count, invalid, total));
}

// ---------------------------------------------------------------------------
// 面积统计 [公式]
// ---------------------------------------------------------------------------

void AreaStatisticsFormula() {
  // Skip a failing step and go on.
  if (!ConnectedDocument()) return;
  const auto set = RecreateSelectionSet(kSetName);
  host::ShowCadWindow({.makeVisible = false, .maximise = false});
  const host::Entities polylines = SelectOnScreen(set, TypeFilter("LWPOLYLINE"));

  host::ResumeNext step;
  std::vector<double> areas;
  double total = 0;
  for (const auto& e : polylines) {
    areas.push_back(FormulaArea(step, e));
    total += areas.back();
  }

  // Up to ten results in a box, more in the report file.
  if (areas.size() <= 10) {
    std::string text;
    for (std::size_t k = 0; k < areas.size(); ++k) text += FormulaAreaLine(int(k + 1), ":", areas[k]) + "\r\n";
    text += "\r\n" + FormulaTotalLine(total);
    platform::MsgBox(text, Icon::Exclamation, Buttons::Ok, "根据坐标计算的面积结果");
    return;
  }
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < areas.size(); ++k) lines.push_back(FormulaAreaLine(int(k + 1), ".", areas[k]));
  lines.push_back("");
  lines.push_back(FormulaTotalLine(total));
  shell::NotepadReport(lines);
}

// ---------------------------------------------------------------------------
// 面积核对 [系统与公式]
// ---------------------------------------------------------------------------

void AreaCheck() {
  // Skip a failing step and go on.
  const auto doc = ConnectedDocument();
  if (!doc) return;
  const auto set = RecreateSelectionSet(kSetName);
  host::ShowCadWindow({.makeVisible = false, .maximise = false});
  host::ResumeNext step;

  // The tolerance is held in single precision; Esc or Enter leaves it 0.
  const double tolerance =
      basic::CSng(step.value([&] { return doc->Utility().GetReal("请输入面积限差值:"); }).value_or(0));
  const host::Entities polylines = SelectOnScreen(set, TypeFilter("LWPOLYLINE"));

  int mismatches = 0;
  for (const auto& e : polylines) {
    const double formula = FormulaArea(step, e);
    const auto cadArea = step.value([&] { return e->Area(); });
    if (!cadArea) continue;  // nothing to compare with
    const double difference = std::abs(formula - *cadArea);
    if (!(difference > tolerance)) continue;
    ++mismatches;
    platform::MsgBox("差别:" + basic::CStr(difference) + "平方米", Icon::Exclamation, Buttons::Ok, "");
    step([&] { e->SetColor(1); });
    step([&] { e->SetConstantWidth(2); });
  }

  if (mismatches == 0)
    platform::MsgBox("没有发现面积有错误！", Icon::Exclamation, Buttons::Ok, "面积核对");
  else
    platform::MsgBox("共发现:" + std::to_string(mismatches) + "个。红色线为面积不相符!", Icon::Exclamation, Buttons::Ok,
                     "");
}

// ---------------------------------------------------------------------------
// 缩放到批定面积[增大]
// ---------------------------------------------------------------------------

namespace {

// The point about which a picked line is enlarged: the centroid of a
// lightweight or old-style polyline's vertices, the centre of a circle.
// nullopt for any other kind, and for a line that encloses no area (no
// enlargement changes an area of 0).
std::optional<host::Point3> EnlargementBase(host::ResumeNext& step, const host::EntityPtr& line) {
  const std::string kind = step.value([&] { return line->ObjectName(); }).value_or("");
  if (kind == "AcDbCircle") return step.value([&] { return line->Center(); });
  if (kind != "AcDbPolyline" && kind != "AcDb2dPolyline") return std::nullopt;
  const std::vector<double> coords = step.value([&] { return line->Coordinates(); }).value_or(std::vector<double>{});
  std::vector<double> xy;
  const std::size_t stride = kind == "AcDbPolyline" ? 2 : 3;
  for (std::size_t i = 0; i + 1 < coords.size(); i += stride) {
    xy.push_back(coords[i]);
    xy.push_back(coords[i + 1]);
  }
  const AreaCentroid c = SignedAreaCentroid(xy);
  if (c.area == 0) return std::nullopt;
  return host::Point3{c.cx, c.cy, 0};
}

// How close the copy's area comes to the target, in square metres.
constexpr double kAreaTolerance = 0.01;
// Each correction scales by the root of the area still wanted; a closed
// line's area goes as the square of the factor, so two or three steps meet
// the tolerance and the bound only stops a line whose area the CAD
// measures erratically.
constexpr int kMaxCorrections = 30;

// The share of the target by which the line's own area may exceed it and
// still count as met: the command only enlarges.
constexpr double kShrinkAllowance = 1.0 / 500;

// A red copy of the line scaled about the base until its area lies within
// kAreaTolerance of the target; the picked line is never changed.  The
// command enlarges: a target below the line's area by more than 1/500 of
// itself is refused, one within that is met exactly.  When the copy cannot
// be made, measured or brought within the tolerance, it is taken away
// again and the box says why.
void ScaleCopyToArea(host::ResumeNext& step, const host::EntityPtr& line, double lineArea, const host::Point3& base,
                     double target) {
  auto refuse = [](const std::string& why) { platform::MsgBox(why, Icon::Exclamation, Buttons::Ok, "提示"); };
  if (!(target > 0)) return refuse("输入的面积无效，没有缩放！");
  // The line already has the area: a copy would only lie on top of it.
  if (std::abs(lineArea - target) < kAreaTolerance) return refuse("原线面积已是输入面积，不需缩放！");
  if (lineArea - target > target * kShrinkAllowance)
    return refuse("输入面积小于原线面积(" + basic::Format(lineArea, "0.00") + "平方米)，本命令只能增大，没有缩放！");
  const auto copy = step.value([&] { return line->Copy(); }).value_or(nullptr);
  if (!copy) return refuse("无法复制所选的线，没有缩放！");
  double area = lineArea;
  for (int i = 0; i < kMaxCorrections && std::abs(area - target) >= kAreaTolerance; ++i) {
    if (!step([&] { copy->ScaleEntity(base, std::sqrt(target / area)); })) break;
    const auto measured = step.value([&] { return std::abs(copy->Area()); });
    if (!measured || !(*measured > 0)) break;
    area = *measured;
  }
  if (std::abs(area - target) >= kAreaTolerance) {
    step([&] { copy->Delete(); });
    return refuse("无法缩放到输入面积(最接近" + basic::Format(area, "0.00") + "平方米)，没有缩放！");
  }
  step([&] { copy->SetColor(1); });
}

}  // namespace

void ScaleToGivenArea() {
  // Skip a failing step and go on.
  const auto doc = ConnectedDocument();
  if (!doc) return;
  host::ResumeNext step;

  host::Point3 at;
  const host::EntityPtr line = step.value([&] { return doc->Utility().GetEntity(at, "选择线:"); }).value_or(nullptr);
  std::optional<double> lineArea;
  if (line) lineArea = step.value([&] { return line->Area(); });
  if (lineArea) Prompt(doc, "原线面积为" + basic::Format(*lineArea, "0.0") + "\r\n");

  // The target as typed, read from its start; nothing readable is 0.
  const std::string answer = step.value([&] { return doc->Utility().GetString(true, "输入正确面积:"); }).value_or("");
  const double target = basic::Val(answer);
  if (!line) return;

  shell::ZoomToEntity(line, 0);
  const auto base = EnlargementBase(step, line);
  if (!base || !lineArea || *lineArea == 0) {
    platform::MsgBox("所选的线不是闭合的多义线或圆，无法按面积缩放！", Icon::Exclamation, Buttons::Ok, "提示");
    return;
  }
  ScaleCopyToArea(step, line, std::abs(*lineArea), *base, target);
}

}  // namespace dravik::cass_aids
