#include "cad/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace dravik::cad {

namespace {
constexpr std::size_t kFanout = 16;

double cx(const Box& b) { return (b.min.x + b.max.x) * 0.5; }
double cy(const Box& b) { return (b.min.y + b.max.y) * 0.5; }
}  // namespace

void SpatialIndex::clear() {
    items_.clear();
    levels_.clear();
    inTree_.clear();
    masked_.clear();
    maskedCount_ = 0;
    overlay_.clear();
    live_ = 0;
}

void SpatialIndex::assign(const std::vector<std::pair<const Entity*, Box>>& boxes) {
    clear();
    for (const auto& [e, b] : boxes) {
        if (b.empty()) continue;
        items_.push_back({b, e});
        ++live_;
    }
    masked_.assign(items_.size(), false);
    rebuild();
}

void SpatialIndex::set(const Entity* e, const Box& b) {
    bool had = false;
    auto it = inTree_.find(e);
    if (it != inTree_.end()) {
        if (!masked_[it->second]) {
            masked_[it->second] = true;
            ++maskedCount_;
            had = true;
        }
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

void SpatialIndex::maybeRebuild() const {
    std::size_t churn = overlay_.size() + maskedCount_;
    if (churn > std::max<std::size_t>(1024, items_.size() / 8)) rebuild();
}

void SpatialIndex::rebuild() const {
    std::vector<Item> all;
    all.reserve(items_.size() - maskedCount_ + overlay_.size());
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!masked_[i]) all.push_back(items_[i]);
    for (const auto& [e, b] : overlay_) all.push_back({b, e});
    overlay_.clear();

    // Sort-tile-recursive packing: slices by x, each slice sorted by y.
    std::size_t n = all.size();
    std::size_t leaves = (n + kFanout - 1) / kFanout;
    std::size_t slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
    std::sort(all.begin(), all.end(), [](const Item& a, const Item& b) { return cx(a.box) < cx(b.box); });
    std::size_t perSlice = slices ? slices * kFanout : n;
    for (std::size_t s = 0; s < n; s += perSlice) {
        auto b = all.begin() + static_cast<std::ptrdiff_t>(s);
        auto e = all.begin() + static_cast<std::ptrdiff_t>(std::min(n, s + perSlice));
        std::sort(b, e, [](const Item& a, const Item& c) { return cy(a.box) < cy(c.box); });
    }
    items_ = std::move(all);
    masked_.assign(items_.size(), false);
    maskedCount_ = 0;
    inTree_.clear();
    inTree_.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) inTree_[items_[i].e] = static_cast<std::uint32_t>(i);

    levels_.clear();
    // level 0: nodes over items
    std::vector<Node> level;
    for (std::size_t i = 0; i < items_.size(); i += kFanout) {
        Node nd{Box{}, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(std::min(kFanout, items_.size() - i))};
        for (std::size_t k = i; k < i + nd.count; ++k) nd.box.extend(items_[k].box);
        level.push_back(nd);
    }
    levels_.push_back(level);
    while (levels_.back().size() > 1) {
        const std::vector<Node>& below = levels_.back();
        std::vector<Node> up;
        for (std::size_t i = 0; i < below.size(); i += kFanout) {
            Node nd{Box{}, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(std::min(kFanout, below.size() - i))};
            for (std::size_t k = i; k < i + nd.count; ++k) nd.box.extend(below[k].box);
            up.push_back(nd);
        }
        levels_.push_back(std::move(up));
    }
}

void SpatialIndex::query(const Box& q, std::vector<const Entity*>& out) const {
    if (q.empty()) return;
    if (!levels_.empty() && !levels_.back().empty()) {
        // depth-first over the levels, top to bottom
        struct Frame {
            std::size_t level;
            std::uint32_t node;
        };
        std::vector<Frame> stack;
        std::size_t top = levels_.size() - 1;
        for (std::uint32_t i = 0; i < levels_[top].size(); ++i) stack.push_back({top, i});
        while (!stack.empty()) {
            Frame f = stack.back();
            stack.pop_back();
            const Node& nd = levels_[f.level][f.node];
            if (!nd.box.intersects2d(q)) continue;
            if (f.level == 0) {
                for (std::uint32_t k = nd.first; k < nd.first + nd.count; ++k)
                    if (!masked_[k] && items_[k].box.intersects2d(q)) out.push_back(items_[k].e);
            } else {
                for (std::uint32_t k = nd.first; k < nd.first + nd.count; ++k) stack.push_back({f.level - 1, k});
            }
        }
    }
    for (const auto& [e, b] : overlay_)
        if (b.intersects2d(q)) out.push_back(e);
}

Box SpatialIndex::extents() const {
    Box b;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!masked_[i]) b.extend(items_[i].box);
    for (const auto& [e, box] : overlay_) b.extend(box);
    return b;
}

}  // namespace dravik::cad
