/*
 * Checks how one application's extended-data record is read from, changed in and written back to
 * an entity that may carry several applications' records. The tests attach records with SetXData,
 * read them through ParcelXData::Read, change items with Set on the copy in memory, and let Write
 * put them into the drawing. Several comparisons run over the entity's whole extended data, so
 * damage to a neighbouring record shows as well. The last tests cover owner splitting and the
 * parcel filter, which need no drawing.
 */
#include "parcel_geometry/parcel_xdata.h"

#include <gtest/gtest.h>

#include "shell/host/error.h"
#include "testsupport/cad_session.h"

namespace dravik::parcel_geometry {
namespace {

// The application name goes in first under group code 1001 and each text after it under 1000, so
// the name is item 0 and strings[0] is item 1.
host::XDataArrays MakeRecord(const std::string& app, const std::vector<std::string>& strings) {
  host::XDataArrays x;
  x.push(1001, app);
  for (const auto& s : strings) x.push(1000, s);
  return x;
}

std::vector<std::string> Texts(const host::XDataArrays& x) {
  std::vector<std::string> out;
  for (const auto& v : x.values) out.push_back(host::VarToString(v));
  return out;
}

class ParcelXDataTest : public testsupport::CadSessionTest {
 protected:
  void SetUp() override {
    parcel = doc->ModelSpace()->AddLightWeightPolyline({0, 0, 10, 0, 10, 4, 0, 4});
    parcel->SetClosed(true);
  }

  host::EntityPtr parcel;
};

TEST_F(ParcelXDataTest, ItemsCountWithinTheParcelRecordWhateverOtherApplicationsTheParcelCarries) {
  // A class code record before the parcel record and another after it.
  parcel->SetXData(MakeRecord("GISID", {"40900201"}));
  // The name and eight texts make nine items; the empty text holds its place, so the neighbours
  // after it are not shifted.
  parcel->SetXData(MakeRecord("SOUTH", {"D001", "G2024-17", "张三 / 李四", "", "东邻", "南邻", "西邻", "北邻"}));
  parcel->SetXData(MakeRecord("OTHER", {"x", "y"}));
  const auto before = parcel->GetXData("");

  auto record = ParcelXData::Read(parcel);
  ASSERT_EQ(record.Count(), 9);
  EXPECT_EQ(record.Item(kItemApplication), "SOUTH");
  EXPECT_EQ(record.Item(kItemOrganisationCode), "D001");
  EXPECT_EQ(record.Item(kItemParcelNumber), "G2024-17");
  EXPECT_EQ(SplitOwners(*record.Item(kItemOwnerNames)), (std::vector<std::string>{"张三", "李四"}));

  ASSERT_TRUE(record.Set(kItemEastNeighbours, "新东邻"));
  ASSERT_TRUE(record.Write(parcel));

  auto after = parcel->GetXData("");
  auto expected = before;
  // GISID fills positions 0 and 1, so the SOUTH record starts at 2 and its item 5, the east
  // neighbours, lies at 7 of the whole list.
  expected.values[2 + 5] = std::string("新东邻");  // after GISID's two items
  EXPECT_EQ(Texts(after), Texts(expected));
  EXPECT_EQ(after.types, expected.types);
  EXPECT_EQ(Texts(parcel->GetXData("GISID")), (std::vector<std::string>{"GISID", "40900201"}));
  EXPECT_EQ(Texts(parcel->GetXData("OTHER")), (std::vector<std::string>{"OTHER", "x", "y"}));
}

TEST_F(ParcelXDataTest, TheFeatureCodeApplicationIsReadUnderEachOfItsNames) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> records;  // app, item 1
    std::string expectedItem1;
  };
  const Case cases[] = {
      {{{"SOUTH", "a"}}, "a"},       {{{"south", "b"}}, "b"},
      {{{"Radoz", "c"}}, "c"},       {{{"Radoz", "old"}, {"SOUTH", "new"}}, "new"},  // both names: the SOUTH record
      {{{"GISID", "40900201"}}, ""},                                                 // another application only
  };
  for (const Case& c : cases) {
    auto e = doc->ModelSpace()->AddLightWeightPolyline({0, 0, 1, 1});
    for (const auto& [app, code] : c.records) e->SetXData(MakeRecord(app, {code}));
    auto record = ParcelXData::Read(e);
    EXPECT_EQ(record.Item(kItemOrganisationCode).value_or(""), c.expectedItem1) << c.records.front().first;
  }
}

TEST_F(ParcelXDataTest, AnItemIsWrittenIntoTheRecordTheParcelCarriesUnderItsOwnName) {
  parcel->SetXData(MakeRecord("Radoz", {"old", "G1", "甲"}));
  parcel->SetXData(MakeRecord("south", {"new", "G2", "乙"}));
  // With both names present the south record is chosen although Radoz was attached first, and
  // Write has to go back to that same record: 乙 turns into 丙 while 甲 stays.
  auto record = ParcelXData::Read(parcel);
  EXPECT_EQ(record.Item(kItemOwnerNames), "乙");
  ASSERT_TRUE(record.Set(kItemOwnerNames, "丙"));
  ASSERT_TRUE(record.Write(parcel));
  EXPECT_EQ(Texts(parcel->GetXData("")),
            (std::vector<std::string>{"Radoz", "old", "G1", "甲", "south", "new", "G2", "丙"}));
}

