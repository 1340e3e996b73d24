// Area per owner: the parcels of the CAD's previous selection (after the
// CASS command that joins boundary points) are marked red, grouped by their
// owner text, and each owner's area in hectares is written as a row of a
// new worksheet; a box gives the total.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dravik::parcel_geometry {

// One parcel as the totals see it: its owner text (item 3; nullopt when the
// record has none) and its area in square drawing units (metres).
struct ParcelArea {
  std::optional<std::string> owner;
  double squareMetres = 0;
};

struct OwnerArea {
  std::string name;  // the first parcel's owner text, "经济合作社" removed
  double hectares = 0;
};

struct AreaTotals {
  std::vector<OwnerArea> owners;  // in the order each owner is first met
  double total = 0;               // every parcel, with an owner or not
};

// Each parcel counts with its area in hectares rounded to 4 decimals.
// Owners are told apart by their text with blanks stripped at both ends;
// a parcel without owner text counts in the total only.
AreaTotals TotalAreas(const std::vector<ParcelArea>& parcels);

// The box text for a total: "总面积：12.5公顷。".
std::string TotalText(double hectares);

void AreaPerOwner();

}  // namespace dravik::parcel_geometry
