#include "mapcheck/poly_house_corner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "mapcheck/poly_common.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::mapcheck {

namespace house_corner {

namespace {

host::SelectionFilter LayersProbed() {
  return shell::MaiMod::BuildFilter({host::Variant(8), host::Variant(std::string("jmd,gxyz"))});
}

}  // namespace

int LinesThroughCorner(const host::Point3& corner) {
  host::SelectionSetPtr found = shell::MaiMod::NewSelectionSet("text1");
  if (!found) return 0;
  host::ResumeNext step;
  step([&] { found->Select(host::SelectMode::Crossing, corner, corner, LayersProbed()); });
  return step.value([&] { return found->Count(); }).value_or(0);
}

LinesAtCorners::LinesAtCorners() {
  host::SelectionSetPtr set = shell::MaiMod::NewSelectionSet("text1");
  if (!set) return;
  host::ResumeNext step;
  if (!step([&] { set->Select(host::SelectMode::All, std::nullopt, std::nullopt, LayersProbed()); })) return;
  const host::Entities lines = shell::Items(set);
  // Room for houses of a few vertices each, taken from the system only as
  // it is written.
  std::vector<Entry> items;
  items.reserve(lines.size() * 8);
  points_.reserve(lines.size() * 8);
  auto finite = [](double v) { return std::isfinite(v); };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto& line = lines[k];
    const auto kind = step.value([&] { return line->ObjectName(); });
    if (!kind) return;
    bool straight = false;
    if (*kind == poly::kLwPolyline) {
      const auto xy = step.value([&] { return line->Coordinates(); });
      const auto bulges = step.value([&] { return line->Bulges(); });
      const auto closed = step.value([&] { return line->Closed(); });
      if (!xy || !bulges || !closed) return;
      const std::size_t n = xy->size() / 2;
      straight = n >= 2 && std::all_of(bulges->begin(), bulges->end(), [](double b) { return b == 0; });
      if (straight) {
        if (!std::all_of(xy->begin(), xy->end(), finite)) return;
        const std::size_t first = points_.size();
        for (std::size_t i = 0; i < n; ++i) points_.push_back({(*xy)[2 * i], (*xy)[2 * i + 1]});
        if (*closed) points_.push_back(points_[first]);
        for (std::size_t i = first; i + 1 < points_.size(); ++i)
          items.push_back({static_cast<std::uint32_t>(i), static_cast<std::int32_t>(k)});
      }
    }
    if (!straight) {
      host::Point3 lo, hi;
      if (!step([&] { line->GetBoundingBox(lo, hi); })) return;
      if (!finite(lo.x) || !finite(lo.y) || !finite(hi.x) || !finite(hi.y)) return;
      // The CAD's outlines lie within the box, but for a rounding.
      const double pad = 1e-9 * std::max({1.0, std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y),
                                          hi.x - lo.x, hi.y - lo.y});
      items.push_back({kWhole, static_cast<std::int32_t>(wholes_.size())});
      wholes_.push_back({lo.x - pad, lo.y - pad, hi.x + pad, hi.y + pad});
    }
  }
  if (points_.size() >= kWhole) return;
  known_ = true;
  if (items.empty()) return;
  auto box = [&](const Entry& e) {
    if (e.first == kWhole) return wholes_[static_cast<std::size_t>(e.line)];
    const Point a = points_[e.first], b = points_[e.first + 1];
    return Bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  };
  x0_ = y0_ = HUGE_VAL, x1_ = y1_ = -HUGE_VAL;
  for (const Entry& e : items) {
    const Bounds b = box(e);
    x0_ = std::min(x0_, b.x0), y0_ = std::min(y0_, b.y0), x1_ = std::max(x1_, b.x1), y1_ = std::max(y1_, b.y1);
  }
  // About one item a cell, at most 2048 cells a side.
  constexpr int kMaxSide = 2048;
  const double w = x1_ - x0_, h = y1_ - y0_;
  cell_ = std::max({std::sqrt(w * h / static_cast<double>(items.size())), w / kMaxSide, h / kMaxSide, 1e-9});
  nx_ = std::min(kMaxSide, static_cast<int>(w / cell_) + 1);
  ny_ = std::min(kMaxSide, static_cast<int>(h / cell_) + 1);
  // Each item's cells, counted, then the items laid down from each cell's
  // end towards its start.
  auto eachCell = [&](const Entry& e, auto&& f) {
    const Bounds b = box(e);
    const int i0 = col(b.x0), i1 = col(b.x1), j0 = row(b.y0), j1 = row(b.y1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) f(static_cast<std::size_t>(j) * nx_ + i);
  };
  const std::size_t cells = static_cast<std::size_t>(nx_) * ny_;
  start_ = poly::LargeArray<std::uint32_t>(cells + 1);
  std::fill_n(&start_[0], cells + 1, 0);
  for (const Entry& e : items) eachCell(e, [&](std::size_t c) { ++start_[c]; });
  for (std::size_t c = 1; c <= cells; ++c) start_[c] += start_[c - 1];
  entries_ = poly::LargeArray<Entry>(start_[cells]);
  for (std::size_t k = items.size(); k-- > 0;)
    eachCell(items[k], [&](std::size_t c) { entries_[--start_[c]] = items[k]; });
}

