#include "parcel_geometry/region_engine.h"

#include <algorithm>
#include <cmath>

#include "shell/command_steps.h"
#include "shell/host/error.h"

namespace dravik::parcel_geometry {

namespace {

constexpr const char* kRegionName = "AcDbRegion";
constexpr const char* kLwPolylineName = "AcDbPolyline";
constexpr const char* k2dPolylineName = "AcDb2dPolyline";

std::string NameOf(const host::EntityPtr& e) {
  host::ResumeNext step;
  return step.value([&] { return e->ObjectName(); }).value_or("");
}

bool Erased(const host::EntityPtr& e) {
  host::ResumeNext step;
  return step.value([&] { return e->Erased(); }).value_or(true);
}

bool WithinReach(double c) { return std::isfinite(c) && std::fabs(c) <= kFarthestCoordinate; }

// The slack of an area computed from operands of `total` area.
double Slack(double total) { return kAreaSlack * total + kNoArea; }

}  // namespace

std::string HandleOf(const host::EntityPtr& entity) {
  if (!entity) return "";
  host::ResumeNext step;
  return step.value([&] { return entity->Handle(); }).value_or("");
}

CarriedAttributes ReadCarriedAttributes(const host::EntityPtr& entity) {
  CarriedAttributes a;
  if (!entity) return a;
  host::ResumeNext step;
  if (auto x = step.value([&] { return entity->GetXData(""); })) a.xdata = std::move(*x);
  if (auto l = step.value([&] { return entity->Layer(); })) a.layer = *l;
  if (auto c = step.value([&] { return entity->Color(); })) a.color = *c;
  return a;
}

namespace {

// Layer and colour, each set only when it differs: the CAD re-files an
// entity in its spatial index whenever its layer is set, and the pieces of
// an exploded region mostly carry the region's look already.
void SetLook(const host::EntityPtr& entity, const std::string& layer, int color) {
  host::ResumeNext step;
  if (step.value([&] { return entity->Layer(); }) != layer) step([&] { entity->SetLayer(layer); });
  if (step.value([&] { return entity->Color(); }) != color) step([&] { entity->SetColor(color); });
}

}  // namespace

void WriteCarriedAttributes(const host::EntityPtr& entity, const CarriedAttributes& attributes) {
  if (!entity) return;
  SetLook(entity, attributes.layer, attributes.color);
  host::ResumeNext step;
  if (!attributes.xdata.empty()) step([&] { entity->SetXData(attributes.xdata); });
}

void FlattenCurve(const host::EntityPtr& curve) {
  if (!curve) return;
  host::ResumeNext step;
  step([&] { curve->SetElevation(0); });
}

namespace {

std::vector<std::string> HandlesOf(const host::Entities& entities) {
  std::vector<std::string> out;
  out.reserve(entities.size());
  for (const auto& e : entities) out.push_back(HandleOf(e));
  return out;
}

// The references of entities whose handles were read already ("" for one
// that cannot be named, left out): the boolean strings name the regions
// whose handles the engine keeps track of.
std::string RefListOfHandles(const std::vector<std::string>& handles) {
  std::string out;
  out.reserve(handles.size() * 24);  // a reference of a six-digit handle and its Enter
  // Written straight into the string, as MaiMod::HandentExpr writes each.
  for (const std::string& handle : handles)
    if (!handle.empty()) out.append("(handent \"").append(handle).append("\")\r");
  return out;
}

}  // namespace

std::string EntityRefList(const host::Entities& entities) { return RefListOfHandles(HandlesOf(entities)); }

bool IsParcelCurve(const host::EntityPtr& entity) {
  if (!entity) return false;
  const std::string name = NameOf(entity);
  if (name != kLwPolylineName && name != k2dPolylineName) return false;
  host::ResumeNext step;
  return step.value([&] { return entity->Closed(); }).value_or(false);
}

bool OnLockedLayer(const host::DocumentPtr& doc, const host::EntityPtr& entity) {
  return !doc || !entity || shell::OnLockedLayer(*doc, *entity);
}

RegionEngine::RegionEngine(host::DocumentPtr doc) : doc_(std::move(doc)) {}

bool RegionEngine::Ready() {
  if (!doc_) return false;
  host::ResumeNext step;
  const auto layer = step.value([&] { return doc_->ActiveLayer(); });
  if (!layer || !*layer) return false;
  if (!step.value([&] { return (*layer)->Lock(); }).value_or(true)) return true;
  Report("当前图层 " + step.value([&] { return (*layer)->Name(); }).value_or("") + " 已锁定，不能生成面域。");
  return false;
}

host::EntityPtr RegionEngine::Live(const std::string& handle) const {
  if (!doc_ || handle.empty()) return nullptr;
  host::ResumeNext step;
  auto e = step.value([&] { return doc_->HandleToObject(handle); });
  if (!e || !*e || Erased(*e)) return nullptr;
  return *e;
}

std::string RegionEngine::Track(const host::EntityPtr& region) {
  std::string h = HandleOf(region);
  if (!h.empty() && working_.insert(h).second) order_.push_back(h);
  return h;
}

void RegionEngine::Untrack(const std::string& handle) {
  working_.erase(handle);
  areas_.erase(handle);
}

std::vector<std::string> RegionEngine::Working() const {
  // A region tracked again after it left (one a pass could not explode)
  // stands in the order twice.
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const std::string& h : order_)
    if (working_.count(h) && seen.insert(h).second) out.push_back(h);
  return out;
}

