#include "mapcheck/attribute_check.h"

#include "mapcheck/cass_tables.h"
#include "mapcheck/mapcheck_steps.h"
#include "mapcheck/window_link.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"

namespace dravik::mapcheck {

namespace {

constexpr const char* kStandardLayers = "DLDW,DLSS,DMTZ,GXYZ,JMD,KZD,SXSS,ZBTZ";
constexpr const char* kAssistLayer = "ASSIST";

void PathBox(const char* text) { platform::MsgBox(text, platform::Icon::Critical, platform::Buttons::Ok, "设定路径"); }

// A CASS file that is not there: the box, then where it was looked for, so
// the user can see which folder the setting "casspath=" names.  The check
// stops here without its work, and says so to whoever runs it.
void MissingFileBox(const char* text, const std::string& windowsPath) {
  const std::string native = "（本机路径：" + platform::NativePath(windowsPath).string() + "）";
  platform::MsgBox(std::string(text) + "\r\n查找的文件：" + windowsPath + "\r\n" + native, platform::Icon::Critical,
                   platform::Buttons::Ok, "设定路径");
  platform::NoteMissingInput("文件 " + windowsPath + native);
}

constexpr const char* kWorkDefMissing = "无法找到:Work.def文件，请检查文件是否设定CASS安装目录！";
constexpr const char* kIndexMissing = "无法找到:Index.ini，请检查文件是否设定CASS安装目录！";

// Moves one entity to its marker layer when work.def gives its code only
// other layers.  An entity without a code stays.
void CheckEntity(const CodeLayerTable& table, const host::DocumentPtr& doc, const host::EntityPtr& e) {
  const auto code = FeatureCode(e);
  if (!code) return;
  host::ResumeNext step;
  const auto layer = step.value([&] { return e->Layer(); });
  if (!layer || !table.Misplaced(*code, *layer)) return;
  step([&] {
    const std::string marker = MarkerLayer(*layer);
    doc->Layers().Add(marker);
    e->SetLayer(marker);
    e->Update();
  });
}

}  // namespace

void AttributeDataCheck() {
  // The code table, read whole.
  const std::string workDefPath = CassFilePath(kWorkDef);
  const auto lines = ReadCassFile(workDefPath);
  if (!lines) {
    MissingFileBox(kWorkDefMissing, workDefPath);
    return;
  }
  const CodeLayerTable table = CodeLayerTable::FromLines(*lines);
  if (table.empty()) {
    PathBox("Work.def文件中没有可用的代码，请检查文件是否设定CASS安装目录！");
    platform::NoteMissingInput("文件 " + workDefPath + " 中可用的代码");
    return;
  }

  // The check claims success only when it has reached a drawing.
  auto doc = ConnectedDocument({.maximise = false});
  if (!doc) return;
  auto set = shell::MaiMod::NewSelectionSet("text");
  if (!set) return;
  host::ResumeNext step;
  if (!step([&] {
        set->Select(host::SelectMode::All, std::nullopt, std::nullopt, Filter(8, std::string(kStandardLayers)));
      }))
    return;
  const host::Entities found = Items(set);
  BringWindowToFront();

  LoopProgress progress(static_cast<int>(found.size()));
  for (const auto& e : found) {
    if (shell::MaiMod::EscAbort()) {
      platform::MsgBox("被用户中断！", platform::Icon::Critical, platform::Buttons::Ok, "提示");
      return;
    }
    CheckEntity(table, doc, e);
    progress.Step();
  }
  platform::MsgBox("程序已处理完成！\r请注意检查图层中后带_1的地物属性数据是否正确。", platform::Icon::Exclamation,
                   platform::Buttons::Ok, "提示");
}

// ---------------------------------------------------------------------------

void SkeletonLayerCheck() {
  if (!host::ConnectPreamble()) return;
  // From here every failing step is skipped.
  const std::string workDefPath = CassFilePath(kWorkDef);
  const std::string indexPath = CassFilePath(kIndexIni);
  const auto workDef = ReadCassFile(workDefPath);
  if (!workDef) {
    MissingFileBox(kWorkDefMissing, workDefPath);
    return;
  }
  const auto indexLines = ReadCassFile(indexPath);
  if (!indexLines) {
    MissingFileBox(kIndexMissing, indexPath);
    return;
  }
  const IndexTable index = IndexTable::FromLines(*indexLines);

  auto set = shell::MaiMod::NewSelectionSet("text");
  host::ShowCadWindow({.makeVisible = false});
  host::ResumeNext step;
  if (set) step([&] { set->SelectOnScreen(Filter(8, std::string(kAssistLayer))); });
  const host::Entities picked = Items(set);

  SkeletonTally tally(index);
  LoopProgress progress(static_cast<int>(picked.size()));
  for (const auto& e : picked) {
    if (!tally.Note(FeatureCode(e))) step([&] { e->SetLayer("0"); });
    progress.Step();
  }

  shell::NotepadReport(SkeletonReport(tally, *workDef));
}

}  // namespace dravik::mapcheck