std::optional<int> LinesAtCorners::Count(double x, double y) {
  if (!known_ || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  if (entries_.size() == 0 || x < x0_ || x > x1_ || y < y0_ || y > y1_) return 0;
  hits_.clear();
  unsure_.clear();
  const std::size_t c = static_cast<std::size_t>(row(y)) * nx_ + col(x);
  for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
    const Entry& e = entries_[k];
    if (e.first == kWhole) {
      const Bounds& b = wholes_[static_cast<std::size_t>(e.line)];
      if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) return std::nullopt;
      continue;
    }
    const Point a = points_[e.first], b = points_[e.first + 1];
    if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x) || y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
    if ((a.x == x && a.y == y) || (b.x == x && b.y == y)) {
      hits_.push_back(e.line);
      continue;
    }
    // Well off its line the CAD's product of the same differences is not
    // zero either, however it rounds.
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const double size = std::fabs(b.x - a.x) * std::fabs(y - a.y) + std::fabs(b.y - a.y) * std::fabs(x - a.x);
    if (std::fabs(cross) > size * 1e-12) continue;
    unsure_.push_back(e.line);
  }
  std::sort(hits_.begin(), hits_.end());
  hits_.erase(std::unique(hits_.begin(), hits_.end()), hits_.end());
  for (std::int32_t line : unsure_)
    if (!std::binary_search(hits_.begin(), hits_.end(), line)) return std::nullopt;
  return static_cast<int>(hits_.size());
}

}  // namespace house_corner

namespace {

// Whether a flag, drawn on the current layer, is an entity of the layers the
// probes look for (so that a later corner on its line counts it); when the
// current layer cannot be read it may be.
bool FlagsCanBeFound(const host::Document& doc) {
  host::ResumeNext step;
  const auto current = step.value([&] { return doc.GetVariable("CLAYER"); });
  const std::string* name = current ? std::get_if<std::string>(&*current) : nullptr;
  if (!name) return true;
  auto is = [&](std::string_view layer) {
    return std::equal(name->begin(), name->end(), layer.begin(), layer.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  };
  return is("jmd") || is("gxyz");
}

}  // namespace

void HouseCornerCheck() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;

  // The CAD in front again for the user's selection of the symbols.
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  host::SelectionSetPtr set = shell::SelectOnScreenSet("text", shell::Filter(2, std::string("gc013b,gc013c,gc013a")));

  // The flags are drawn once every corner has been probed, in the same
  // order: a flag the drawing takes between two probes is put into its
  // index by the next one, and a crowded sheet's thousands of flags, each
  // up from the x axis, made every probe after them slower.  Only where a
  // flag can be found (the current layer is one of those probed) does each
  // corner's flags go in before the next corner is probed.
  const bool findable = FlagsCanBeFound(*doc);
  const host::Entities symbols = shell::Items(set);
  // The lines are read once for a selection large beside the drawing
  // (reading them costs a few probes' worth for every entity), and only
  // where no flag can be among them.
  constexpr long kEntitiesPerSymbol = 16;
  host::ResumeNext count;
  const int entities = count.value([&] { return doc->ModelSpace()->Count(); }).value_or(0);
  std::optional<house_corner::LinesAtCorners> near;
  if (!findable && static_cast<long>(symbols.size()) * kEntitiesPerSymbol >= entities) near.emplace();
  std::vector<std::pair<host::Point3, int>> flags;
  auto flag = [&](const host::Point3& at, int lines) {
    for (int k = 0; k < lines; ++k) shell::AddFlagLine(*doc, at.x, at.y);
  };
  // The CAD's probe is made once more at the end where the lines read told
  // the last corner with lines, or the last corner, so that the previous
  // selection and "text1" are left as the probes left them.
  std::optional<host::Point3> last, lastFoundTold;
  bool lastTold = false;
  poly::WalkWithProgress(symbols, [&](const host::EntityPtr& symbol) {
    host::ResumeNext step;
    const std::optional<host::Point3> at = step.value([&] { return symbol->InsertionPoint(); });
    if (!at) return;
    shell::ZoomAbout(*at, 1);
    const std::optional<int> told = near ? near->Count(at->x, at->y) : std::nullopt;
    const int lines = told ? *told : house_corner::LinesThroughCorner(*at);
    last = at, lastTold = told.has_value();
    if (lines > 0) lastFoundTold = told ? at : std::nullopt;
    if (findable)
      flag(*at, lines);
    else if (lines > 0)
      flags.emplace_back(*at, lines);
  });
  if (lastFoundTold) house_corner::LinesThroughCorner(*lastFoundTold);
  const bool same = lastFoundTold && lastFoundTold->x == last->x && lastFoundTold->y == last->y;
  if (last && (lastTold || lastFoundTold) && !same) house_corner::LinesThroughCorner(*last);
  // Stopped by the user, the corners probed keep their flags.
  for (const auto& [at, lines] : flags) flag(at, lines);
  // No count or message; the view stays on the last symbol.
}

}  // namespace dravik::mapcheck
