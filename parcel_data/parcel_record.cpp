/*
 * Converts between a parcel's stored items and the editor's boxes, and reports what a smaller
 * record size would lose. A rewrite keeps items 0 and 1, puts fields from item 2 and ends with the
 * notes and a fixed backup tail, so reading finds the notes by counting back from the end.
 */
#include "parcel_data/parcel_record.h"

#include <algorithm>

#include "platform/basic_text.h"
#include "shell/command_steps.h"

namespace dravik::parcel_data {

namespace {

// The text a box shows for an item: points have none.
std::string BoxText(const host::Variant& v) {
  if (std::holds_alternative<host::Point3>(v)) return {};
  return host::VarToString(v);
}

}  // namespace

RecordBoxes BoxesFromRecord(const host::XDataArrays& record) {
  RecordBoxes boxes;
  const int highest = static_cast<int>(record.size()) - 1;  // U
  // Size 59 fills boxes 2 to 52 and takes the notes from item 53; size 26 fills 2 to 19 and takes
  // them from item 20. An empty record skips both steps.
  for (int i = kFirstFieldBox; i <= std::min(highest - 7, kNotesBox); ++i) boxes[i] = BoxText(record.values[i]);
  if (highest - 6 >= 0) boxes[kNotesBox] = BoxText(record.values[highest - 6]);
  return boxes;
}

host::XDataArrays RecordToWrite(const host::XDataArrays& existing, int recordSize, const RecordBoxes& boxes) {
  host::XDataArrays out;
  if (existing.empty()) {
    out.push(1001, std::string(shell::kFeatureApp));
  } else {
    out.push(existing.types[0], existing.values[0]);
  }
  if (existing.size() > 1) {
    out.push(existing.types[1], existing.values[1]);
  } else {
    out.push(1000, std::string(kNewRecordCode));
  }
  const int notes = recordSize - kBackupItems;
  // Items beyond the last field box are written blank, so the length always comes to recordSize +
  // 1.
  for (int i = kFirstFieldBox; i < notes; ++i) out.push(1000, i < kNotesBox ? boxes[i] : std::string());
  out.push(1000, boxes[kNotesBox]);
  for (int i = 0; i < kBackupItems; ++i) out.push(1000, std::string(kBackupItem));
  return out;
}

std::vector<int> ItemsDroppedBySize(const host::XDataArrays& existing, int recordSize) {
  int end = static_cast<int>(existing.size());
  // Backup items at the tail carry no data and are left out before looking for non-blank items
  // past the new size.
  for (int k = 0; k < kBackupItems && end > recordSize + 1 && BoxText(existing.values[end - 1]) == kBackupItem; ++k)
    --end;
  std::vector<int> dropped;
  for (int i = recordSize + 1; i < end; ++i)
    if (!platform::basic::Trim(host::VarToString(existing.values[i])).empty()) dropped.push_back(i);
  return dropped;
}

}  // namespace dravik::parcel_data
