#include "shell/maimod_files.h"

#include <stdexcept>

#include "platform/basic_text.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "shell/host/error.h"

namespace dravik::shell::MaiMod {

std::vector<std::string> SelectedFiles;

namespace {

// Splits a chosen path into its folder and name; a root folder keeps its
// separator ("C:\x.dwg" gives "C:\" and "x.dwg").
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const std::size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return {std::string(), path};
  std::string folder = path.substr(0, sep);
  const bool root = folder.empty() || (folder.size() == 2 && folder[1] == ':');
  if (root) folder += path[sep];
  return {folder, path.substr(sep + 1)};
}

}  // namespace

std::string ShowOpenDialog(long /*owner*/, const std::string& title, const std::string& pattern, int multiSelect,
                           int /*bufferLength*/) {
  platform::OpenRequest request;
  request.title = title;
  request.filters = {{"All Surported Files", pattern}};
  request.multiple = multiSelect == 1;
  const std::vector<std::string> files = platform::Current().files->OpenFiles(request);
  if (files.empty()) return {};
  if (files.size() == 1) return files.front() + '\0';
  const std::string folder = FolderAndName(files.front()).first;
  std::string buffer = folder + '\0';
  for (const auto& f : files) buffer += FolderAndName(f).second + '\0';
  return buffer + '\0';
}

int SplitMultiSelect(const std::string& buffer) {
  const std::vector<std::string> parts = platform::basic::Split(buffer, std::string(1, '\0'));
  if (parts.empty()) host::Raise(host::kSubscriptOutOfRange, "下标越界");
  const int highest = static_cast<int>(parts.size()) - 1;
  if (highest <= 2) {
    SelectedFiles = {parts[0]};
    return 0;
  }
  // The parts: the folder, the names, one empty part and the rest of the buffer.
  const int n = highest - 3;
  SelectedFiles.assign(static_cast<std::size_t>(n) + 1, std::string());
  for (int i = 0; i <= n; ++i)
    SelectedFiles[static_cast<std::size_t>(i)] = platform::JoinPath(parts[0], parts[static_cast<std::size_t>(i) + 1]);
  return n;
}

std::string BrowseForFolder(const std::string& title, long /*owner*/) {
  const std::string prompt = title.empty() ? "选择驱动器和目录" : title;
  return platform::Current().files->BrowseFolder(prompt).value_or(std::string());
}

std::string ShowSaveTxtDialog() {
  try {
    platform::SaveRequest request;
    request.title = "保存文件的路径及文件名...";
    request.filters = {{"文本文件 (*.TXT)", "*.TXT"}, {"所有文件 (*.*)", "*.*"}};
    request.startFolder = platform::ProgramFolder().string();
    request.fileMustExist = true;
    return platform::Current().files->SaveFile(request).value_or(std::string());
  } catch (const std::logic_error&) {
    throw;  // a programming error (an unscripted test dialog), not a user's failure
  } catch (const std::exception&) {
    platform::MsgBox("未知原因导致操作失败!", platform::Icon::Critical);
    return {};
  }
}

}  // namespace dravik::shell::MaiMod
