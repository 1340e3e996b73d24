#include "drawing_tools/raster_images.h"

#include <algorithm>
#include <cmath>

#include "drawing_tools/image_tiles.h"
#include "drawing_tools/tool_steps.h"
#include "platform/basic_text.h"
#include "shell/command_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::drawing_tools {

namespace basic = platform::basic;

void ImagesToBack() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  SendImagesToBack(doc, "text");
}

std::vector<std::string> DistinctNames(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names)
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  return out;
}

namespace {

// Detaching a name removes its definition with every image of it, so each
// name is detached once, however many images show it.
void DetachAllImages(const host::DocumentPtr& doc) {
  auto set = SelectAllSet("text", shell::MaiMod::BuildFilter({0, "image"}));
  std::vector<std::string> names;
  host::ResumeNext step;
  for (const auto& image : Items(set))
    if (auto name = step.value([&] { return image->Name(); })) names.push_back(*name);
  // The detach option takes a name pattern: the name stands for itself, and
  // one starting with "(" is still a name, never a LISP expression.
  for (const auto& name : DistinctNames(names))
    if (const auto answer = shell::CommandText(shell::FilterLiteral(name))) Send(doc, "-image\rd\r" + *answer + "\r");
}

void EraseLayersOfPicks(const host::DocumentPtr& doc) {
  host::ResumeNext step;
  while (const auto layer = PickedLayer(doc, "选择图层:")) {
    auto set = SelectLayer("text", *layer);
    if (CountOf(set) == 0) return;
    step([&] { set->Erase(); });
    Prompt(doc, "指定图层删除成功\r\n");
  }
}

}  // namespace

void ImagesMouseDown(int button) {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  if (button == 1)
    DetachAllImages(doc);
  else if (button == 2)
    EraseLayersOfPicks(doc);
}

void ImageFrameSetting() {
  auto doc = ConnectedDocument(kConnect);
  if (!doc) return;
  Send(doc, "IMAGEFRAME\r");
}

std::optional<std::string> ClipOutline(const std::string& objectName, const std::vector<double>& coords) {
  std::size_t stride = 0;
  if (objectName == "AcDbPolyline")
    stride = 2;
  else if (objectName == "AcDb2dPolyline")
    stride = 3;
  if (stride == 0 || coords.size() < stride) return std::nullopt;
  auto pair = [](double x, double y) { return basic::CStr(x) + "," + basic::CStr(y) + "\r"; };
  std::string text;
  for (std::size_t i = 0; i + stride <= coords.size(); i += stride) text += pair(coords[i], coords[i + 1]);
  // The first vertex again closes the outline; the empty answer ends it.
  text += pair(coords[0], coords[1]);
  text += "\r";
  return text;
}

void ClipImageToPolyline() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  auto image = PickEntity(doc, "请选择图片：");
  if (!image) return;
  auto outline = PickEntity(doc, "请选择范围线：");
  if (!outline) return;
  host::ResumeNext step;
  const std::string kind = step.value([&] { return outline->ObjectName(); }).value_or("");
  const auto coords = step.value([&] { return outline->Coordinates(); }).value_or(std::vector<double>{});
  // Only a polyline gives a boundary; anything else would leave the clip
  // command waiting half answered.
  const auto text = ClipOutline(kind, coords);
  if (!text) return;
  const auto name = step.value([&] { return shell::MaiMod::HandentExpr(image); });
  if (!name) return;
  Send(doc, "_imageclip\r" + *name + "\rNEW\rP\r" + *text);
}

namespace {

// Intersection snap chosen for the target points.
constexpr std::int32_t kTargetOsmode = 16416;

}  // namespace

void AlignImageByTwoPoints() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  Prompt(doc, "重要提示----->选择图片的两点应尽可能靠近界线的位置，保证转绘的精度\r\n");
  auto picture = PickEntity(doc, "选择图片:");
  // The snaps are the command's working state: the user's come back on
  // every way out.
  shell::VariableGuard snap(doc);
  snap.Set("osmode", std::int32_t{0});
  if (!picture) return;
  auto p1 = PickPoint(doc, "图片第一点:");
  if (!p1) return;
  auto p2 = PickPoint(doc, "图片第二点:");
  if (!p2) return;
  p1->z = p2->z = 0;
  snap.Set("osmode", kTargetOsmode);
  auto q1 = PickPoint(doc, "第一点移至:");
  auto q2 = q1 ? PickPoint(doc, "第二点移至:") : std::nullopt;
  snap.Set("osmode", std::int32_t{0});
  if (!q1 || !q2) return;

  const double d1 = std::hypot(p1->x - p2->x, p1->y - p2->y);
  const double d2 = std::hypot(q1->x - q2->x, q1->y - q2->y);
  host::ResumeNext step;
  const double a1 = step.value([&] { return doc->Utility().AngleFromXAxis(*p1, *p2); }).value_or(0);
  const double a2 = step.value([&] { return doc->Utility().AngleFromXAxis(*q1, *q2); }).value_or(0);
  step([&] { picture->Move(*p1, *q1); });
  step([&] { picture->Rotate({q1->x, q1->y, 0}, a2 - a1); });
  // Coinciding points give no scale factor: the entity keeps its size.
  if (d1 > 0 && d2 > 0) step([&] { picture->ScaleEntity(*q1, d2 / d1); });
}

}  // namespace dravik::drawing_tools
