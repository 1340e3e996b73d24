// Spatial queries on model space and the drawing's extents.
#include "cad/db/drawing.h"

#include <algorithm>

#include "cad/db/entities.h"
#include "cad/db/threads.h"
#include "cad/geom/extents.h"
#include "cad/geom/spatial_index.h"

namespace dravik::cad {

namespace {


// A long straight polyline goes into the spatial index as runs of a few
// segments each: a contour of hundreds of vertices then costs a small probe
// inside its loop nothing, and a probe near it only the runs it meets.
constexpr std::size_t kIndexRun = Drawing::kIndexRun;

std::vector<Box> indexParts(const Entity& e) {
    if (e.type() != EntityType::LwPolyline) return {};
    const auto& p = static_cast<const LwPolyline&>(e);
    const std::size_t n = p.points.size();
    const bool plain = p.extrusion.x == 0 && p.extrusion.y == 0 && p.extrusion.z > 0;
    if (n <= 4 * kIndexRun || !plain || p.hasBulges()) return {};
    const std::size_t segments = p.closed ? n : n - 1;
    std::vector<Box> parts;
    parts.reserve(segments / kIndexRun + 1);
    for (std::size_t first = 0; first < segments; first += kIndexRun) {
        Box b;
        const std::size_t last = std::min(first + kIndexRun, segments);
        for (std::size_t i = first; i <= last; ++i) b.extend(Point3{p.points[i % n].x, p.points[i % n].y, p.elevation});
        parts.push_back(b);
    }
    return parts;
}


}  // namespace

std::vector<Entity*> Drawing::query(const Box& box) const {
    ensureIndex();
    std::vector<const Entity*> raw;
    index_->query(box, raw);
    std::vector<Entity*> out;
    out.reserve(raw.size());
    for (const Entity* e : raw)
        if (!e->erased()) out.push_back(const_cast<Entity*>(e));
    std::sort(out.begin(), out.end(), [](const Entity* a, const Entity* b) { return a->slot_ < b->slot_; });
    out.erase(std::unique(out.begin(), out.end()), out.end());  // an entity met by several of its parts
    return out;
}

bool Drawing::runsMeeting(const Entity& e, const Box& box, std::vector<std::uint32_t>& runs) const {
    ensureIndex();
    return index_->partsMeeting(&e, box, runs);
}

Box Drawing::extents() const {
    if (indexReady_) return index_->extents();
    // Opening a drawing asks for its extents (the first view) long before,
    // if ever, a query needs the index; one pass over the boxes costs far
    // less than building the tree, which would take longer than reading
    // the file.  A large drawing's boxes are found on a few threads at once.
    const auto& items = model_.items_;
    const std::size_t n = threadsFor(items.size(), 16384);
    std::vector<Box> boxes(n);
    onThreads(n, [&](std::size_t k) {
        for (std::size_t i = items.size() * k / n, end = items.size() * (k + 1) / n; i < end; ++i)
            if (const Entity& e = *items[i]; !e.erased())
                SpatialIndex::extendExtents(boxes[k], boundingBox(e, this), indexParts(e));
    });
    Box b;
    for (const Box& part : boxes) b.extend(part);
    return b;
}

void Drawing::DropIndex::operator()(SpatialIndex* index) const { delete index; }

void Drawing::reindex(Entity& e) {
    if (indexReady_) index_->set(&e, boundingBox(e, this), indexParts(e));
}

void Drawing::unindex(const Entity& e) {
    if (indexReady_) index_->remove(&e);
}

void Drawing::ensureIndex() const {
    if (indexReady_) return;
    const_cast<Drawing*>(this)->indexAll();
    indexReady_ = true;
}

void Drawing::indexAll() {
    if (!index_) index_.reset(new SpatialIndex);
    index_->clear();
    index_->reserve(model_.items_.size());
    for (const auto& e : model_.items_)
        if (!e->erased()) index_->add(e.get(), boundingBox(*e, this), indexParts(*e));
    index_->build();
}

}  // namespace dravik::cad
