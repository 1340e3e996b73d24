// The reference drawings of the data folder (settings key "ProgramSeting")
// laid over the active drawing by an exploded insert at 0,0: the sheet
// index, the cadastral districts and the district's boundary points; the
// last one can be written anew from one layer of the active drawing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::drawing_tools {

inline constexpr const char* kSheetIndexDwg = "图幅接合表（调查表）.dwg";
inline constexpr const char* kDistrictDwg = "地籍区文件.dwg";
inline constexpr const char* kBoundaryPointDwg = "制图界址点.dwg";

// The data folder's text followed by "\" and the file name, the folder
// left as it stands.
std::string DataFolderPath(std::string_view fileName);

// The insert strings: the sheet index with scale 1 and rotation 0, the
// others with the default scale and rotation.  nullopt for a path that
// cannot be one answer.
std::optional<std::string> OverlayInsertCommand(std::string_view path, bool sheetIndex);
// The write-block string of the layer writer.
std::optional<std::string> OverlayWriteCommand(std::string_view path, bool fileExists);

// 插入图幅号.
void InsertSheetIndexDrawing();
// 插入地籍区文件.
void InsertDistrictDrawing();
// 左键插入本行政区界址点，右键按图层创建文件。
void BoundaryPointDrawingMouseDown(int button);

}  // namespace dravik::drawing_tools
