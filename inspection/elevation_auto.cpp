#include "inspection/elevation_auto.h"

#include <cmath>

#include "inspection/inspection_steps.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"

namespace dravik::inspection {

namespace basic = platform::basic;

std::optional<ElevationMatch> BestMatch(double checkValue, const std::vector<MapElevation>& candidates) {
  std::optional<ElevationMatch> best;
  double bestDifference = kNoMatchDifference;
  for (const MapElevation& m : candidates) {
    const double e = std::fabs(basic::Val(m.text) - checkValue);
    if (e < bestDifference) {
      bestDifference = e;
      best = ElevationMatch{m, e};
    }
  }
  return best;
}

namespace {

std::string Centimetres(double difference) { return basic::Format(difference * 100, "0"); }

}  // namespace

bool ElevationMarked(double difference) { return basic::Val(Centimetres(difference)) > kElevationMarkLimitCm; }

std::string ElevationReportLine(int n, double checkValue, const ElevationMatch& match) {
  const bool marked = ElevationMarked(match.difference);
  std::string line = std::to_string(n) + (marked ? "*" : " ") + "原测," + match.map.text + ",检测," +
                     basic::CStr(checkValue) + ",差," + Centimetres(match.difference);
  if (marked)
    line += ",位置," + basic::Format(match.map.position.x, "0.0") + "," + basic::Format(match.map.position.y, "0.0");
  return line;
}

namespace {

// The notice before the selection; false when the user cancels it.
bool ConfirmLayers() {
  return platform::MsgBox("注意：\r1.检测的高程点图层应为Gcd1\r2.检测、原测高程点必须打散且不编组。",
                          platform::Icon::Exclamation, platform::Buttons::OkCancel, "提示") == platform::Answer::Ok;
}

// The search half-width, whole metres; Enter (or any failed answer) keeps 10.
float AskSearchRange(const host::DocumentPtr& doc) {
  host::ResumeNext step;
  const auto r = step.value([&] { return doc->Utility().GetInteger("搜索范围(米)/<10>:"); });
  return r ? static_cast<float>(*r) : 10.0f;
}

// The map texts caught by the search square about (x, y), selected into
// the set "FW" by crossing polygon.
std::vector<MapElevation> MapTextsAround(const host::SelectionSetPtr& fw, double x, double y, double r) {
  std::vector<MapElevation> found;
  if (!fw) return found;
  host::ResumeNext step;
  step([&] { fw->Clear(); });
  const std::vector<double> square = {x - r, y - r, 0, x + r, y - r, 0, x + r, y + r, 0, x - r, y + r, 0};
  if (!step([&] { fw->SelectByPolygon(host::SelectMode::CrossingPolygon, square, TextsOnLayer("gcd")); })) return found;
  for (const auto& e : Items(fw)) {
    auto text = step.value([&] { return e->TextString(); });
    auto at = step.value([&] { return e->InsertionPoint(); });
    if (text && at) found.push_back({*text, *at});
  }
  return found;
}

}  // namespace

void AutomaticElevationStatistics() {
  if (!host::ConnectPreamble(shell::kLookupConnect)) return;
  if (!ConfirmLayers()) return;
  host::ShowCadWindow(shell::kNoVisibleConnect);
  auto doc = ActiveDocument();
  host::ResumeNext step;

  // --- the check texts ---
  const host::Entities checks = SelectOnScreen("text", TextsOnLayer("gcd1"));
  if (checks.empty()) {
    Prompt(doc, "错误!,GCD1图层中无实体或其它错误.");
    return;
  }
  const float r = AskSearchRange(doc);
  auto fw = shell::MaiMod::NewSelectionSet("FW");

  // --- one line for every check text compared ---
  std::vector<std::string> report;
  bool escaped = false;
  int n = 1;
  for (const auto& check : checks) {
    if (shell::MaiMod::EscAbort()) {
      escaped = true;
      break;
    }
    const auto at = step.value([&] { return check->InsertionPoint(); });
    const auto text = step.value([&] { return check->TextString(); });
    if (!at || !text) continue;
    const double v = basic::Val(*text);
    // A fixed 40 m view about the check text, whatever the search range.
    shell::ZoomAbout(*at, 20);
    const auto candidates = MapTextsAround(fw, at->x, at->y, r);
    // One map text in the square is enough to compare with.
    if (candidates.empty()) continue;
    // No map text whose value lies within 1000 m of the check value:
    // nothing sound to report, no number.
    const auto match = BestMatch(v, candidates);
    if (!match) continue;
    if (ElevationMarked(match->difference)) AddFlagLine(doc, match->map.position.x, match->map.position.y);
    report.push_back(ElevationReportLine(n, v, *match));
    ++n;
  }
  if (!WriteReport(report) || escaped) return;

  // --- the spreadsheet rows, the report shown ---
  std::vector<std::vector<platform::CellValue>> rows;
  if (const auto lines = platform::ReadTextLines(platform::NativePath(kReportFile)))
    for (const auto& line : *lines)
      if (const auto f = CommaFields(line, 4)) rows.push_back({CellOf((*f)[1]), CellOf((*f)[3])});
  CopyRowsToSpreadsheet("高程统计", rows);
  ShowReport();
}

}  // namespace dravik::inspection
