/*
 * Checks the sheet rules on literal values, with no session or files: keys from coordinates, the
 * folder line from configuration lines, names that may be opened, and the exact insert string. The
 * tables pair each input with its whole expected result, and a null key or nullopt stands for a
 * refusal.
 */
#include "parcel_data/sheet_drawings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace dravik::parcel_data {
namespace {

TEST(SheetKey, LowerLeftCornerInHundredsOnlyForThreeDigits) {
  struct Case {
    double v;
    const char* key;  // nullptr: no sheet
  };
  // The edges matter most: 43999.9 floors to 439 and drops to 435, 99999 floors to 999 and gives
  // 995, while 9999.9 floors to 99 and 100000 to 1000, both outside three digits.
  const Case cases[] = {
      {43567.8, "435"},  {26987.3, "265"},  {43412, "430"}, {26012, "260"},    {43999.9, "435"},
      {43000, "430"},    {10000, "100"},    {99999, "995"}, {9999.9, nullptr}, {100000, nullptr},
      {143567, nullptr}, {-43567, nullptr}, {0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    const auto key = SheetKey(c.v);
    if (c.key) {
      ASSERT_TRUE(key);
      EXPECT_EQ(*key, c.key);
    } else {
      EXPECT_FALSE(key);
    }
  }
  EXPECT_EQ(PlanningSheetFile("E:\\规划\\", "265", "435"), "E:\\规划\\265-435.dwg");
}

TEST(SheetFolder, LineAfterTheFirstSectionLineTakenWhole) {
  const std::vector<std::string> config = {"; sheets",   " [规划地形图目录] ", "E:\\规划\\  ", "[国土地形图目录]",
                                           "F:\\国土\\", "[规划地形图目录]",   "G:\\"};
  EXPECT_EQ(SheetFolder(config, kPlanningSection), "E:\\规划\\  ");
  EXPECT_EQ(SheetFolder(config, kLandSurveySection), "F:\\国土\\");
  // A section on the last line has no folder line after it, which reads the same as a section not
  // found.
  EXPECT_EQ(SheetFolder({"x", "[国土地形图目录]"}, kLandSurveySection), "");
  EXPECT_EQ(SheetFolder({"x"}, kPlanningSection), "");
}

TEST(SheetNames, UnsafeNamesRefusedAndThePathQuoted) {
  // Two dots in a row are refused even inside a name, as in x..y; a single dot passes, as in the
  // list below.
  for (const char* bad : {"..\\secret", "a/b", "C:x", "a\\b", "..", "x..y", ""})
    EXPECT_FALSE(IsSafeSheetName(bad)) << bad;
  for (const char* good : {"265-435", "G49 G 001", "南岗.1"}) EXPECT_TRUE(IsSafeSheetName(good)) << good;
  // The path is one answer: quoted for a blank, refused for what no quoting
  // can keep inside it.
  const std::pair<const char*, std::optional<std::string>> inserts[] = {
      {"E:\\规 划\\265-435.dwg", "-insert\r\"E:\\规 划\\265-435.dwg\"\r0,0\r1\r1\r0\r"},
      {"E:\\规划\\265-435.dwg", "-insert\rE:\\规划\\265-435.dwg\r0,0\r1\r1\r0\r"},
      {"E:\\规\"划\\265-435.dwg", std::nullopt},
      {"E:\\规 \"划\\265-435.dwg", std::nullopt},
      {"E:\\规划\r\\265-435.dwg", std::nullopt},
      {"E:\\规划\n\\265-435.dwg", std::nullopt},
  };
  for (const auto& [file, command] : inserts) EXPECT_EQ(InsertSheetCommand(file), command) << file;
}

}  // namespace
}  // namespace dravik::parcel_data
