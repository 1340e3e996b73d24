#include "editing/xdata_tools.h"

#include <algorithm>
#include <variant>

#include "editing/editing_steps.h"
#include "platform/basic_text.h"
#include "shell/host/error.h"

namespace dravik::editing {

namespace basic = platform::basic;

namespace {

constexpr std::int16_t kAppName = 1001;

bool IsPoint(const host::Variant& v) { return std::holds_alternative<host::Point3>(v); }

std::vector<std::string> AppNames(const host::XDataArrays& data) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < data.size(); ++i)
    if (data.types[i] == kAppName) names.push_back(host::VarToString(data.values[i]));
  return names;
}

// The name under which an entity carries its feature-code record, the
// application's own name when it carries none.
std::string FeatureAppNameOf(const host::EntityPtr& e) {
  const host::XDataArrays record = shell::ReadFeatureRecord(e);
  return record.empty() ? std::string(shell::kFeatureApp) : host::VarToString(record.values[0]);
}

}  // namespace

// ---------------------------------------------------------------------------
// 获取组码
// ---------------------------------------------------------------------------

void ShowGroupCodes() {
  auto doc = ConnectedDocument(kNoVisibleConnect);
  if (!doc) return;
  Send(doc, "(entget(car(entsel)))\r");
}

// ---------------------------------------------------------------------------
// 显示扩展属性
// ---------------------------------------------------------------------------

std::vector<std::string> ExtendedDataListing(const host::XDataArrays& data) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < data.size(); ++i)
    lines.push_back(" " + std::to_string(i) + "  " + std::to_string(data.types[i]) + "->" +
                    host::VarToString(data.values[i]));
  return lines;
}

void ShowExtendedData() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  // A missed pick reads no data.
  const auto picked = PickEntity(doc, "选择实体");
  const host::XDataArrays data = AllXData(picked);
  Prompt(doc, "\r\n");
  if (data.empty()) {
    Prompt(doc, "无扩展数据!");
    return;
  }
  for (const auto& line : ExtendedDataListing(data)) {
    Prompt(doc, line);
    Prompt(doc, "\r\n");
  }
}

// ---------------------------------------------------------------------------
// 输出扩展属性
// ---------------------------------------------------------------------------

std::string ExtendedDataReportLine(const std::string& handle, const host::XDataArrays& data) {
  std::string line = handle + ",";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (IsPoint(data.values[i])) continue;
    line += std::to_string(i) + "|," + host::VarToString(data.values[i]) + ",";
  }
  return line;
}

void ExportExtendedData() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  auto set = SelectOnScreenSet("text");
  host::ResumeNext step;
  std::vector<std::string> lines;
  for (const auto& e : Items(set)) {
    const host::XDataArrays data = AllXData(e);
    if (data.empty()) continue;
    const auto handle = step.value([&] { return e->Handle(); });
    if (!handle) continue;
    lines.push_back(ExtendedDataReportLine(*handle, data));
  }
  if (!WriteReport(lines)) return;
  ShowReport("notepad.exe");
}

// ---------------------------------------------------------------------------
// 属性配赋
// ---------------------------------------------------------------------------

host::XDataArrays ReplacementRecord(const host::XDataArrays& current, const host::XDataArrays& fresh) {
  const std::vector<std::string> kept = AppNames(fresh);
  host::XDataArrays record;
  for (const auto& app : AppNames(current)) {
    // "ACAD" stays, compared exactly; an application the new data brings is
    // replaced by it rather than cleared first.
    if (app == "ACAD" || std::find(kept.begin(), kept.end(), app) != kept.end()) continue;
    record.push(kAppName, app);
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) record.push(fresh.types[i], fresh.values[i]);
  return record;
}

void AssignAttributes() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  host::ResumeNext step;
  // The code as typed, blanks kept; Esc counts as an empty answer.
  const std::string code =
      step.value([&] { return doc->Utility().GetString(true, "请输入编码<回车选择实体>:"); }).value_or("");
  const bool typed = !basic::Trim(code).empty();

  // The template: read once, before the selection.
  host::XDataArrays fresh;
  std::optional<int> color;
  std::optional<std::string> layer;
  if (typed) {
    fresh.push(kAppName, std::string("SOUTH"));
    fresh.push(1000, code);
  } else {
    // Without a template there is nothing to give: the entities keep theirs.
    const auto tmpl = PickEntity(doc, "选择实体:");
    if (!tmpl) return;
    fresh = AllXData(tmpl);
    color = step.value([&] { return tmpl->Color(); });
    layer = step.value([&] { return tmpl->Layer(); });
  }

  auto set = SelectOnScreenSet("text");
  for (const auto& e : Items(set)) {
    // A typed code goes into the feature-code record the entity carries,
    // under its own name.
    if (typed) fresh.values[0] = FeatureAppNameOf(e);
    const host::XDataArrays record = ReplacementRecord(AllXData(e), fresh);
    if (!record.empty()) step([&] { e->SetXData(record); });
    if (color) step([&] { e->SetColor(*color); });
    if (layer) step([&] { e->SetLayer(*layer); });
    step([&] { e->Update(); });
  }
}

// ---------------------------------------------------------------------------
// 属性刷[CAD]
// ---------------------------------------------------------------------------

void BrushAttributes() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  host::ResumeNext step;
  const auto source = PickEntity(doc, "选择源实体:");
  const auto target = PickEntity(doc, "选择更改的实体:");
  if (!source || !target) return;
  // Added to what the target holds: its other applications stay.
  const host::XDataArrays data = AllXData(source);
  const host::XDataArrays targetCode = shell::ReadFeatureRecord(target);
  if (!data.empty()) step([&] { target->SetXData(data); });
  // The source's feature code goes into the feature record the target
  // carried, under that record's name: a second record under another of
  // the application's names would leave readers with the old code.
  const host::XDataArrays sourceCode = shell::ReadFeatureRecord(source);
  if (!targetCode.empty() && !sourceCode.empty() &&
      host::VarToString(targetCode.values[0]) != host::VarToString(sourceCode.values[0])) {
    host::XDataArrays dropCopy;
    dropCopy.push(kAppName, sourceCode.values[0]);
    step([&] { target->SetXData(dropCopy); });
    shell::WriteFeatureRecord(target, sourceCode);
  }
  if (const auto color = step.value([&] { return source->Color(); })) step([&] { target->SetColor(*color); });
  step([&] { target->Update(); });
}

}  // namespace dravik::editing
