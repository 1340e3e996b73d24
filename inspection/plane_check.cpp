#include "inspection/plane_check.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "inspection/inspection_steps.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"
#include "shell/maimod_text.h"
#include "shell/toolbar_shared.h"

namespace dravik::inspection {

namespace basic = platform::basic;

// ---------------------------------------------------------------------------
// Pure steps
// ---------------------------------------------------------------------------

double PlaneDifference(const PlanePair& p) {
  const double dy = p.check.y - p.map.y;
  const double dx = p.check.x - p.map.x;
  return 100 * std::sqrt(dy * dy + dx * dx);
}

std::vector<PlanePair> PlanePairs(const std::vector<double>& xy) {
  std::vector<PlanePair> pairs;
  for (std::size_t i = 0; i + 3 < xy.size(); i += 4)
    pairs.push_back({{xy[i], xy[i + 1], 0}, {xy[i + 2], xy[i + 3], 0}});
  return pairs;
}

PlaneReport MakePlaneReport(const std::vector<PlanePair>& pairs, float toleranceCm) {
  PlaneReport report;
  int number = 0;
  for (const PlanePair& p : pairs) {
    const double d = PlaneDifference(p);
    // A pair whose map point is the check point itself (no position given
    // in step 1) takes no number.
    if (d == 0) continue;
    ++number;
    const std::string shown = shell::MaiMod::FormatDecimals(d, 1, 0);
    const bool over = basic::Val(shown) >= toleranceCm;
    const std::string difference = shown + (over ? "*" : "");
    if (over) report.flagged.push_back(p.check);
    report.lines.push_back(std::to_string(number) + "," + basic::Format(p.map.y, "0.000") + "," +
                           basic::Format(p.map.x, "0.000") + "," + basic::Format(p.check.y, "0.000") + "," +
                           basic::Format(p.check.x, "0.000") + "," + difference);
  }
  return report;
}

std::optional<std::vector<platform::CellValue>> PlaneSheetRow(std::string_view reportLine) {
  const auto f = CommaFields(reportLine, 6);
  if (!f) return std::nullopt;
  std::string difference = (*f)[5];
  const bool marked = !difference.empty() && difference.back() == '*';
  if (marked) difference.pop_back();
  std::vector<platform::CellValue> row{SheetNumber(basic::Val((*f)[1]), basic::Val((*f)[2]))};
  for (int i = 1; i <= 4; ++i) row.push_back(CellOf((*f)[i]));
  row.push_back(CellOf(difference));
  if (marked) row.push_back(std::string("*"));
  return row;
}

std::optional<std::string> SheetDataLine(std::string_view line) {
  const auto f = CommaFields(line, 6);
  if (!f) return std::nullopt;
  const auto north = basic::ParseNumber((*f)[1]);
  const auto east = basic::ParseNumber((*f)[2]);
  if (!north || !east) return std::nullopt;
  std::string out = SheetNumber(*north, *east);
  for (const auto& field : *f) out += "," + field;
  return out;
}

SheetData SheetDataLines(const std::vector<std::string>& input) {
  SheetData data;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (basic::Trim(input[i]).empty()) continue;
    if (auto line = SheetDataLine(input[i]))
      data.lines.push_back(std::move(*line));
    else
      data.bad.push_back("第" + std::to_string(i + 1) + "行：" + input[i]);
  }
  return data;
}

namespace {

// The shortest text that reads back as the same double.
std::string RoundTrip(double v) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::vector<std::string> ScratchLines(const std::vector<double>& xy) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    lines.push_back(RoundTrip(xy[i + 1]));
    lines.push_back(RoundTrip(xy[i]));
  }
  return lines;
}

std::optional<std::vector<double>> ReadScratchLines(const std::vector<std::string>& lines) {
  std::vector<double> xy;
  // Read two lines at a time: y, then x.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const auto y = basic::ParseNumber(lines[i]);
    const auto x = basic::ParseNumber(lines[i + 1]);
    if (!x || !y) return std::nullopt;
    xy.push_back(*x);
    xy.push_back(*y);
  }
  return xy;
}

// ---------------------------------------------------------------------------
// 1处理平面数据
// ---------------------------------------------------------------------------

