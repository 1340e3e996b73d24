// Spatial index of model space: bounding boxes of entities, queried with a
// box (the candidates of a window or crossing selection).
//
// An R-tree (Boost.Geometry's) holds every live entity's box.  Loading
// packs the tree at once; entities added, changed or erased later are
// inserted into and removed from the tree itself when the next query needs
// them (the tree packed afresh when many wait),
// so a drawing edited for hours answers a query as fast as a freshly opened
// one and an entity of any size costs a query only where its box meets the
// query.  Entries go in by quadratic split, without the R* tree's forced
// reinsertion, which made each cost as much as dozens of queries (a check
// that adds a flag after every probe of the drawing).
//
// An entity may be entered as several parts (the runs of a long contour):
// its parts' boxes go into the tree in place of its whole box, so a query
// inside the loop of a contour does not return it, and a query returns an
// entity once for each part it meets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cad/db/types.h"

namespace dravik::cad {

class Entity;
struct MeasuredBoxes;

class SpatialIndex {
 public:
  SpatialIndex();
  ~SpatialIndex();
  SpatialIndex(const SpatialIndex&) = delete;
  SpatialIndex& operator=(const SpatialIndex&) = delete;

  void clear();
  /// Bulk loading: clear(), reserve(n), add() each box (empty boxes are
  /// skipped), then build() makes the tree at once.
  void reserve(std::size_t n);
  /// `parts`, when not empty, are boxes covering the entity's geometry
  /// that stand in the tree for `b`.
  void add(const Entity* e, const Box& b, std::vector<Box> parts = {});
  void build();
  /// Loading in two steps, for boxes measured beforehand: number() gives
  /// entity i of the items to come its place (it writes to that entity
  /// alone, so that entities may be numbered on several threads at once),
  /// then loadNumbered() makes the index of `measured`'s entities, the
  /// i-th box of its pieces (in order) for entity i, without looking at
  /// any entity: it may run while the entities are in use elsewhere.  The
  /// pieces are emptied as they are taken, before the tree is packed.
  static void number(const Entity* e, std::uint32_t i, const Box& b);
  void loadNumbered(MeasuredBoxes&& measured);
  /// Adds or updates an entity's box (an empty box removes it).
  void set(const Entity* e, const Box& b, std::vector<Box> parts = {});
  void remove(const Entity* e);
  /// Measures an entity's box and parts, for setUnmeasured().
  using Measurer = std::function<void(const Entity& e, Box& box, std::vector<Box>& parts)>;
  void setMeasurer(Measurer measure);
  /// Adds or updates an entity whose boxes the measurer gives when they
  /// are first needed (the next query, extents(), partsMeeting() or a
  /// copy): an entity erased before then is never measured.  Without a
  /// measurer, nothing is done.
  void setUnmeasured(const Entity* e);
  /// Adds `e` with the boxes `like` is held with (a copy of it); false,
  /// and nothing done, when `like` is not held or `e` already is.
  bool setLike(const Entity* e, const Entity* like);
  bool contains(const Entity* e) const;
  /// Appends the entities whose box, or one of whose parts, meets `q`
  /// (XY) to `out`, unordered; an entity of several parts may come more
  /// than once.
  void query(const Box& q, std::vector<const Entity*>& out) const;
  /// For an entity entered as parts: the numbers of the parts whose box
  /// meets `q` (XY), in order, and true; false for an entity entered
  /// whole (or not at all).
  bool partsMeeting(const Entity* e, const Box& q, std::vector<std::uint32_t>& out) const;
  /// Union of all boxes.
  Box extents() const;
  /// Extends `extents` as extents() would grow were the entity added
  /// with `b` and `parts`: the extents of boxes that are not (yet) in an
  /// index, with the same rules for what is entered.
  static void extendExtents(Box& extents, const Box& b, const std::vector<Box>& parts);
  std::size_t size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dravik::cad
