// Parcel labels and the number list: every parcel of the labelling layers
// gets its owning collective above a short bar and the last seven
// characters of its parcel number below it, at its centroid (or a picked
// point when the centroid lies outside it); the full numbers are then
// listed in columns below the corner of the anchor entity (item 1
// "9990010").  Sizes follow the map scale (USERR1; 0 or unset reads as
// 500).  Work points on "今后界址点" are erased first only when the user
// agrees.  The current layer and text style are given back at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::parcel_geometry {

// The owner wording of a label from item 3, after every occurrence of the
// prefix to remove ("QiTa5") is taken out: owners of a "经济联合社" keep
// their names, joined by "、", with "农民集体" after them; others lose
// "经济合作社", are joined by "、" and get "经济合作社农民集体".
std::string LabelOwnerWording(std::string_view ownerText, std::string_view prefixToRemove);

// The map scale from the USERR1 value: 0, unset or unreadable gives 500.
double MapScale(const host::Variant& userr1);

// The insertion points of a number list of `count` numbers below the
// anchor's upper-right corner: one line step (s × 2.5 / 1000) apart, five to
// a column, the columns s / 35 apart.
std::vector<host::Point3> NumberListPositions(const host::Point3& corner, double scale, std::size_t count);

void ParcelLabels();

}  // namespace dravik::parcel_geometry
