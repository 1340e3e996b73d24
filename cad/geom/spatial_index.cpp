#include "cad/geom/spatial_index.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "cad/db/drawing.h"
#include "cad/db/entity.h"
#include "platform/large_pages.h"

namespace dravik::cad {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Value = std::pair<BBox, const Entity*>;

// A tree's nodes, in blocks apart from the heap that go back to the system
// with the tree.  A tree packed afresh (when a check's flags come by the
// thousand) replaces the drawing's first tree, which the thread that built
// it made in a heap of its own; its nodes freed there would stay that
// heap's free memory (megabytes for a large sheet), as no thread makes
// anything there again.  The nodes are all of one size: a freed one is
// taken again first.  Blocks grow from 64 KB to a large page each.
class NodeBlocks {
 public:
  NodeBlocks() = default;
  NodeBlocks(const NodeBlocks&) = delete;
  NodeBlocks& operator=(const NodeBlocks&) = delete;
  ~NodeBlocks() {
    for (const auto& [block, bytes] : blocks_) free(block, bytes);
  }
  void* take(std::size_t bytes) {
    if (size_ == 0) size_ = bytes;
    if (bytes != size_) return ::operator new(bytes);
    if (free_) return std::exchange(free_, *static_cast<void**>(free_));
    if (left_ < bytes) {
      const std::size_t block = std::max(next_, bytes);
      void* b = block < kLargest ? platform::AllocateApart(block) : platform::AllocateLargeBlock(block);
      if (!b) throw std::bad_alloc();
      blocks_.emplace_back(b, block);
      at_ = static_cast<char*>(b);
      left_ = block;
      next_ = std::min(next_ * 2, kLargest);
    }
    left_ -= bytes;
    return std::exchange(at_, at_ + bytes);
  }
  void give(void* p, std::size_t bytes) {
    if (bytes != size_) return ::operator delete(p);
    *static_cast<void**>(p) = std::exchange(free_, p);
  }

 private:
  static constexpr std::size_t kLargest = std::size_t{2} << 20;
  static void free(void* block, std::size_t bytes) {
    if (bytes < kLargest)
      platform::FreeApart(block, bytes);
    else
      platform::FreeLargeBlock(block, bytes);
  }
  std::vector<std::pair<void*, std::size_t>> blocks_;
  char* at_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_ = std::size_t{64} << 10;
  std::size_t size_ = 0;  // of a node, the first size asked for
  void* free_ = nullptr;  // the freed nodes, each holding the next
};

// The tree's allocator: every copy of one takes from the same blocks, which
// go with the tree that holds it (the allocators go along when trees are
// swapped).
template <class T>
struct NodeAllocator {
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  NodeAllocator() : blocks(std::make_shared<NodeBlocks>()) {}
  template <class U>
  NodeAllocator(const NodeAllocator<U>& o) : blocks(o.blocks) {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) { return static_cast<T*>(blocks->take(Bytes(n))); }
  void deallocate(T* p, std::size_t n) { blocks->give(p, Bytes(n)); }
  friend bool operator==(const NodeAllocator& a, const NodeAllocator& b) { return a.blocks == b.blocks; }
  friend bool operator!=(const NodeAllocator& a, const NodeAllocator& b) { return !(a == b); }
  // whole words of 16 bytes, so that every node lies as the heap would lay it
  static std::size_t Bytes(std::size_t n) { return (n * sizeof(T) + 15) / 16 * 16; }
  std::shared_ptr<NodeBlocks> blocks;
};

using Tree = bgi::rtree<Value, bgi::quadratic<16>, bgi::indexable<Value>, bgi::equal_to<Value>, NodeAllocator<Value>>;

// Coordinates beyond this are clamped: the tree multiplies extents when it
// chooses where an entry goes, and an infinite area would make every choice
// equal (NaN).  Nothing a drawing holds in earnest lies this far out.
constexpr double kFar = 1e150;

double clampFar(double v) { return std::clamp(v, -kFar, kFar); }

bool same(const BBox& a, const BBox& b) {
  return a.min_corner().get<0>() == b.min_corner().get<0>() && a.min_corner().get<1>() == b.min_corner().get<1>() &&
         a.max_corner().get<0>() == b.max_corner().get<0>() && a.max_corner().get<1>() == b.max_corner().get<1>();
}

bool usable(const Box& b) {
  return !b.empty() && !std::isnan(b.min.x) && !std::isnan(b.min.y) && !std::isnan(b.max.x) && !std::isnan(b.max.y) &&
         b.min.y <= b.max.y;
}

BBox toTree(const Box& b) {
  return BBox(BPoint(clampFar(b.min.x), clampFar(b.min.y)), BPoint(clampFar(b.max.x), clampFar(b.max.y)));
}

std::vector<BBox> toTree(const std::vector<Box>& parts) {
  std::vector<BBox> out;
  out.reserve(parts.size());
  for (const Box& p : parts)
    if (usable(p)) out.push_back(toTree(p));
  return out;
}
}  // namespace

