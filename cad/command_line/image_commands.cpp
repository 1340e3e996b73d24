// Commands on raster images and wipeouts: -IMAGE, IMAGEFRAME, IMAGECLIP and
// WIPEOUT.
#include <cmath>
#include <string>
#include <vector>

#include "cad/command_line/host_commands.h"
#include "cad/db/entities.h"
#include "cad/host/host_wcmatch.h"

namespace dravik::cad {

namespace {

// Detach, Reload, Unload and ? share one loop over the image definitions whose names match a
// wildcard list; ? asks for no list and uses the pattern * instead.
void ImageCommand(CommandContext& c) {
  std::string opt = c.GetKeyword("输入图像选项 [?/拆离(D)/重载(R)/卸载(U)/附着(A)] <附着>: ",
                                 {"?", "Detach", "Reload", "Unload", "Attach"}, "Attach");
  Drawing& db = c.db();
  if (opt == "Detach" || opt == "Reload" || opt == "Unload" || opt == "?") {
    std::string list = opt == "?" ? "*"
                                  : c.GetText("输入要" +
                                                  std::string(opt == "Detach"   ? "拆离"
                                                              : opt == "Reload" ? "重载"
                                                                                : "卸载") +
                                                  "的图像 <无>: ",
                                              true);
    // Enter at the list means none: nothing changes and no message appears.
    if (list.empty()) return;
    int n = 0;
    for (const auto& def : db.imageDefs()) {
      if (!WcMatch(def->name.str(), list, true)) continue;
      // Counts matched definitions, not images, so detaching a definition that no image uses
      // prints no message.
      ++n;
      if (opt == "?")
        c.Print(def->name.str() + "  " + def->fileName);
      else if (opt == "Unload")
        db.editImageDef(*def).loaded = false;
      else if (opt == "Reload")
        db.editImageDef(*def).loaded = true;
      else {
        // The images are gathered before the first Erase, so the walk over model space is over by
        // the time entities are removed.
        std::vector<Entity*> images;
        for (Entity& e : db.modelSpace())
          if (e.type() == EntityType::Image && static_cast<Image&>(e).imageDef == def->handle) images.push_back(&e);
        for (Entity* e : images) c.Erase(*e);
      }
    }
    if (n == 0) c.Print("找不到图像“" + list + "”。");
    return;
  }
  // Attach, which is also the default answer, ends here.
  c.Print("该选项不可用。");
}

void ImageFrameCommand(CommandContext& c) {
  const std::string prompt = "输入 IMAGEFRAME 的新值 <" + std::to_string(c.doc().imageFrame) + ">: ";
  Request r;
  r.prompt = prompt;
  r.number = r.integer = true;
  Reply a = c.Ask(r);
  // Any reply other than a number, such as Enter, keeps the present value.
  if (a.kind != Reply::Kind::Number) return;
  if (a.number < 0 || a.number > 2) {
    c.Print("需要 0 到 2 之间的整数。");
    return;
  }
  c.doc().imageFrame = static_cast<int>(a.number);
}

// A polygon typed point after point, ended by Enter.  The first point
// typed again at the end closes it and is not kept twice.
std::vector<Point2> AskPolygon(CommandContext& c, const std::string& first, const std::string& next) {
  std::vector<Point2> pts;
  for (;;) {
    auto p = c.GetPoint(pts.empty() ? first : next, !pts.empty());
    if (!p) break;
    pts.push_back(p->xy());
  }
  // The size test keeps a lone point, which is both front and back, and keeps front() off an empty
  // list.
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  return pts;
}

// Pixel coordinates of a drawing point on an image (clip vertices).
Point2 ToPixels(const Image& img, Point2 p) {
  const Point3& u = img.uVector;
  const Point3& v = img.vVector;
  double dx = p.x - img.insertion.x, dy = p.y - img.insertion.y;
  // Solves (dx, dy) = a*u + b*v by Cramer's rule, so a rotated or skewed image works too. With
  // insertion (10, 10), u (0.5, 0) and v (0, 0.5), the point (20, 30) gives dx 10, dy 20, det
  // 0.25, a 20 and b 40. A zero determinant yields a and b of 0 instead of a division by zero.
  double det = u.x * v.y - u.y * v.x;
  double a = det == 0 ? 0 : (dx * v.y - dy * v.x) / det;
  double b = det == 0 ? 0 : (u.x * dy - u.y * dx) / det;
  // Rows count down from the top while b counts up from the insertion, and pixel centres lie on
  // whole numbers, hence the flip and the halves: with a height of 80 the example becomes (19.5,
  // 39.5).
  return {a - 0.5, img.size.y - b - 0.5};
}

void ImageClipCommand(CommandContext& c) {
  auto h = c.PickEntity("选择要剪裁的图像: ");
  if (!h) return;
  Entity* e = c.db().entityByHandle(*h);
  if (!e || e->type() != EntityType::Image) {
    c.Print("所选对象不是图像。");
    return;
  }
  auto& img = static_cast<Image&>(*e);
  std::string opt = c.GetKeyword(
      "输入图像剪裁选项 [开(ON)/关(OFF)/删除(D)/新边界(N)] <新边界>: ", {"ON", "OFF", "Delete", "New"}, "New");
  c.Changing(img);
  if (opt == "ON" || opt == "OFF") {
    // Without a stored boundary ON leaves clipping off; OFF keeps the vertices for a later ON.
    img.clipping = opt == "ON" && !img.clipVertices.empty();
    return;
  }
  if (opt == "Delete") {
    img.clipping = false;
    img.clipVertices.clear();
    img.displayFlags &= ~4;
    return;
  }
  // The question comes only for a boundary in force, and any answer but Yes leaves it as it was.
  if (img.clipping) {
    std::string yes = c.GetKeyword("是否删除旧边界? [是(Y)/否(N)] <是>: ", {"Yes", "No"}, "Yes");
    if (yes != "Yes") return;
  }
  std::string type =
      c.GetKeyword("输入剪裁类型 [多边形(P)/矩形(R)] <矩形>: ", {"Polygonal", "Rectangular"}, "Rectangular");
  std::vector<Point2> pts;
  if (type == "Polygonal") {
    pts = AskPolygon(c, "指定第一点: ", "指定下一点或 [放弃(U)]: ");
  } else {
    auto a = c.GetPoint("指定第一个角点: ");
    auto b = c.GetPoint("指定对角点: ");
    pts = {{a->x, a->y}, {b->x, a->y}, {b->x, b->y}, {a->x, b->y}};
  }
  // Checked before the old vertices are cleared, so a short outline leaves the existing boundary
  // intact.
  if (pts.size() < 3) {
    c.Print("剪裁边界至少需要三个点。");
    return;
  }
  img.clipVertices.clear();
  for (Point2 p : pts) img.clipVertices.push_back(ToPixels(img, p));
  // The outline is stored closed: three points become four vertices, the last equal to the first.
  img.clipVertices.push_back(img.clipVertices.front());
  img.clipType = 2;
  img.clipping = true;
  img.displayFlags |= 4;
  c.db().touch(img);
}

void WipeoutCommand(CommandContext& c) {
  Request r;
  r.prompt = "指定第一点或 [边框(F)/多段线(P)] <多段线>: ";
  r.point = true;
  r.keywords = {"Frames", "Polyline"};
  Reply a = c.Ask(r);
  if (a.kind == Reply::Kind::Keyword && a.text == "Frames") {
    std::string on = c.GetKeyword(
        "输入模式 [开(ON)/关(OFF)] <" + std::string(c.doc().wipeoutFrames ? "ON" : "OFF") + ">: ", {"ON", "OFF"},
        c.doc().wipeoutFrames ? "ON" : "OFF");
    c.doc().wipeoutFrames = on == "ON";
    return;
  }
  std::vector<Point2> pts;
  if (a.kind == Reply::Kind::Point) {
    pts.push_back(a.point.xy());
    for (;;) {
      auto p = c.GetPoint("指定下一点或 [放弃(U)]: ", true);
      if (!p) break;
      pts.push_back(p->xy());
    }
  } else {
    // Any reply but a point or Frames leads to picking a polyline.
    auto h = c.PickEntity("选择闭合多段线: ");
    Entity* pl = h ? c.db().entityByHandle(*h) : nullptr;
    if (!pl || pl->type() != EntityType::LwPolyline || !static_cast<LwPolyline&>(*pl).closed) {
      c.Print("需要闭合的多段线。");
      return;
    }
    // The points are copied out before the polyline may be erased below.
    pts = static_cast<LwPolyline&>(*pl).points;
    std::string del = c.GetKeyword("是否要删除多段线? [是(Y)/否(N)] <否>: ", {"Yes", "No"}, "No");
    if (del == "Yes") c.Erase(*pl);
  }
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  if (pts.size() < 3) {
    c.Print("至少需要三个点。");
    return;
  }
  // The frame is the bounding box; the outline is kept in its normalised
  // pixel frame (one pixel spans the box).
  Box box;
  for (Point2 p : pts) box.extend(p);
  double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  // Both sides are divisors below, so points on one horizontal or vertical line are refused.
  if (w <= 0 || h <= 0) {
    c.Print("边界无效。");
    return;
  }
  auto wo = std::make_unique<Image>(true);
  c.db().applyCurrentProperties(*wo);
  wo->insertion = {box.min.x, box.min.y, 0};
  wo->uVector = {w, 0, 0};
  wo->vVector = {0, h, 0};
  wo->size = {1, 1};
  wo->clipType = 2;
  wo->clipping = true;
  wo->displayFlags = 7;
  // For a box from (0, 0) to (10, 20) the lower left corner becomes (-0.5, 0.5) and the upper
  // right (0.5, -0.5), as ToPixels would give for an image of one pixel.
  for (Point2 p : pts) wo->clipVertices.push_back({(p.x - box.min.x) / w - 0.5, 0.5 - (p.y - box.min.y) / h});
  wo->clipVertices.push_back(wo->clipVertices.front());
  c.Add(std::move(wo));
}

}  // namespace

void RegisterImageCommands(CommandRegistry& r) {
  r.Add({"-IMAGE"}, ImageCommand);
  r.Add({"IMAGEFRAME"}, ImageFrameCommand);
  r.Add({"IMAGECLIP"}, ImageClipCommand);
  r.Add({"WIPEOUT"}, WipeoutCommand);
}

}  // namespace dravik::cad
