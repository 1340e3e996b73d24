// The small drawing commands of the toolbar's reserve row: circles
// gripped, the point display toggled, the working hatches erased, a layer
// brought to the front and texts found and flagged.
#pragma once

namespace dravik::drawing_tools {

// 夹点显示: the circles the user selects become the gripped selection.
void GripCircles();
// 改变点的显示方式: point display mode 32 size 4 and mode 0 size 1 in turn.
void TogglePointDisplay();
// 删除“临时填充、构面层”层: the hatches of the two working layers erased.
void EraseWorkingHatches();
// 选择所在层数据置最顶层: every entity of a picked entity's layer in front.
void BringLayerToFront();
// 查找图面文字: texts of a string found, each flagged.
void FindTexts();

}  // namespace dravik::drawing_tools
