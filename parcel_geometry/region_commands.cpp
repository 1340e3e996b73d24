#include "parcel_geometry/region_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "parcel_geometry/parcel_xdata.h"
#include "parcel_geometry/region_engine.h"
#include "platform/large_pages.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"
#include "shell/menu_host.h"

namespace dravik::parcel_geometry {

namespace {

constexpr const char* kPolylineTypes = "POLYLINE,lwPOLYLINE";

void Say(const host::DocumentPtr& doc, const std::string& text) { shell::Prompt(doc, text + "\r\n"); }

// A curve's elevation before the command flattened it, so that a parcel the
// command leaves alone is left exactly as it was.
class HeldElevation {
 public:
  explicit HeldElevation(host::EntityPtr curve) : curve_(std::move(curve)) {
    host::ResumeNext step;
    z_ = step.value([&] { return curve_->Elevation(); });
  }
  // Whether the curve already lies at elevation 0 (+0, not -0): flattening
  // it would change nothing.
  bool Flat() const { return z_ && *z_ == 0 && !std::signbit(*z_); }
  void Restore() const {
    if (!z_) return;
    host::ResumeNext step;
    step([&] {
      if (curve_->Elevation() != *z_) curve_->SetElevation(*z_);
    });
  }

 private:
  host::EntityPtr curve_;
  std::optional<double> z_;
};

void RestoreAll(const std::vector<HeldElevation>& held) {
  for (const auto& h : held) h.Restore();
}

// Deletes a parcel its replacement now stands for.
void Replace(const host::DocumentPtr& doc, const host::EntityPtr& source) {
  host::ResumeNext step;
  if (!step([&] { source->Delete(); }))
    Say(doc, "多段线 " + HandleOf(source) + " 不能删除（" + step.Description() + "）。");
}

// The parcels of a selection: closed lightweight or 2-D polylines on
// unlocked layers.  The others are counted and said once.
host::Entities ParcelsOf(const host::DocumentPtr& doc, const host::Entities& picked, const std::string& what) {
  host::Entities parcels;
  int notClosed = 0, locked = 0;
  for (const auto& e : picked) {
    if (!IsParcelCurve(e))
      ++notClosed;
    else if (OnLockedLayer(doc, e))
      ++locked;
    else
      parcels.push_back(e);
  }
  if (notClosed) Say(doc, std::to_string(notClosed) + " 个对象不是闭合的多段线，未" + what + "。");
  if (locked) Say(doc, std::to_string(locked) + " 个对象在锁定的图层上，未" + what + "。");
  return parcels;
}

// The outer line's vertices as x, y pairs; empty for anything but a
// lightweight or 2-D polyline.
std::vector<double> OutlineXY(const host::EntityPtr& outer) {
  host::ResumeNext step;
  const std::string name = step.value([&] { return outer->ObjectName(); }).value_or("");
  const auto coords = step.value([&] { return outer->Coordinates(); }).value_or(std::vector<double>{});
  std::size_t stride = 0;
  if (name == "AcDbPolyline")
    stride = 2;
  else if (name == "AcDb2dPolyline")
    stride = 3;
  std::vector<double> xy;
  if (!stride) return xy;
  for (std::size_t i = 0; i + 1 < coords.size(); i += stride) xy.insert(xy.end(), {coords[i], coords[i + 1]});
  return xy;
}

}  // namespace

std::string ClippedParcelLayers() {
  std::string layers;
  for (const char* l : {kSoleParcelLayer, kJointParcelLayer, kDisputedParcelLayer, kStateParcelLayer,
                        kForestParcelLayer, kNeighbourParcelLayer})
    layers += (layers.empty() ? "" : ",") + std::string(l);
  return layers;
}

void MergeParcels() {
  auto doc = shell::ConnectedDocument();
  if (!doc) return;
  RegionEngine engine(doc);
  if (!engine.Ready()) return;
  const host::Entities picked = shell::SelectOnScreen("SS1", shell::Filter(0, kPolylineTypes));
  if (picked.empty()) return;
  const host::Entities parcels = ParcelsOf(doc, picked, "合并");
  if (parcels.empty()) return;

  // The first parcel selected gives the merge its attributes.
  const CarriedAttributes first = ReadCarriedAttributes(parcels.front());
  std::vector<HeldElevation> held;
  for (const auto& p : parcels) {
    held.emplace_back(p);
    FlattenCurve(p);
  }
  host::Entities regions;
  for (const auto& p : parcels) {
    auto r = engine.MakeRegion(p);
    if (!r) {
      engine.DiscardAll();
      RestoreAll(held);
      Say(doc, "合并取消，宗地保持原样。");
      return;
    }
    regions.push_back(r);
  }
  std::reverse(regions.begin(), regions.end());  // newest first
  host::ResumeNext step;
  if (!first.xdata.empty())
    for (const auto& r : regions) step([&] { r->SetXData(first.xdata); });
  auto merged = engine.Union(regions);
  if (!merged || !RegionEngine::HasArea(merged)) {
    engine.DiscardAll();
    RestoreAll(held);
    Say(doc, "面域合并未完成（" + engine.Why() + "），宗地保持原样。");
    return;
  }
  // The parcels go only once the merged outline stands for them.
  if (!engine.ExplodeJoinPass("SS1", FixedLook{first.layer, first.color})) {
    engine.UndoPass();
    engine.DiscardAll();
    RestoreAll(held);
    Say(doc, "合并结果有误（" + engine.Why() + "），宗地保持原样。");
    return;
  }
  for (const auto& p : parcels) Replace(doc, p);
}

void CutParcels() {
  auto doc = shell::ConnectedDocument();
  if (!doc || !RegionEngine(doc).Ready()) return;
  auto set = shell::RecreateSelectionSet("SS1");
  shell::Prompt(doc, "选择参考边界:\r\n");
  const host::Entities picked = shell::SelectOnScreen(set, shell::Filter(0, kPolylineTypes));
  if (picked.empty()) return;
  host::Entities references;
  for (const auto& e : picked)
    if (IsParcelCurve(e)) references.push_back(e);
  if (references.size() < picked.size())
    Say(doc, std::to_string(picked.size() - references.size()) + " 条参考边界不闭合，未使用。");
  if (references.empty()) return;
  std::vector<std::string> referenceHandles;
  for (const auto& r : references) referenceHandles.push_back(HandleOf(r));

  for (;;) {
    FlattenCurve(references.front());
    RegionEngine engine(doc);
    host::Entities cutters;
    for (const auto& r : references)
      if (auto region = engine.MakeRegion(r)) cutters.push_back(region);
    if (cutters.empty()) return;
    std::reverse(cutters.begin(), cutters.end());  // newest first

    host::EntityPtr target;
    for (;;) {
      auto pick = shell::PickEntity(doc, "需裁减的实体[空为退出]:");
      if (!pick) {
        engine.DiscardAll();
        return;
      }
      const bool reference =
          std::find(referenceHandles.begin(), referenceHandles.end(), HandleOf(pick)) != referenceHandles.end();
      if (!IsParcelCurve(pick) || reference) {
        Say(doc, "选择错误");
        continue;
      }
      if (OnLockedLayer(doc, pick)) {
        Say(doc, "对象在锁定的图层上。");
        continue;
      }
      target = pick;
      break;
    }

    const CarriedAttributes attributes = ReadCarriedAttributes(target);
    HeldElevation held(target);
    FlattenCurve(target);
    auto region = engine.MakeRegion(target);
    if (!region) {
      held.Restore();
      engine.DiscardAll();
      continue;
    }
    WriteCarriedAttributes(region, attributes);
    auto rest = engine.Subtract(region, cutters);
    if (!rest) {
      engine.DiscardAll();
      held.Restore();
      Say(doc, "面域相减未完成（" + engine.Why() + "），宗地保持原样。");
      continue;
    }
    if (!RegionEngine::HasArea(rest)) {
      engine.Discard(rest);
      Replace(doc, target);
      Say(doc, "宗地 " + HandleOf(target) + " 全部在参考边界内，已删除。");
      continue;
    }
    WriteCarriedAttributes(rest, attributes);
    // The parcel goes only once what is left of it stands as polylines.
    if (!engine.ExplodeJoinPass("SS2", host::Entities{rest})) {
      engine.UndoPass();
      engine.DiscardAll();
      held.Restore();
      Say(doc, "裁切结果有误（" + engine.Why() + "），宗地保持原样。");
      continue;
    }
    Replace(doc, target);
  }
}

void ClipParcels(const host::DocumentPtr& doc, const host::EntityPtr& outer, bool flatten) {
  if (!doc || !outer) return;
  const std::vector<double> xy = OutlineXY(outer);
  if (xy.size() < 6) {
    Say(doc, "外围线须是多段线。");
    return;
  }
  RegionEngine engine(doc);
  if (!engine.Ready()) return;
  // The outer line must bound an area before any parcel is touched; each
  // parcel is then intersected with a fresh copy of its region.
  auto outerRegion = engine.MakeRegion(outer);
  if (!outerRegion) {
    Say(doc, "外围线不能生成面域，没有裁剪。");
    return;
  }
  // The fence runs along every edge, the closing one included.
  std::vector<double> fence;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) fence.insert(fence.end(), {xy[i], xy[i + 1], 0.0});
  fence.insert(fence.end(), {xy[0], xy[1], 0.0});

