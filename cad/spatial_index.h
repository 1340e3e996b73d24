// Spatial index of model space: bounding boxes of entities, queried with a
// box (the candidates of a window or crossing selection).
//
// A packed R-tree (sort-tile-recursive, 16 entries a node) holds the boxes
// as they were at the last rebuild; entities added or changed since sit in
// a small overlay that queries scan, and changed or erased ones are masked
// in the tree.  The tree is rebuilt when the overlay grows past an eighth
// of the tree (at least 1024 entries), so a long run of edits costs
// amortised constant time each and a query stays logarithmic.
#pragma once

#include <unordered_map>
#include <vector>

#include "cad/types.h"

namespace dravik::cad {

class Entity;

class SpatialIndex {
public:
    void clear();
    /// Bulk loading: clear(), reserve(n), add() each box (empty boxes are
    /// skipped), then build() makes the tree at once.
    void reserve(std::size_t n) { items_.reserve(n); }
    void add(const Entity* e, const Box& b) {
        if (b.empty()) return;
        items_.push_back({b.min.x, b.min.y, b.max.x, b.max.y, e});
        ++live_;
    }
    void build();
    /// Adds or updates an entity's box (an empty box removes it).
    void set(const Entity* e, const Box& b);
    void remove(const Entity* e);
    bool contains(const Entity* e) const;
    /// Appends the entities whose box meets `q` (XY) to `out`, unordered.
    void query(const Box& q, std::vector<const Entity*>& out) const;
    /// Union of all boxes.
    Box extents() const;
    std::size_t size() const { return live_; }

private:
    struct Item {
        double x0, y0, x1, y1;
        const Entity* e;
        bool meets(const Box& q) const { return !(x0 > q.max.x || x1 < q.min.x || y0 > q.max.y || y1 < q.min.y); }
    };
    struct Node {
        double x0, y0, x1, y1;
        std::uint32_t first, count;  // children: nodes of the next level, or items at the leaf level
        bool meets(const Box& q) const { return !(x0 > q.max.x || x1 < q.min.x || y0 > q.max.y || y1 < q.min.y); }
    };
    void rebuild() const;
    void maybeRebuild() const;

    mutable std::vector<Item> items_;               // leaf level of the packed tree
    mutable std::vector<std::vector<Node>> levels_; // levels_[0] over items, last level is the root level
    mutable std::vector<bool> masked_;              // per item
    mutable std::size_t maskedCount_ = 0;
    mutable std::unordered_map<const Entity*, Box> overlay_;
    // Entities added or changed since the last packing, also bucketed in a
    // uniform grid so that a query does not scan all of them; boxes larger
    // than a few cells stay in `wide_`.
    struct CellRange {
        std::int64_t x0, y0, x1, y1;
        double count() const { return (double(x1) - double(x0) + 1) * (double(y1) - double(y0) + 1); }
    };
    CellRange cellsOf(const Box& b) const;
    void gridInsert(const Entity* e, const Box& b) const;
    void gridErase(const Entity* e, const Box& b) const;
    void gridClear() const;
    mutable double cell_ = 0;
    mutable std::unordered_map<std::uint64_t, std::vector<const Entity*>> cells_;
    mutable std::vector<const Entity*> wide_;
    std::size_t live_ = 0;
};

}  // namespace dravik::cad
