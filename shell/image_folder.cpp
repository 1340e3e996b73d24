#include "shell/image_folder.h"

#include <string>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/maimod_files.h"
#include "shell/menu_host.h"
#include "shell/toolbar_shared.h"

namespace dravik::shell {

namespace basic = platform::basic;

namespace {

void MakeImageFolder(FCK& host, const std::string& folder) {
  host.save_ini("Filepath", folder);
  MaiFrmShared().SetCaption(WorkFolderCaption(folder));
}

}  // namespace

void FCK_GetfoldernameAt_Click(FCK& host, int k) {
  const std::string folder = host.RecentFolderCaption(k);
  if (basic::Trim(folder).empty()) return;
  MakeImageFolder(host, folder);
}

void FCK_GetfoldernameAt4_Click(FCK& host) {
  const std::string p = MaiMod::BrowseForFolder("", 0);
  if (basic::Trim(p).empty()) {
    platform::MsgBox("任务取消！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
    return;
  }
  const std::string f1 = host.load_ini("Filepath1");
  const std::string f2 = host.load_ini("Filepath2");
  const std::string f3 = host.load_ini("Filepath3");
  const std::string up = basic::UCase(p);
  if (up == basic::UCase(f1) || up == basic::UCase(f2) || up == basic::UCase(f3)) {
    MakeImageFolder(host, p);
    return;
  }
  host.save_ini("Filepath1", p);
  host.SetRecentFolderCaption(1, p);
  host.save_ini("Filepath2", f1);
  host.SetRecentFolderCaption(2, f1);
  host.save_ini("Filepath3", f2);
  host.SetRecentFolderCaption(3, f2);
  platform::MsgBox("图像工作目录为：[" + p + "]      ", platform::Icon::Exclamation, platform::Buttons::Ok,
                   "[Ruzedore]");
  MakeImageFolder(host, p);
}

}  // namespace dravik::shell
