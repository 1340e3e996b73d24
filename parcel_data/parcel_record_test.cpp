#include "parcel_data/parcel_record.h"

#include <gtest/gtest.h>

namespace dravik::parcel_data {
namespace {

host::XDataArrays Strings(const std::vector<std::string>& items) {
  host::XDataArrays x;
  for (std::size_t i = 0; i < items.size(); ++i) x.push(i == 0 ? 1001 : 1000, items[i]);
  return x;
}

std::vector<std::string> Texts(const host::XDataArrays& x) {
  std::vector<std::string> out;
  for (const auto& v : x.values) out.push_back(host::VarToString(v));
  return out;
}

// A record as the editor writes it for record size S: fields "f2", "f3", ...
host::XDataArrays Written(int recordSize, const std::string& notes) {
  RecordBoxes boxes;
  for (int i = kFirstFieldBox; i <= kLastFieldBox; ++i) boxes[i] = "f" + std::to_string(i);
  boxes[kNotesBox] = notes;
  return RecordToWrite({}, recordSize, boxes);
}

TEST(ParcelRecord, ANewRecordOfEachSizeHasItsFieldsNotesAndSixBackupItems) {
  const auto acquisition = Written(26, "记事");
  ASSERT_EQ(acquisition.size(), 27u);
  const auto t = Texts(acquisition);
  EXPECT_EQ(t[0], "SOUTH");
  EXPECT_EQ(acquisition.types[0], 1001);
  EXPECT_EQ(t[1], "888888");
  EXPECT_EQ(t[2], "f2");
  EXPECT_EQ(t[19], "f19");  // spare items carry their boxes' texts too
  EXPECT_EQ(t[20], "记事");
  for (int i = 21; i <= 26; ++i) EXPECT_EQ(t[i], "BAK");
  for (int i = 1; i <= 26; ++i) EXPECT_EQ(acquisition.types[i], 1000);

  const auto cadastre = Texts(Written(59, "n"));
  ASSERT_EQ(cadastre.size(), 60u);
  EXPECT_EQ(cadastre[52], "f52");
  EXPECT_EQ(cadastre[53], "n");
  EXPECT_EQ(cadastre[59], "BAK");
}

TEST(ParcelRecord, ReadingGoesByTheRecordsOwnHighestIndex) {
  // A 统征 record (highest index 18) read back, whatever group is shown.
  const RecordBoxes unified = BoxesFromRecord(Written(18, "notes"));
  for (int i = 2; i <= 11; ++i) EXPECT_EQ(unified[i], "f" + std::to_string(i));
  for (int i = 12; i <= 52; ++i) EXPECT_EQ(unified[i], "") << i;
  EXPECT_EQ(unified[kNotesBox], "notes");

  // A 地籍 record: item 52 into box 52, item 53 into the notes.
  const RecordBoxes cadastre = BoxesFromRecord(Written(59, "n"));
  EXPECT_EQ(cadastre[52], "f52");
  EXPECT_EQ(cadastre[kNotesBox], "n");

  // A feature-code record fills nothing.
  const RecordBoxes code = BoxesFromRecord(Strings({"SOUTH", "141101"}));
  for (const auto& box : code) EXPECT_EQ(box, "");

  // Fewer than 9 items: no field box; the notes from item U - 6 when it exists.
  const RecordBoxes eight = BoxesFromRecord(Strings({"SOUTH", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(eight[2], "");
  EXPECT_EQ(eight[kNotesBox], "1");

  // More than 60 items: items 2 to 53 reach their boxes, then the notes
  // take item U - 6.
  std::vector<std::string> long_{"SOUTH"};
  for (int i = 1; i <= 70; ++i) long_.push_back("i" + std::to_string(i));
  const RecordBoxes many = BoxesFromRecord(Strings(long_));
  EXPECT_EQ(many[52], "i52");
  EXPECT_EQ(many[kNotesBox], "i64");
}

TEST(ParcelRecord, AnItemThatIsNoTextLeavesItsBoxEmpty) {
  host::XDataArrays x = Strings({"SOUTH", "code"});
  x.push(1010, host::Point3{1, 2, 3});
  x.push(1040, 2.5);
  x.push(1070, std::int32_t{7});
  for (int i = 0; i < 7; ++i) x.push(1000, std::string("BAK"));
  const RecordBoxes boxes = BoxesFromRecord(x);
  EXPECT_EQ(boxes[2], "");
  EXPECT_EQ(boxes[3], "2.5");
  EXPECT_EQ(boxes[4], "7");
}

TEST(ParcelRecord, WritingKeepsItemsZeroAndOneAndGivesExactlySPlusOneItems) {
  host::XDataArrays existing = Strings({"south", "141101"});
  existing.types[1] = 1000;
  RecordBoxes boxes;
  boxes[2] = "甲";
  boxes[11] = "乙";
  boxes[12] = "outside the table";  // box 12 is the notes item of 统征: not written
  boxes[kNotesBox] = "记事";
  const auto t = Texts(RecordToWrite(existing, 18, boxes));
  ASSERT_EQ(t.size(), 19u);
  EXPECT_EQ(t[0], "south");
  EXPECT_EQ(t[1], "141101");
  EXPECT_EQ(t[2], "甲");
  EXPECT_EQ(t[11], "乙");
  EXPECT_EQ(t[12], "记事");
  EXPECT_EQ(t[18], "BAK");

  // A longer record is cut to S + 1 items; a record of its name alone gets a code.
  std::vector<std::string> sixty(60, "x");
  sixty[0] = "Radoz";
  EXPECT_EQ(RecordToWrite(Strings(sixty), 18, boxes).size(), 19u);
  EXPECT_EQ(Texts(RecordToWrite(Strings({"SOUTH"}), 18, boxes))[1], "888888");
}

TEST(ParcelRecord, DroppedItemsAreThoseAfterSWithDataLeavingOutTheBackupItems) {
  // A 地籍 record written by the editor, saved as 统征 (S = 18).
  auto t = Texts(Written(59, ""));
  std::vector<std::string> cadastre = t;
  for (int i = 2; i <= 52; ++i) cadastre[i] = "";
  EXPECT_TRUE(ItemsDroppedBySize(Strings(cadastre), 18).empty());  // only BAK after 18
  cadastre[30] = "权利人";
  cadastre[53] = "记事";
  EXPECT_EQ(ItemsDroppedBySize(Strings(cadastre), 18), (std::vector<int>{30, 53}));
  // Saving into a record as large or larger drops nothing.
  EXPECT_TRUE(ItemsDroppedBySize(Strings(cadastre), 59).empty());
  // Blank items are no data.
  EXPECT_TRUE(ItemsDroppedBySize(Strings({"SOUTH", "1", "2", "3", "4", "5", "6", "7", "8", "  "}), 8).empty());
}

}  // namespace
}  // namespace dravik::parcel_data
