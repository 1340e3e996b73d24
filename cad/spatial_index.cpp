#include "cad/spatial_index.h"

#include <algorithm>
#include <cmath>

#include "cad/entity.h"

namespace dravik::cad {

namespace {
constexpr std::size_t kFanout = 16;
}  // namespace

void SpatialIndex::clear() {
    for (const Item& it : items_) it.e->treeSlot_ = ~0u;
    items_.clear();
    levels_.clear();
    masked_.clear();
    maskedCount_ = 0;
    overlay_.clear();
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
        if (b.empty()) overlay_.erase(ov);
        else ov->second = b;
    } else if (!b.empty()) {
        overlay_.emplace(e, b);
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
    for (const auto& [e, b] : overlay_)
        if (b.intersects2d(q)) out.push_back(e);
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
