/*
 * Runs the whole approval command against a drawing held by the test fixture and checks the
 * written lines, the colours, the layers and the messages. A case draws polylines, queues the
 * user's pick with WillSelect, calls WriteLandApprovalFile and looks at the result. Islands have
 * to be drawn before the call but are not picked, since the command finds them in the drawing by
 * itself.
 */
#include "parcel_data/approval_commands.h"

#include <gtest/gtest.h>

#include "parcel_data/parcel_points_testutil.h"
#include "testsupport/files.h"

namespace dravik::parcel_data {
namespace {

class LandApprovalTest : public testing::ParcelPointsTest {
 protected:
  // The order is that of ProjectBoxes: box 0 gives the file name that Blocks reads back, box 4 the
  // use and box 17 the zone put before every east value.
  ProjectBoxes Defaults() const {
    return {"项目", "广州市萝岗区", "440116", "0", "商服、住宅", "1.2001", "0", "1.2001", "0",
            "1",    "0.2001",       "0",      "0", "0",          "0",      "0", "0",      "38"};
  }
  // A square of side s with its lower-left corner at (x, y), survey-sized.
  host::EntityPtr Square(double x, double y, double s) {
    // With these offsets the corner (10, 10) appears in a point line as 2500010.000 north and,
    // behind zone 38, 38500010.000 east.
    x += 500000;
    y += 2500000;
    return Lw({x, y, x + s, y, x + s, y + s, x, y + s}, true);
  }
  std::vector<std::string> Blocks() const {
    // The full head is 32 lines long, so the first parcel's header is block 0. Call this only
    // after a run that wrote the file, because the result of Lines is dereferenced directly.
    auto lines = *Lines("d:\\项目.txt");
    return std::vector<std::string>(lines.begin() + 32, lines.end());
  }
};

TEST_F(LandApprovalTest, NestedRingsOnlyOutermostIslandSubtracted) {
  auto a = Square(0, 0, 100);
  auto b = Square(10, 10, 50);
  auto c = Square(20, 20, 10);
  WillSelect({a});
  WriteLandApprovalFile(Defaults());
  const auto blocks = Blocks();
  // One header, five lines for the outer ring and five for the island, each ring's fifth line
  // repeating its first corner. The area is 1 - 0.25 = 0.7500 ha; subtracting the inner 100 square
  // metres as well would give 0.7400.
  ASSERT_EQ(blocks.size(), 1u + 5u + 5u);
  EXPECT_EQ(blocks[0], "5,0.7500,地块1,商服、住宅1,面,,,,@");
  EXPECT_EQ(blocks[6], "1,2,2500010.000,38500010.000");
  EXPECT_EQ(b->Color(), 3);
  EXPECT_EQ(c->Color(), 256);  // the island's own island is left alone
  EXPECT_EQ(Shown(), std::vector<std::string>{"D:\\项目.txt"});
  EXPECT_TRUE(doc->Layers().Item("外围界线"));
  EXPECT_TRUE(doc->Layers().Item("扣除界线"));
}

TEST_F(LandApprovalTest, BoundaryInsideAPickedOneIsItsIslandNotAParcel) {
  auto a = Square(0, 0, 100);
  auto b = Square(10, 10, 50);
  auto d = Square(300, 0, 20);
  // The inner square is picked first on purpose: it must drop out wherever it stands in the pick,
  // leaving a as parcel 1 and d, with 400 square metres, as parcel 2.
  WillSelect({b, a, d});
  WriteLandApprovalFile(Defaults());
  const auto blocks = Blocks();
  ASSERT_EQ(blocks.size(), 11u + 6u);
  EXPECT_EQ(blocks[0], "5,0.7500,地块1,商服、住宅1,面,,,,@");
  EXPECT_EQ(blocks[11], "5,0.0400,地块2,商服、住宅2,面,,,,@");
}

// The file's area agrees with GDAL's area of the parcel with its hole, both
// read from the saved drawing.
TEST_F(LandApprovalTest, AreaAgreesWithGdal) {
  auto a = Lw({500000, 2500000, 500130.5, 2500000, 500120, 2500090.25, 500000, 2500080}, true);
  // The hole measures 455 square metres, exactly 0.0455 ha, so rounding the island before
  // subtracting it cannot make the two areas differ.
  auto hole = Lw({500010, 2500010, 500040, 2500012, 500020, 2500041}, true);
  WillSelect({a});
  WriteLandApprovalFile(Defaults());
  const std::string header = Blocks()[0];
  const std::string written = header.substr(header.find(',') + 1, header.find(",地块") - header.find(',') - 1);

  const testsupport::TempDir dir("dravik-approval");
  SaveDxf(dir / "parcel.dxf");
  int status = -1;
  const std::string gdal =
      testsupport::RunOracle(DRAVIK_TEST_DATA_DIR "/parcel_oracle.py",
                             {"area", (dir / "parcel.dxf").string(), a->Handle(), hole->Handle()}, &status, true);
  ASSERT_EQ(status, 0) << gdal;
  EXPECT_EQ(written + "\n", gdal);
}

// Nothing is written and nothing changes colour when the boxes are refused,
// the pick is empty or a parcel's area comes out negative.
TEST_F(LandApprovalTest, FailedRunsLeaveNoFile) {
  struct Case {
    const char* name;
    int box;
    const char* text;
  };
  for (const Case& c : {Case{"bad name", 0, "a/b"}, Case{"empty name", 0, ""}, Case{"comma in use", 4, "商服,住宅"},
                        Case{"at in zone", 17, "3@8"}}) {
    SCOPED_TRACE(c.name);
    ProjectBoxes boxes = Defaults();
    boxes[c.box] = c.text;
    WriteLandApprovalFile(boxes);
  }
  // One message per refused case. The boxes are checked before the drawing is connected, so no
  // prompt appears either.
  EXPECT_EQ(ui.boxes.shown.size(), 4u);
  EXPECT_TRUE(user.Prompts().empty());

  WillSelect({});
  WriteLandApprovalFile(Defaults());
  EXPECT_FALSE(Exists("d:\\项目.txt"));

  auto outer = Square(0, 0, 10);
  auto i1 = Square(0.5, 0.5, 9);
  // Each of the two islands sticks out of the other, so neither counts as nested and both are
  // subtracted: 0.0100 - 0.0081 - 0.0083 = -0.0064 ha.
  auto i2 = Lw({500000.6, 2500000.4, 500009.6, 2500000.4, 500009.6, 2500009.6, 500000.6, 2500009.6}, true);
  WillSelect({outer});
  WriteLandApprovalFile(Defaults());
  EXPECT_FALSE(Exists("d:\\项目.txt"));
  EXPECT_EQ(ui.boxes.shown.back().text, "地块1扣除岛后面积为负数，请检查界线！未输出文件。");
  EXPECT_EQ(i1->Color(), 256);
  EXPECT_EQ(i2->Color(), 256);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(LandApprovalTest, RepeatedClosingVertexIsNotWrittenTwice) {
  Lw({500000, 2500000, 500010, 2500000, 500010, 2500010, 500000, 2500000});
  WillSelect({All("AcDbPolyline")[0]});
  ProjectBoxes boxes = Defaults();
  boxes[17] = " 38 ";
  WriteLandApprovalFile(boxes);
  const auto blocks = Blocks();
  // The fourth vertex equals the first and is dropped, so the header counts 3 + 1 points instead
  // of 5. The point lines carry the trimmed zone, while the head keeps the box's blanks.
  EXPECT_EQ(blocks, (std::vector<std::string>{"4,0.0050,地块1,商服、住宅1,面,,,,@", "1,1,2500000.000,38500000.000",
                                              "2,1,2500000.000,38500010.000", "3,1,2500010.000,38500010.000",
                                              "4,1,2500000.000,38500000.000"}));
  EXPECT_EQ((*Lines("d:\\项目.txt"))[28], "带号= 38 ");
}

}  // namespace
}  // namespace dravik::parcel_data