namespace {

// The check line picked at the prompt: a lightweight polyline (its vertex
// list is x, y pairs), or nullptr when nothing usable was picked.
host::EntityPtr PickCheckLine(const host::DocumentPtr& doc) {
  host::ResumeNext step;
  host::Point3 at;
  auto picked = step.value([&] { return doc->Utility().GetEntity(at, "请选择检测线:"); });
  if (!picked || !*picked) return nullptr;
  const auto kind = step.value([&] { return (*picked)->ObjectName(); });
  if (!kind || *kind != "AcDbPolyline") return nullptr;
  return *picked;
}

enum class PairOutcome { Paired, Escaped };

// Asks for the map position of vertex k (from 0) of the line as first read,
// ck, and inserts it right after ck, so that check and map points alternate.
PairOutcome PairVertex(const host::DocumentPtr& doc, const host::EntityPtr& line, int k, double x, double y) {
  host::ResumeNext step;
  // 2 m × 2 m about the vertex, and a yellow marker on it.
  shell::ZoomAbout({x, y, 0}, 1);
  auto marker = step.value([&] { return doc->ModelSpace()->AddCircle({x, y, 0}, 0.1); });
  if (marker) step([&] { (*marker)->SetColor(2); });

  step.Clear();
  const auto picked = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "图面点位:"); });
  // Esc ends the command here: the pairs made so far and this marker stay.
  if (shell::MaiMod::EscAbort() || step.Err() == host::kUserCancelled) return PairOutcome::Escaped;

  // Enter (no point): the check point stands for its own map position.
  const host::Point3 map = picked ? host::Point3{picked->x, picked->y, 0} : host::Point3{x, y, 0};
  step([&] { line->AddVertex(2 * k + 1, map); });
  if (marker) step([&] { (*marker)->Delete(); });
  return PairOutcome::Paired;
}

// The closing question; Esc there answers no.
bool WantsStatistics(const host::DocumentPtr& doc) {
  host::ResumeNext step;
  const auto answer = step.value([&] { return doc->Utility().GetString(true, "是否执行第2步的精度统计<Y/N>/[Y]:"); });
  if (!answer) return step.Err() == host::kE_FAIL;
  const std::string a = basic::Trim(*answer);
  return a.empty() || basic::UCase(a) == "Y";
}

}  // namespace

void ProcessPlaneData() {
  if (!host::ConnectPreamble(shell::kNoVisibleConnect)) return;
  auto doc = ActiveDocument();
  if (!doc) return;
  host::ResumeNext step;

  const host::EntityPtr line = PickCheckLine(doc);
  if (!line) return;  // nothing to pair
  const auto coords = step.value([&] { return line->Coordinates(); });
  if (!coords || coords->size() < 2) return;

  // Endpoint snap, so that picks land on line ends; the user's snaps come
  // back when the command ends.
  shell::VariableGuard snap(doc);
  snap.Set("osmode", std::int32_t{1});

  const int n = static_cast<int>(coords->size() / 2);
  for (int k = 0; k < n; ++k)
    if (PairVertex(doc, line, k, (*coords)[2 * k], (*coords)[2 * k + 1]) == PairOutcome::Escaped) return;

  if (!WantsStatistics(doc)) return;
  const auto handle = step.value([&] { return line->Handle(); });
  if (!handle) return;
  shell::MaiFrmShared().SetTag(*handle);
  PlaneStatistics();
}

// ---------------------------------------------------------------------------
// 2统计平面数据
// ---------------------------------------------------------------------------

namespace {

constexpr float kDefaultTolerance = 10;

// The check line: the one handed over in the tag text, or one picked now.
// A tag text that names no check line (the view window a temporary-block
// command keeps there, an erased line) is said in a box, when say: step 1
// hands the line over.
host::EntityPtr TakeCheckLine(const host::DocumentPtr& doc, host::ResumeNext& step, bool say) {
  const std::string tag = shell::MaiFrmShared().Tag();
  std::optional<host::EntityPtr> line;
  if (!tag.empty()) {
    line = step.value([&] { return doc->HandleToObject(tag); });
  } else {
    host::Point3 at;
    line = step.value([&] { return doc->Utility().GetEntity(at, "请选择检测线:"); });
  }
  std::optional<std::string> kind;
  if (line && *line) kind = step.value([&] { return (*line)->ObjectName(); });
  if (kind && *kind == "AcDbPolyline") return *line;
  if (!tag.empty() && say)
    platform::MsgBox("工具栏中没有第1步交来的检测线，请先执行“1处理平面数据”。", platform::Icon::Exclamation,
                     platform::Buttons::Ok, "提示");
  return nullptr;
}

// Each vertex j (from 1) labelled with the number of its pair's first
// vertex: red on the check point, white on the map point.
void LabelVertices(const host::DocumentPtr& doc, const std::vector<double>& xy) {
  host::ResumeNext step;
  const int v = static_cast<int>(xy.size() / 2);
  for (int j = 1; j <= v; ++j) {
    const bool odd = j % 2 == 1;
    const host::Point3 at{xy[2 * (j - 1)], xy[2 * (j - 1) + 1], 0};
    auto text = step.value([&] { return doc->ModelSpace()->AddText(basic::Str(odd ? j : j - 1), at, 0.2); });
    if (text) step([&] { (*text)->SetColor(odd ? 1 : 7); });
  }
}

void CopyReportToSpreadsheet() {
  const auto lines = platform::ReadTextLines(platform::NativePath(kReportFile));
  if (!lines) return;
  std::vector<std::vector<platform::CellValue>> rows;
  for (const auto& l : *lines)
    if (auto row = PlaneSheetRow(l)) rows.push_back(std::move(*row));
  CopyRowsToSpreadsheet("平面统计", rows);
}

void RemoveScratchFiles() {
  std::error_code ignored;
  std::filesystem::remove(platform::NativePath(kPlaneScratchFile), ignored);
  std::filesystem::remove(platform::NativePath(kPlaneScratchFile2), ignored);
}

}  // namespace

