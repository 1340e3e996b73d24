#include "cad/spatial_index.h"

#include <algorithm>
#include <cmath>

#include "cad/entity.h"

namespace dravik::cad {

namespace {
constexpr std::size_t kFanout = 16;
constexpr double kMaxCellsPerEntry = 16;     // larger boxes go to the wide list
constexpr double kMaxCellsPerQuery = 4096;   // larger queries scan the overlay

std::uint64_t CellKey(std::int64_t x, std::int64_t y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}
}  // namespace

SpatialIndex::CellRange SpatialIndex::cellsOf(const Box& b) const {
    if (cell_ == 0) {
        // A cell of about a 512th of the packed extents; 50 units before any.
        Box ext;
        if (!levels_.empty())
            for (const Node& n : levels_.back()) ext.extend(Box::of2d(n.x0, n.y0, n.x1, n.y1));
        const double span = ext.empty() ? 0 : std::max(ext.max.x - ext.min.x, ext.max.y - ext.min.y);
        cell_ = span > 0 ? std::max(span / 512, 1e-3) : 50;
    }
    auto at = [this](double v) {
        const double c = std::floor(v / cell_);
        return static_cast<std::int64_t>(std::clamp(c, -1e15, 1e15));
    };
    return {at(b.min.x), at(b.min.y), at(b.max.x), at(b.max.y)};
}

void SpatialIndex::gridInsert(const Entity* e, const Box& b) const {
    const CellRange r = cellsOf(b);
    if (r.count() > kMaxCellsPerEntry || r.count() <= 0) {
        wide_.push_back(e);
        return;
    }
    for (std::int64_t x = r.x0; x <= r.x1; ++x)
        for (std::int64_t y = r.y0; y <= r.y1; ++y) cells_[CellKey(x, y)].push_back(e);
}

void SpatialIndex::gridErase(const Entity* e, const Box& b) const {
    const CellRange r = cellsOf(b);
    if (r.count() > kMaxCellsPerEntry || r.count() <= 0) {
        std::erase(wide_, e);
        return;
    }
    for (std::int64_t x = r.x0; x <= r.x1; ++x)
        for (std::int64_t y = r.y0; y <= r.y1; ++y) {
            auto it = cells_.find(CellKey(x, y));
            if (it == cells_.end()) continue;
            std::erase(it->second, e);
            if (it->second.empty()) cells_.erase(it);
        }
}

void SpatialIndex::gridClear() const {
    cells_.clear();
    wide_.clear();
    cell_ = 0;
}

void SpatialIndex::clear() {
    for (const Item& it : items_) it.e->treeSlot_ = ~0u;
    items_.clear();
    levels_.clear();
    masked_.clear();
    maskedCount_ = 0;
    overlay_.clear();
    gridClear();
    live_ = 0;
}

void SpatialIndex::build() {
    masked_.assign(items_.size(), false);
    maskedCount_ = 0;
    rebuild();
}

void SpatialIndex::set(const Entity* e, const Box& b) {
    bool had = false;
    std::uint32_t slot = e->treeSlot_;
    if (slot < items_.size() && items_[slot].e == e && !masked_[slot]) {
        masked_[slot] = true;
        ++maskedCount_;
        had = true;
    }
    auto ov = overlay_.find(e);
    if (ov != overlay_.end()) {
        had = true;
        gridErase(e, ov->second);
        if (b.empty()) {
            overlay_.erase(ov);
        } else {
            ov->second = b;
            gridInsert(e, b);
        }
    } else if (!b.empty()) {
        overlay_.emplace(e, b);
        gridInsert(e, b);
    }
    if (had && b.empty()) --live_;
    if (!had && !b.empty()) ++live_;
    maybeRebuild();
}

void SpatialIndex::remove(const Entity* e) { set(e, Box{}); }

bool SpatialIndex::contains(const Entity* e) const {
    std::uint32_t slot = e->treeSlot_;
    if (slot < items_.size() && items_[slot].e == e && !masked_[slot]) return true;
    return overlay_.count(e) > 0;
}

void SpatialIndex::maybeRebuild() const {
    std::size_t churn = overlay_.size() + maskedCount_;
    if (churn > std::max<std::size_t>(1024, items_.size() / 8)) rebuild();
}

void SpatialIndex::rebuild() const {
    // drop masked items in place, then take in the overlay
    if (maskedCount_ > 0) {
        std::size_t w = 0;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!masked_[i]) items_[w++] = items_[i];
        items_.resize(w);
    }
    for (const auto& [e, b] : overlay_) items_.push_back({b.min.x, b.min.y, b.max.x, b.max.y, e});
    overlay_.clear();
    gridClear();

