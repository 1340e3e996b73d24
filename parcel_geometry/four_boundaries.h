// Parcel four boundaries: which parcels border a picked parcel to the east,
// south, west and north, written into its neighbour items (5 to 8).
//
// Two commands share the geometry:
//   - FourBoundaries ("宗地四至"): neighbours found by a crossing polygon
//     through the parcel's outline, directions measured from the parcel's
//     area centroid (or a picked point when the centroid lies outside it),
//     items rewritten with each owner once per direction and the parcel's
//     own town and village prefix left off;
//   - FenceFourBoundaries: neighbours found by a fence along the outline
//     (closing edge included), directions measured from the centre of the
//     bounding box, one entry per owner appended to what the items hold.
//
// A neighbour's direction is the direction of the part of it that lies in
// the parcel's bounding rectangle: the rectangle and the neighbour are made
// into regions and intersected.  A neighbour that meets the rectangle only
// along its border (every side neighbour of an axis-parallel rectangular
// parcel) has no such part; the middle of the border it shares with the
// rectangle stands in for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::parcel_geometry {

enum class Direction { East, South, West, North };

// The neighbour item a direction is written to.
int DirectionItem(Direction d);

// Which direction an angle (degrees, anticlockwise from east) falls in.
// The two commands break the ties at the diagonals differently:
//   FourBoundaries:       45 east, 135 west,  225 south, 315 east;
//   FenceFourBoundaries:  45 east, 135 north, 225 west,  315 east.
// Angles within 1e-9 degree of a diagonal count as on it, and any angle is
// brought into [0, 360) first, so no direction is lost to rounding.
enum class TieTable { Crossing, Fence };
Direction DirectionOfAngle(double degrees, TieTable table);

// The angle in degrees (anticlockwise from east, [0, 360)) from one point
// to another, with the full value of pi.
double AngleDegrees(const host::Point3& from, const host::Point3& to);

// The middle of the border that the polygon through the vertices (x, y
// pairs, closed) shares with the sides of the rectangle: the length-weighted
// middle of its edges' stretches along the sides.  nullopt when it shares
// no stretch of positive length (no contact, or contact at a point only).
std::optional<host::Point3> SharedBorderMiddle(const std::vector<double>& xyPairs, const host::Point3& rectMin,
                                               const host::Point3& rectMax);

// ---- the wording of FourBoundaries -----------------------------------------

// The parcel's own town prefix (its owner text up to and including the
// first "镇" or "街") and village prefix (up to and including the first
// "村"); empty when the text holds none.
struct OwnerPrefixes {
  std::string town;
  std::string village;
};
OwnerPrefixes PrefixesOf(std::string_view ownerText);

// The names of one direction, each once, in the order first met.
class DirectionNames {
 public:
  // Adds every owner of a neighbour's owner text (names joined by "/");
  // empty names and names already listed are not added.
  void AddOwners(std::string_view ownerText);
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// The wording of one direction: each name without the village prefix and
// then the town prefix; none gives "", up to eight are joined by "、",
// nine or more give the first six and "等N个经济组织".
std::string NeighbourWording(const std::vector<std::string>& names, const OwnerPrefixes& prefixes);

// ---- the entries of FenceFourBoundaries ------------------------------------

// The item text with one more entry: the owner text without "经济合作社",
// followed by "；".  The item comes back unchanged when the entry is empty
// or the item lists that entry already; text that does not end in "；"
// (the other command's wording) is closed with one first.
std::string AppendFenceEntry(std::string_view item, std::string_view ownerText);

// ---- the commands -----------------------------------------------------------

// "宗地四至": the user picks parcels; each gets its four items rewritten and
// turns red.
void FourBoundaries();
// The fence variant: the user picks parcels; each gets this run's
// neighbours appended to its four items.
void FenceFourBoundaries();

}  // namespace dravik::parcel_geometry