  auto set = shell::RecreateSelectionSet("ss1");
  if (!set) {
    engine.DiscardAll();
    return;
  }
  host::ResumeNext step;
  const host::SelectionFilter filter = shell::Filter(0, "LWPOLYLINE", 8, ClippedParcelLayers());
  step([&] { set->SelectByPolygon(host::SelectMode::Fence, fence, filter); });
  step([&] { set->RemoveItems({outer}); });
  const std::string outerHandle = HandleOf(outer);
  host::Entities crossed;
  for (const auto& e : shell::Items(set))
    if (HandleOf(e) != outerHandle) crossed.push_back(e);
  // Open lines on the parcel layers (roads, contours) are not parcels.
  host::Entities parcels;
  int locked = 0;
  for (const auto& e : crossed) {
    if (!IsParcelCurve(e)) continue;
    if (OnLockedLayer(doc, e))
      ++locked;
    else
      parcels.push_back(e);
  }
  if (locked) Say(doc, std::to_string(locked) + " 个宗地在锁定的图层上，未裁剪。");

  // Each parcel leaves about 3 KB of new objects behind (its new outline,
  // the regions and pieces it was made from, their undo copies): asked for
  // at once, a clip of thousands lands them on large pages instead of
  // taking a fault for each small page, which on a virtual machine cost as
  // much as the clip's own work.  Freed, they stay in for the next clip.
  constexpr std::uintmax_t kNewBytesPerParcel = 4096;
  platform::KeepHeapOnLargePages(platform::HeapRoomForNewObjects(parcels.size() * kNewBytesPerParcel),
                                 platform::RoomKept::ForTheNextCommands);

