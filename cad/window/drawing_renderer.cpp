/*
 * Hands painting to a render pass, and answers two questions that need no renderer instance: where
 * an image file lies on this machine, and where an entity's grips sit. The image cache is the only
 * state held between calls. Grip points come out in world coordinates, so shapes stored in their
 * own plane are computed there first and then turned by ocsToWcs with their extrusion.
 */
#include "cad/window/drawing_renderer.h"

#include <QFileInfo>
#include <filesystem>

#include "cad/db/entities.h"
#include "cad/geom/extents.h"
#include "cad/geom/ocs.h"
#include "cad/window/render_pass.h"
#include "platform/services.h"

namespace dravik::cad {

void DrawingRenderer::Render(QPainter& painter, const Drawing& d, const ViewTransform& view,
                             const RenderOptions& options) {
  // A new pass is built for each call, while images_ lives as long as the renderer.
  render::Pass(painter, d, view, options, images_).Run();
}

// Tries the name as given, its native form, its relative path under the drawing's folder, then its
// bare file name there; the first regular file wins.
std::string DrawingRenderer::ResolveImagePath(const std::string& fileName, const std::string& drawingFolder) {
  namespace fs = std::filesystem;
  if (fileName.empty()) return {};
  std::error_code ec;
  // The error_code overload reports an unreadable path as false instead of throwing, so the search
  // goes on.
  auto exists = [&](const fs::path& p) { return !p.empty() && fs::is_regular_file(p, ec); };
  if (exists(fs::path(fileName))) return fileName;
  // A Windows path ("D:\影像\...") through the drive folders of this machine.
  if (platform::HasCurrent()) {
    try {
      fs::path native = platform::NativePath(fileName);
      if (exists(native)) return native.string();
    } catch (const std::exception&) {}
  }
  std::string slashed = fileName;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  if (!drawingFolder.empty()) {
    fs::path folder(drawingFolder);
    // The relative test matters because joining an absolute path with / would discard the folder.
    if (fs::path(slashed).is_relative() && exists(folder / slashed)) return (folder / slashed).string();
    fs::path name = fs::path(slashed).filename();
    if (exists(folder / name)) return (folder / name).string();
  }
  return {};
}

std::vector<Point3> DrawingRenderer::GripPoints(const Entity& e) {
  std::vector<Point3> out;
  switch (e.type()) {
    case EntityType::Line: {
      const auto& l = static_cast<const Line&>(e);
      out = {l.start, (l.start + l.end) * 0.5, l.end};
      break;
    }
    case EntityType::LwPolyline: {
      const auto& pl = static_cast<const LwPolyline&>(e);
      for (const Point2& q : pl.points) out.push_back(ocsToWcs({q.x, q.y, pl.elevation}, pl.extrusion));
      break;
    }
    case EntityType::Polyline:
      // Vertices with bit 16 are skipped, and those with 128 count only if 64 is set too: flags
      // 192 gives a grip, 128 none.
      for (const PolyVertex& v : static_cast<const Polyline&>(e).vertices)
        if (!(v.flags & 16) && !((v.flags & 128) && !(v.flags & 64))) out.push_back(v.location);
      break;
    case EntityType::Circle: {
      const auto& c = static_cast<const Circle&>(e);
      out.push_back(ocsToWcs(c.center, c.extrusion));
      for (int k = 0; k < 4; ++k)
        out.push_back(ocsToWcs(
            {c.center.x + c.radius * std::cos(k * kPi / 2), c.center.y + c.radius * std::sin(k * kPi / 2), c.center.z},
            c.extrusion));
      break;
    }
    case EntityType::Arc: {
      const auto& a = static_cast<const Arc&>(e);
      // fmod keeps the sign, so the sweep is brought into (0, 360]. From 350 to 10 it goes -340,
      // then 20, giving grips at 350, 360 and 370 degrees; equal angles give a full turn.
      double sweep = std::fmod(a.endAngle - a.startAngle, 360.0);
      if (sweep <= 0) sweep += 360;
      for (double deg : {a.startAngle, a.startAngle + sweep / 2, a.startAngle + sweep})
        out.push_back(ocsToWcs({a.center.x + a.radius * std::cos(degToRad(deg)),
                                a.center.y + a.radius * std::sin(degToRad(deg)), a.center.z},
                               a.extrusion));
      out.push_back(ocsToWcs(a.center, a.extrusion));
      break;
    }
    case EntityType::Text:
    case EntityType::Attrib: {
      const auto& t = static_cast<const Text&>(e);
      out.push_back(ocsToWcs(t.usesAlignPoint() ? t.alignPoint : t.insertion, t.extrusion));
      break;
    }
    case EntityType::Point:
      out.push_back(static_cast<const PointEntity&>(e).location);
      break;
    case EntityType::Insert: {
      const auto& ins = static_cast<const Insert&>(e);
      out.push_back(ocsToWcs(ins.insertion, ins.extrusion));
      break;
    }
    case EntityType::Solid: {
      const auto& s = static_cast<const Solid&>(e);
      for (const Point3& c : s.corners) out.push_back(ocsToWcs(c, s.extrusion));
      break;
    }
    case EntityType::Image:
    case EntityType::Wipeout:
      out = static_cast<const Image&>(e).boundary();
      break;
    case EntityType::Hatch:
    case EntityType::Region:
    case EntityType::Other: {
      // These kinds get one grip, the middle of their bounding box, or none when the box is empty.
      Box b = boundingBox(e);
      if (!b.empty()) out.push_back((b.min + b.max) * 0.5);
      break;
    }
  }
  return out;
}

}  // namespace dravik::cad
