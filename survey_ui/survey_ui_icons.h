// The small pictures of the survey dialogs' picture buttons, drawn by the
// program: picking a point in the drawing, and plotting a point.
#pragma once

#include <QPixmap>

namespace dravik::survey {

/// Cross hairs over a point: "拾取坐标" / "拾取".
QPixmap PickPointIcon();
/// A point symbol with a short leader: "展点".
QPixmap PlotPointIcon();

}  // namespace dravik::survey
