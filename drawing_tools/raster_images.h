// The raster images already in the drawing: all to the back, detached,
// framed, clipped to a polyline, fitted onto two pairs of points; and whole
// layers erased by a pick.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::drawing_tools {

// 图像置底层: every image of the drawing behind the other entities.
void ImagesToBack();
// 删除图面所有图像: left button detaches every image, right button erases
// the layers of picked entities one after another.
void ImagesMouseDown(int button);
// 图像边框显示设定: the CAD's image-frame setting, answered by the user.
void ImageFrameSetting();
// 图像裁剪: a picked image clipped to the outline of a picked polyline.
void ClipImageToPolyline();
// 图片对齐: an entity moved, turned and scaled onto two pairs of points.
void AlignImageByTwoPoints();

// The outline answers of the clip command for a polyline's vertex list:
// "x,y\r" per vertex (pairs of a lightweight polyline, triples of an
// old-style one), the first vertex again and one more "\r".  nullopt for
// any other kind of entity or an empty list.
std::optional<std::string> ClipOutline(const std::string& objectName, const std::vector<double>& coords);

// The distinct image names in the order first met.
std::vector<std::string> DistinctNames(const std::vector<std::string>& names);

}  // namespace dravik::drawing_tools