// Each indexed entity has a slot (Entity::treeSlot_) that holds the boxes
// it was inserted with, which the tree needs to find its entries again.
//
// Entities added or changed wait outside the tree until the next query
// (or the extents) needs them: a command that makes and erases thousands of
// working entities between two queries never pays for putting them into
// the tree, and when many wait, the tree is packed afresh, which costs less
// than inserting them one by one.  Queries never walk the waiting ones.
//
// Those few enough to go in one by one go into a second tree of their own
// until the next packing: the packed tree of the drawing keeps its shape,
// whatever a command adds between its queries.  A check's flags, each a
// line from the sheet down to the x axis, put into the drawing's tree one
// by one had stretched its nodes across kilometres of empty paper, and
// every later query walked them.  (Packed, the flags make a worse tree
// than inserted: the packing groups them by their boxes' centres, halfway
// down to the axis, not by where they stand.)
namespace {
// An entity's slot: the entity and the box it went into the tree with, in
// forty bytes (a large sheet has a slot for each of its hundred thousand
// entities and more).  Where the entity stands and whether it is entered
// as parts lie in the low bits of its address, which an entity's alignment
// leaves free; the parts lie apart, few entities having any.
class Slot {
 public:
  // Where a live slot's entity stands.
  enum State : std::uintptr_t {
    kOut = 0,         // in neither tree: waiting to go in (or a bulk load's, till it is packed)
    kUnmeasured = 2,  // waiting, its boxes measured when it goes in
    kPacked = 4,      // in the packed tree
    kRecent = 6,      // in the tree of the recent entries
  };
  static constexpr std::uintptr_t kHasParts = 1, kStates = 6;

  Slot() = default;  // free
  Slot(const Entity* e, const BBox& b) : box(b), bits_(reinterpret_cast<std::uintptr_t>(e)) {}
  const Entity* entity() const { return reinterpret_cast<const Entity*>(bits_ & ~(kStates | kHasParts)); }
  State state() const { return static_cast<State>(bits_ & kStates); }
  void setState(State s) { bits_ = (bits_ & ~kStates) | s; }
  bool inTree() const { return state() == kPacked || state() == kRecent; }
  bool measured() const { return state() != kUnmeasured; }
  bool hasParts() const { return (bits_ & kHasParts) != 0; }
  void setHasParts(bool has) { bits_ = has ? bits_ | kHasParts : bits_ & ~kHasParts; }

  BBox box;  // entered in the tree unless the entity has parts

