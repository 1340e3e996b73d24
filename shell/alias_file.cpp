#include "shell/alias_file.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/customary_aliases_data.h"
#include "shell/maimod_files.h"

namespace dravik::shell {

namespace fs = std::filesystem;

namespace {

// A file the user may not change: no write permission for its owner (the
// read-only attribute of the Windows file), or one this process cannot
// open for writing.
bool ReadOnly(const fs::path& file) {
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (ec) return false;  // not there: nothing to protect
  if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) return true;
  return ::access(file.c_str(), W_OK) != 0;
}

void Notice(const std::string& text) {
  platform::MsgBox(text, platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
}

}  // namespace

const std::vector<std::string>& CustomaryAliasLines() {
  // The table is the file the users keep beside the CAD, kept as data
  // (shell/customary_aliases.pgp.hex) and built into the program as it stands.
  // External commands pad their flags to column 16; aliases put "*" in
  // column 9.  Letter case is the users' own and is kept.
  static const std::vector<std::string> lines = platform::SplitLines(kCustomaryAliasText);
  return lines;
}

std::string CustomaryAliasFileBytes() {
  std::string bytes;
  for (const auto& line : CustomaryAliasLines()) bytes += line + "\r\n";
  return bytes;
}

void FCK_CASS编图_惯用PGP_Click() {
  const std::string path = MaiMod::ShowSaveTxtDialog();
  if (platform::basic::Trim(path).empty()) {
    Notice("任务取消！");
    return;
  }
  const fs::path file = platform::NativePathForWriting(path);
  std::error_code ec;
  const bool exists = fs::exists(file, ec);
  if (exists && ReadOnly(file)) {
    // Left as it is, but never without a word: the user would think the
    // customary definitions are in place.
    platform::MsgBox("文件“" + path + "”是只读的，简写命令定义未更改。", platform::Icon::Exclamation,
                     platform::Buttons::Ok, "提示");
    return;
  }
  // The whole file is replaced: the user's own definitions in it are lost.
  if (exists && platform::MsgBox("文件“" + path + "”已存在，其内容将全部替换为惯用简写命令定义。\r\n是否继续？",
                                 platform::Icon::Question, platform::Buttons::YesNo, "提示") != platform::Answer::Yes) {
    Notice("任务取消！");
    return;
  }
  const fs::perms keep = exists ? fs::status(file, ec).permissions() : fs::perms::unknown;
  std::string error;
  if (!platform::WriteFileAtomically(file, CustomaryAliasFileBytes(), &error)) {
    platform::MsgBox(error + "\r\n简写命令定义未更改。", platform::Icon::Critical, platform::Buttons::Ok, "错误");
    return;
  }
  if (exists) fs::permissions(file, keep, ec);
  Notice("成功更改简写命令定义文件！");
}

}  // namespace dravik::shell
