// The attribute editor's record of a parcel (ParcelRecordXData): the
// feature-code application's record in the parcel's extended data, laid out
// for a layer group of record size S and n table rows:
//
//   item 0            1001  application name (the feature-code
//                           application's, shell/command_steps.h)
//   item 1            1000  feature code ("888888" when the editor creates it)
//   items 2..n+1      1000  the field values: item i is box i of the editor
//   items n+2..S-7    1000  spare items (征地, 留用地, 五边地): the texts of
//                           boxes these groups leave disabled
//   item S-6          1000  the boundary notes (界线记事)
//   items S-5..S      1000  "BAK", six items
//
// Reading goes by the record's own highest index U, not by the group: box i
// takes item i for i = 2 .. U-7 and the notes take item U-6, so a record
// written for a group reads back item for item, and a record of another
// size still fills the boxes by item number.  Writing goes by the S of the
// group chosen: exactly S + 1 items, items 0 and 1 as the parcel had them.
//
// Other applications' records on the parcel are not part of it: they are
// neither shown nor written (shell::ReadFeatureRecord, WriteFeatureRecord).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "parcel_data/parcel_fields.h"
#include "shell/host/value_types.h"

namespace dravik::parcel_data {

inline constexpr const char* kNewRecordCode = "888888";
inline constexpr const char* kBackupItem = "BAK";
inline constexpr int kBackupItems = 6;
// The smallest record size a record can be written with: the notes and the
// six "BAK" items need items 1 to 7.
inline constexpr int kMinRecordSize = 7;

// The editor's box texts, indexed by box number (0 and 1 unused).
using RecordBoxes = std::array<std::string, kNotesBox + 1>;

// The boxes a record fills: box i item i for i = 2 .. U-7 (up to the notes
// box), then the notes box item U-6 when that item exists.  An item that is
// not text or a number (a point) leaves its box empty.  Boxes the record
// does not reach are empty.
RecordBoxes BoxesFromRecord(const host::XDataArrays& record);

// The record to write for record size S (at least kMinRecordSize): items 0
// and 1 from `existing` (the feature-code application and "888888" when it
// is empty),
// then boxes 2 .. S-7, the notes box, and six "BAK" items.
host::XDataArrays RecordToWrite(const host::XDataArrays& existing, int recordSize, const RecordBoxes& boxes);

// The items of `existing` after S that hold data and would be dropped by
// writing it with record size S: items with a non-blank text, leaving out
// the record's own trailing "BAK" items.  Their numbers, ascending.
std::vector<int> ItemsDroppedBySize(const host::XDataArrays& existing, int recordSize);

}  // namespace dravik::parcel_data
