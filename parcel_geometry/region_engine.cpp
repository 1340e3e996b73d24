#include "parcel_geometry/region_engine.h"

#include <algorithm>
#include <cmath>

#include "shell/command_steps.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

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

std::string EntityRefList(const host::Entities& entities) {
  std::string out;
  host::ResumeNext step;
  for (const auto& e : entities)
    if (auto ref = step.value([&] { return shell::MaiMod::HandentExpr(e); })) out += *ref + "\r";
  return out;
}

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

namespace {

std::vector<std::string> HandlesOf(const host::Entities& entities) {
  std::vector<std::string> out;
  for (const auto& e : entities) out.push_back(HandleOf(e));
  return out;
}

}  // namespace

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

void RegionEngine::Track(const host::EntityPtr& region) {
  const std::string h = HandleOf(region);
  if (!h.empty() && working_.insert(h).second) order_.push_back(h);
}

void RegionEngine::Untrack(const std::string& handle) { working_.erase(handle); }

std::vector<std::string> RegionEngine::Working() const {
  std::vector<std::string> out;
  for (const std::string& h : order_)
    if (working_.count(h)) out.push_back(h);
  return out;
}

void RegionEngine::Report(const std::string& text) { shell::Prompt(doc_, text + "\r\n"); }

host::EntityPtr RegionEngine::MakeRegion(const host::EntityPtr& curve) {
  if (!doc_ || !curve) return nullptr;
  host::ResumeNext step;
  auto made = step.value([&] { return doc_->ModelSpace()->AddRegion({curve}); });
  host::Entities regions = made.value_or(host::Entities{});
  const bool one = regions.size() == 1 && NameOf(regions.front()) == kRegionName && HasArea(regions.front());
  if (one) {
    Track(regions.front());
    return regions.front();
  }
  for (const auto& r : regions) {
    Track(r);
    Discard(r);
  }
  Report("多段线 " + HandleOf(curve) + " 不能生成面域，保持原样。");
  return nullptr;
}

host::EntityPtr RegionEngine::CopyRegion(const host::EntityPtr& region) {
  if (!region) return nullptr;
  host::ResumeNext step;
  auto copy = step.value([&] { return region->Copy(); });
  if (!copy || !*copy) return nullptr;
  Track(*copy);
  return *copy;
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

host::EntityPtr RegionEngine::Union(const host::Entities& regions) {
  if (!doc_ || regions.empty()) return nullptr;
  const auto handles = HandlesOf(regions);
  shell::Send(doc_, "UNION\r" + EntityRefList(regions) + "\r");
  host::Entities alive = Survivors(regions, handles);
  if (alive.size() == 1) return alive.front();
  return nullptr;
}

host::EntityPtr RegionEngine::Intersect(const host::EntityPtr& outer, const host::EntityPtr& parcel) {
  if (!doc_ || !outer || !parcel) return nullptr;
  const host::Entities both = {outer, parcel};
  const auto handles = HandlesOf(both);
  shell::Send(doc_, "INTERSECT\r" + EntityRefList(both) + "\r");
  host::Entities alive = Survivors(both, handles);
  if (alive.size() == 1) return alive.front();
  return nullptr;
}

host::EntityPtr RegionEngine::Subtract(const host::EntityPtr& target, const host::Entities& cutters) {
  if (!doc_ || !target) return nullptr;
  const auto handles = HandlesOf(cutters);
  shell::Send(doc_, "subtract\r" + EntityRefList({target}) + "\r" + EntityRefList(cutters) + "\r");
  host::Entities alive = Survivors(cutters, handles);
  if (!alive.empty() || Erased(target)) return nullptr;
  return target;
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

void RegionEngine::ExplodeJoinPass(const std::string& setName, const std::optional<FixedLook>& fixed) {
  made_.clear();
  if (!doc_) return;
  auto set = shell::RecreateSelectionSet(setName);
  host::ResumeNext step;
  // Each turn takes the regions tracked so far; exploding a region of
  // several areas tracks its parts for the next turn.  Every region leaves
  // the list when its turn comes, so the pass ends.
  while (!working_.empty()) {
    host::Entities turn;
    for (const std::string& h : Working())
      if (auto r = Live(h)) turn.push_back(r);
    working_.clear();
    order_.clear();
    if (set) {
      step([&] { set->Clear(); });
      step([&] { set->AddItems(turn); });
    }
    for (const auto& region : turn) ExplodeOne(region, fixed);
  }
}

void RegionEngine::ExplodeOne(const host::EntityPtr& region, const std::optional<FixedLook>& fixed) {
  host::ResumeNext step;
  const std::string handle = HandleOf(region);
  const CarriedAttributes own = ReadCarriedAttributes(region);
  CarriedAttributes look = own;
  if (fixed) {
    look.layer = fixed->layer;
    look.color = fixed->color;
  }
  auto exploded = step.value([&] { return region->Explode(); });
  if (!exploded) {
    Report("面域 " + handle + " 不能分解（" + step.Description() + "），已留在图中。");
    return;
  }
  host::Entities parts, curves;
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
    Report("面域 " + handle + " 不能删除（" + step.Description() + "），已留在图中。");
    return;
  }
  for (const auto& p : parts) Track(p);
  if (curves.empty()) return;

  auto ms = step.value([&] { return doc_->ModelSpace(); });
  if (!ms || !*ms) return;
  const int before = step.value([&] { return (*ms)->Count(); }).value_or(0);
  shell::Send(doc_, "pedit\rm\r" + EntityRefList(curves) + "\rY\rJ\r0.01\r\n");
  // The join erases the pieces it takes and appends its polylines: the
  // entities added since are the joined rings, the newest ones.
  int gone = 0;
  for (const auto& c : curves) gone += Erased(c) ? 1 : 0;
  const int after = step.value([&] { return (*ms)->Count(); }).value_or(0);
  const int added = after - (before - gone);
  host::Entities rings;
  for (int i = std::max(0, after - added); i < after; ++i)
    if (auto e = step.value([&] { return (*ms)->Item(i); }); e && *e && NameOf(*e) == kLwPolylineName)
      rings.push_back(*e);
  // The outer ring encloses the others: the largest area.
  host::EntityPtr outer;
  double largest = -1;
  for (const auto& r : rings) {
    SetLook(r, look.layer, look.color);
    const double a = std::fabs(step.value([&] { return r->Area(); }).value_or(0.0));
    if (a > largest) {
      largest = a;
      outer = r;
    }
    made_.push_back(r);
  }
  if (outer && !own.xdata.empty()) step([&] { outer->SetXData(own.xdata); });
}

}  // namespace dravik::parcel_geometry
