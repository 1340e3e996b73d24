// Azimuths between points, and whether a point lies in a polygon.
//
// Two axis conventions meet here:
//   survey axes   (X, Y) with X the northing and Y the easting (FangWeiJiao);
//   drawing axes  (x, y) with x east and y north (PointAzimuthRad,
//                 PointInPolygon).
// Both measure directions clockwise from north.  π is kPi (angle.h).
//
// Units: coordinates in metres (any consistent unit works); angles as each
// function states.  NaN coordinates give NaN (azimuths) or false (polygon).
#pragma once

#include <optional>
#include <span>

namespace dravik::survey {

/// What FangWeiJiao returns.
enum AzimuthForm : int {
  kAzimuthDms = 1,      ///< DmsAngle (dd.mmss)
  kAzimuthRadians = 2,  ///< radians
  kAzimuthDegrees = 3,  ///< decimal degrees
};

/// Survey azimuth from (X1, Y1) to (X2, Y2), survey axes.
///   in  X1, Y1, X2, Y2  northing and easting of the two points, metres
///   in  Mode            kAzimuthDms, kAzimuthRadians or kAzimuthDegrees;
///                       any other value gives 0
///   returns the azimuth in [0, 360)° (north 0, east 90, south 180) in the
///   form of Mode: DegreeToDms of it (so 45 gives 45.000000000036), radians
///   (× kPi / 180), or degrees.  nullopt when the points coincide (no
///   direction).  Method: g = arctan(dY / dX) in degrees, then by quadrant
///   g, g + 180 or g + 360; dX = 0 gives 90 or 270 by the sign of dY.
std::optional<double> FangWeiJiao(double X1, double Y1, double X2, double Y2, int Mode);

/// Bearing from (X1, Y1) to (X2, Y2), drawing axes, radians clockwise from
/// the +y axis, in [0, 2π).
///   With dy = Y2 − Y1 (replaced by 1e-12 when exactly 0), dx = X2 − X1 and
///   a = arctan|dx / dy|: north-east a, south-west a + π, north-west 2π − a,
///   south-east π − a, tested in that order.  Due east is just under π/2,
///   due west just over 3π/2, a point on the target 0.
double PointAzimuthRad(double X1, double Y1, double X2, double Y2);

/// The same bearing in the form the parcel commands average: the
/// north-west quadrant comes out negative (−a instead of 2π − a), so
/// results lie in (−π/2, 3π/2).  Differences of bearings brought into
/// [−π, π] are the same in both forms; plain means of two bearings are not,
/// and the boundary-point labels rely on this form's means.
double PointAzimuthRadSigned(double X1, double Y1, double X2, double Y2);

/// Whether (X, Y) lies inside the polygon with vertices (Xs[i], Ys[i]) or
/// on its boundary, vertices included.
///   in  Xs, Ys  vertex coordinates, drawing units, equal lengths (the
///               closing edge back to vertex 0 is implied; a list that
///               repeats vertex 0 at its end works as well)
///   in  X, Y    the point
/// Method: the angles under which the edges are seen from the point are
/// summed (PointAzimuthRad differences brought into [−π, π]); an edge seen
/// under π to within 1e-10 holds the point; a sum of at least 1e-10 in
/// magnitude (a full turn) means inside.  A point that coincides with a
/// vertex is on the boundary.  Exchanging the axes (Ys, Xs, Y, X) gives the
/// same answer.  Fewer than two vertices enclose nothing: false.
/// Throws SurveyError when Xs and Ys differ in length.
bool PointInPolygon(std::span<const double> Xs, std::span<const double> Ys, double X, double Y);

/// The same with the last vertex index given, as the shared module takes
/// it: vertices 0 … LastIdx of the lists are used.  Throws SurveyError when
/// a list is shorter than LastIdx + 1; a negative LastIdx gives false.
bool PointInPolygon(int LastIdx, std::span<const double> Xs, std::span<const double> Ys, double X, double Y);

}  // namespace dravik::survey
