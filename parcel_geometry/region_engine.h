// The region engine behind merging, cutting and clipping parcels.  The CAD
// does set operations on regions only, so each of those commands turns
// closed polylines into regions, lets the CAD's own UNION, INTERSECT or
// SUBTRACT combine them on its command line, and turns the result back into
// joined polylines that carry the parcel's layer, colour and extended data.
//
// The engine works only on the regions it made itself: every region comes
// from what AddRegion returned and is tracked by its handle until it has
// been turned back into polylines or deleted.  Regions that were in the
// drawing before the command, and everything else the user did not pick,
// are never named in a command string, exploded or deleted.
//
//   RegionEngine engine(doc);
//   auto a = engine.MakeRegion(parcelA);      // nullptr: reported, nothing left behind
//   auto b = engine.MakeRegion(parcelB);
//   auto merged = engine.Union({b, a});        // newest first; nullptr when refused or unsound
//   if (!merged) ... engine.DiscardAll(), say engine.Why() ...
//   if (!engine.ExplodeJoinPass("SS1", look)) ... engine.UndoPass(), DiscardAll() ...
//   ... only now delete the sources ...
//
// Every step checks what it made before a source is touched: a region
// must have its curve's area, a boolean's result an area its operands
// allow, and the polylines of a pass must be closed and of their region's
// area, all with finite coordinates within kFarthestCoordinate.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::parcel_geometry {

// What a parcel hands on to the entities that replace it: its extended data
// of every application (empty when it has none), its layer and its colour
// number (256 by layer).
struct CarriedAttributes {
  host::XDataArrays xdata;
  std::string layer;
  int color = host::kColorByLayer;
};

// A fixed layer and colour for everything a pass makes (merging gives every
// piece the first parcel's).
struct FixedLook {
  std::string layer;
  int color = host::kColorByLayer;
};

// Reads the three values; a value that cannot be read stays at its default.
CarriedAttributes ReadCarriedAttributes(const host::EntityPtr& entity);
// Sets layer and colour, then the extended data when there is any (the
// entity's own is left alone otherwise).  Steps that fail are skipped.
void WriteCarriedAttributes(const host::EntityPtr& entity, const CarriedAttributes& attributes);
// Elevation 0; skipped when the entity has none or cannot be changed.
void FlattenCurve(const host::EntityPtr& curve);
// "(handent \"2F\")\r" for each entity in order; an entity that cannot be
// named is left out.
std::string EntityRefList(const host::Entities& entities);

// The entity's handle; "" when it cannot be read (an erased entity).
std::string HandleOf(const host::EntityPtr& entity);

// A parcel outline the engine accepts: a closed lightweight polyline or a
// closed old-style 2-D polyline.
bool IsParcelCurve(const host::EntityPtr& entity);
// Whether the entity lies on a locked layer (shell::OnLockedLayer; a
// missing entity counts as locked).
bool OnLockedLayer(const host::DocumentPtr& doc, const host::EntityPtr& entity);

// Areas below this (square drawing units) count as nothing left.
inline constexpr double kNoArea = 1e-6;
// How far a result's area may stray from what its operands allow, as a
// share of their area (arcs are overlaid as chords that lose less than
// 4e-7 of a circle, and come back as arcs).
inline constexpr double kAreaSlack = 1e-6;
// The farthest a sound outline's vertex lies from the origin.  Beyond it a
// double cannot place a vertex to a thousandth of the join fuzz (0.01), so
// boundaries no longer meet where they should; map coordinates, zone
// number and all, stay below 1e8.
inline constexpr double kFarthestCoordinate = 1e10;

// The area a result must have, in square drawing units.
struct AreaRange {
  double least = 0;
  double most = 0;
};

class RegionEngine {
 public:
  explicit RegionEngine(host::DocumentPtr doc);

  // Whether regions can be made at all.  The CAD puts new regions, and
  // the pieces they explode into, on the current layer; on a locked one
  // they could be neither combined nor deleted, so a command asks this
  // before it changes anything.  When it cannot, it says so once.
  bool Ready();

  // The region of one closed curve.  nullptr when the CAD makes none, or
  // makes something other than one region with the curve's own area and
  // finite extents within kFarthestCoordinate: whatever it made is deleted
  // again and the reason is reported on the command line.
  host::EntityPtr MakeRegion(const host::EntityPtr& curve);
  // A fresh copy of a working region (a boolean consumes its operands, so
  // one outer line's region serves many parcels through its copies).
  host::EntityPtr CopyRegion(const host::EntityPtr& region);

