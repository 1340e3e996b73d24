// The items of "编辑" > "选择类": select entities of the active drawing by
// one property (feature code, entity type, colour, layer, or a text held in
// a parcel's extended data).  The selection is left in the set "text" (or
// "SS1"); some items hand it to the CAD as its gripped selection so that
// the user's next command acts on it.  With the CAD up but no drawing open
// each says so ("没有打开的图形！") and ends: the CAD brought forward and
// nothing else would leave the user waiting to pick.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::editing {

// "编  码": a typed feature code, or the code of a picked entity, handed to
// the add-on's MSSX.
void SelectByCode();
// "多段线", "直  线", "图  块", "单  点": on-screen selection of one entity type
// into "text", then "已完成选择!".
void SelectPolylines();
void SelectLines();
void SelectBlocks();
void SelectPoints();
// "文  字": texts, gripped.
void SelectTexts();
// "填  充": hatches, gripped.
void SelectHatches();
// "颜  色": the entities of a picked entity's colour, gripped.
void SelectByColor();
// "图  层": every entity on a picked entity's layer, gripped, with the count.
void SelectByLayer();
// "按字符串": parcels (lightweight polylines on the parcel layers) whose
// extended data holds a typed text are coloured red.
void SelectParcelsByString();

// "[JMD]选择指定图层中的实体已完成！57个"
std::string LayerReport(std::string_view layer, int count);

}  // namespace dravik::editing
