// Small house tools of the map checking dialog: house type labels (棚简建破
// 标识), settlement text marking (输出居民地注记), division line coding
// (分层线配属性) and the button 检查少于3点的房屋线, which has no action.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/host/automation.h"

namespace dravik::settlement {

// "棚简建破标识" (MAPcheck_Autocad_jmd_pjjpbs): a red one-character label
// on layer "Temp" at every picked shed, simple house, building or ruined
// house; the labels stay in the drawing and the program goes on.  Without a
// running CAD the connect box ends the command.
void HouseTypeLabels();
// "输出居民地注记" (MAPcheck_Autocad_jmd_scjmdzj): a flag line under every
// picked single-line text; the report file "d:\watch.txt" is rewritten with
// the picked texts' strings, one a line, and shown in Notepad.
void MarkSettlementTexts();
// "分层线配属性" (MAPcheck_Command5): the house division line code
// "141101-1" on every picked polyline.
void CodeDivisionLines();
// "检查少于3点的房屋线" (MAPcheck_Command6): does nothing.
void CheckShortHouseLines();

namespace tools {

// The label of a house feature code, compared exactly: "141500" 棚,
// "141200" 简, "141300" 建, "141400" 破; nullopt for any other code.
std::optional<std::string> TypeLabel(std::string_view code);

// Where an entity's label goes: the first vertex of a polyline (either
// kind), the start of a line, the lower-left corner of the bounding box of
// anything else; z 0.  nullopt when it cannot be read.
std::optional<host::Point3> LabelPoint(const host::Entity& entity);

// "已完成，共处理" n "个" (full-width comma).
std::string DivisionEndText(int n);

}  // namespace tools
}  // namespace dravik::settlement
