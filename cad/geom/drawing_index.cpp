#include "cad/geom/drawing_index.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cad/db/entities.h"
#include "cad/db/threads.h"
#include "cad/geom/extents.h"
#include "cad/geom/spatial_index.h"
#include "platform/large_pages.h"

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

class DrawingIndex final : public SpatialCache {
 public:
  explicit DrawingIndex(const Drawing& d) : d_(d) {
    index_.setMeasurer([this](const Entity& e, Box& box, std::vector<Box>& parts) {
      box = boundingBox(e, &d_);
      parts = indexParts(e);
    });
  }
  ~DrawingIndex() override { finishBuilding(); }
  DrawingIndex(const DrawingIndex&) = delete;
  DrawingIndex& operator=(const DrawingIndex&) = delete;

  void changed(const Entity& e) override {
    finishBuilding();
    measured_.reset();
    whole_.reset();
    // Measured when a query needs it: the working entities of a command
    // (a region exploded, its pieces joined) are erased unmeasured.
    if (ready_) index_.setUnmeasured(&e);
  }
  void copied(const Entity& copy, const Entity& source) override {
    finishBuilding();
    measured_.reset();
    whole_.reset();
    if (ready_ && !index_.setLike(&copy, &source)) changed(copy);
  }
  void removed(const Entity& e) override {
    finishBuilding();
    measured_.reset();
    if (ready_) index_.remove(&e);
  }
  void measured(const Box& extents) override { measured_ = whole_ = extents; }
  // A reader hands over the boxes it measured: the tree is packed from
  // them on a thread of its own while the drawing is shown or a command
  // starts, so that the first query finds it ready (or nearly).  The
  // entities are numbered here, before the thread starts, and the thread
  // looks at none of them: whatever runs meanwhile may change any entity,
  // and every call to this cache waits for the thread first.
  void measuredBoxes(MeasuredBoxes&& m) override {
    finishBuilding();
    std::size_t total = 0;
    for (const MeasuredBoxes::Piece& p : m.pieces) total += p.boxes.size();
    if (ready_ || total != m.entities.size() || total == 0) return;
    std::vector<std::size_t> base(m.pieces.size() + 1, 0);
    for (std::size_t p = 0; p < m.pieces.size(); ++p) base[p + 1] = base[p] + m.pieces[p].boxes.size();
    const std::size_t n = std::min(threadsFor(total, 16384), m.pieces.size());
    onThreads(n, [&](std::size_t k) {
      for (std::size_t p = k; p < m.pieces.size(); p += n)
        for (std::size_t i = 0; i < m.pieces[p].boxes.size(); ++i)
          SpatialIndex::number(m.entities[base[p] + i], static_cast<std::uint32_t>(base[p] + i),
                               m.pieces[p].boxes[i].box());
    });
    if (m.numbered) std::exchange(m.numbered, {})();
    // without a thread to spare the index is made at the first query
    try {
      startBuilding(std::move(m));
    } catch (const std::system_error&) {}
  }
  void startBuilding(MeasuredBoxes&& m) {
    building_ = std::thread([this, m = std::move(m)]() mutable {
      // the tree's arrays take tens of megabytes of a large sheet
      platform::KeepThreadHeapOnLargePages();
      try {
        index_.loadNumbered(std::move(m));
        built_ = true;
      } catch (...) {
        built_ = false;  // made at the first query, as without the boxes
      }
    });
  }
  void query(const Box& box, std::vector<const Entity*>& out) override {
    // The first view of a drawing just read holds all of it: it is answered
    // while the tree is still being packed.
    if (building_.joinable() && whole_ && box.contains2d(*whole_)) {
      for (const Entity& e : d_.modelSpace()) out.push_back(&e);
      return;
    }
    ensureIndex();
    index_.query(box, out);
  }
  bool runsMeeting(const Entity& e, const Box& box, std::vector<std::uint32_t>& runs) override {
    ensureIndex();
    return index_.partsMeeting(&e, box, runs);
  }
  Box extents() override {
    // The first view asks before the thread is done, and asks again as it
    // paints (opening the drawing zooms to the extents, the picture then
    // judges how much of them it shows): what the reader measured answers
    // every such call without waiting for the tree.  It is what the tree's
    // extents will be, made from the same boxes; anything that changes
    // model space joins the thread and forgets it first.
    if (measured_ && building_.joinable()) return *measured_;
    finishBuilding();
    if (ready_) return index_.extents();
    if (measured_) {
      // answered once, for the first view: the cache is told of model
      // space's changes, not of a block's, which moves its references
      const Box b = *measured_;
      measured_.reset();
      return b;
    }
    // Opening a drawing asks for its extents (the first view) long
    // before, if ever, a query needs the index; one pass over the boxes
    // costs far less than building the tree, which would take longer
    // than reading the file.  A large drawing's boxes are found on a few
    // threads at once.
    const std::vector<const Entity*> items = live();
    const std::size_t n = threadsFor(items.size(), 16384);
    std::vector<Box> boxes(n);
    onThreads(n, [&](std::size_t k) {
      for (std::size_t i = items.size() * k / n, end = items.size() * (k + 1) / n; i < end; ++i)
        extendModelExtents(boxes[k], *items[i], &d_);
    });
    Box b;
    for (const Box& part : boxes) b.extend(part);
    return b;
  }

