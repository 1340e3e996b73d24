#include "parcel_geometry/four_boundaries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "parcel_geometry/owner_text.h"
#include "parcel_geometry/parcel_outline.h"
#include "parcel_geometry/parcel_xdata.h"
#include "platform/basic_text.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"

namespace dravik::parcel_geometry {

namespace basic = platform::basic;

namespace {

constexpr double kPi = std::numbers::pi;

// The text from its start up to and including the first of the marks.
std::string PrefixThrough(std::string_view text, std::initializer_list<std::string_view> marks) {
  std::size_t best = std::string_view::npos;
  std::size_t bestLen = 0;
  for (std::string_view m : marks) {
    const std::size_t at = text.find(m);
    if (at != std::string_view::npos && at < best) {
      best = at;
      bestLen = m.size();
    }
  }
  return best == std::string_view::npos ? std::string() : std::string(text.substr(0, best + bestLen));
}

// Deletes an entity the command made when it goes out of scope, unless it
// is gone already (a region handed to a Boolean is consumed by it).
class Scratch {
 public:
  explicit Scratch(host::EntityPtr e = nullptr) : e_(std::move(e)) {}
  ~Scratch() { Drop(); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const host::EntityPtr& get() const { return e_; }
  void Drop() {
    if (!e_) return;
    host::ResumeNext step;
    step([&] {
      if (!e_->Erased()) e_->Delete();
    });
    e_.reset();
  }

 private:
  host::EntityPtr e_;
};

bool IsRegion(const host::EntityPtr& e) {
  host::ResumeNext step;
  return e && step.value([&] { return e->ObjectName(); }) == "AcDbRegion";
}

// The one region made from a closed curve; every other entity the call
// gave back is deleted.  nullptr when the host makes no region of it.
host::EntityPtr RegionOf(host::Block& space, const host::EntityPtr& curve) {
  host::ResumeNext step;
  const auto made = step.value([&] { return space.AddRegion({curve}); });
  if (!made) return nullptr;
  host::EntityPtr region;
  for (auto& e : *made) {
    if (!region && IsRegion(e)) {
      region = e;
      continue;
    }
    Scratch drop(e);
  }
  return region;
}

// The region of the parcel's bounding rectangle.  The rectangle polyline
// exists only for the moment the region is made, after the neighbour
// search, so no search ever finds it.
host::EntityPtr RectangleRegion(host::Block& space, const shell::Box& box) {
  host::ResumeNext step;
  const auto outline = step.value([&] {
    return space.AddLightWeightPolyline(
        {box.min.x, box.min.y, box.max.x, box.min.y, box.max.x, box.max.y, box.min.x, box.max.y});
  });
  if (!outline) return nullptr;
  Scratch rect(*outline);
  if (!step([&] { (*outline)->SetClosed(true); })) return nullptr;
  return RegionOf(space, *outline);
}

// Where a neighbour lies as seen from the parcel: the centroid of its part
// inside the bounding rectangle, or the middle of the border it shares with
// the rectangle when that part has no area.  nullopt when neither exists
// (no region can be made of it, or it meets the rectangle at a point).
// The steps build on each other: the first that fails leaves the
// neighbour out.
std::optional<host::Point3> NeighbourPosition(host::Block& space, const host::EntityPtr& rectRegion,
                                              const host::EntityPtr& neighbour, const shell::Box& box) {
  const double span = std::max({box.max.x - box.min.x, box.max.y - box.min.y, 1.0});
  try {
    Scratch part(rectRegion->Copy());
    if (!IsRegion(part.get())) return std::nullopt;
    Scratch other(RegionOf(space, neighbour));
    if (!other.get()) return std::nullopt;
    part.get()->Boolean(host::BooleanOp::Intersection, other.get());
    if (part.get()->Area() > 1e-12 * span * span) {
      host::Point3 c = part.get()->Centroid();
      c.z = 0;
      return c;
    }
    return SharedBorderMiddle(neighbour->Coordinates(), box.min, box.max);
  } catch (const host::HostError&) {
    return std::nullopt;
  }
}

bool Degenerate(const shell::Box& box) {
  const double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  const double span = std::max({std::abs(w), std::abs(h), 1.0});
  return !(w > 1e-9 * span) || !(h > 1e-9 * span);
}

// The parcel's neighbours: the parcel polylines the selection through its
// outline finds, the parcel itself left out.
host::Entities Neighbours(const host::EntityPtr& parcel, const std::vector<double>& xyPairs, host::SelectMode mode,
                          bool closeRing) {
  auto set = shell::RecreateSelectionSet("SS2");
  if (!set) return {};
  std::vector<double> triples;
  for (std::size_t i = 0; i + 1 < xyPairs.size(); i += 2)
    triples.insert(triples.end(), {xyPairs[i], xyPairs[i + 1], 0.0});
  if (closeRing && triples.size() >= 3) triples.insert(triples.end(), {triples[0], triples[1], 0.0});
  host::ResumeNext step;
  step([&] { set->SelectByPolygon(mode, triples, ParcelFilter(kFourBoundaryLayers)); });
  step([&] { set->RemoveItems({parcel}); });
  // Should the parcel stay in the set, its handle still keeps it out.
  const std::string own = step.value([&] { return parcel->Handle(); }).value_or("");
  host::Entities out;
  for (auto& e : shell::Items(set)) {
    const auto handle = step.value([&] { return e->Handle(); });
    if (handle && *handle != own) out.push_back(e);
  }
  return out;
}

std::optional<std::string> OwnerText(const host::EntityPtr& e) { return ParcelXData::Read(e).Item(kItemOwnerNames); }

constexpr std::array<int, 4> kNeighbourItems = {kItemEastNeighbours, kItemSouthNeighbours, kItemWestNeighbours,
                                                kItemNorthNeighbours};

// One parcel of FourBoundaries.  Each step that fails is skipped on its
// own and the next runs; a parcel without an outline, a record or model
// space to work in is passed over.
void RewriteFourBoundaries(const host::DocumentPtr& doc, const host::EntityPtr& parcel) {
  host::ResumeNext step;
  const auto box = shell::ZoomToEntity(parcel, 0);
  if (!box || Degenerate(*box)) return;
  ParcelXData record = ParcelXData::Read(parcel);
  if (record.Empty()) return;
  const auto coordinates = step.value([&] { return parcel->Coordinates(); });
  const auto space = step.value([&] { return doc->ModelSpace(); });
  if (!coordinates || !space) return;
  const std::vector<double>& xy = *coordinates;
  const auto centroid = OutlineCentroid(xy);
  if (!centroid) return;

  for (int item : kNeighbourItems) record.Set(item, "");
  record.Write(parcel);

  const host::Entities neighbours = Neighbours(parcel, xy, host::SelectMode::CrossingPolygon, false);

  host::Point3 centre = *centroid;
  if (!InsideOutline(xy, centre)) {
    step([&] { parcel->SetColor(7); });
    step([&] { parcel->SetConstantWidth(0.5); });
    // A cancelled pick keeps the centroid: never a point of another parcel.
    if (const auto p = shell::PickPoint(doc, "请位置：")) centre = {p->x, p->y, 0};
  }

  const OwnerPrefixes prefixes = PrefixesOf(basic::Trim(record.Item(kItemOwnerNames).value_or("")));
  std::array<DirectionNames, 4> lists;
  Scratch rect(RectangleRegion(**space, *box));
  if (rect.get()) {
    for (const auto& n : neighbours) {
      const auto owner = OwnerText(n);
      if (!owner) continue;
      const auto at = NeighbourPosition(**space, rect.get(), n, *box);
      if (!at) continue;
      lists[static_cast<int>(DirectionOfAngle(AngleDegrees(centre, *at), TieTable::Crossing))].AddOwners(*owner);
    }
  }
  rect.Drop();

  record = ParcelXData::Read(parcel);
  for (int d = 0; d < 4; ++d) record.Set(kNeighbourItems[d], NeighbourWording(lists[d].Names(), prefixes));
  record.Write(parcel);
  step([&] { parcel->SetColor(1); });
  step([&] { parcel->Update(); });
  step([&] { doc->Regen(host::RegenType::ActiveViewport); });
}

// One parcel of FenceFourBoundaries, step by step as RewriteFourBoundaries.
void AppendFourBoundaries(const host::DocumentPtr& doc, const host::EntityPtr& parcel) {
  host::ResumeNext step;
  const auto box = shell::ZoomToEntity(parcel, 0);
  if (!box || Degenerate(*box)) return;
  if (ParcelXData::Read(parcel).Empty()) return;
  const host::Point3 centre{(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2, 0};
  const auto coordinates = step.value([&] { return parcel->Coordinates(); });
  if (!coordinates) return;
  const host::Entities neighbours = Neighbours(parcel, *coordinates, host::SelectMode::Fence, true);
  if (neighbours.empty()) return;

  const auto space = step.value([&] { return doc->ModelSpace(); });
  if (!space) return;
  Scratch rect(RectangleRegion(**space, *box));
  if (!rect.get()) return;
  for (const auto& n : neighbours) {
    const auto owner = OwnerText(n);
    if (!owner) continue;
    const auto at = NeighbourPosition(**space, rect.get(), n, *box);
    if (!at) continue;
    const int item = DirectionItem(DirectionOfAngle(AngleDegrees(centre, *at), TieTable::Fence));
    ParcelXData record = ParcelXData::Read(parcel);
    const auto old = record.Item(item);
    if (!old) continue;
    // a list brace (1002) holds no text of the item: the entry is its first
    const bool brace = record.Arrays().types[static_cast<std::size_t>(item)] == 1002;
    const std::string now = AppendFenceEntry(brace ? std::string() : *old, *owner);
    if (!brace && now == *old) continue;
    record.Set(item, now);
    record.Write(parcel);
    step([&] { parcel->Update(); });
  }
}

template <typename PerParcel>
void ForEachPickedParcel(const host::DocumentPtr& doc, PerParcel perParcel) {
  const host::Entities parcels = shell::SelectOnScreen("SS1", ParcelFilter(kFourBoundaryLayers));
  for (const auto& parcel : parcels) perParcel(doc, parcel);
}

}  // namespace

int DirectionItem(Direction d) { return kNeighbourItems[static_cast<int>(d)]; }

Direction DirectionOfAngle(double degrees, TieTable table) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  // Snap to a diagonal (or to 0/360) when rounding moved it a hair off.
  const double nearest = std::round(a / 45.0) * 45.0;
  if (std::abs(a - nearest) <= 1e-9) a = nearest;
  if (a >= 360.0) a = 0.0;
  if (a <= 45.0 || a >= 315.0) return Direction::East;
  if (table == TieTable::Crossing) {
    if (a >= 225.0) return Direction::South;
    if (a >= 135.0) return Direction::West;
    return Direction::North;
  }
  if (a <= 135.0) return Direction::North;
  if (a <= 225.0) return Direction::West;
  return Direction::South;
}

double AngleDegrees(const host::Point3& from, const host::Point3& to) {
  double a = std::atan2(to.y - from.y, to.x - from.x);
  if (a < 0) a += 2 * kPi;
  return a * 180.0 / kPi;
}

std::optional<host::Point3> SharedBorderMiddle(const std::vector<double>& xy, const host::Point3& lo,
                                               const host::Point3& hi) {
  const std::size_t n = xy.size() / 2;
  if (n < 2) return std::nullopt;
  const double tol = 1e-9 * std::max({hi.x - lo.x, hi.y - lo.y, 1.0});
  double length = 0, mx = 0, my = 0;
  auto add = [&](double x0, double y0, double x1, double y1) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    if (len <= tol) return;
    length += len;
    mx += len * (x0 + x1) / 2;
    my += len * (y0 + y1) / 2;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * j], y1 = xy[2 * j + 1];
    // Along a horizontal side: the stretch of the edge within the side.
    for (double side : {lo.y, hi.y}) {
      if (std::abs(y0 - side) <= tol && std::abs(y1 - side) <= tol) {
        const double a = std::max(std::min(x0, x1), lo.x), b = std::min(std::max(x0, x1), hi.x);
        if (b > a) add(a, side, b, side);
      }
    }
    for (double side : {lo.x, hi.x}) {
      if (std::abs(x0 - side) <= tol && std::abs(x1 - side) <= tol) {
        const double a = std::max(std::min(y0, y1), lo.y), b = std::min(std::max(y0, y1), hi.y);
        if (b > a) add(side, a, side, b);
      }
    }
  }
  if (!(length > tol)) return std::nullopt;
  return host::Point3{mx / length, my / length, 0};
}