  int refused = 0;
  for (const auto& parcel : parcels) {
    HeldElevation held(parcel);
    if (flatten && !held.Flat()) FlattenCurve(parcel);
    const CarriedAttributes attributes = ReadCarriedAttributes(parcel);
    auto own = engine.MakeRegion(parcel);
    if (!own) {
      held.Restore();
      continue;
    }
    auto fresh = engine.CopyRegion(outerRegion);
    if (!fresh) {
      engine.Discard(own);
      held.Restore();
      break;
    }
    auto inside = engine.Intersect(fresh, own);
    if (!inside) {
      engine.Discard({fresh, own});
      held.Restore();
      Say(doc, "宗地 " + HandleOf(parcel) + " 求交未完成（" + engine.Why() + "），保持原样。");
      ++refused;
      continue;
    }
    if (!RegionEngine::HasArea(inside)) {
      // Only touching the outer line from outside: nothing to keep, and
      // the parcel stays as it was.
      engine.Discard(inside);
      held.Restore();
      continue;
    }
    WriteCarriedAttributes(inside, attributes);
    // The parcel goes only once its clipped outline stands as polylines.
    if (!engine.ExplodeJoinPass("SS1", host::Entities{inside})) {
      engine.UndoPass();
      held.Restore();
      Say(doc, "宗地 " + HandleOf(parcel) + " 求交结果有误（" + engine.Why() + "），保持原样。");
      ++refused;
      continue;
    }
    Replace(doc, parcel);
  }
  if (refused) Say(doc, std::to_string(refused) + " 个宗地求交未完成，宗地保持原样。");
  engine.DiscardAll();
}

void ClipParcelsToOuterLine() {
  auto doc = shell::ConnectedDocument();
  if (!doc) return;
  if (auto outer = shell::PickEntity(doc, "选择外围线:")) ClipParcels(doc, outer, true);
}

void DianBaimianxianjiao() {
  auto doc = shell::ConnectedDocument();
  if (!doc) return;
  // Object snaps come back however the clipping ends.
  shell::VariableGuard snaps(doc);
  snaps.Set("osmode", std::int32_t{0});
  host::ResumeNext step;
  const std::string tag = shell::FCK::Instance().Tag();
  if (!tag.empty())
    if (auto outer = step.value([&] { return doc->HandleToObject(tag); }); outer && *outer)
      ClipParcels(doc, *outer, false);
}

}  // namespace dravik::parcel_geometry