void RegionEngine::Report(const std::string& text) { shell::Prompt(doc_, text + "\r\n"); }

double RegionEngine::AreaOf(const host::EntityPtr& entity) {
  if (!entity) return std::nan("");
  host::ResumeNext step;
  return std::fabs(step.value([&] { return entity->Area(); }).value_or(std::nan("")));
}

std::string RegionEngine::Unsound(const host::EntityPtr& entity, AreaRange range) {
  return UnsoundOfArea(entity, AreaOf(entity), range);
}

std::string RegionEngine::UnsoundOfArea(const host::EntityPtr& entity, double a, AreaRange range) {
  if (!std::isfinite(a)) return "面积不是有限数";
  if (a > kNoArea) {
    host::ResumeNext step;
    host::Point3 lower, upper;
    if (!step([&] { entity->GetBoundingBox(lower, upper); })) return "范围无法确定";
    for (double c : {lower.x, lower.y, upper.x, upper.y})
      if (!WithinReach(c)) return "坐标超出范围";
  }
  if (a < range.least || a > range.most) return "面积不符";
  return "";
}

host::EntityPtr RegionEngine::MakeRegion(const host::EntityPtr& curve) {
  if (!doc_ || !curve) return nullptr;
  host::ResumeNext step;
  auto made = step.value([&] { return doc_->ModelSpace()->AddRegion({curve}); });
  host::Entities regions = made.value_or(host::Entities{});
  for (const auto& r : regions) Track(r);
  std::string why;
  if (regions.size() == 1 && NameOf(regions.front()) == kRegionName) {
    // The region must be the curve's own area, within reach (its area
    // read once: HasArea and Unsound would each measure it again).
    const double area = AreaOf(regions.front());
    if (std::isfinite(area) && area > kNoArea) {
      const double own = AreaOf(curve);
      why = std::isfinite(own) ? UnsoundOfArea(regions.front(), area, {own - Slack(own), own + Slack(own)})
                               : "面积不是有限数";
      if (why.empty()) return regions.front();
    }
  }
  // A closed curve that makes no region crosses itself or bounds nothing;
  // only an open one is no closed figure.
  if (why.empty()) why = IsParcelCurve(curve) ? "图形自相交或没有面积" : "不是闭合的图形";
  for (const auto& r : regions) Discard(r);
  why_ = why;
  Report("多段线 " + HandleOf(curve) + " 不能生成面域（" + why + "），保持原样。");
  return nullptr;
}

host::EntityPtr RegionEngine::CopyRegion(const host::EntityPtr& region) {
  if (!region) return nullptr;
  host::ResumeNext step;
  auto copy = step.value([&] { return region->Copy(); });
  if (!copy || !*copy) return nullptr;
  // The copy has its source's geometry, so its area is the source's: an
  // outer line of many vertices is measured once, not once per parcel.
  const std::string copyHandle = Track(*copy);
  if (!copyHandle.empty()) areas_[copyHandle] = KnownArea(region);
  return *copy;
}

double RegionEngine::KnownArea(const host::EntityPtr& region) { return KnownArea(region, HandleOf(region)); }

double RegionEngine::KnownArea(const host::EntityPtr& region, const std::string& h) {
  if (auto it = areas_.find(h); !h.empty() && it != areas_.end()) return it->second;
  const double a = AreaOf(region);
  if (!h.empty() && std::isfinite(a)) areas_[h] = a;
  return a;
}

void RegionEngine::Changed(const std::vector<std::string>& handles) {
  for (const auto& h : handles) areas_.erase(h);
}

host::Entities RegionEngine::Survivors(const host::Entities& named, const std::vector<std::string>& handles) {
  host::Entities alive;
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (!Erased(named[i])) {
      alive.push_back(named[i]);
    } else {
      Untrack(handles[i]);
    }
  }
  return alive;
}