 private:
  std::uintptr_t bits_ = 0;  // the entity's address (nullptr: free), the state and kHasParts
};
static_assert(alignof(Entity) > (Slot::kStates | Slot::kHasParts), "an entity's address leaves the flags' bits free");
static_assert(sizeof(Slot) == 40);

// The parts of the entities entered as parts, by slot.
using PartsBySlot = std::unordered_map<std::uint32_t, std::vector<BBox>>;

// The slots a packing reads, and their parts.
struct SlotTable {
  const Slot* slots;
  std::uint32_t count;
  const PartsBySlot* parts;
};

// The table the packing under way on this thread reads (one packing at a
// time on a thread, which sets it for as long as it runs).
thread_local const SlotTable* packing = nullptr;

// The tree's entries as the packing reads them, straight from the slots:
// the packing keeps a place and a centre for each entry while it sorts,
// and a copy of every entry beside that would cost a large sheet more
// memory than the tree itself.  Each reading makes the entry afresh, which
// the packing allows for (it keeps what it reads of an entry no longer
// than that entry's turn).  Eight bytes, the slot's number and the part's,
// as the packing keeps one for each entry (megabytes of a large sheet's,
// beside the tree it makes): the table they are numbers in is the
// packing's.
class SlotEntries {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = const Value*;
  using reference = Value;

  SlotEntries() = default;
  explicit SlotEntries(std::uint32_t at) : at_(at) { skipFree(); }
  static SlotEntries end() { return SlotEntries(packing->count); }
  Value operator*() const {
    const Slot& v = packing->slots[at_];
    return Value{v.hasParts() ? packing->parts->at(at_)[part_] : v.box, v.entity()};
  }
  SlotEntries& operator++() {
    if (packing->slots[at_].hasParts() && ++part_ < packing->parts->at(at_).size()) return *this;
    part_ = 0;
    ++at_;
    skipFree();
    return *this;
  }
  SlotEntries operator++(int) {
    SlotEntries was = *this;
    ++*this;
    return was;
  }
  bool operator==(const SlotEntries& o) const { return at_ == o.at_ && part_ == o.part_; }
  bool operator!=(const SlotEntries& o) const { return !(*this == o); }

 private:
  void skipFree() {
    while (at_ < packing->count && !packing->slots[at_].entity()) ++at_;
  }
  std::uint32_t at_ = 0;    // the slot
  std::uint32_t part_ = 0;  // of an entity entered as parts
};
static_assert(sizeof(SlotEntries) == 8);

}  // namespace

struct SpatialIndex::Impl {
  Tree tree;
  Tree recentTree;
  std::vector<Slot, platform::RoomApartAllocator<Slot>> slots;  // with room for additions (loadNumbered)
  PartsBySlot parts;
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> waiting;  // slots to go into the tree (some may have gone since)
  // Entries to come out of the tree (true: of the recent one), taken out
  // at the next flush, or dropped when the tree is packed afresh then: a
  // command that replaces thousands of entities between two queries pays
  // for no removal from a tree the next query packs anyway.  Their entity
  // is never looked at: it may be gone by then.
  std::vector<std::pair<Value, bool>> leaving;
  Measurer measurer;
  std::size_t live = 0;
  bool bulk = false;  // between clear()/add() and build()

