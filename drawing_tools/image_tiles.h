// Raster image tiles of the 1 km grid: one image file per grid cell in the
// image folder, named after the cell's south-west corner in kilometres,
// north first ("2354.00-543.00.JPG"), attached with its lower-left corner at
// the cell's corner and 1000 drawing units wide.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::drawing_tools {

// Where a tile goes and its size: a tile image is one unit wide times the
// scale, so 1000 makes it one kilometre.
inline constexpr double kTileScale = 1000.0;
// The scale of an image dropped onto the toolbar.
inline constexpr double kDroppedImageScale = 2961.5;

// The tile's full path: folder, "\", north text, "-", east text, ".",
// format.  The backslash is added even when the folder ends with one.
std::string TileFileName(std::string_view folder, std::string_view north, std::string_view east,
                         std::string_view format);

// The grid cell under a picked point, whole kilometres rounded down.
struct GridCell {
  long north = 0;
  long east = 0;
};
GridCell CellAt(const host::Point3& p);

// The box shown when a picked point has no tile.
std::string MissingTileText();

// SendImagesToBack: every raster image of the drawing, in the named set,
// goes behind the other entities; nothing is sent when there is none.
void SendImagesToBack(const host::DocumentPtr& doc, const std::string& setName);

// 加入单幅图像: one tile for each point the user picks.
void AddTilesAtPickedPoints();
// 影像插入 > 按序列文件: the tiles named in a list file.
void AddTilesFromListFile();
// A range of more cells than this asks before anything is attached.
inline constexpr long long kTilesWithoutAsking = 400;
// 影像插入 > 图上指定范围: every tile of a picked range of cells.  A missing
// image folder is said; a range of more than kTilesWithoutAsking cells is
// asked about first; Esc is polled at every cell.
void AddTilesOverRange();
// A file dropped onto the toolbar: the first one, at the view's centre.
void AttachDroppedImage(const std::vector<std::string>& files);

}  // namespace dravik::drawing_tools