host::EntityPtr RegionEngine::Sound(const host::EntityPtr& result, AreaRange range, const char* refused) {
  if (!result) {
    why_ = refused;
    return nullptr;
  }
  why_ = Unsound(result, range);
  return why_.empty() ? result : nullptr;
}

host::EntityPtr RegionEngine::Union(const host::Entities& regions) {
  if (!doc_ || regions.empty()) return nullptr;
  // The union covers the largest operand and no more than all of them.
  double largest = 0, total = 0;
  for (const auto& r : regions) {
    const double a = AreaOf(r);
    largest = std::max(largest, a);
    total += a;
  }
  const auto handles = HandlesOf(regions);
  shell::Send(doc_, "UNION\r" + RefListOfHandles(handles) + "\r");
  Changed(handles);
  host::Entities alive = Survivors(regions, handles);
  return Sound(alive.size() == 1 ? alive.front() : nullptr, {largest - Slack(total), total + Slack(total)},
               "CAD未完成合并");
}

host::EntityPtr RegionEngine::Intersect(const host::EntityPtr& outer, const host::EntityPtr& parcel) {
  if (!doc_ || !outer || !parcel) return nullptr;
  // The outer line's region is named first, as the clip has always sent
  // it: the result keeps that region's properties.  A failed overlay
  // leaves both regions, which Survivors() refuses.
  const host::Entities both = {outer, parcel};
  const auto handles = HandlesOf(both);
  const double a = KnownArea(outer, handles[0]), b = AreaOf(parcel);
  shell::Send(doc_, "INTERSECT\r" + RefListOfHandles(handles) + "\r");
  Changed(handles);
  host::Entities alive = Survivors(both, handles);
  return Sound(alive.size() == 1 ? alive.front() : nullptr, {0, std::min(a, b) + Slack(a + b)}, "CAD未完成求交");
}

host::EntityPtr RegionEngine::Subtract(const host::EntityPtr& target, const host::Entities& cutters) {
  if (!doc_ || !target) return nullptr;
  // What is left lies between the target less all cutters and the target.
  const double whole = AreaOf(target);
  double cut = 0;
  for (const auto& c : cutters) cut += AreaOf(c);
  const auto handles = HandlesOf(cutters);
  shell::Send(doc_, "subtract\r" + EntityRefList({target}) + "\r" + EntityRefList(cutters) + "\r");
  Changed(handles);
  Changed(HandlesOf({target}));
  host::Entities alive = Survivors(cutters, handles);
  const bool done = alive.empty() && !Erased(target);
  return Sound(done ? target : nullptr, {whole - cut - Slack(whole + cut), whole + Slack(whole + cut)},
               "CAD未完成相减");
}

bool RegionEngine::HasArea(const host::EntityPtr& region) {
  if (!region) return false;
  host::ResumeNext step;
  const double a = step.value([&] { return region->Area(); }).value_or(0.0);
  return std::isfinite(a) && std::fabs(a) > kNoArea;
}

void RegionEngine::Discard(const host::EntityPtr& region) {
  if (!region) return;
  const std::string h = HandleOf(region);
  Untrack(h);
  if (Erased(region)) return;
  host::ResumeNext step;
  if (!step([&] { region->Delete(); })) Report("面域 " + h + " 不能删除（" + step.Description() + "），已留在图中。");
}

void RegionEngine::Discard(const host::Entities& regions) {
  for (const auto& r : regions) Discard(r);
}

void RegionEngine::DiscardAll() {
  for (const std::string& h : Working())
    if (auto r = Live(h)) Discard(r);
  working_.clear();
  order_.clear();
}

bool RegionEngine::ExplodeJoinPass(const std::string& setName, const std::optional<FixedLook>& fixed) {
  host::Entities all;
  for (const std::string& h : Working())
    if (auto r = Live(h)) all.push_back(r);
  return ExplodeJoinPass(setName, all, fixed);
}

bool RegionEngine::ExplodeJoinPass(const std::string& setName, const host::Entities& regions,
                                   const std::optional<FixedLook>& fixed) {
  made_.clear();
  created_.clear();
  passSound_ = true;
  why_.clear();
  if (!doc_) return false;
  auto set = shell::RecreateSelectionSet(setName);
  host::ResumeNext step;
  // Each turn takes the regions of the last; exploding a region of several
  // areas gives its parts to the next turn.  Every region leaves the
  // working list when its turn comes, so the pass ends.
  host::Entities turn = regions;
  while (!turn.empty()) {
    for (const auto& r : turn) Untrack(HandleOf(r));
    if (set) {
      step([&] { set->Clear(); });
      step([&] { set->AddItems(turn); });
    }
    host::Entities next;
    for (const auto& region : turn) {
      const host::Entities parts = ExplodeOne(region, fixed);
      next.insert(next.end(), parts.begin(), parts.end());
    }
    turn = std::move(next);
  }
  return passSound_;
}

