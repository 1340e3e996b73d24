#include "drawing_tools/image_tiles.h"

#include <cmath>

#include "drawing_tools/tool_steps.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/error.h"
#include "shell/maimod_files.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"
#include "shell/maimod_text.h"
#include "shell/settings.h"

namespace dravik::drawing_tools {

namespace basic = platform::basic;

std::string TileFileName(std::string_view folder, std::string_view north, std::string_view east,
                         std::string_view format) {
  std::string path(folder);
  path += '\\';
  path += north;
  path += '-';
  path += east;
  path += '.';
  path += format;
  return path;
}

GridCell CellAt(const host::Point3& p) {
  return {static_cast<long>(std::floor(p.y / 1000)), static_cast<long>(std::floor(p.x / 1000))};
}

std::string MissingTileText() {
  return "在区域之外、没有指定工作目录或文件名称不正确！\r\n"
         "1.设定图像所在的目录。图像格式是否正确？\r\n"
         "2.图像名称例：2354.00-543.25.jpg[tif]\r\n"
         "3.该位置没有相关的图幅。";
}

void SendImagesToBack(const host::DocumentPtr& doc, const std::string& setName) {
  auto set = SelectAllSet(setName, shell::MaiMod::BuildFilter({0, "image"}));
  if (CountOf(set) == 0) return;
  Send(doc, "DRAWorder\rP\r\rB\r");
}

namespace {

// The tile commands make image palettes opaque before they attach anything.
void PaletteOpaque(const host::DocumentPtr& doc) {
  host::ResumeNext step;
  step([&] { doc->SetVariable("PALETTEOPAQUE", std::int32_t{1}); });
}

// Whether the tiles' folder (the setting "filepath") is there.  Without it
// no tile can be found, whatever the user picks: the command lacks its
// input, and whoever runs it is told.
bool TileFolderThere(const std::string& folder) {
  if (basic::Trim(folder).empty()) {
    platform::NoteMissingInput("图像目录（设置 filepath 没有设定）");
    return false;
  }
  if (!PathExists(folder)) {
    platform::NoteMissingFolder(folder);
    return false;
  }
  return true;
}

// One tile at the corner of its cell; false when the attachment failed.
bool AttachTile(const host::DocumentPtr& doc, const std::string& file, double x, double y) {
  host::ResumeNext step;
  return step([&] { doc->ModelSpace()->AddRaster(file, {x, y, 0}, kTileScale, 0.0); });
}

std::string Setting(std::string_view key) {
  host::ResumeNext step;
  return step.value([&] { return shell::MaiMod::load_ini(key); }).value_or("");
}

}  // namespace

void AddTilesAtPickedPoints() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  PaletteOpaque(doc);
  const std::string folder = Setting("filepath");
  const std::string format = Setting("BmpFormat");
  int attached = 0;
  while (const auto p = PickPoint(doc, "\r\n图幅内点:")) {
    const GridCell cell = CellAt(*p);
    const std::string file =
        TileFileName(folder, basic::Format(cell.north, "0.00"), basic::Format(cell.east, "0.00"), format);
    if (!PathExists(file)) {
      platform::MsgBox(MissingTileText(), platform::Icon::Critical, platform::Buttons::Ok, "错误");
      // A tile missing from a folder that is there is a wrong pick.
      TileFolderThere(folder);
      // The tiles of this run still go behind the drawing's other entities.
      if (attached > 0) SendImagesToBack(doc, "new1");
      return;
    }
    attached += AttachTile(doc, file, cell.east * 1000.0, cell.north * 1000.0);
  }
  SendImagesToBack(doc, "new1");
}

namespace {

struct ListTile {
  std::string north, east;
  double x = 0, y = 0;
};

// A line of a tile list: north text and east text between commas, each a
// number of kilometres; fields after the second are ignored.
std::optional<ListTile> ReadListLine(const std::string& line) {
  host::ResumeNext step;
  ListTile t;
  auto north = step.value([&] { return shell::MaiMod::GetCommaField(line, 1); });
  auto east = step.value([&] { return shell::MaiMod::GetCommaField(line, 2); });
  if (!north || !east) return std::nullopt;
  const auto n = basic::ParseNumber(*north), e = basic::ParseNumber(*east);
  if (!n || !e) return std::nullopt;
  return ListTile{*north, *east, *e * 1000, *n * 1000};
}

}  // namespace

