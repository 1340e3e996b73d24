/*
 * Checks the label wording, the scale and the list positions as plain functions, then runs
 * ParcelLabels on small drawings and reads the result back from model space by layer. The answers
 * to its questions are queued before the call, because the command takes them while it runs. Each
 * parcel's label is read as three entities in a fixed order: number, owner, bar. Further cases
 * cover distant places, a refused place, locked layers and a list of more than two hundred
 * numbers.
 */
#include "parcel_geometry/parcel_labels.h"

#include <gtest/gtest.h>

#include "parcel_geometry/parcel_commands_testutil.h"
#include "parcel_geometry/parcel_geometry_testutil.h"
#include "shell/settings.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;

TEST(ParcelLabelText, OwnerWordingAndScale) {
  struct Case {
    std::string owners, prefix, wording;
  };
  // The rows cover both endings, with and without a prefix. In the first, both names lose "经济合作社",
  // are joined as "甲、乙", and the ending is added once. The "经济联合社" rows keep each name whole.
  const Case cases[] = {
      {"甲经济合作社/乙经济合作社", "", "甲、乙经济合作社农民集体"},
      {"丙村经济联合社", "", "丙村经济联合社农民集体"},
      {"丁经济联合社/戊经济联合社", "", "丁经济联合社、戊经济联合社农民集体"},
      {"某市某区甲经济合作社", "某市某区", "甲经济合作社农民集体"},
      {"某市某区己经济联合社", "某市某区", "己经济联合社农民集体"},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelOwnerWording(c.owners, c.prefix), c.wording) << c.owners;

  EXPECT_EQ(MapScale(host::Variant{0.0}), 500);
  EXPECT_EQ(MapScale(host::Variant{}), 500);
  EXPECT_EQ(MapScale(host::Variant{1000.0}), 1000);

  // At scale 500 a line step is 500 × 2.5 / 1000 = 1.25, so the first number stands at 50 - 1.25 =
  // 48.75 and the fifth at 43.75. The sixth starts again at 48.75, one column (500 / 35, about
  // 14.29) to the right.
  const auto at = NumberListPositions({100, 50, 0}, 500, 7);
  const double ys[] = {48.75, 47.5, 46.25, 45, 43.75, 48.75, 47.5};
  ASSERT_EQ(at.size(), 7u);
  for (int j = 0; j < 7; ++j) {
    EXPECT_NEAR(at[j].x, j < 5 ? 100 : 100 + 500.0 / 35, 1e-9) << j;
    EXPECT_NEAR(at[j].y, ys[j], 1e-9) << j;
  }
}

class ParcelLabelsTest : public testing::ParcelDrawingTest {
 protected:
  // Keeps model-space order, which is why the tests can tell the label parts apart by index.
  std::vector<host::EntityPtr> OnLayer(const std::string& layer) {
    std::vector<host::EntityPtr> out;
    auto ms = doc->ModelSpace();
    for (int i = 0; i < ms->Count(); ++i)
      if (ms->Item(i)->Layer() == layer) out.push_back(ms->Item(i));
    return out;
  }
  host::EntityPtr WorkPoint(double x) {
    doc->Layers().Add("今后界址点");
    auto p = doc->ModelSpace()->AddPoint({x, -50, 0});
    p->SetLayer("今后界址点");
    return p;
  }
};