void RegionEngine::UndoPass() {
  host::ResumeNext step;
  for (const auto& e : created_) {
    Untrack(HandleOf(e));
    if (!Erased(e)) step([&] { e->Delete(); });
  }
  created_.clear();
  made_.clear();
}

void RegionEngine::Fault(const std::string& why) {
  if (!passSound_) return;
  passSound_ = false;
  why_ = why;
}

host::Entities RegionEngine::ExplodeOne(const host::EntityPtr& region, const std::optional<FixedLook>& fixed) {
  host::ResumeNext step;
  const CarriedAttributes own = ReadCarriedAttributes(region);
  const double area = AreaOf(region);
  // The look of what it becomes: the region's own, or the fixed one (its
  // extended data stays the region's).
  const FixedLook look = fixed ? *fixed : FixedLook{own.layer, own.color};
  auto exploded = step.value([&] { return region->Explode(); });
  if (!exploded) {
    Track(region);  // still a working region, for the command to discard
    Fault("面域不能分解");
    Report("面域 " + HandleOf(region) + " 不能分解（" + step.Description() + "），已留在图中。");
    return {};
  }
  created_.insert(created_.end(), exploded->begin(), exploded->end());
  host::Entities parts, curves;
  curves.reserve(exploded->size());
  for (const auto& piece : *exploded) {
    SetLook(piece, look.layer, look.color);
    if (NameOf(piece) == kRegionName) {
      if (!own.xdata.empty()) step([&] { piece->SetXData(own.xdata); });
      parts.push_back(piece);
    } else {
      curves.push_back(piece);
    }
  }
  if (!step([&] { region->Delete(); })) {
    // The region stays whole: its pieces would only lie on top of it.
    for (const auto& piece : *exploded) step([&] { piece->Delete(); });
    Track(region);
    Fault("面域不能删除");
    Report("面域 " + HandleOf(region) + " 不能删除（" + step.Description() + "），已留在图中。");
    return {};
  }
  for (const auto& p : parts) Track(p);
  if (curves.empty()) return parts;

  auto ms = step.value([&] { return doc_->ModelSpace(); });
  if (!ms || !*ms) return parts;
  const int before = step.value([&] { return (*ms)->Count(); }).value_or(0);
  shell::Send(doc_, "pedit\rm\r" + EntityRefList(curves) + "\rY\rJ\r0.01\r\n");
  // The join erases the pieces it takes and appends its polylines: the
  // entities added since are the joined rings, the newest ones.
  std::size_t gone = 0;
  for (const auto& c : curves) gone += Erased(c) ? 1 : 0;
  const int after = step.value([&] { return (*ms)->Count(); }).value_or(0);
  const int added = after - (before - static_cast<int>(gone));
  host::Entities rings;
  for (int i = std::max(0, after - added); i < after; ++i)
    if (auto e = step.value([&] { return (*ms)->Item(i); }); e && *e && NameOf(*e) == kLwPolylineName)
      rings.push_back(*e);
  // The outer ring encloses the others: the largest area.
  host::EntityPtr outer;
  double largest = -1, total = 0;
  for (const auto& r : rings) {
    SetLook(r, look.layer, look.color);
    const double a = AreaOf(r);
    total += std::isfinite(a) ? a : 0;
    if (a > largest) {
      largest = a;
      outer = r;
    }
    made_.push_back(r);
    created_.push_back(r);
  }
  if (outer && !own.xdata.empty()) step([&] { outer->SetXData(own.xdata); });

  // What the region's boundary became must stand for it: every piece
  // joined, every ring closed and within reach, the rings of its area.
  if (gone < curves.size()) Fault("边界不能连成闭合的多段线");
  for (const auto& r : rings) {
    if (!step.value([&] { return r->Closed(); }).value_or(false)) Fault("边界不闭合");
    for (double c : step.value([&] { return r->Coordinates(); }).value_or(std::vector<double>{std::nan("")}))
      if (!WithinReach(c)) {
        Fault("坐标超出范围");
        break;
      }
  }
  if (!outer || !(std::fabs(largest - (total - largest) - area) <= Slack(total))) Fault("面积不符");
  return parts;
}

}  // namespace dravik::parcel_geometry
