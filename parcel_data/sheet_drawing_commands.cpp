#include "parcel_data/sheet_drawing_commands.h"

#include <filesystem>

#include "parcel_data/sheet_drawings.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

namespace {

constexpr const char* kNoSuchSheet = "无此图幅,或检查地形图目录是否正确\r";

// The folder of a kind of sheet, read afresh from the configuration file.
std::string FolderOf(const char* section) {
  const auto lines = platform::ReadTextLines(platform::NativePath(kSheetConfigFile));
  return lines ? SheetFolder(*lines, section) : std::string();
}

bool FileExists(const std::string& windowsPath) {
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::NativePath(windowsPath), ec);
}

}  // namespace

void InsertPlanningSheets() {
  const host::DocumentPtr doc = shell::ConnectedDocument(shell::kNoVisibleConnect);
  if (!doc) return;
  // Running object snaps would pull the picked points onto the drawing;
  // they come back however the point loop ends.
  shell::VariableGuard snaps(doc);
  snaps.Set("OSMODE", std::int32_t{0});
  host::ResumeNext step;
  for (;;) {
    const auto p = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "\r\n图幅内点:"); });
    if (!p) return;
    const auto eastKey = SheetKey(p->x);
    const auto northKey = SheetKey(p->y);
    const std::string file =
        eastKey && northKey ? PlanningSheetFile(FolderOf(kPlanningSection), *northKey, *eastKey) : std::string();
    if (file.empty() || !FileExists(file)) {
      shell::Prompt(doc, kNoSuchSheet);
      continue;
    }
    // A folder that holds a double quote cannot be named in a command
    // string; the user is told so rather than sent a broken insert.
    const auto command = InsertSheetCommand(file);
    if (!command) {
      shell::Prompt(doc, "图幅文件“" + file + "”的路径含有双引号或换行，不能插入！\r");
      continue;
    }
    step([&] { doc->SendCommand(*command); });
  }
}

void OpenLandSurveySheet() {
  const host::DocumentPtr doc = shell::ConnectedDocument(shell::kFullConnect);
  if (!doc) return;
  host::ResumeNext step;
  const host::EntityPtr picked = shell::PickEntity(doc, "选择图内名称注记:");
  const std::string name = picked && shell::KindOf(picked) == "AcDbText"
                               ? basic::Trim(step.value([&] { return picked->TextString(); }).value_or(""))
                               : std::string();
  // A name that climbs out of the sheet folder or names another drive is
  // no sheet of the catalogue.
  if (!name.empty() && !IsSafeSheetName(name)) {
    shell::Prompt(doc, "图名注记“" + name + "”含有“\\”、“/”、“:”或“..”，不是图幅名称！\r");
    return;
  }
  const std::string file = FolderOf(kLandSurveySection) + name + ".dwg";
  if (name.empty() || !FileExists(file)) {
    shell::Prompt(doc, kNoSuchSheet);
    return;
  }
  auto app = host::AcadApp();
  if (app) step([&] { app->Documents().Open(file); });
}

}  // namespace dravik::parcel_data
