#include "drawing_tools/dwg_merge.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "drawing_tools/tool_steps.h"
#include "platform/basic_text.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/error.h"
#include "shell/maimod_files.h"

namespace dravik::drawing_tools {

namespace basic = platform::basic;

std::vector<std::string> MergeScriptLines(const std::vector<std::string>& files) {
  std::vector<std::string> lines;
  for (std::string path : files) {
    std::replace(path.begin(), path.end(), '\\', '/');
    const auto answer = ExplodedFileAnswer(path);
    if (!answer) continue;
    lines.insert(lines.end(), {"-insert", *answer, "0,0,0", "", ""});
  }
  return lines;
}

std::vector<std::string> DwgFilesOfFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(platform::NativePath(folder), ec)) {
    std::error_code fileEc;
    if (!entry.is_regular_file(fileEc)) continue;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (basic::UCase(basic::Right(name, 3)) != "DWG") continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const auto& name : names) paths.push_back(platform::JoinPath(folder, name));
  return paths;
}

namespace {

// Writes the script and has the CAD run it; a script that cannot be
// written is not run.
void DeliverMergeScript(const std::vector<std::string>& files) {
  std::string error;
  if (!platform::WriteTextLines(platform::NativePathForWriting(kMergeScript), MergeScriptLines(files), &error)) {
    platform::MsgBox(std::string("无法写入合并脚本“") + kMergeScript + "”。\r\n" + error, platform::Icon::Critical,
                     platform::Buttons::Ok, "错误");
    return;
  }
  host::ShowCadWindow({true, false, true, true});
  auto doc = ActiveDocument();
  if (!doc) return;
  FilediaGuard guard(doc);
  Send(doc, std::string("script ") + kMergeScript + "\r\n");
  Prompt(doc, "文件合并完成");
}

// The CAD looked up without showing it: it comes forward with the script.
constexpr host::ConnectForm kLookUpOnly{true, false, false, false};

void MergeChosen(bool quiet) {
  if (!host::ConnectPreamble(kLookUpOnly)) return;
  const std::string raw = shell::MaiMod::ShowOpenDialog(0, "打开", "*.DWG", 1, 255);
  if (raw.empty()) {
    if (!quiet)
      platform::MsgBox("文件处理失败！\r\n如果选择文件太多，可能无法处理。\r\n可使用选择目录的方式进行文件合并",
                       platform::Icon::Critical, platform::Buttons::Ok, "提示");
    return;
  }
  host::ResumeNext step;
  if (!step([&] { shell::MaiMod::SplitMultiSelect(raw); })) return;
  DeliverMergeScript(shell::MaiMod::SelectedFiles);
}

}  // namespace

void MergeChosenDwgFiles() { MergeChosen(false); }
void MergeChosenDwgFilesQuietly() { MergeChosen(true); }

void MergeDwgFolder() {
  const std::string folder = shell::MaiMod::BrowseForFolder("", 0);
  if (basic::Trim(folder).empty()) return;
  if (!host::ConnectPreamble(kLookUpOnly)) return;
  // The folder's list goes through the report file, which is left with it.
  const auto files = DwgFilesOfFolder(folder);
  if (!WriteReport(files)) return;
  DeliverMergeScript(files);
}

}  // namespace dravik::drawing_tools