  // The boolean command strings.  Each names the regions by handle in the
  // order given and returns the region that holds the result, or nullptr
  // when the CAD refused the string or the result is no sound one (its
  // extents not finite or beyond kFarthestCoordinate, or an area its
  // operands do not allow: a union between the largest operand and their
  // sum, an intersection no larger than the smaller, a difference between
  // the target less the cutters and the target).  Why() then says which;
  // the regions named, or the result, are still working regions, for the
  // caller to discard.
  //   "UNION\r" + refs(regions) + "\r"
  host::EntityPtr Union(const host::Entities& regions);
  //   "INTERSECT\r" + refs(outer, parcel) + "\r"
  host::EntityPtr Intersect(const host::EntityPtr& outer, const host::EntityPtr& parcel);
  //   "subtract\r" + refs(target) + "\r" + refs(cutters) + "\r"
  host::EntityPtr Subtract(const host::EntityPtr& target, const host::Entities& cutters);

  // Whether the region holds an area (a boolean can leave an empty one).
  static bool HasArea(const host::EntityPtr& region);
  // The area of a region or closed curve; NaN when it cannot be read.
  static double AreaOf(const host::EntityPtr& entity);
  // Why an entity is no sound outline of an area in the range: "" when
  // it is one.  An empty result (no area) has no extents to test.
  static std::string Unsound(const host::EntityPtr& entity, AreaRange range);
  // The same for an entity whose area `a` (AreaOf) is known.
  static std::string UnsoundOfArea(const host::EntityPtr& entity, double a, AreaRange range);
  // Why the last refused step was refused, for the command's message.
  const std::string& Why() const { return why_; }

  // Deletes working regions; one that cannot be deleted is reported once
  // and left.
  void Discard(const host::EntityPtr& region);
  void Discard(const host::Entities& regions);
  // Deletes every working region (a command giving up).
  void DiscardAll();

  // Turns every working region back into polylines: the pieces of its
  // exploded boundary are joined end to end (join fuzz 0.01) by
  //   "pedit\rm\r" + refs(pieces) + "\rY\rJ\r0.01\r\n"
  // whatever kind of piece comes first.  Pieces and joined polylines get the
  // region's layer and colour (or `fixed`); its extended data goes onto the
  // outer ring's polyline only, so a hole does not count the parcel twice.
  // A region of several separate areas breaks into one region per area,
  // which the next turn takes.  A region that cannot be exploded or deleted
  // is reported once and left; the pass always ends.  The selection set
  // `setName` is made anew and holds each turn's regions.
  //
  // True when what the pass made is sound: every piece joined into a
  // closed polyline with finite vertices within kFarthestCoordinate, and
  // each region's rings (the largest less the others) of its area.
  // Otherwise Why() says what is wrong and UndoPass() takes it all away.
  bool ExplodeJoinPass(const std::string& setName, const std::optional<FixedLook>& fixed = std::nullopt);
  // The same for the given working regions (and the parts they break
  // into) only; other working regions stay.
  bool ExplodeJoinPass(const std::string& setName, const host::Entities& regions,
                       const std::optional<FixedLook>& fixed = std::nullopt);
  // Deletes everything the last pass made (pieces, parts and polylines).
  void UndoPass();

  // Handles of the working regions, oldest first.
  std::vector<std::string> Working() const;
  // The polylines the last pass made, in the order made.
  const host::Entities& Made() const { return made_; }

 private:
  host::EntityPtr Live(const std::string& handle) const;
  // The area of a working region, remembered for the regions CopyRegion
  // made and their sources until a boolean names them (Changed) or they
  // leave the working set.
  double KnownArea(const host::EntityPtr& region);
  // The same for the region of handle `h` (HandleOf, read already).
  double KnownArea(const host::EntityPtr& region, const std::string& h);
  void Changed(const std::vector<std::string>& handles);
  // Its handle ("" when it cannot be read: not tracked).
  std::string Track(const host::EntityPtr& region);
  void Untrack(const std::string& handle);
  // After a boolean string: the named regions still there (`handles`
  // taken before it, since an erased region has no handle to read).
  host::Entities Survivors(const host::Entities& named, const std::vector<std::string>& handles);
  // The result of a boolean when it is sound in the range; otherwise
  // nullptr, with why_ saying why (`refused` when there is none).
  host::EntityPtr Sound(const host::EntityPtr& result, AreaRange range, const char* refused);
  // The parts a region of several areas broke into (regions for the
  // next turn); empty otherwise.
  host::Entities ExplodeOne(const host::EntityPtr& region, const std::optional<FixedLook>& fixed);
  // Notes the first fault of a pass.
  void Fault(const std::string& why);
  void Report(const std::string& text);

  host::DocumentPtr doc_;
  // The working regions by handle, in the order made; a handle leaves the
  // set when its region is consumed or deleted, and the list is filtered
  // by the set when read.
  std::vector<std::string> order_;
  std::unordered_set<std::string> working_;
  std::unordered_map<std::string, double> areas_;
  host::Entities made_;
  // Everything the last pass made, for UndoPass.
  host::Entities created_;
  bool passSound_ = true;
  std::string why_;
};

}  // namespace dravik::parcel_geometry
