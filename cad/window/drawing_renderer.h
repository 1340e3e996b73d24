// Paints a drawing's model space onto a QPainter for a view.
//
// What it shows: every entity kind of the database in its colour (ByLayer
// and ByBlock resolved, true colours, colour 7 as the foreground of the
// background) and linetype (the linetype's dashes scaled by LTSCALE and the
// entity's own scale; patterns too fine to see are drawn solid), polyline
// widths, texts and MTEXT in a CJK font (Noto Sans CJK SC) fitted to the
// text box the database computes, solids and hatches (solid fill or their
// pattern lines), raster images (JPG, TIFF, PNG, ... through Qt's image
// readers) clipped to their boundary, wipeouts that cover what was drawn
// before them, block references (with their attributes, arrays and the
// layer "0" and ByBlock rules), dimensions through their blocks, points
// by PDMODE/PDSIZE.  Layers that are off or frozen hide their entities.
//
// Draw order is the one the caller gives (the document's draw order, back
// to front), else the order of model space.  Highlighted entities are drawn
// dashed; gripped ones dashed with their grips (small blue squares).
#pragma once

#include <QPainter>
#include <string>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/window/render_options.h"
#include "cad/window/view_transform.h"

namespace dravik::cad {

class DrawingRenderer {
 public:
  // Paints the entities that meet the view (the background is the
  // caller's).
  void Render(QPainter& painter, const Drawing& d, const ViewTransform& view, const RenderOptions& options);

  // The grip points of an entity in world coordinates.
  static std::vector<Point3> GripPoints(const Entity& e);

  // The file an image definition names, as found on this machine ("" when
  // there is none).
  static std::string ResolveImagePath(const std::string& fileName, const std::string& drawingFolder);

  ImageCache& Images() { return images_; }

 private:
  ImageCache images_;
};

}  // namespace dravik::cad
