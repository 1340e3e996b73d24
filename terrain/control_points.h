// Control points: the plotting script made from a coordinate file (menu
// host, "编辑" > "转换类" > "CASS控制点") and the two lists of the map
// checking dialog's menu "控制点", which write one line per control point
// drawn in the open drawing into the report file and show it in Notepad.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::terrain {

inline constexpr const char* kPlottingScript = "zd.scr";

// The symbol code of the point kind of the menu item (index 0 to 3):
// "131300" 三角点, "131500" 导线点, "131800" 非埋石点, "131700" 埋石点.
std::optional<std::string> ControlPointCode(int index);

// The four fields of a coordinate line (name, X north, Y east, H) in the
// format the user chose: 1 blanks, 2 commas, 3 tabs.  A field the line does
// not have is empty (format 3 also shows its box for each).
std::vector<std::string> ControlPointFields(std::string_view line, int format);

// Whether a point name passes the name filter: the answer "所有" exactly as
// typed passes every name; otherwise the name must begin with the trimmed
// answer, letter case aside.
bool PassesNameFilter(std::string_view name, std::string_view answer);

// The five script lines of one point for CASS's "DD": the command, the
// code, east before north, the height, the name.  A field that would not
// stay one answer (a blank in it, or a leading parenthesis that would run
// LISP) is quoted; nullopt when a field cannot be made safe.
std::optional<std::vector<std::string>> PlottingRecord(const std::vector<std::string>& fields, const std::string& code);

// The report line: name, x, y (three decimals each), height.
std::string ControlPointLine(std::string_view name, double x, double y, std::string_view height);

// "CASS控制点" items: the plotting script "zd.scr" in the program's folder.
void WritePlottingScript(int index);
// "自动处理": the references of "gc209" with their two texts.
void ListControlPointsAutomatically();
// "手工处理": position, name text and height text picked point by point.
void ListControlPointsByPicks();

}  // namespace dravik::terrain
