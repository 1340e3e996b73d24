// Extended data kept in one block per entity: every kind of item comes back
// as it was given, records split at their application names, and the
// checks that run on every entity of a file (sound(), repair()) agree with
// the item-by-item rules.
#include "cad/db/xdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace dravik::cad {
namespace {

std::vector<XItem> itemsOf(const XData& x) {
  std::vector<XItem> out;
  for (const XItemView& it : x) out.push_back(it.item());
  return out;
}

struct KeptCase {
  const char* name;
  std::vector<XItem> items;  // one record or more, each opening with 1001
};

class XDataKept : public ::testing::TestWithParam<KeptCase> {};

TEST_P(XDataKept, ComesBackAsGivenThroughEveryReading) {
  const KeptCase& c = GetParam();
  XData x;  // as a file's reader keeps them: record by record
  for (std::size_t i = 0, j; i < c.items.size(); i = j) {
    for (j = i + 1; j < c.items.size() && c.items[j].code != 1001;) ++j;
    x.appendRecord(XData::Record(c.items.begin() + static_cast<std::ptrdiff_t>(i),
                                 c.items.begin() + static_cast<std::ptrdiff_t>(j)));
  }
  EXPECT_EQ(itemsOf(x), c.items);
  EXPECT_EQ(x.all(), c.items);
  // records split where the applications begin
  std::vector<XItem> joined;
  for (const XData::Record& r : x.records()) {
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front().code, 1001);
    const std::optional<XData::Record> found = x.find(r.front().text());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, r);
    joined.insert(joined.end(), r.begin(), r.end());
  }
  EXPECT_EQ(joined, c.items);
  // a copy, a moved copy and one built item by item are the same data
  XData copy = x;
  EXPECT_EQ(copy, x);
  XData moved = std::move(copy);
  EXPECT_EQ(moved, x);
  EXPECT_TRUE(copy.empty());  // NOLINT: the moved-from data is left empty
  XData::Builder b;
  b.add(1001, std::string_view("LEFTOVER"));  // a reading that failed half-way
  b.clear();
  for (const XItem& it : c.items) b.add(it);
  XData built;
  b.finish(built);
  EXPECT_EQ(built, x);
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(x.sound());
  EXPECT_TRUE(x.repair().empty());
  EXPECT_EQ(itemsOf(x), c.items);
}

const std::string kLong(300, 'x');  // its length takes two bytes