void AddTilesFromListFile() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  PaletteOpaque(doc);
  const std::string folder = Setting("filepath");
  const std::string list = shell::MaiMod::ShowSaveTxtDialog();
  if (basic::Trim(list).empty()) {
    platform::MsgBox("任务取消！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
    return;
  }
  std::string why;
  const auto lines = platform::ReadTextLines(platform::NativePath(list), &why);
  if (!lines) {
    platform::MsgBox("无法读取文件：" + list, platform::Icon::Critical, platform::Buttons::Ok, "提示");
    platform::NoteMissingFile(list, why);
    return;
  }
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    // A blank line names no tile (it is not the tile of the line before).
    if (basic::Trim(line).empty()) continue;
    const auto tile = ReadListLine(line);
    if (!tile) {
      platform::MsgBox("第" + std::to_string(i + 1) + "行不是“北,东”两个公里数：" + line, platform::Icon::Critical,
                       platform::Buttons::Ok, "提示");
      return;
    }
    const std::string file = TileFileName(folder, tile->north, tile->east, Setting("BmpFormat"));
    if (!PathExists(file)) {
      platform::MsgBox("文件不存在！" + file, platform::Icon::Critical, platform::Buttons::Ok, "提示");
      platform::NoteMissingFile(file);
      return;
    }
    AttachTile(doc, file, tile->x, tile->y);
  }
}

void AddTilesOverRange() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  PaletteOpaque(doc);
  const auto lower = PickPoint(doc, "左下角：");
  if (!lower) return;
  const auto upper = PickPoint(doc, "右上角：");
  if (!upper) return;
  // Indexes with the fraction dropped, toward zero.
  const long nLow = static_cast<long>(std::trunc(lower->y / 1000));
  const long eLow = static_cast<long>(std::trunc(lower->x / 1000));
  const long nHigh = static_cast<long>(std::trunc(upper->y / 1000));
  const long eHigh = static_cast<long>(std::trunc(upper->x / 1000));
  if (nLow > nHigh || eLow > eHigh) {
    platform::MsgBox("左下角和右上角选择错误。", platform::Icon::Critical, platform::Buttons::Ok, "错误");
    return;
  }
  const std::string folder = Setting("filepath");
  const std::string format = Setting("BmpFormat");
  // Without the folder every cell would be passed over in silence.
  if (!TileFolderThere(folder)) {
    platform::MsgBox("图像目录不存在：" + folder + "\r\n请先设定图像所在的目录。", platform::Icon::Critical,
                     platform::Buttons::Ok, "错误");
    return;
  }
  // A corner snapped far away makes a range of thousands of cells: the
  // user decides before the drawing fills with them.
  const long long cells = static_cast<long long>(nHigh - nLow + 1) * (eHigh - eLow + 1);
  if (cells > kTilesWithoutAsking &&
      platform::MsgBox("所选范围共有" + std::to_string(cells) + "个图幅，是否全部插入？", platform::Icon::Question,
                       platform::Buttons::YesNo, "提示") != platform::Answer::Yes)
    return;
  for (long n = nLow; n <= nHigh; ++n)
    for (long e = eLow; e <= eHigh; ++e) {
      if (shell::MaiMod::EscAbort()) {
        platform::MsgBox("被用户中断！", platform::Icon::Critical, platform::Buttons::Ok, "提示");
        SendImagesToBack(doc, "new1");
        return;
      }
      AttachTile(doc, TileFileName(folder, basic::Format(n, ".00"), basic::Format(e, ".00"), format), e * 1000.0,
                 n * 1000.0);
    }
  SendImagesToBack(doc, "new1");
}

void AttachDroppedImage(const std::vector<std::string>& files) {
  if (files.empty()) return;
  if (!host::ConnectOrErrorBox()) return;
  auto doc = ActiveDocument();
  if (!doc) return;
  host::ResumeNext step;
  const auto centre = step.value([&] { return doc->GetVariable("VIEWCTR"); });
  if (!centre) return;
  const auto* p = std::get_if<host::Point3>(&*centre);
  if (!p) return;
  step([&] { doc->ModelSpace()->AddRaster(files.front(), {p->x, p->y, 0}, kDroppedImageScale, 0.0); });
}

}  // namespace dravik::drawing_tools
