#include "drawing_tools/overlay_drawings.h"

#include "drawing_tools/tool_steps.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "shell/command_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/settings.h"

namespace dravik::drawing_tools {

std::string DataFolderPath(std::string_view fileName) {
  host::ResumeNext step;
  const std::string folder = step.value([] { return shell::MaiMod::load_ini("ProgramSeting"); }).value_or("");
  return folder + "\\" + std::string(fileName);
}

std::optional<std::string> OverlayInsertCommand(std::string_view path, bool sheetIndex) {
  const auto file = ExplodedFileAnswer(path);
  if (!file) return std::nullopt;
  return "-insert\r" + *file + (sheetIndex ? "\r0,0\r1\r0\r" : "\r0,0\r\r\r");
}

std::optional<std::string> OverlayWriteCommand(std::string_view path, bool fileExists) {
  const auto file = shell::CommandPath(path);
  if (!file) return std::nullopt;
  return "-wblock " + *file + (fileExists ? "\rY\r\r0,0\rp\r\r" : "\r\r0,0\rp\r\r");
}

namespace {

void InsertOverlay(const host::DocumentPtr& doc, const char* fileName, bool sheetIndex) {
  const std::string path = DataFolderPath(fileName);
  FilediaGuard guard(doc);
  const auto command = OverlayInsertCommand(path, sheetIndex);
  if (!PathExists(path) || !command) {
    platform::MsgBox(std::string("无法找到“") + fileName + "”，请确认目录是否正确。\r文件应该存放在工作目录下。",
                     platform::Icon::Critical, platform::Buttons::Ok, "错误");
    platform::NoteMissingFile(path);
    return;
  }
  Send(doc, *command);
}

void WriteLayerToBoundaryPointDrawing(const host::DocumentPtr& doc) {
  const auto layer = PickedLayer(doc, "选择图层:");
  if (!layer || CountOf(SelectLayer("text", *layer)) == 0) return;
  const std::string path = DataFolderPath(kBoundaryPointDwg);
  const auto before = FileWriteTime(path);
  const auto command = OverlayWriteCommand(path, before.has_value());
  if (command) shell::SendWriteBlock(doc, *command);
  // Success only when the file was written now.
  if (command && WrittenSince(path, before)) {
    platform::MsgBox("创建文件：" + path + "成功！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
  } else {
    platform::MsgBox("创建文件：" + path + "失败！", platform::Icon::Critical, platform::Buttons::Ok, "错误");
  }
}

}  // namespace

void InsertSheetIndexDrawing() {
  if (auto doc = ConnectedDocument(kConnectNotVisible)) InsertOverlay(doc, kSheetIndexDwg, true);
}

void InsertDistrictDrawing() {
  if (auto doc = ConnectedDocument(kConnectNotVisible)) InsertOverlay(doc, kDistrictDwg, false);
}

void BoundaryPointDrawingMouseDown(int button) {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  if (button == 1)
    InsertOverlay(doc, kBoundaryPointDwg, false);
  else if (button == 2)
    WriteLayerToBoundaryPointDrawing(doc);
}

}  // namespace dravik::drawing_tools