void PlaneStatistics() {
  // Brought to the front only: neither made visible nor maximised.
  host::ConnectForm form = shell::kNoVisibleConnect;
  form.maximise = false;
  if (!host::ConnectPreamble(form)) return;
  auto doc = ActiveDocument();
  if (!doc) return;

  // --- the tolerance and the check line; any failure but Enter ends here ---
  host::ResumeNext step;
  float tolerance = kDefaultTolerance;
  bool failed = false;
  if (auto typed = step.value([&] { return doc->Utility().GetInteger("请输入限差值<厘米>]:"); }))
    tolerance = static_cast<float>(*typed);
  else if (step.Err() != host::kE_FAIL)
    failed = true;
  const host::EntityPtr line = TakeCheckLine(doc, step, !failed);
  if (failed || !line) return;

  // --- the vertices, through the scratch file ---
  step([&] { line->SetColor(3); });
  const auto coords = step.value([&] { return line->Coordinates(); }).value_or(std::vector<double>{});
  const auto scratch = platform::NativePathForWriting(kPlaneScratchFile);
  std::string error;
  if (!platform::WriteTextLines(scratch, ScratchLines(coords), &error)) {
    platform::MsgBox(std::string("无法写入临时文件:") + kPlaneScratchFile + "\r\n" + error, platform::Icon::Critical,
                     platform::Buttons::Ok, "错误");
    return;
  }
  const auto readBack = platform::ReadTextLines(scratch);
  const auto xy = readBack ? ReadScratchLines(*readBack) : std::nullopt;
  if (!xy) {
    RemoveScratchFiles();
    return;
  }
  const int vertices = static_cast<int>(xy->size() / 2);
  if (vertices % 2 == 1 && vertices != 1) {
    platform::MsgBox("两点数据不一致或目录选择错误！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
    LabelVertices(doc, *xy);
  }

  // --- the report, its marks, the spreadsheet rows ---
  const PlaneReport report = MakePlaneReport(PlanePairs(*xy), tolerance);
  for (const host::Point3& c : report.flagged) AddFlagLine(doc, c.x, c.y);
  const bool written = WriteReport(report.lines);
  shell::MaiFrmShared().SetTag("");
  Prompt(doc, "输出格式：\r\n序号，原测x，原测y，检测x，检测y，差值\r\n");
  if (written) {
    CopyReportToSpreadsheet();
    platform::MsgBox(kReportFile);
    ShowReport();
  }
  RemoveScratchFiles();
}

// ---------------------------------------------------------------------------
// 3数据统计【分幅4乘5】
// ---------------------------------------------------------------------------

void SheetDataStatistics() {
  if (!platform::HasCurrent()) return;
  platform::OpenRequest request;
  request.title = "选择文件";
  request.filters = {{"数据文件(*.Txt)", "*.Txt"}};
  const auto chosen = platform::Current().files->OpenFiles(request);
  if (chosen.empty() || basic::Trim(chosen.front()).empty()) return;

  std::string error;
  const auto lines = platform::ReadTextLines(platform::NativePath(chosen.front()), &error);
  if (!lines) {
    platform::MsgBox("无法读取文件:" + chosen.front() + "\r\n" + error, platform::Icon::Critical, platform::Buttons::Ok,
                     "提示");
    platform::NoteMissingFile(chosen.front(), error);
    return;
  }

  // Blank lines are left out; a bad line is named and left out, and the
  // report holds every good one.
  const SheetData data = SheetDataLines(*lines);
  if (!data.bad.empty()) {
    constexpr std::size_t kShown = 10;
    std::string text = "以下数据行不足6项或坐标不是数字，未统计：";
    for (std::size_t i = 0; i < data.bad.size() && i < kShown; ++i) text += "\r\n" + data.bad[i];
    if (data.bad.size() > kShown) text += "\r\n……共" + std::to_string(data.bad.size()) + "行";
    platform::MsgBox(text, platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
  }
  if (data.lines.empty()) {
    platform::MsgBox("数据文件中没有可统计的数据行：" + chosen.front(), platform::Icon::Exclamation,
                     platform::Buttons::Ok, "提示");
    return;
  }
  if (!WriteReport(data.lines)) return;
  ShowReport();
  platform::MsgBox("请在Word中进行排序，以便区分图幅。", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
}

}  // namespace dravik::inspection
