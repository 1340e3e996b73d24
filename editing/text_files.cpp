#include "editing/text_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "editing/editing_steps.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/error.h"
#include "shell/maimod_files.h"
#include "shell/maimod_host.h"
#include "shell/maimod_text.h"

namespace dravik::editing {

namespace basic = platform::basic;
namespace fs = std::filesystem;

namespace {

constexpr int kKeyWidth = 30;
constexpr int kWholeLineKey = 29;

std::optional<std::vector<std::string>> ReadLines(const std::string& windowsPath) {
  try {
    return platform::ReadTextLines(platform::NativePath(windowsPath));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool WriteScratch(const std::string& windowsPath, const std::vector<std::string>& lines) {
  try {
    return platform::WriteTextLines(platform::NativePathForWriting(windowsPath), lines);
  } catch (const std::exception&) {
    return false;
  }
}

void RemoveScratch(const std::string& windowsPath) {
  std::error_code ec;
  try {
    fs::remove(platform::NativePath(windowsPath), ec);
  } catch (const std::exception&) {}
}

// The command ends without its work: the user's box, and whoever runs the
// command is told which file (or folder) it lacked.
void CannotRead(const std::string& path, bool folder = false) {
  platform::MsgBox("无法读取文件" + path, platform::Icon::Critical, platform::Buttons::Ok, "错误");
  if (folder)
    platform::NoteMissingFolder(path);
  else
    platform::NoteMissingFile(path);
}

}  // namespace

// ---------------------------------------------------------------------------
// 查重复数据
// ---------------------------------------------------------------------------

std::string LineKey(std::string_view line, KeyMode mode) {
  if (mode == KeyMode::WholeLine) return basic::Left(line, kWholeLineKey);
  return shell::MaiMod::GetSpaceField(line, 1);
}

std::string KeyRecord(std::string_view key) {
  const std::string cut = basic::Left(key, kKeyWidth);
  return cut + basic::Space(kKeyWidth - basic::Len(cut));
}

std::vector<std::string> DuplicateReport(const std::vector<std::string>& records) {
  // Each group of equal records once, where its first record stands: a file
  // of thousands of equal keys gives one line, not one per pair.
  std::unordered_map<std::string, std::vector<std::size_t>> places;
  for (std::size_t i = 0; i < records.size(); ++i) places[records[i]].push_back(i);
  std::vector<std::string> report;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& same = places[records[i]];
    if (same.size() < 2 || same.front() != i) continue;
    std::string line = records[i] + "数据重复：第";
    for (std::size_t k = 0; k < same.size(); ++k) line += (k ? "、" : "") + std::to_string(same[k] + 1);
    report.push_back(line + "行");
  }
  return report;
}

void FindDuplicateLines() {
  const std::string file = shell::MaiMod::ShowSaveTxtDialog();
  if (basic::Trim(file).empty()) return;
  const platform::Answer mode = platform::MsgBox("按整行比较请选择'是'\r\n按第一列比较请选择'否'！",
                                                 platform::Icon::Exclamation, platform::Buttons::YesNoCancel, "选项");
  if (mode == platform::Answer::Cancel) return;
  const auto lines = ReadLines(file);
  if (!lines) {
    CannotRead(file);
    return;
  }
  if (lines->empty()) return;  // a file without lines ends the command
  std::vector<std::string> records;
  records.reserve(lines->size());
  const KeyMode keyMode = mode == platform::Answer::Yes ? KeyMode::WholeLine : KeyMode::FirstColumn;
  for (const auto& line : *lines) records.push_back(KeyRecord(LineKey(line, keyMode)));
  // The key records stay on disk; the second copy is only a reader's scratch.
  WriteScratch(kKeyScratch, records);
  WriteScratch(kKeyScratchCopy, records);
  const std::vector<std::string> report = DuplicateReport(records);
  RemoveScratch(kKeyScratchCopy);
  if (!WriteReport(report)) return;
  const int n = static_cast<int>(report.size());
  if (n == 0) {
    platform::MsgBox("没发现重复数据！", platform::Icon::Exclamation, platform::Buttons::Ok, "查找结果");
    return;
  }
  platform::MsgBox("共发现" + basic::Str(n) + "个重复数据！", platform::Icon::Exclamation, platform::Buttons::Ok,
                   "查找结果");
  if (platform::MsgBox(std::string("已经生成数据文件") + kReportFile + "\r需要查看吗？", platform::Icon::Information,
                       platform::Buttons::OkCancel, "重要提示") == platform::Answer::Ok)
    ShowReport("NOTEPAD.EXE");
}

// ---------------------------------------------------------------------------
// 去文件空行
// ---------------------------------------------------------------------------

std::optional<std::string> CleanLine(std::string_view line) {
  std::string s = basic::Trim(line);
  std::replace(s.begin(), s.end(), '\t', ' ');
  if (basic::Trim(s).empty()) return std::nullopt;
  return s;
}

void DropBlankLines() {
  const std::string file = shell::MaiMod::ShowSaveTxtDialog();
  if (basic::Trim(file).empty()) return;
  const auto lines = ReadLines(file);
  if (!lines) {
    CannotRead(file);
    return;
  }
  std::vector<std::string> report;
  for (const auto& line : *lines)
    if (auto clean = CleanLine(line)) report.push_back(*clean);
  if (!WriteReport(report)) return;
  if (lines->empty()) return;  // nothing to show
  ShowReport("NOTEPAD.EXE");
}

// ---------------------------------------------------------------------------
// 生成文件列表
// ---------------------------------------------------------------------------

bool EndingMatches(std::string_view fullPath, std::string_view ending) {
  const std::string e = basic::Trim(ending);
  if (e == "*.*") return true;
  const std::string tail = basic::Trim(basic::Right(fullPath, basic::Len(e)));
  return basic::EqualsNoCase(tail, e);
}

void ListFolderFiles() {
  const std::string folder = shell::MaiMod::BrowseForFolder("", 0);
  const std::string ending = platform::InputBox(
      "请输入要输出的文件扩展名(如:Dwg,则输出以Dwg为扩展名的文件。)以作过滤,输出全部请输入*.*！", "文件扩展名", "*.*");
  if (basic::Trim(folder).empty()) return;
  // A folder of this machine is joined with "/", a Windows one with "\".
  const char sep = folder.front() == '/' ? '/' : '\\';
  const std::string d = folder.back() == sep ? folder : folder + sep;
  std::vector<std::string> names;
  std::error_code ec;
  try {
    for (const auto& entry : fs::directory_iterator(platform::NativePath(d), ec)) {
      std::error_code fileEc;
      if (!entry.is_regular_file(fileEc)) continue;
      const auto utf8 = entry.path().filename().u8string();
      const std::string name(utf8.begin(), utf8.end());
      if (name.empty() || name.front() == '.') continue;  // hidden files
      names.push_back(name);
    }
  } catch (const std::exception&) {
    ec = std::make_error_code(std::errc::io_error);
  }
  if (ec) {
    CannotRead(d, true);
    return;
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> report;
  for (const auto& name : names)
    if (EndingMatches(d + name, ending)) report.push_back(d + name);
  if (!WriteReport(report)) return;
  ShowReport("notepad.exe");
}

// ---------------------------------------------------------------------------
// 文本文件合并
// ---------------------------------------------------------------------------

void JoinTextFiles() {
  const std::string chosen = shell::MaiMod::ShowOpenDialog(0, "打开", "*.txt", 1, 255);
  if (chosen.empty()) return;
  const int last = shell::MaiMod::SplitMultiSelect(chosen);
  std::vector<std::string> report;
  for (int i = 0; i <= last; ++i) {
    const std::string& path = shell::MaiMod::SelectedFiles[i];
    // A file that cannot be read ends the command before the report is touched.
    const auto lines = ReadLines(path);
    if (!lines) {
      CannotRead(path);
      return;
    }
    report.insert(report.end(), lines->begin(), lines->end());
  }
  if (!WriteReport(report)) return;
  ShowReport("notepad.exe");
}

// ---------------------------------------------------------------------------
// 输出图面文字
// ---------------------------------------------------------------------------

void ExportDrawingTexts() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  auto set = SelectOnScreenSet("SS1", shell::MaiMod::BuildFilter({std::int32_t{0}, std::string("text")}));
  host::ResumeNext step;
  std::vector<std::string> report;
  for (const auto& t : Items(set))
    if (const auto s = step.value([&] { return t->TextString(); })) report.push_back(basic::Trim(*s));
  if (!WriteReport(report)) return;
  ShowReport("notepad.exe");
}

}  // namespace dravik::editing