    // Sort-tile-recursive packing: slices by x centre, each slice sorted
    // by y centre, runs of kFanout items make the leaves.
    std::size_t n = items_.size();
    std::size_t leaves = (n + kFanout - 1) / kFanout;
    std::size_t slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.x0 + a.x1 < b.x0 + b.x1; });
    std::size_t perSlice = slices ? slices * kFanout : n;
    for (std::size_t s = 0; s < n; s += perSlice) {
        auto b = items_.begin() + static_cast<std::ptrdiff_t>(s);
        auto e = items_.begin() + static_cast<std::ptrdiff_t>(std::min(n, s + perSlice));
        std::sort(b, e, [](const Item& a, const Item& c) { return a.y0 + a.y1 < c.y0 + c.y1; });
    }
    masked_.assign(n, false);
    maskedCount_ = 0;
    for (std::size_t i = 0; i < n; ++i) items_[i].e->treeSlot_ = static_cast<std::uint32_t>(i);

    levels_.clear();
    auto group = [](const auto& below) {
        std::vector<Node> up;
        up.reserve(below.size() / kFanout + 1);
        for (std::size_t i = 0; i < below.size(); i += kFanout) {
            Node nd{below[i].x0, below[i].y0, below[i].x1, below[i].y1, static_cast<std::uint32_t>(i),
                    static_cast<std::uint32_t>(std::min(kFanout, below.size() - i))};
            for (std::size_t k = i + 1; k < i + nd.count; ++k) {
                nd.x0 = std::min(nd.x0, below[k].x0);
                nd.y0 = std::min(nd.y0, below[k].y0);
                nd.x1 = std::max(nd.x1, below[k].x1);
                nd.y1 = std::max(nd.y1, below[k].y1);
            }
            up.push_back(nd);
        }
        return up;
    };
    if (n == 0) return;
    levels_.push_back(group(items_));
    while (levels_.back().size() > 1) levels_.push_back(group(levels_.back()));
}

void SpatialIndex::query(const Box& q, std::vector<const Entity*>& out) const {
    if (q.empty()) return;
    if (!levels_.empty()) {
        struct Frame {
            std::size_t level;
            std::uint32_t node;
        };
        Frame stack[256];
        std::size_t sp = 0;
        std::size_t top = levels_.size() - 1;
        for (std::uint32_t i = 0; i < levels_[top].size(); ++i) stack[sp++] = {top, i};
        while (sp > 0) {
            Frame f = stack[--sp];
            const Node& nd = levels_[f.level][f.node];
            if (!nd.meets(q)) continue;
            if (f.level == 0) {
                for (std::uint32_t k = nd.first; k < nd.first + nd.count; ++k)
                    if (!masked_[k] && items_[k].meets(q)) out.push_back(items_[k].e);
            } else {
                for (std::uint32_t k = nd.first; k < nd.first + nd.count; ++k) stack[sp++] = {f.level - 1, k};
            }
        }
    }
    if (overlay_.empty()) return;
    const CellRange r = cellsOf(q);
    if (overlay_.size() < 64 || r.count() > kMaxCellsPerQuery || r.count() <= 0) {
        for (const auto& [e, b] : overlay_)
            if (b.intersects2d(q)) out.push_back(e);
        return;
    }
    // An entry in several cells is reported from the first cell it shares
    // with the query only.
    for (std::int64_t x = r.x0; x <= r.x1; ++x)
        for (std::int64_t y = r.y0; y <= r.y1; ++y) {
            auto it = cells_.find(CellKey(x, y));
            if (it == cells_.end()) continue;
            for (const Entity* e : it->second) {
                const Box& b = overlay_.find(e)->second;
                if (!b.intersects2d(q)) continue;
                const CellRange er = cellsOf(b);
                if (x == std::max(er.x0, r.x0) && y == std::max(er.y0, r.y0)) out.push_back(e);
            }
        }
    for (const Entity* e : wide_)
        if (overlay_.find(e)->second.intersects2d(q)) out.push_back(e);
}

Box SpatialIndex::extents() const {
    Box b;
    if (maskedCount_ == 0 && !levels_.empty()) {
        for (const Node& nd : levels_.back()) b.extend(Box::of2d(nd.x0, nd.y0, nd.x1, nd.y1));
    } else {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!masked_[i]) b.extend(Box::of2d(items_[i].x0, items_[i].y0, items_[i].x1, items_[i].y1));
    }
    for (const auto& [e, box] : overlay_) b.extend(box);
    return b;
}

}  // namespace dravik::cad