OwnerPrefixes PrefixesOf(std::string_view ownerText) {
  return {PrefixThrough(ownerText, {"镇", "街"}), PrefixThrough(ownerText, {"村"})};
}

void DirectionNames::AddOwners(std::string_view ownerText) {
  for (std::string& name : SplitOwners(basic::Trim(ownerText))) {
    if (name.empty() || std::find(names_.begin(), names_.end(), name) != names_.end()) continue;
    names_.push_back(std::move(name));
  }
}

std::string NeighbourWording(const std::vector<std::string>& names, const OwnerPrefixes& prefixes) {
  const std::size_t m = names.size();
  const std::size_t shown = m >= 9 ? 6 : m;
  std::string out;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i) out += "、";
    out += ReplaceAll(ReplaceAll(names[i], prefixes.village), prefixes.town);
  }
  if (m >= 9) out += "等" + std::to_string(m) + "个经济组织";
  return out;
}

std::string AppendFenceEntry(std::string_view item, std::string_view ownerText) {
  const std::string entry = ReplaceAll(basic::Trim(ownerText), kCooperativeWord);
  if (entry.empty()) return std::string(item);
  for (const std::string& listed : basic::Split(item, "；"))
    if (listed == entry) return std::string(item);
  // Text that does not end in an entry (the other command's wording) keeps
  // its own place, so that its last name and the new one stay apart.
  std::string out(item);
  if (!out.empty() && !out.ends_with("；")) out += "；";
  return out + entry + "；";
}

void FourBoundaries() {
  const auto doc = shell::ConnectedDocument(shell::kNoVisibleConnect);
  if (!doc) return;
  shell::Send(doc, "casshuanjing\r\n");
  ForEachPickedParcel(doc, RewriteFourBoundaries);
}

void FenceFourBoundaries() {
  const auto doc = shell::ConnectedDocument(shell::kFullConnect);
  if (!doc) return;
  ForEachPickedParcel(doc, AppendFourBoundaries);
}

}  // namespace dravik::parcel_geometry
