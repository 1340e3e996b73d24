// Temporary blocks between drawings: entities travel through the file
// "d:\TempDwg.dwg" (written by the CAD's write-block command, brought back
// by an exploded insert at 0,0), and the region shown when they were
// written travels as text in the toolbar's tag, so that the receiving
// drawing can be zoomed to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/host/automation.h"

namespace dravik::drawing_tools {

inline constexpr const char* kTempDwg = "d:\\TempDwg.dwg";
// The exploded insert of the temporary file at 0,0, scale 1.
inline constexpr const char* kInsertTempDwg = "-insert *d:/TempDwg.dwg\r0,0\r1\r\r";

// The region a drawing shows: lower-left and upper-right corners.
struct ViewWindow {
  host::Point3 lowerLeft;
  host::Point3 upperRight;
};

// The window from the view's centre, height and the viewport's pixel size.
ViewWindow ViewWindowOf(double cx, double cy, double height, double screenWidth, double screenHeight);
// The window the active drawing shows now (VIEWCTR, VIEWSIZE, SCREENSIZE).
std::optional<ViewWindow> CurrentViewWindow(const host::DocumentPtr& doc);

// SavedViewWindow: "x1,y1,x2,y2", each number in its plain text form.
std::string SavedViewWindowText(const ViewWindow& w);
// The window read back from such a text; each field trimmed.  nullopt when
// any of the four fields is missing or not a number (the tag may hold a
// check line's handle instead, or nothing).
std::optional<ViewWindow> ReadSavedViewWindow(std::string_view text);

// The write-block strings: the objects are selected by the user (the
// strings stop at the object prompt) or taken from the previous selection.
std::string CreateTempBlockCommand(bool fileExists);
std::string LayerExportCommand(bool fileExists);
std::string CarryTempBlockCommand(bool fileExists);

// 创建外部临时块 (left click).
void CreateTempBlock();
// The right button of the same control: one layer's entities written.
void CreateTempBlockMouseDown(int button);
// 插入临时块: left button inserts, right button carries into a new drawing.
void InsertTempBlockMouseDown(int button);
// 文档相同位置显示: every open drawing zoomed to the active one's view.
void SamePositionInAllDrawings();

}  // namespace dravik::drawing_tools
