#include "parcel_data/sheet_drawing_commands.h"

#include <filesystem>
#include <optional>

#include "parcel_data/sheet_drawings.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

namespace {

constexpr const char* kNoSuchSheet = "无此图幅,或检查地形图目录是否正确\r";

bool FileExists(const std::string& windowsPath) {
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::NativePath(windowsPath), ec);
}

// The folder of a kind of sheet, read afresh from the configuration file.
// Nothing when the file cannot be read, names no folder for the kind, or
// names one that is not there: then no pick can find a sheet, so the
// command lacks an input (told to whoever runs it when `tell`), where a
// sheet missing from a folder that is there is only a wrong pick.  The
// user sees the same missing-sheet line either way.
std::optional<std::string> FolderOf(const char* section, bool tell) {
  std::string why;
  const auto lines = platform::ReadTextLines(platform::NativePath(kSheetConfigFile), &why);
  if (!lines) {
    if (tell) platform::NoteMissingFile(kSheetConfigFile, why);
    return std::nullopt;
  }
  std::string folder = SheetFolder(*lines, section);
  if (basic::Trim(folder).empty()) {
    if (tell) platform::NoteMissingInput("文件 " + std::string(kSheetConfigFile) + " 中的" + section);
    return std::nullopt;
  }
  if (std::error_code ec; !std::filesystem::is_directory(platform::NativePath(folder), ec)) {
    if (tell) platform::NoteMissingFolder(folder);
    return std::nullopt;
  }
  return folder;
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
  bool told = false;  // a missing configuration is told once, however often the user picks
  for (;;) {
    const auto p = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "\r\n图幅内点:"); });
    if (!p) return;
    const auto eastKey = SheetKey(p->x);
    const auto northKey = SheetKey(p->y);
    std::optional<std::string> folder;
    if (eastKey && northKey) {
      folder = FolderOf(kPlanningSection, !told);
      told = told || !folder;
    }
    const std::string file = folder ? PlanningSheetFile(*folder, *northKey, *eastKey) : std::string();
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
  // No name picked is the user's miss: the configuration is not asked.
  const auto folder = name.empty() ? std::optional<std::string>() : FolderOf(kLandSurveySection, true);
  const std::string file = folder ? *folder + name + ".dwg" : std::string();
  if (file.empty() || !FileExists(file)) {
    shell::Prompt(doc, kNoSuchSheet);
    return;
  }
  auto app = host::AcadApp();
  if (app) step([&] { app->Documents().Open(file); });
}

}  // namespace dravik::parcel_data