TEST_F(ParcelLabelsTest, LabelsTheParcelAndListsEvenASingleNumber) {
  doc->SetVariable("USERR1", 0.0);  // reads as 1:500
  doc->Layers().Add("mine");
  // A current layer that the command does not draw on makes a missing restore visible at the end.
  doc->SetActiveLayer(doc->Layers().Item("mine"));
  doc->TextStyles().Add("宋体");
  doc->SetVariable("TEXTSTYLE", std::string("Standard"));
  auto parcel =
      Parcel({0, 0, 40, 0, 40, 20, 0, 20}, "独有宗地", Items("甲经济合作社/乙经济合作社", {{2, "441302001JC00123"}}));
  // The upper-right corner of this line, (100, 50), is the corner the list is measured from.
  auto anchor = doc->ModelSpace()->AddLine({90, 40, 0}, {100, 50, 0});
  host::XDataArrays x;
  x.push(1001, std::string("SOUTH"));
  // The blanks around the code check that item 1 is trimmed before it is compared.
  x.push(1000, std::string(" 9990010 "));
  anchor->SetXData(x);
  auto kept = WorkPoint(0);
  ui.boxes.Queue(platform::Answer::No);
  ParcelLabels();

  // Asked before erasing the work points, and kept on No.
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_NE(ui.boxes.shown[0].text.find("1个点"), std::string::npos);
  EXPECT_TRUE(ui.boxes.shown[0].defaultSecond);
  EXPECT_FALSE(kept->Erased());

  const auto labels = OnLayer("注记类");
  ASSERT_EQ(labels.size(), 3u);
  // The last seven of the sixteen characters of "441302001JC00123".
  EXPECT_EQ(labels[0]->TextString(), "JC00123");
  EXPECT_EQ(labels[0]->Alignment(), host::Alignment::TopCenter);
  EXPECT_NEAR(labels[0]->TextAlignmentPoint().x, 20, 1e-9);
  // The rectangle's centroid is (20, 10). The number hangs from a point 0.2 below it and the owner
  // text stands on a point 0.2 above, so the bar runs between them.
  EXPECT_NEAR(labels[0]->TextAlignmentPoint().y, 9.8, 1e-9);
  EXPECT_DOUBLE_EQ(labels[0]->Height(), 1);
  EXPECT_EQ(labels[0]->Color(), 1);
  EXPECT_EQ(labels[1]->TextString(), "甲、乙经济合作社农民集体");
  EXPECT_EQ(labels[1]->Alignment(), host::Alignment::BottomCenter);
  EXPECT_NEAR(labels[1]->TextAlignmentPoint().y, 10.2, 1e-9);
  EXPECT_EQ(labels[1]->Color(), 7);
  const auto bar = labels[2]->Coordinates();
  ASSERT_EQ(bar.size(), 6u);  // an old-style polyline: x, y, z triples
  // The two vertices' x values average to the centroid's x, so the bar is centred on it.
  EXPECT_NEAR((bar[0] + bar[3]) / 2, 20, 1e-9);
  EXPECT_NEAR(bar[1], 10, 1e-9);
  EXPECT_GT(bar[3] - bar[0], 0);
  double startWidth = 0, endWidth = 0;
  labels[2]->GetWidth(0, startWidth, endWidth);
  EXPECT_NEAR(startWidth, 0.07, 1e-12);
  EXPECT_NEAR(endWidth, 0.07, 1e-12);

  // The list: one number, one line step below the anchor's corner.
  const auto list = OnLayer("TK");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->TextString(), "441302001JC00123");
  EXPECT_NEAR(list[0]->InsertionPoint().x, 100, 1e-9);
  // One step of 1.25 below the corner: 50 - 1.25.
  EXPECT_NEAR(list[0]->InsertionPoint().y, 48.75, 1e-9);

  // The current layer and text style are given back.
  EXPECT_EQ(doc->ActiveLayer()->Name(), "mine");
  EXPECT_EQ(host::VarToString(doc->GetVariable("TEXTSTYLE")), "Standard");
  EXPECT_EQ(parcel->Color(), host::kColorByLayer);
}

// The labels stand at the centroid GEOS gives, wherever the parcel lies.
class ParcelLabelsPlacesTest : public ParcelLabelsTest, public ::testing::WithParamInterface<testing::Place> {};

