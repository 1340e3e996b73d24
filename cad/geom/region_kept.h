// The large operand kept as GEOS geometry from one operation to the next
// (an outer line met by parcel after parcel), and a region's geometry for
// one overlay, lent by it or made.
#pragma once

#include <memory>

#include "cad/db/entities.h"
#include "cad/geom/geos_library.h"
#include "cad/geom/region_arcs.h"

namespace dravik::cad::geosbridge {

struct KeptTile;  // region_tiles.h

// The operand kept, per thread (the context it belongs to is the
// thread's); it is used only when the faces are the same.  The result of
// an operation is kept too, as GEOS made it: a command that unites many
// regions into one meets its growing result as the next operand each
// time, and a result of the overlay is valid as it stands.
struct KeptOperand {
  RegionFaces faces;  // shared with the region while neither changes
  GeomPtr geom{nullptr, GeomDeleter{nullptr}};
  bool valid = false;    // known valid: an overlay's result, or checked
  bool checked = false;  // validity checked (for the tiles)
  // Made and read by the tiles alone (region_tiles.cpp), which own its
  // kind: held here by a pointer that needs no more of it to be dropped.
  std::shared_ptr<KeptTile> tiles;

  void reset(GeomPtr g, const RegionFaces& f, bool isValid) {
    tiles.reset();
    geom = std::move(g);
    faces = geom ? f : RegionFaces{};
    valid = isValid;
    checked = isValid;
  }
};

KeptOperand& keptOperand();
/// Whether a region is worth keeping as GEOS geometry.
bool keepable(const Region& r);
/// The region as GEOS geometry, repaired when `validate` and not known
/// valid; a copy of the kept one when it is that.
GeomPtr regionToGeos(const Geos& g, const Region& r, ArcTable* table, bool validate = true);

// An operand of one overlay: made for it, or lent by the kept operand
// (GEOS reads its operands only, so the kept geometry is not copied).
class Operand {
 public:
  Operand() = default;
  explicit Operand(GeomPtr owned) : owned_(std::move(owned)), geom_(owned_.get()) {}
  static Operand lent(const GEOSGeometry* geom) {
    Operand o;
    o.geom_ = geom;
    return o;
  }
  const GEOSGeometry* get() const { return geom_; }
  bool owned() const { return owned_ != nullptr; }
  GeomPtr take() { return std::move(owned_); }

 private:
  GeomPtr owned_{nullptr, GeomDeleter{nullptr}};
  const GEOSGeometry* geom_ = nullptr;
};

/// The operand as an overlay needs it: valid, repaired when not.
Operand validOperand(const Geos& g, Operand o, bool knownValid);
/// A region's geometry for one overlay, lent by the kept operand when it is
/// that one; `validate`: repaired when not valid.
Operand operandOf(const Geos& g, const Region& r, ArcTable* table, bool validate);
/// The kept geometry of `r`, made (and kept) when the kept one is another
/// region's; nullptr for a region not worth keeping.
const GEOSGeometry* keptGeos(const Geos& g, const Region& r, ArcTable* table);

}  // namespace dravik::cad::geosbridge
