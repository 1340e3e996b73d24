// 检查房屋结构与属性 and 封闭线入Z_jmd: house outlines related to the
// structure character written inside them.
//
// The structure check marks (red, width 0.2) every coded house outline that
// holds texts of which none is the character its code calls for; the
// closed-outline move gives each closed outline that holds a structure text
// the house code "141101" and moves it and that text onto the finished-house
// layer, which it first hides.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::settlement {

// "检查房屋结构与属性" (MAPcheck_Command3).
void HouseStructureCheck();
// "封闭线入Z_jmd" (MAPcheck_Autocad_jmd_fbxrzjmd).
void ClosedOutlinesToFinishedLayer();

namespace structure {

// The structure character a house code calls for: "141111" 砼, "141121" 砖,
// "141161" 混, "141300" 建, "141400" 破; nullopt for every other code.
std::optional<std::string> CharacterOfCode(std::string_view code);

// Whether a text string begins with a house structure character (砼, 混,
// 砖), as it stands (not trimmed).
bool StartsWithStructureCharacter(std::string_view text);

// The texts (filter 0 = textFilter) wholly inside an outline, found by a
// window-polygon selection into the set "text1", recreated for each call.
host::Entities TextsInside(const std::vector<host::Point3>& outline, const std::string& textFilter);

// "共找到", the count with its leading blank, "个不相符的房屋(红色)!".
std::string ReportText(int count);

}  // namespace structure
}  // namespace dravik::settlement
