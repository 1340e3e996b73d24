// Spatial queries on model space and the drawing's extents, answered by
// the spatial cache the geometry layer makes (the database cannot measure
// an entity).
#include "cad/db/drawing.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace dravik::cad {

namespace {
Drawing::SpatialCacheMaker spatialCacheMaker = nullptr;
}  // namespace

void Drawing::setSpatialCacheMaker(SpatialCacheMaker make) { spatialCacheMaker = make; }

SpatialCache& Drawing::spatial() const {
  if (!spatial_) {
    if (!spatialCacheMaker) throw std::logic_error("no spatial cache: the geometry layer is not linked");
    spatial_ = spatialCacheMaker(*this);
  }
  return *spatial_;
}

std::vector<Entity*> Drawing::query(const Box& box) const {
  std::vector<const Entity*> raw;
  spatial().query(box, raw);
  std::vector<Entity*> out;
  const auto& items = model_.items_;
  if (raw.size() * 8 >= items.size()) {
    // Most of the drawing (a view of the whole sheet): marking the places
    // met and walking model space once costs less than sorting them.
    std::vector<std::uint8_t> met(items.size(), 0);
    bool placed = true;
    for (const Entity* e : raw) {
      if (e->slot_ < items.size() && items[e->slot_].get() == e) {
        met[e->slot_] = 1;
      } else if (!e->erased()) {
        placed = false;  // not where its place says: sorted below
        break;
      }
    }
    if (placed) {
      out.reserve(raw.size());
      for (std::size_t i = 0; i < items.size(); ++i)
        if (met[i] && !items[i]->erased()) out.push_back(items[i].get());
      return out;
    }
  }
  // Sorted by their places read once each: a sort that looked into the
  // entities at every comparison would wait on memory for most of them.
  std::vector<std::pair<std::uint32_t, Entity*>> placed;
  placed.reserve(raw.size());
  for (const Entity* e : raw)
    if (!e->erased()) placed.emplace_back(e->slot_, const_cast<Entity*>(e));
  std::sort(placed.begin(), placed.end());
  out.reserve(placed.size());
  for (const auto& [slot, e] : placed)
    if (out.empty() || out.back() != e) out.push_back(e);  // an entity met by several of its parts
  return out;
}

bool Drawing::runsMeeting(const Entity& e, const Box& box, std::vector<std::uint32_t>& runs) const {
  return spatial().runsMeeting(e, box, runs);
}

Box Drawing::extents() const { return spatial().extents(); }

void Drawing::setMeasuredExtents(const Box& box) const { spatial().measured(box); }

void Drawing::reindex(Entity& e) {
  if (spatial_) spatial_->changed(e);
}

void Drawing::unindex(const Entity& e) {
  if (spatial_) spatial_->removed(e);
}

}  // namespace dravik::cad