 private:
  // by position, which looks at no entity (erased ones are dropped first,
  // at most once): a sheet's entities lie all over the heap, and looking
  // at each here would cost the threads that measure them their start
  std::vector<const Entity*> live() const {
    const EntityList& space = d_.modelSpace();
    const std::size_t n = space.size();
    std::vector<const Entity*> items;
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) items.push_back(&space[i]);
    return items;
  }
  // built at the first query after loading; measuring the entities costs
  // more than packing the tree, so a large drawing's are measured on a few
  // threads at once (the tree is made from the same boxes in the same order)
  void finishBuilding() {
    if (!building_.joinable()) return;
    building_.join();
    ready_ = built_;
  }
  void ensureIndex() {
    finishBuilding();
    if (ready_) return;
    const std::vector<const Entity*> items = live();
    std::vector<Box> boxes(items.size());
    std::vector<std::vector<Box>> parts(items.size());
    const std::size_t n = threadsFor(items.size(), 16384);
    onThreads(n, [&](std::size_t k) {
      for (std::size_t i = items.size() * k / n, end = items.size() * (k + 1) / n; i < end; ++i) {
        boxes[i] = boundingBox(*items[i], &d_);
        parts[i] = indexParts(*items[i]);
      }
    });
    index_.clear();
    index_.reserve(items.size() + items.size() / 4);  // room for additions, as SpatialIndex::loadNumbered
    for (std::size_t i = 0; i < items.size(); ++i) index_.add(items[i], boxes[i], std::move(parts[i]));
    index_.build();
    ready_ = true;
  }

  const Drawing& d_;
  SpatialIndex index_;
  bool ready_ = false;
  std::optional<Box>
      measured_;              // what the drawing's reader measured, until anything changes (or asked without the tree)
  std::optional<Box> whole_;  // the same, until anything changes
  std::thread building_;      // packing the tree from the boxes a reader measured
  bool built_ = false;        // what building_ made of them, read once it is joined
};

}  // namespace

std::unique_ptr<SpatialCache> makeDrawingIndex(const Drawing& d) { return std::make_unique<DrawingIndex>(d); }

void extendModelExtents(Box& extents, const Entity& e, const Drawing* d) {
  SpatialIndex::extendExtents(extents, boundingBox(e, d), indexParts(e));
}

void extendModelExtents(Box& extents, const Box& box, const std::vector<Box>& runs) {
  SpatialIndex::extendExtents(extents, box, runs);
}

void measureForIndex(const Entity& e, const Drawing* d, Box& box, std::vector<Box>& runs) {
  box = boundingBox(e, d);
  runs = indexParts(e);
}

// Drawings answer spatial queries with boxes measured here, in every
// program that links our CAD: the library's link options name this symbol
// (cad/CMakeLists.txt), so the linker keeps this file even in a program
// that calls nothing else of the geometry.
extern "C" const bool dravik_drawing_index_registered = (Drawing::setSpatialCacheMaker(&makeDrawingIndex), true);

}  // namespace dravik::cad
