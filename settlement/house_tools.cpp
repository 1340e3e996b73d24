#include "settlement/house_tools.h"

#include <vector>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "settlement/house_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::settlement {

namespace basic = platform::basic;

namespace tools {

std::optional<std::string> TypeLabel(std::string_view code) {
  struct Row {
    const char* code;
    const char* label;
  };
  static constexpr Row kTable[] = {{"141500", "棚"}, {"141200", "简"}, {"141300", "建"}, {"141400", "破"}};
  for (const Row& r : kTable)
    if (code == r.code) return std::string(r.label);
  return std::nullopt;
}

std::optional<host::Point3> LabelPoint(const host::Entity& entity) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return entity.ObjectName(); });
  if (!kind) return std::nullopt;
  if (basic::EqualsNoCase(*kind, "AcDbPolyline") || basic::EqualsNoCase(*kind, "acdb2dpolyline"))
    return FirstVertex(entity);
  if (basic::EqualsNoCase(*kind, "AcDbline")) {
    const auto start = step.value([&] { return entity.StartPoint(); });
    if (!start) return std::nullopt;
    return host::Point3{start->x, start->y, 0};
  }
  const auto box = BoundingBox(entity);
  if (!box) return std::nullopt;
  return host::Point3{box->min.x, box->min.y, 0};
}

std::string DivisionEndText(int n) { return "已完成，共处理" + std::to_string(n) + "个"; }

}  // namespace tools

// ---------------------------------------------------------------------------
// 棚简建破标识
// ---------------------------------------------------------------------------

namespace {

void AddTypeLabel(host::Document& doc, const host::Entity& entity) {
  host::ResumeNext step;
  const auto at = tools::LabelPoint(entity);
  const auto code = FeatureCode(entity);
  const auto label = code ? tools::TypeLabel(*code) : std::nullopt;
  if (!at || !label) return;
  auto text = step.value([&] { return doc.ModelSpace()->AddText(*label, *at, 1.0); });
  if (!text || !*text) return;
  step([&] { (*text)->SetLayer("Temp"); });
  step([&] { (*text)->SetColor(1); });
}

}  // namespace

// Sheds, simple houses, buildings and ruins are seen at a glance by their
// red labels.
void HouseTypeLabels() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  // AutoCAD to the front once more, right before the user selects.
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  const host::Entities picked = SelectOnScreen("text");
  {
    host::ResumeNext step;
    step([&] { doc->Layers().Add("Temp"); });
  }
  // The labels are the result: the drawing and the program stay open for
  // the user to look at them (the CAD lives in this program, and ending it
  // would end the unsaved drawing too).
  for (const auto& entity : picked) AddTypeLabel(*doc, *entity);
}

// ---------------------------------------------------------------------------
// 输出居民地注记
// ---------------------------------------------------------------------------

// Every settlement text gets a flag line so that it can be found again; the
// report lists their strings.
void MarkSettlementTexts() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  const host::Entities picked = SelectOnScreen("text", Filter(0, std::string("text")));

  std::vector<std::string> lines;
  host::ResumeNext step;
  for (const auto& text : picked) {
    const auto box = BoundingBox(*text);
    if (box) AddFlagLine(*doc, box->min.x, box->min.y);
    if (auto s = step.value([&] { return text->TextString(); })) lines.push_back(*s);
  }

  // The report is replaced in one step; a report that cannot be written
  // (no drive D) is said so, and the old one is not shown as if it were new.
  shell::NotepadReport(lines);
}

// ---------------------------------------------------------------------------
// 分层线配属性 / 检查少于3点的房屋线
// ---------------------------------------------------------------------------

// Lines that divide one house into parts of different structure carry the
// division line code.
void CodeDivisionLines() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  const host::Entities picked = SelectOnScreen("text", Filter(0, std::string("POLYLINE,lwPOLYLINE")));
  int count = 0;
  Prompt(*doc, "处理中...");
  host::ResumeNext step;
  // Only a polyline that took the code counts as processed.
  for (const auto& pl : picked)
    if (SetFeatureCode(pl, "141101-1")) ++count;
  Prompt(*doc, tools::DivisionEndText(count));
}

void CheckShortHouseLines() {}

}  // namespace dravik::settlement