INSTANTIATE_TEST_SUITE_P(
    Kinds, XDataKept,
    ::testing::Values(KeptCase{"FeatureCode", {XItem(1001, "SOUTH"), XItem(1000, "141101")}},
                      KeptCase{"EveryKind",
                               {XItem(1001, "APP"), XItem(1000, ""), XItem(1000, kLong), XItem(1000, "宗地 王五"),
                                XItem(1003, "JMD"), XItem(1004, "0AFF"), XItem(1005, "1F"), XItem(1002, "{"),
                                XItem(1010, Point3{1.5, -2.25, 3e10}), XItem(1040, -0.0), XItem(1041, 1e-300),
                                XItem(1042, std::int32_t{7}), XItem(1070, std::int32_t{-32768}),
                                XItem(1071, std::int32_t{2147483647}), XItem(1002, "}")}},
                      KeptCase{"SeveralApplications",
                               {XItem(1001, "SOUTH"), XItem(1000, "202101"), XItem(1001, "GISID"),
                                XItem(1000, "40900201"), XItem(1001, "Radoz"), XItem(1070, std::int32_t{3})}},
                      KeptCase{"OnlyAName", {XItem(1001, "EMPTY"), XItem(1001, "NEXT"), XItem(1000, "a")}}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

TEST(XDataStore, CodesAndValuesNoFileHasAreKeptUntilRepaired) {
  // what a program sets before the audit sees it: a code beyond 16 bits,
  // a negative one, a value of the wrong kind
  XData x;
  x.appendRecord({XItem(1001, "APP"), XItem(70000, "wide"), XItem(-5, 1.0), XItem(1070, std::int32_t{40000}),
                  XItem(1040, std::numeric_limits<double>::quiet_NaN()), XItem(1010, "not a point")});
  const std::vector<XItem> kept = itemsOf(x);
  ASSERT_EQ(kept.size(), 6u);
  EXPECT_EQ(kept[1], XItem(70000, "wide"));
  EXPECT_EQ(kept[2], XItem(-5, 1.0));
  EXPECT_TRUE(std::isnan(kept[4].number()));
  EXPECT_FALSE(x.sound());
  const std::vector<std::string> faults = x.repair();
  EXPECT_EQ(faults.size(), 5u);
  EXPECT_EQ(itemsOf(x), (std::vector<XItem>{XItem(1001, "APP"), XItem(1071, std::int32_t{40000}), XItem(1040, 0.0),
                                            XItem(1010, Point3{})}));
  EXPECT_TRUE(x.sound());
}

TEST(XDataStore, RepairDropsRecordsWithoutANameAndPairsBraces) {
  XData x;
  x.appendRecord({XItem(1000, "before any name")});
  x.appendRecord({XItem(1001, ""), XItem(1000, "nameless")});
  x.appendRecord({XItem(1001, "APP"), XItem(1002, "}"), XItem(1002, "{"), XItem(1000, "a")});
  x.appendRecord({XItem(1001, "NEXT"), XItem(1000, "b")});
  EXPECT_FALSE(x.sound());
  EXPECT_EQ(x.repair().size(), 2u);  // the empty name, the braces of APP
  EXPECT_EQ(itemsOf(x), (std::vector<XItem>{XItem(1001, "APP"), XItem(1002, "{"), XItem(1000, "a"), XItem(1002, "}"),
                                            XItem(1001, "NEXT"), XItem(1000, "b")}));
  EXPECT_TRUE(x.sound());
}

TEST(XDataStore, SetReplacesInPlaceAndRemoves) {
  XData x;
  x.set({XItem(1001, "A"), XItem(1000, "1"), XItem(1001, "B"), XItem(1000, "2")});
  x.set({XItem(1001, "a"), XItem(1000, "3"), XItem(1001, "C"), XItem(1000, "4")});
  EXPECT_EQ(x.all(), (std::vector<XItem>{XItem(1001, "a"), XItem(1000, "3"), XItem(1001, "B"), XItem(1000, "2"),
                                         XItem(1001, "C"), XItem(1000, "4")}));
  x.set({XItem(1001, "B")});
  x.remove("c");
  EXPECT_EQ(x.all(), (std::vector<XItem>{XItem(1001, "a"), XItem(1000, "3")}));
  EXPECT_TRUE(x.has("A"));
  EXPECT_FALSE(x.has("B"));
  EXPECT_FALSE(x.find("B").has_value());
  x.remove("A");
  EXPECT_TRUE(x.empty());
  EXPECT_EQ(x, XData());
}

// SetXData on an entity that carries records already: applications new to
// it are appended as given, the others replace or remove their record in
// place, whichever way the items come.
struct SetCase {
  const char* name;
  std::vector<XItem> items;
  std::vector<XItem> after;
  std::vector<std::string> named;
};

class XDataSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(XDataSet, GivesTheRecordsInTheirPlaces) {
  const SetCase& c = GetParam();
  XData x;
  x.set({XItem(1001, "SOUTH"), XItem(1000, "141101"), XItem(1001, "GISID"), XItem(1000, "409")});
  EXPECT_EQ(x.set(c.items), c.named);
  EXPECT_EQ(x.all(), c.after);
  EXPECT_TRUE(x.sound());
}

INSTANTIATE_TEST_SUITE_P(
    Items, XDataSet,
    ::testing::Values(SetCase{"NewApplicationsAppended",
                              {XItem(1000, "before any name"), XItem(1001, "A"), XItem(1070, std::int32_t{1}),
                               XItem(1001, "B"), XItem(1000, "b")},
                              {XItem(1001, "SOUTH"), XItem(1000, "141101"), XItem(1001, "GISID"), XItem(1000, "409"),
                               XItem(1001, "A"), XItem(1070, std::int32_t{1}), XItem(1001, "B"), XItem(1000, "b")},
                              {"A", "B"}},
                      SetCase{"CarriedApplicationReplacedInPlace",
                              {XItem(1001, "A"), XItem(1000, "a"), XItem(1001, "south"), XItem(1000, "202101")},
                              {XItem(1001, "south"), XItem(1000, "202101"), XItem(1001, "GISID"), XItem(1000, "409"),
                               XItem(1001, "A"), XItem(1000, "a")},
                              {"A", "south"}},
                      SetCase{"NewApplicationNamedTwiceKeepsTheLast",
                              {XItem(1001, "A"), XItem(1000, "1"), XItem(1001, "a"), XItem(1000, "2")},
                              {XItem(1001, "SOUTH"), XItem(1000, "141101"), XItem(1001, "GISID"), XItem(1000, "409"),
                               XItem(1001, "a"), XItem(1000, "2")},
                              {"A", "a"}},
                      SetCase{"NameAloneRemoves",
                              {XItem(1001, "A"), XItem(1000, "a"), XItem(1001, "GISID")},
                              {XItem(1001, "SOUTH"), XItem(1000, "141101"), XItem(1001, "A"), XItem(1000, "a")},
                              {"A", "GISID"}},
                      SetCase{"NoNameChangesNothing",
                              {XItem(1000, "stray")},
                              {XItem(1001, "SOUTH"), XItem(1000, "141101"), XItem(1001, "GISID"), XItem(1000, "409")},
                              {}}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(XDataStore, EqualityFollowsTheItems) {
  XData a, b;
  a.set({XItem(1001, "A"), XItem(1040, 0.0)});
  b.set({XItem(1001, "A"), XItem(1040, -0.0)});
  EXPECT_EQ(a, b);  // as XItem compares them
  b.set({XItem(1001, "A"), XItem(1040, std::int32_t{0})});
  EXPECT_NE(a, b);  // another kind of value
  b.set({XItem(1001, "A"), XItem(1040, 0.0), XItem(1001, "B")});
  EXPECT_EQ(a, b);  // naming B alone removed nothing there was
  b.appendRecord({XItem(1001, "B")});
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace dravik::cad