TEST_F(ParcelXDataTest, RecordsAreNeverLengthenedNorCreated) {
  // No extended data: no items, nothing written.
  auto none = ParcelXData::Read(parcel);
  EXPECT_TRUE(none.Empty());
  EXPECT_FALSE(none.Item(kItemOwnerNames));
  EXPECT_FALSE(none.Set(kItemOwnerNames, "x"));
  EXPECT_FALSE(none.Write(parcel));
  EXPECT_TRUE(parcel->GetXData("").empty());

  // A feature-code record of items 0 and 1: no owner, nothing beyond item 1.
  parcel->SetXData(MakeRecord("SOUTH", {"141101"}));
  auto code = ParcelXData::Read(parcel);
  EXPECT_FALSE(code.TrimmedItem(kItemOwnerNames));
  EXPECT_FALSE(code.Set(kItemEastNeighbours, "x"));
  // Item 0 exists here, yet Set refuses it: that name is what marks whose record this is.
  EXPECT_FALSE(code.Set(kItemApplication, "Radoz"));
  code.Write(parcel);
  EXPECT_EQ(Texts(parcel->GetXData("")), (std::vector<std::string>{"SOUTH", "141101"}));

  // Between 9 and 21 items: the neighbour items are written, items 20 and 21 not.
  parcel->SetXData(MakeRecord("SOUTH", std::vector<std::string>(12, "-")));
  auto mid = ParcelXData::Read(parcel);
  EXPECT_TRUE(mid.Set(kItemNorthNeighbours, "北"));
  EXPECT_FALSE(mid.Set(kItemOrganisationCode6, "123456"));
  EXPECT_FALSE(mid.Set(kItemOrganisationCode9, "123456789"));
  mid.Write(parcel);
  EXPECT_EQ(parcel->GetXData("").size(), 13u);
  EXPECT_EQ(ParcelXData::Read(parcel).Item(kItemNorthNeighbours), "北");
}

TEST_F(ParcelXDataTest, AWrittenItemBecomesAStringTheOthersKeepTheirCodes) {
  host::XDataArrays x = MakeRecord("SOUTH", {"a", "b"});
  x.push(1000, std::string("c"));
  x.push(1005, std::string("1F"));
  auto point = doc->ModelSpace()->AddPoint({1, 2, 0});
  point->SetXData(x);

  auto record = ParcelXData::Read(point);
  EXPECT_EQ(record.TrimmedItem(kPointItemSurveyor), "c");
  // Item 4 was stored under code 1005 and comes back under 1000 with its blanks, so Set neither
  // trims the text nor keeps the old code.
  ASSERT_TRUE(record.Set(kPointItemBoundaryPointer, " 王五 "));
  record.Write(point);
  const auto back = point->GetXData("SOUTH");
  EXPECT_EQ(back.types, (std::vector<std::int16_t>{1001, 1000, 1000, 1000, 1000}));
  EXPECT_EQ(host::VarToString(back.values[4]), " 王五 ");
}

TEST_F(ParcelXDataTest, AnErasedParcelHasNoItemsAndTakesNone) {
  parcel->SetXData(MakeRecord("SOUTH", {"D001"}));
  auto record = ParcelXData::Read(parcel);
  parcel->Delete();
  EXPECT_TRUE(ParcelXData::Read(parcel).Empty());
  // Read took its copy before the deletion, so Set still succeeds on it; the erased entity is
  // noticed at Write.
  EXPECT_TRUE(record.Set(kItemOrganisationCode, "D002"));
  EXPECT_FALSE(record.Write(parcel));
}

TEST(SplitOwners, PiecesBetweenSlashesTrimmedInOrder) {
  // An empty text gives no pieces at all, whereas a slash at the end or a doubled one leaves an
  // empty piece in its place: "a//b" gives three.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {}},
      {"张三", {"张三"}},
      {"张三/李四", {"张三", "李四"}},
      {" 张三 /  李四 ", {"张三", "李四"}},
      {"张三/", {"张三", ""}},
      {"a//b", {"a", "", "b"}},
  };
  for (const auto& [text, names] : cases) EXPECT_EQ(SplitOwners(text), names) << text;
}

TEST(ParcelFilter, LightweightPolylinesOnTheLayersOfTheFilterValue) {
  // In DXF filters code 0 is the entity type and code 8 the layer; codes and values are matched by
  // position.
  const auto f = ParcelFilter(kParcelLabelLayers);
  EXPECT_EQ(f.codes, (std::vector<std::int16_t>{0, 8}));
  EXPECT_EQ(host::VarToString(f.values[0]), "LWPOLYLINE");
  EXPECT_EQ(host::VarToString(f.values[1]), "独有宗地,共有宗地,林权宗地,相邻宗地");
}

}  // namespace
}  // namespace dravik::parcel_geometry
