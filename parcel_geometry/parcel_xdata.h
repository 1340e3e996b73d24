// Cadastral parcels: the layers they lie on and the numbered items of their
// attribute record.
//
// A parcel is a closed lightweight polyline on one of the parcel layers.  Its
// attributes are the record of the feature-code application in its extended
// data (shell::ReadFeatureRecord: that record alone, under whichever of its
// names the parcel carries it): item 0 is the application name, item n the
// value at index n of that record.  Records of other applications on the same parcel are never
// read, counted or rewritten here, so they come back byte for byte.
//
// Every parcel command reads and writes items through ParcelXData, under the
// rules the parcel commands share:
//   - a record arrives with its items in place: an item is written only
//     where the record already has it; nothing here lengthens a record, and
//     nothing creates one on a parcel that has none;
//   - items are read as text; the caller trims where its step says so;
//   - an item written holds text, so it becomes a 1000 string whatever its
//     group code was (a 1002 holds only a brace, a 1005 only a handle: the
//     CAD refuses a text there); the items not written keep their codes.
//
//   auto record = ParcelXData::Read(parcel);
//   for (const std::string& owner : SplitOwners(record.Item(kItemOwnerNames).value_or("")))
//     ...
//   if (record.Set(kItemEastNeighbours, wording)) record.Write(parcel);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::parcel_geometry {

// ---- parcel layers ----------------------------------------------------------
inline constexpr const char* kSoleParcelLayer = "独有宗地";   // a single owner
inline constexpr const char* kJointParcelLayer = "共有宗地";  // several owners jointly
inline constexpr const char* kDisputedParcelLayer = "争议宗地";
inline constexpr const char* kStateParcelLayer = "国有宗地";
inline constexpr const char* kForestParcelLayer = "林权宗地";  // forest rights
inline constexpr const char* kNeighbourParcelLayer = "相邻宗地";

// ---- layer filter values (group code 8; "," separates names, "*" is a wildcard)
// Owner name to organisation code, first and second version.
inline constexpr const char* kOwnerCodeLayers = "独有宗地";
inline constexpr const char* kOwnerCodeLayers2 = "独有宗地,共有宗地,争议宗地";
// Parcel four boundaries (both versions), for the parcels picked and their
// neighbours alike.
inline constexpr const char* kFourBoundaryLayers = "独有宗地,共有宗地,争议宗地";
// Parcel-number and owner labels with the number list.
inline constexpr const char* kParcelLabelLayers = "独有宗地,共有宗地,林权宗地,相邻宗地";
// Area per organisation.
inline constexpr const char* kAreaPerOrganisationLayers = "独有宗地,共有宗地,争议宗地,国有宗地,林权宗地";

// The filter every parcel selection uses: lightweight polylines on the
// layers of a filter value above.
host::SelectionFilter ParcelFilter(const char* layers);

// ---- other layers of the parcel commands -----------------------------------
inline constexpr const char* kCentroidLabelLayer = "小组名称";  // labels at a parcel's centroid
inline constexpr const char* kPickedLabelLayer = "名称注记";    // labels at a picked point
inline constexpr const char* kNumberLabelLayer = "注记类";      // parcel-number and owner labels
inline constexpr const char* kWorkRecordLayer = "工作记录";     // boundary work points
inline constexpr const char* kFutureBoundaryPointLayer = "今后界址点";

// ---- item numbers -----------------------------------------------------------
enum ParcelItem : int {
  kItemApplication = 0,       // the application name; never compared
  kItemOrganisationCode = 1,  // owner's organisation code; several joined by "/"
  kItemParcelNumber = 2,
  kItemOwnerNames = 3,      // owner name; several joined by "/"
  kItemEastNeighbours = 5,  // wording of the neighbours in each direction
  kItemSouthNeighbours = 6,
  kItemWestNeighbours = 7,
  kItemNorthNeighbours = 8,
  kItemOrganisationCode6 = 20,  // the first 6 characters of item 1
  kItemOrganisationCode9 = 21,  // the first 9 characters of item 1
};
// Item 1 holding this value marks the entity the parcel-number list is
// placed at.
inline constexpr const char* kNumberListAnchorCode = "9990010";

// Items of a boundary work point (a POINT on kWorkRecordLayer or
// kFutureBoundaryPointLayer).
inline constexpr int kPointItemSurveyor = 3;         // 调查人
inline constexpr int kPointItemBoundaryPointer = 4;  // 指界人

// ---- the record -------------------------------------------------------------

// The parcel record of one entity, as read.  A copy: changes reach the
// drawing only through Write.
class ParcelXData {
 public:
  ParcelXData() = default;
  // A record as parallel arrays (its 1001 item first).
  explicit ParcelXData(host::XDataArrays record) : record_(std::move(record)) {}

  // The entity's parcel record; empty when it carries none or cannot be
  // read (an erased entity).
  static ParcelXData Read(const host::EntityPtr& entity);

  bool Empty() const { return record_.empty(); }
  // Items in the record, item 0 included.
  int Count() const { return static_cast<int>(record_.size()); }
  bool Has(int item) const { return item >= 0 && item < Count(); }

  // Item n as text; nullopt when the record is shorter (the item is
  // missing).  A number or a point reads in its text form.
  std::optional<std::string> Item(int n) const;
  // The same with leading and trailing blanks removed.
  std::optional<std::string> TrimmedItem(int n) const;

  // Puts a text into item n as a 1000 string.  False, and nothing changed,
  // when the record has no item n: records are never lengthened.  Item 0
  // (the application name) is never written.  An item that was a 1002
  // brace takes its partner with it: the partner becomes an empty text.
  bool Set(int n, const std::string& value);

  // Writes the record back onto the entity, into the record it carries;
  // the entity's other records stay as they are.  False when nothing was
  // written: an empty record, or the host refused it (an erased entity, a
  // locked layer).
  bool Write(const host::EntityPtr& entity) const;

  const host::XDataArrays& Arrays() const { return record_; }

 private:
  host::XDataArrays record_;
};

// The owner names of an owner list (item 3): the pieces between "/", each
// with its blanks removed, in order.  "" gives no owner.
std::vector<std::string> SplitOwners(std::string_view owners);

}  // namespace dravik::parcel_geometry
