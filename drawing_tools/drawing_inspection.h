// Seeing and inspecting the drawing: layers shown alone, turned off or all
// on; every entity of one feature code selected; extended data shown entity
// by entity; entities flagged with a line down to y = 0.
#pragma once

#include <optional>
#include <string>

#include "shell/host/automation.h"

namespace dravik::drawing_tools {

// More entities than this are highlighted one by one instead of gripped.
inline constexpr int kGripLimit = 1500;

// 图层显示: left shows only a picked layer, right turns off the layers of
// picked entities one after another, middle turns every layer on.
void LayerDisplayMouseDown(int button);
// 选择同编码实体.
void SelectSameCode();
// 查看扩展属性.
void ShowExtendedData();
// 标记图内实体.
void FlagSelectedEntities();

// The reference point a flag line marks: the first vertex of a polyline,
// the start of a line, the centre of a circle, the insertion point of a
// block reference or text, otherwise the centre of the bounding box.
// nullopt when it cannot be read.
std::optional<host::Point3> ReferencePoint(const host::EntityPtr& entity);

// The viewer's list: "[index] value\r\n" for every item whose value has a
// text that is not blank.
std::string ExtendedDataList(const host::XDataArrays& data);

}  // namespace dravik::drawing_tools
