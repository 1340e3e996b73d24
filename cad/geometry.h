// Geometry of entities as the CAD's automation interface computes it:
// bounding boxes, areas, lengths, the transformations Move, Rotate,
// ScaleEntity, Offset and Explode.
//
// Text extents (deterministic, no font files): a character is a box of the
// text height; its advance is the height for a full-width character
// (CJK ideographs, kana, hangul, full-width forms and punctuation, U+1100
// and up in the East Asian wide ranges) and 0.6 x height for every other
// character, all multiplied by the width factor.  The box of a text runs
// from the insertion point along the baseline over the summed advances,
// from 0 (baseline) to the height; the alignment point and the rotation
// place that box (oblique angle and upside-down/backward flags are
// applied to its corners).  Middle alignment centres the box vertically
// on the alignment point, Top puts its top there, Bottom its baseline
// (no descenders are modelled).
//
// OCS: entities with an extrusion other than +Z keep their coordinates in
// the object coordinate system of the arbitrary axis algorithm; the
// functions here convert to world coordinates where they need them.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "cad/entities.h"
#include "cad/types.h"

namespace dravik::cad {

class Drawing;

// --- text extents ------------------------------------------------------------

/// True for characters that count as full width.
bool isFullWidth(char32_t c);
/// Advance of a text string in units of the height, before the width
/// factor (full-width characters 1, others 0.6).
double textAdvanceUnits(std::string_view utf8);
/// The four corners of a text's box in WCS: baseline start, baseline end,
/// top end, top start.
std::array<Point3, 4> textBox(const Text& t);
/// The insertion point (10) a text with a non-left alignment has for its
/// alignment point (11), as the CAD derives it; for left/baseline text
/// the insertion point itself.
Point3 alignedTextInsertion(const Text& t);
/// Sets the alignment point from the insertion point (when the alignment
/// is changed from Left), or the insertion point from the alignment point
/// (after the alignment point moved), keeping the text where it is.
void syncTextPoints(Text& t, bool fromInsertion);

// --- coordinate systems --------------------------------------------------------

/// World coordinates of an OCS point for the extrusion `n`.
Point3 ocsToWcs(Point3 p, Point3 n);
Point3 wcsToOcs(Point3 p, Point3 n);

// --- boxes, areas, lengths -------------------------------------------------------

/// Bounding box in WCS; `d` resolves block references (INSERT).  An entity
/// without extent (empty text, raw kind without points) gives an empty box.
Box boundingBox(const Entity& e, const Drawing* d = nullptr);

/// Area as the automation interface's Area property: closed or open
/// polylines (closed by their chord), circles, arcs (the segment between
/// arc and chord), regions, hatches, solids.  0 for other kinds.
double area(const Entity& e);
/// Signed area of a bulged ring (positive counter-clockwise).
double signedArea(const std::vector<Point2>& pts, const std::vector<double>& bulges);
/// A region's ring as the parallel vertex and bulge lists of a polyline.
void ringToPath(const Ring& ring, std::vector<Point2>& pts, std::vector<double>& bulges);
/// Signed area of a region's ring.
double signedArea(const Ring& ring);
/// Length: lines, polylines (bulge-aware), arcs (ArcLength), circles
/// (Circumference).  0 for other kinds.
double length(const Entity& e);

/// Centre, radius and angles of the arc of one bulged segment.
struct BulgeArc {
    Point2 center;
    double radius = 0;
    double startAngle = 0;  // radians
    double endAngle = 0;    // radians, counter-clockwise sweep from startAngle when bulge > 0
};
BulgeArc bulgeToArc(Point2 a, Point2 b, double bulge);
/// Bulge of the arc from a to b about centre c, counter-clockwise when ccw.
double arcToBulge(Point2 a, Point2 b, Point2 c, bool ccw);
/// Most steps an arc is flattened into per full turn.
constexpr double kMaxArcSegments = 1024;
/// Points along a bulged segment (excluding `a`, including `b`), with a
/// chord error at most `tol` (drawing units), or a millionth of the
/// radius, and never more than kMaxArcSegments steps a turn.
void appendArcPoints(Point2 a, Point2 b, double bulge, double tol, std::vector<Point2>& out);

// --- transformations -------------------------------------------------------------

/// An affine map of the XY plane (z kept, moved by dz): x' = a x + b y + c,
/// y' = d x + e y + f; uniform scale and rotation (no shear) keep arcs and
/// texts exact.
struct Affine2 {
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    double dz = 0;
    Point2 apply(Point2 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
    Point3 apply(Point3 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f, p.z + dz}; }
    Point2 applyVector(Point2 v) const { return {a * v.x + b * v.y, d * v.x + e * v.y}; }
    double scale() const;      // length factor (uniform part)
    double rotation() const;   // radians
    bool mirrors() const { return a * e - b * d < 0; }
    static Affine2 translation(Point3 from, Point3 to);
    static Affine2 rotationAbout(Point3 base, double radians);
    static Affine2 scalingAbout(Point3 base, double factor);
    Affine2 then(const Affine2& next) const;
};

/// Applies a similarity (translation, rotation, uniform scale) to an
/// entity in place.  Entities with a non-Z extrusion are transformed in
/// their own plane.  Returns false for a kind that cannot be transformed
/// (kept unchanged): raw kinds are moved but not rotated or scaled.
bool transform(Entity& e, const Affine2& m);
inline bool move(Entity& e, Point3 from, Point3 to) { return transform(e, Affine2::translation(from, to)); }
inline bool rotate(Entity& e, Point3 base, double radians) { return transform(e, Affine2::rotationAbout(base, radians)); }
inline bool scaleEntity(Entity& e, Point3 base, double factor) { return transform(e, Affine2::scalingAbout(base, factor)); }

/// Offset as the automation interface's Offset: new entities at `distance`
/// (positive: to the outside of closed curves and circles/arcs, to the
/// left... see geometry.cpp for each kind).  Empty when the offset
/// collapses (circle radius <= 0) or the kind has none.
std::vector<std::unique_ptr<Entity>> offset(const Entity& e, double distance);

/// Explode: the pieces the entity breaks into, as new entities with the
/// source's common properties (not yet in a drawing).  Lightweight and 2-D
/// polylines give lines and arcs; 3-D polylines lines; inserts the
/// block's entities transformed (nested inserts stay inserts); regions
/// their boundary curves, or one region per area when they have several.
/// Empty when the kind cannot be exploded.
std::vector<std::unique_ptr<Entity>> explode(const Entity& e, const Drawing& d);

}  // namespace dravik::cad
