// Freeing elevation annotations and vegetation symbols from what they
// overlap: the menu host's "CASS移高程注记" and "CASS移植被符号".
//
// Both place an entity by the free-box test: a candidate box is free when a
// crossing selection of it, with no filter, finds nothing but the entity
// itself.  Candidate boxes are tried in a fixed order and the first free
// one wins.  An entity for which no box is free keeps its place and gets a
// flag line from its lower-left corner straight down to y = 0 on a marker
// layer, which is off while a run lasts and on at its end; the flags stay
// from run to run, so the user can find and settle them by hand.
#pragma once

#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::terrain {

inline constexpr const char* kAnnotationMarkerLayer = "GCD_XQV";
inline constexpr const char* kSymbolMarkerLayer = "ZBTZ_XQV";

// The size of the place an elevation annotation needs, fixed whatever the
// map scale or the annotation's own size.
inline constexpr double kAnnotationBoxWidth = 3.2;
inline constexpr double kAnnotationBoxHeight = 1;

// FreeBoxSearch: recreates "SS2", selects the box's polygon (x, y, z
// triples) crossing, removes `self` from the set; free when nothing is
// left.  A selection that fails says nothing about the box, so the box
// counts as taken rather than free.
bool BoxIsFree(const host::DocumentPtr& doc, const std::vector<double>& polygon, const host::EntityPtr& self);

// A rectangle from its lower-left corner, as the open ring of four
// vertices at z = 0; `closed` repeats the first vertex at the end.
std::vector<double> Rectangle(double x, double y, double w, double h, bool closed);

// The 31 lower-left corners tried for an annotation whose lower-left
// corner is (x0, y0): clockwise around its elevation point in steps of 0.5,
// starting at its own place (right of the point, then below, left, above).
std::vector<host::Point3> AnnotationCandidates(double x0, double y0);

// The eight lower-left corners tried for a symbol whose box has its
// lower-left corner at (x0, y0) and the size w by h: right, left, then
// half a height up (right, middle, left), then half down.
std::vector<host::Point3> SymbolCandidates(double x0, double y0, double w, double h);

// "CASS移高程注记".
void DeclutterElevationAnnotations();
// "CASS移植被符号".
void DeclutterVegetationSymbols();

}  // namespace dravik::terrain
