// The commands of the boundary-point dialog frmzb, apart from its window:
// the window hands each command what its boxes hold when the button is
// clicked, and shows what the command gives back.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dravik::parcel_data {

// What the dialog's boxes hold, as typed.
struct BoundaryPointSettings {
  std::string digitCount = "4";        // Text1(0) 界址点号位数
  std::string prefix;                  // Text1(1) 界址点前缀符号
  std::string labelHeight = "4.0";     // Text1(2) 界址点注记大小
  std::string startNumber = "1";       // Text1(3) 界址点开始号码
  std::string offsetMultiple = "1.5";  // Text2(0) 偏移倍数
  bool everyOther = false;             // Check1(0) 隔号界址点
  bool insertSymbol = false;           // Check1(1) 插入界址点符号
  bool sideLengths = false;            // Check1(2) 输出界址长度
  bool eraseTexts = false;             // Check1(3) 删除图面的文字
  std::string longSide = "0";          // Text3(0)
  std::string shortSide = "0";         // Text3(1)
  std::string blockName;               // the chosen symbol block, "" for none
};

// The vertex file that hands the vertices from listing to labelling.
inline constexpr const char* kVertexScratchFile = "d:\\bak1.txt";

// The rows of List1 (long sides) and List2 (short sides).
struct SideLists {
  std::vector<std::string> longSides;
  std::vector<std::string> shortSides;
};

// 输出坐标: numbers the vertices of one picked polyline, writes the
// coordinate list and the vertex file, fills the side lists and labels
// every point.  The lists hold the rows added before an Esc as well.
void OutputCoordinates(const BoundaryPointSettings& settings, SideLists& lists);

// 绘界址点: labels the points of a picked parcel ring outside the parcel,
// with symbols when asked, and writes the coordinate list.
void DrawBoundaryPoints(const BoundaryPointSettings& settings);

// 输出报批地块数据: one picked boundary as a version 2.5 land-approval file.
void OutputApprovalParcel(const BoundaryPointSettings& settings);

// Block choice by pick: the block name of the picked block reference;
// nothing for any other pick.
std::optional<std::string> PickBlockName();

// Double-click on a side-list row: zooms to the square of 40 units about
// the row's point (fields 2 and 3, north and east).  A row without them
// (none selected) does nothing.
void ZoomToListRow(const std::string& row);

}  // namespace dravik::parcel_data