  bool holds(const Entity* e) const {
    const std::uint32_t s = e->treeSlot_;
    return s < slots.size() && slots[s].entity() == e;
  }
  // The parts slot `s` is entered as, nullptr for an entity entered whole.
  const std::vector<BBox>* partsOf(std::uint32_t s) const { return slots[s].hasParts() ? &parts.at(s) : nullptr; }
  void setParts(std::uint32_t s, std::vector<BBox>&& p) {
    slots[s].setHasParts(!p.empty());
    if (p.empty())
      parts.erase(s);
    else
      parts[s] = std::move(p);
  }
  bool sameBoxes(std::uint32_t s, const BBox& b, const std::vector<BBox>& p) const {
    const std::vector<BBox>* had = partsOf(s);
    return same(slots[s].box, b) && (had ? had->size() : 0) == p.size() &&
           (!had ||
            std::equal(had->begin(), had->end(), p.begin(), [](const BBox& x, const BBox& y) { return same(x, y); }));
  }
  template <class F>
  void eachEntry(std::uint32_t s, F&& f) const {
    const Slot& v = slots[s];
    if (const std::vector<BBox>* p = partsOf(s))
      for (const BBox& b : *p) f(Value{b, v.entity()});
    else
      f(Value{v.box, v.entity()});
  }
  Slot& newSlot(const Entity* e, const BBox& b, std::vector<BBox>&& p) {
    std::uint32_t s;
    if (!freeSlots.empty()) {
      s = freeSlots.back();
      freeSlots.pop_back();
    } else {
      s = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    slots[s] = Slot(e, b);
    setParts(s, std::move(p));
    e->treeSlot_ = s;
    ++live;
    return slots[s];
  }
  void wait(const Entity* e) { waiting.push_back(e->treeSlot_); }
  // Measures a slot entered without its boxes; false, and the slot gone,
  // when the entity has no usable box.
  bool measure(std::uint32_t s) {
    Slot& v = slots[s];
    if (v.measured()) return true;
    Box b;
    std::vector<Box> measuredParts;
    measurer(*v.entity(), b, measuredParts);
    if (!usable(b)) {
      dropSlot(v.entity());
      return false;
    }
    v.box = toTree(b);
    v.setState(Slot::kOut);
    setParts(s, toTree(measuredParts));
    return true;
  }
  void pack() {
    // The tree replaced is given back before the new one is packed: the
    // two never hold memory at once (megabytes of a large sheet).  Should
    // the packing fail, the next query packs again.
    Tree().swap(tree);
    recentTree.clear();
    for (Slot& v : slots)
      if (v.entity()) v.setState(Slot::kPacked);
    const SlotTable table{slots.data(), static_cast<std::uint32_t>(slots.size()), &parts};
    struct Reading {
      explicit Reading(const SlotTable& t) { packing = &t; }
      ~Reading() { packing = nullptr; }
      Reading(const Reading&) = delete;
      Reading& operator=(const Reading&) = delete;
    } reading(table);
    const SlotEntries first(0);
    try {
      // The packing's place and centre of every entry (megabytes for a
      // large sheet) apart from the heap: freed, they go back to the
      // system, where in the heap they would leave a hole below the
      // tree's nodes.
      Tree packed(first, SlotEntries::end(), Tree::parameters_type(), Tree::indexable_getter(), Tree::value_equal(),
                  Tree::allocator_type(), platform::ApartAllocator<Value>());
      tree.swap(packed);
    } catch (...) {
      bulk = true;
      throw;
    }
    waiting.clear();
    leaving.clear();
  }
  bool waitsOutside(std::uint32_t s) const { return slots[s].entity() && !slots[s].inTree(); }
  void flush() {
    if (waiting.empty() && leaving.empty()) return;
    for (std::uint32_t s : waiting)
      if (waitsOutside(s)) measure(s);
    std::size_t count = leaving.size();
    for (std::uint32_t s : waiting)
      if (waitsOutside(s)) ++count;
    if (count * 16 >= live) {
      pack();
      return;
    }
    for (const auto& [entry, recent] : leaving) (recent ? recentTree : tree).remove(entry);
    leaving.clear();
    for (std::uint32_t s : waiting)
      if (waitsOutside(s)) {
        slots[s].setState(Slot::kRecent);
        eachEntry(s, [&](const Value& entry) { recentTree.insert(entry); });
      }
    waiting.clear();
  }
  void dropSlot(const Entity* e) {
    const std::uint32_t s = e->treeSlot_;
    if (slots[s].hasParts()) parts.erase(s);
    slots[s] = Slot();
    freeSlots.push_back(s);
    e->treeSlot_ = ~0u;
    --live;
  }
  // The entries of slot `s`, in a tree, to come out of it at the next flush.
  void erase(std::uint32_t s) {
    const bool recent = slots[s].state() == Slot::kRecent;
    eachEntry(s, [&](const Value& v) { leaving.emplace_back(v, recent); });
  }
};

SpatialIndex::SpatialIndex() : impl_(std::make_unique<Impl>()) {}
SpatialIndex::~SpatialIndex() = default;

void SpatialIndex::clear() {
  for (const Slot& v : impl_->slots)
    if (v.entity()) v.entity()->treeSlot_ = ~0u;
  impl_->tree.clear();
  impl_->recentTree.clear();
  impl_->slots.clear();
  impl_->parts.clear();
  impl_->freeSlots.clear();
  impl_->waiting.clear();
  impl_->leaving.clear();
  impl_->live = 0;
  impl_->bulk = true;
}

void SpatialIndex::reserve(std::size_t n) { impl_->slots.reserve(n); }

void SpatialIndex::add(const Entity* e, const Box& b, std::vector<Box> parts) {
  if (!usable(b)) return;
  if (!impl_->bulk) {
    set(e, b, std::move(parts));
    return;
  }
  if (impl_->holds(e)) return;
  impl_->newSlot(e, toTree(b), toTree(parts));
}

void SpatialIndex::build() {
  if (!impl_->bulk) return;
  impl_->bulk = false;
  // The packing constructor sorts the entries into a balanced tree of
  // nodes that overlap little, far faster than one insertion each.
  impl_->pack();
}

void SpatialIndex::number(const Entity* e, std::uint32_t i, const Box& b) { e->treeSlot_ = usable(b) ? i : ~0u; }

void SpatialIndex::loadNumbered(MeasuredBoxes&& measured) {
  Impl& m = *impl_;
  m.tree.clear();
  m.slots.clear();
  m.parts.clear();
  m.freeSlots.clear();
  m.waiting.clear();
  m.leaving.clear();
  m.live = 0;
  m.bulk = false;
  const std::vector<const Entity*>& items = measured.entities;
  // Room for what a session adds (a check's flags, a command's lines)
  // without moving every slot at the first addition; pages never written
  // cost nothing.  The slots are written piece by piece as each piece's
  // boxes are given back: a large sheet's slots and boxes are megabytes
  // each, never all in memory at once.
  m.slots.reserve(items.size() + items.size() / 4);
  std::size_t i = 0;
  for (MeasuredBoxes::Piece& piece : measured.pieces) {
    const std::size_t base = i;
    for (const MeasuredBoxes::FlatBox& flat : piece.boxes) {
      if (i == items.size()) break;
      if (const Box b = flat.box(); usable(b)) {
        m.slots.emplace_back(items[i], toTree(b));
        ++m.live;
      } else {
        m.slots.emplace_back();
        m.freeSlots.push_back(static_cast<std::uint32_t>(i));
      }
      ++i;
    }
    for (auto& [at, runs] : piece.runs)
      if (base + at < i && m.slots[base + at].entity()) m.setParts(static_cast<std::uint32_t>(base + at), toTree(runs));
    MeasuredBoxes::Boxes().swap(piece.boxes);
    std::vector<std::pair<std::uint32_t, std::vector<Box>>>().swap(piece.runs);
  }
  for (std::size_t k = i; k < items.size(); ++k) {
    m.slots.emplace_back();
    m.freeSlots.push_back(static_cast<std::uint32_t>(k));
  }
  std::vector<const Entity*>().swap(measured.entities);  // numbered: given back before the packing too
  m.pack();
}

void SpatialIndex::set(const Entity* e, const Box& b, std::vector<Box> parts) {
  if (impl_->bulk) build();
  if (impl_->holds(e)) {
    const std::uint32_t s = e->treeSlot_;
    Slot& slot = impl_->slots[s];
    if (usable(b)) {
      const BBox now = toTree(b);
      std::vector<BBox> nowParts = toTree(parts);
      if (!slot.measured()) {  // waiting already
        slot.box = now;
        slot.setState(Slot::kOut);
        impl_->setParts(s, std::move(nowParts));
        return;
      }
      if (impl_->sameBoxes(s, now, nowParts)) return;
      if (slot.inTree()) {
        impl_->erase(s);
        slot.setState(Slot::kOut);
        impl_->wait(e);
      }
      slot.box = now;
      impl_->setParts(s, std::move(nowParts));
    } else {
      if (slot.inTree()) impl_->erase(s);
      impl_->dropSlot(e);
    }
    return;
  }
  if (!usable(b)) return;
  impl_->newSlot(e, toTree(b), toTree(parts));
  impl_->wait(e);
}

void SpatialIndex::remove(const Entity* e) { set(e, Box{}); }

void SpatialIndex::setMeasurer(Measurer measure) { impl_->measurer = std::move(measure); }

void SpatialIndex::setUnmeasured(const Entity* e) {
  if (!impl_->measurer) return;
  if (impl_->bulk) build();
  if (impl_->holds(e)) {
    const std::uint32_t s = e->treeSlot_;
    Slot& slot = impl_->slots[s];
    if (!slot.measured()) return;  // waiting already
    if (slot.inTree()) {
      impl_->erase(s);
      impl_->wait(e);
    }
    slot.setState(Slot::kUnmeasured);
    return;
  }
  impl_->newSlot(e, BBox(), {}).setState(Slot::kUnmeasured);
  impl_->wait(e);
}

bool SpatialIndex::setLike(const Entity* e, const Entity* like) {
  if (impl_->bulk) build();
  if (!impl_->holds(like) || impl_->holds(e)) return false;
  if (!impl_->measure(like->treeSlot_)) return false;
  const std::uint32_t source = like->treeSlot_;
  const BBox box = impl_->slots[source].box;
  const std::vector<BBox>* p = impl_->partsOf(source);
  std::vector<BBox> parts = p ? *p : std::vector<BBox>();  // the parts may move when a slot gets its own
  impl_->newSlot(e, box, std::move(parts));
  impl_->wait(e);
  return true;
}

bool SpatialIndex::contains(const Entity* e) const { return impl_->holds(e) && impl_->measure(e->treeSlot_); }

std::size_t SpatialIndex::size() const {
  for (std::uint32_t s : impl_->waiting)
    if (impl_->waitsOutside(s)) impl_->measure(s);
  return impl_->live;
}

void SpatialIndex::query(const Box& q, std::vector<const Entity*>& out) const {
  if (!usable(q)) return;
  if (impl_->bulk) const_cast<SpatialIndex*>(this)->build();
  impl_->flush();
  const BBox box = toTree(q);
  struct Sink {
    std::vector<const Entity*>* out;
    Sink& operator*() { return *this; }
    Sink& operator++() { return *this; }
    Sink operator++(int) { return *this; }
    Sink& operator=(const Value& v) {
      out->push_back(v.second);
      return *this;
    }
  };
  impl_->tree.query(bgi::intersects(box), Sink{&out});
  if (!impl_->recentTree.empty()) impl_->recentTree.query(bgi::intersects(box), Sink{&out});
}

bool SpatialIndex::partsMeeting(const Entity* e, const Box& q, std::vector<std::uint32_t>& out) const {
  out.clear();
  if (!impl_->holds(e) || !impl_->measure(e->treeSlot_)) return false;
  const std::vector<BBox>* parts = impl_->partsOf(e->treeSlot_);
  if (!parts) return false;
  if (!usable(q)) return true;
  const BBox box = toTree(q);
  for (std::size_t i = 0; i < parts->size(); ++i)
    if (bg::intersects((*parts)[i], box)) out.push_back(static_cast<std::uint32_t>(i));
  return true;
}

void SpatialIndex::extendExtents(Box& extents, const Box& b, const std::vector<Box>& parts) {
  if (!usable(b)) return;
  auto enter = [&](const Box& box) {
    const BBox t = toTree(box);
    extents.extend(
        Box::of2d(t.min_corner().get<0>(), t.min_corner().get<1>(), t.max_corner().get<0>(), t.max_corner().get<1>()));
  };
  bool entered = false;
  for (const Box& p : parts)
    if (usable(p)) {
      enter(p);
      entered = true;
    }
  if (!entered) enter(b);
}

Box SpatialIndex::extents() const {
  if (impl_->bulk) const_cast<SpatialIndex*>(this)->build();
  impl_->flush();
  Box whole;
  for (const Tree* t : {&impl_->tree, &impl_->recentTree}) {
    if (t->empty()) continue;
    const BBox b = t->bounds();
    whole.extend(
        Box::of2d(b.min_corner().get<0>(), b.min_corner().get<1>(), b.max_corner().get<0>(), b.max_corner().get<1>()));
  }
  return whole;
}

}  // namespace dravik::cad
