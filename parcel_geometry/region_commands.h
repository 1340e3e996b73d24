// The three parcel commands of the edit menu "[编辑]" that change parcel
// shapes through regions (region_engine.h):
//   - 合并宗地[合集]: the selected parcels become one polyline covering
//     their union, with the first parcel's layer, colour and extended data;
//   - 裁切宗地[差集]: reference boundaries are selected once, then each
//     parcel picked loses what overlaps them;
//   - 求面相交[交集]: the parcels an outer line crosses are cut back to the
//     part inside it.
// A parcel is replaced only once its replacement stands in the drawing as
// closed polylines of the area the operation must give, with finite
// coordinates; anything that cannot be done, or whose result is not that,
// is said on the command line ("…，宗地保持原样。") and the drawing keeps
// the parcel as it was.
#pragma once

#include <string>

#include "shell/host/automation.h"

namespace dravik::parcel_geometry {

// 合并宗地[合集] (FCK_STSZ_hebingzhongdi).
void MergeParcels();
// 裁切宗地[差集] (FCK_STSZ_chaiqiezhongdi).
void CutParcels();
// 求面相交[交集] (FCK_STSZ_qiumianxiangjiao): the outer line is picked.
void ClipParcelsToOuterLine();
// The menu host's second clipping entry: the outer line is the entity whose
// handle is the menu host's tag text, parcels keep their elevation, and
// object snapping is off while it runs.  Without an outer line it does
// nothing.
void DianBaimianxianjiao();

// The clipping itself, on a given outer line (a lightweight or 2-D
// polyline; its closing edge counts whether or not it is closed).
void ClipParcels(const host::DocumentPtr& doc, const host::EntityPtr& outer, bool flatten);

// The layer filter value of the parcels an outer line clips: every parcel
// layer.
std::string ClippedParcelLayers();

}  // namespace dravik::parcel_geometry