TEST_P(ParcelLabelsPlacesTest, TheLabelsStandAtTheCentroid) {
  const testing::Place& at = GetParam();
  doc->SetVariable("USERR1", 0.0);  // reads as 1:500
  // An irregular four-sided ring: its centroid is neither the middle of its extent nor the mean of
  // its corners, so such a shortcut would fail here.
  const std::vector<testing::V> ring = testing::Moved({{0, 0}, {41.3, 0}, {37.1, 23.7}, {3.9, 19.2}}, at);
  std::vector<double> xy;
  for (const testing::V& v : ring) xy.insert(xy.end(), {v.x, v.y});
  Parcel(xy, "独有宗地", Items("甲经济合作社", {{2, "441302001JC00124"}}));
  ParcelLabels();
  const auto labels = OnLayer("注记类");
  ASSERT_EQ(labels.size(), 3u);
  // The expected point comes from GEOS and not from OutlineCentroid, so an error in the latter
  // cannot cancel itself out.
  const host::Point3 c = testing::GeosCentroid(ring);
  EXPECT_NEAR(labels[0]->TextAlignmentPoint().x, c.x, 1e-6);
  EXPECT_NEAR(labels[0]->TextAlignmentPoint().y, c.y - 0.2, 1e-6);
  EXPECT_NEAR(labels[1]->TextAlignmentPoint().x, c.x, 1e-6);
  EXPECT_NEAR(labels[1]->TextAlignmentPoint().y, c.y + 0.2, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Places, ParcelLabelsPlacesTest, ::testing::ValuesIn(testing::kPlaces),
                         [](const ::testing::TestParamInfo<testing::Place>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ParcelLabelsTest, ErasesWorkPointsOnlyOnYesAndSkipsAParcelWithoutAPlace) {
  auto a = WorkPoint(0), b = WorkPoint(5);
  // The prefix must be stored before the run; taking it out turns "某市某区乙经济合作社" into the
  // "乙经济合作社农民集体" expected below.
  shell::WriteSetting("QiTa5", "某市某区");
  // A U-shaped parcel: its centroid lies outside it; Esc gives no place.
  auto u = Parcel({0, 0, 30, 0, 30, 20, 20, 20, 20, 5, 10, 5, 10, 20, 0, 20}, "林权宗地",
                  Items("某市某区甲经济合作社", {{2, "U1"}}));
  // A colour of its own shows whether the parcel gets it back after the place is refused.
  u->SetColor(3);
  auto p = Parcel({100, 0, 110, 0, 110, 10, 100, 10}, "相邻宗地", Items("某市某区乙经济合作社", {{2, "P1"}}));
  ui.boxes.Queue(platform::Answer::Yes);
  // Meant for the U, whose centroid (15, about 9.17) falls in its notch. The square's centroid
  // lies inside it, so no place is asked for there.
  user.Queue(Answer::EscKey());
  ParcelLabels();
  EXPECT_NE(ui.boxes.shown.at(0).text.find("2个点"), std::string::npos);
  EXPECT_TRUE(a->Erased());
  EXPECT_TRUE(b->Erased());
  EXPECT_EQ(user.Prompts().back(), "请输入注记位置：");
  EXPECT_EQ(u->Color(), 3);
  const auto labels = OnLayer("注记类");
  ASSERT_EQ(labels.size(), 3u);  // the second parcel's only
  EXPECT_EQ(labels[1]->TextString(), "乙经济合作社农民集体");
  EXPECT_TRUE(OnLayer("TK").empty());  // no anchor, no list
}

// A step that fails (on a locked layer) is skipped alone: the steps after it
// still run, so the label is still made, placed and coloured.
struct LockedCase {
  const char* name;
  std::vector<double> ring;  // the parcel, on "林权宗地"
  const char* locked;        // the layer locked before the run
  const char* labelsOn;      // where the three label parts end
  host::Point3 at;           // the label point
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages, not
// the bytes of the struct.
void PrintTo(const LockedCase& c, std::ostream* os) { *os << c.name; }

class ParcelLabelsLockedTest : public ParcelLabelsTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(ParcelLabelsLockedTest, AStepRefusedByALockedLayerLeavesTheRestOfTheLabel) {
  const LockedCase& c = GetParam();
  doc->SetVariable("USERR1", 0.0);  // reads as 1:500
  auto parcel = Parcel(c.ring, "林权宗地", Items("甲经济合作社", {{2, "441302001JC00125"}}));
  parcel->SetColor(3);
  // Locked only after the parcel has been made and coloured, since the lock would refuse those
  // changes too.
  doc->Layers().Add(c.locked)->SetLock(true);
  // Used only by the U. The rectangle's centroid lies inside, so its label goes to (20, 10) and
  // this answer stays in the queue.
  user.Queue(Answer::AtPoint({25, 12, 0}));
  ParcelLabels();

  EXPECT_EQ(parcel->Color(), 3);
  // Looked up on the layer where the parts end up: "TK" when the label layer is locked, as the
  // move is refused there.
  const auto labels = OnLayer(c.labelsOn);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->TextString(), "JC00125");
  EXPECT_EQ(labels[0]->Alignment(), host::Alignment::TopCenter);
  EXPECT_NEAR(labels[0]->TextAlignmentPoint().x, c.at.x, 1e-9);
  EXPECT_NEAR(labels[0]->TextAlignmentPoint().y, c.at.y - 0.2, 1e-9);
  EXPECT_EQ(labels[0]->Color(), 1);
  EXPECT_EQ(labels[1]->TextString(), "甲经济合作社农民集体");
  EXPECT_NEAR(labels[1]->TextAlignmentPoint().y, c.at.y + 0.2, 1e-9);
  EXPECT_EQ(labels[1]->Color(), 7);
  EXPECT_EQ(labels[2]->Color(), 7);
  double startWidth = 0, endWidth = 0;
  labels[2]->GetWidth(0, startWidth, endWidth);
  EXPECT_NEAR(startWidth, 0.07, 1e-12);
  EXPECT_NEAR(labels[2]->Coordinates().at(1), c.at.y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Locked, ParcelLabelsLockedTest,
    ::testing::Values(
        // The U's centroid lies outside: the parcel cannot be shown white,
        // and is still asked for its place and labelled there.
        LockedCase{
            "Parcel", {0, 0, 30, 0, 30, 20, 20, 20, 20, 5, 10, 5, 10, 20, 0, 20}, "林权宗地", "注记类", {25, 12, 0}},
        // The parts cannot go onto the label layer: they stay on the current
        // one, with their colours, alignment and the bar's width.
        LockedCase{"LabelLayer", {0, 0, 40, 0, 40, 20, 0, 20}, "注记类", "TK", {20, 10, 0}}),
    [](const ::testing::TestParamInfo<LockedCase>& info) { return std::string(info.param.name); });

TEST_F(ParcelLabelsTest, TheNumberListHoldsEveryLabelledParcelBeyondTwoHundred) {
  constexpr int kParcels = 205;
  for (int i = 0; i < kParcels; ++i) {
    // Twenty parcels to a row, 10 apart and 8 wide, so that none touch. The last, i = 204, starts
    // at (40, 100).
    const double x = 10.0 * (i % 20), y = 10.0 * (i / 20);
    Parcel({x, y, x + 8, y, x + 8, y + 8, x, y + 8}, "独有宗地", Items("甲", {{2, "N" + std::to_string(i + 1)}}));
  }
  // The corner (300, 150) lies clear of the grid, which ends at (198, 108).
  auto anchor = doc->ModelSpace()->AddLine({290, 140, 0}, {300, 150, 0});
  host::XDataArrays x;
  x.push(1001, std::string("SOUTH"));
  x.push(1000, std::string("9990010"));
  anchor->SetXData(x);
  ParcelLabels();

  EXPECT_EQ(OnLayer("注记类").size(), 3u * kParcels);
  const auto list = OnLayer("TK");
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kParcels));
  // Number 205 stands fifth in the 41st column.
  EXPECT_EQ(list.back()->TextString(), "N205");
  // Index 204 gives column 204 / 5 = 40 and row 204 % 5 = 4, hence 40 column widths to the right
  // and five steps of 1.25 down, at y = 143.75.
  EXPECT_NEAR(list.back()->InsertionPoint().x, 300 + 40 * 500.0 / 35, 1e-9);
  EXPECT_NEAR(list.back()->InsertionPoint().y, 150 - 5 * 1.25, 1e-9);
}

}  // namespace
}  // namespace dravik::parcel_geometry
