// Image tiles by their kilometre grid position.
#include "drawing_tools/image_tiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing_tools/drawing_tools_testutil.h"
#include "drawing_tools/registration.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(TileFileName, JoinsFolderNorthEastAndFormat) {
  EXPECT_EQ(TileFileName("D:\\tiles", "2354.00", "543.00", "JPG"), "D:\\tiles\\2354.00-543.00.JPG");
  // A folder ending in a backslash keeps it and gets one more.
  EXPECT_EQ(TileFileName("E:\\", "2354.00", "543.00", "JPG"), "E:\\\\2354.00-543.00.JPG");
}

TEST(CellAt, RoundsDownToWholeKilometres) {
  struct Case {
    double x, y;
    long north, east;
  } cases[] = {{543250.7, 2354999.9, 2354, 543}, {543000, 2354000, 2354, 543}, {-0.5, -1000.5, -2, -1}};
  for (const auto& c : cases) {
    const GridCell cell = CellAt({c.x, c.y, 0});
    EXPECT_EQ(cell.north, c.north) << c.x << "," << c.y;
    EXPECT_EQ(cell.east, c.east) << c.x << "," << c.y;
  }
}

class TilesTest : public DrawingToolsTest {
 protected:
  void SetUp() override {
    DrawingToolsTest::SetUp();
    ui.settings.Write("Filepath", "D:\\tiles");
    ui.settings.Write("BmpFormat", "JPG");
  }
  // Insertion points and widths of the images, in creation order.
  std::vector<std::pair<host::Point3, double>> Images() const {
    std::vector<std::pair<host::Point3, double>> out;
    for (const auto& e : All("AcDbRasterImage")) {
      host::Point3 lo, hi;
      e->GetBoundingBox(lo, hi);
      out.push_back({e->InsertionPoint(), hi.x - lo.x});
    }
    return out;
  }
  std::string DrawOrderBack() const { return "DRAWorder\rP\r\rB\r"; }
};

TEST_F(TilesTest, PickedPointsAttachTheirCellsTilesThenSendImagesBack) {
  WriteImage("D:\\tiles\\2354.00-543.00.JPG");
  WriteImage("D:\\tiles\\2355.00-544.00.JPG");
  auto line = ms->AddLine({543100, 2354100, 0}, {543200, 2354200, 0});
  user.Queue({cad::Answer::AtPoint({543250.7, 2354999.9, 0}), cad::Answer::AtPoint({544001, 2355001, 0}),
              cad::Answer::EnterKey()});
  AddTilesAtPickedPoints();
  const auto images = Images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].first, (host::Point3{543000, 2354000, 0}));
  EXPECT_NEAR(images[0].second, 1000.0, 1e-6);  // a tile is one kilometre wide
  EXPECT_EQ(images[1].first, (host::Point3{544000, 2355000, 0}));
  EXPECT_THAT(Sent(), ElementsAre(DrawOrderBack()));
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("PALETTEOPAQUE")), 1);
  EXPECT_THAT(Prompts(), ElementsAre("\r\n图幅内点:", "\r\n图幅内点:", "\r\n图幅内点:"));
  // The images went behind the line drawn before them.
  for (const auto& image : All("AcDbRasterImage")) EXPECT_LT(Rank(image), Rank(line));
}

// 加入单幅图像 is one command: U takes back its pictures with their image
// definitions, and the drawing saved holds none (ezdxf agrees).
TEST_F(TilesTest, UTakesBackTheTilesWithTheirImageDefinitions) {
  RegisterDrawingToolsCommands();
  WriteImage("D:\\tiles\\2354.00-543.00.JPG");
  user.Queue({cad::Answer::AtPoint({543250.7, 2354999.9, 0}), cad::Answer::EnterKey()});
  Run("MaiFrm_Picture2");
  ASSERT_EQ(CountOf("AcDbRasterImage"), 1);
  doc->SendCommand("_u\r");
  EXPECT_EQ(CountOf("AcDbRasterImage"), 0);
  const testsupport::TempDir dir;
  SaveDxf(dir / "tiles.dxf");
  int status = 0;
  EXPECT_EQ(testsupport::RunOracle(DRAVIK_SOURCE_DIR "/cad/testdata/ezdxf_objects.py", {(dir / "tiles.dxf").string()},
                                   &status, true),
            "blocks [] groups [] images []\n");
}

TEST_F(TilesTest, MissingTileShowsTheFourLineBoxAndEnds) {
  user.Queue({cad::Answer::AtPoint({543250, 2354500, 0}), cad::Answer::AtPoint({543250, 2354500, 0})});
  AddTilesAtPickedPoints();
  EXPECT_THAT(Boxes(), ElementsAre("错误|" + MissingTileText()));
  EXPECT_EQ(CountOf("AcDbRasterImage"), 0);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_EQ(user.Pending(), 1u);  // no second point asked for
}

TEST_F(TilesTest, TilesOfTheRunStillGoBackWhenALaterTileIsMissing) {
  WriteImage("D:\\tiles\\2354.00-543.00.JPG");
  user.Queue({cad::Answer::AtPoint({543500, 2354500, 0}), cad::Answer::AtPoint({600500, 2354500, 0})});
  AddTilesAtPickedPoints();
  EXPECT_EQ(CountOf("AcDbRasterImage"), 1);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_THAT(Sent(), ElementsAre(DrawOrderBack()));
}

TEST_F(TilesTest, FolderEndingInABackslashStillFindsTheTile) {
  ui.settings.Write("Filepath", "E:\\");
  WriteImage("E:\\2354.00-543.00.JPG");
  user.Queue({cad::Answer::AtPoint({543500, 2354500, 0}), cad::Answer::EscKey()});
  AddTilesAtPickedPoints();
  EXPECT_EQ(CountOf("AcDbRasterImage"), 1);
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(TilesTest, RangeAttachesEveryCellRowByRow) {
  for (int n : {2354, 2355})
    for (int e : {543, 544, 545})
      WriteImage("D:\\tiles\\" + std::to_string(n) + ".00-" + std::to_string(e) + ".00.JPG");
  user.Queue({cad::Answer::AtPoint({543900, 2354100, 0}), cad::Answer::AtPoint({545100, 2355900, 0})});
  AddTilesOverRange();
  std::vector<host::Point3> at;
  for (const auto& [p, w] : Images()) at.push_back(p);
  EXPECT_THAT(at, ElementsAre(host::Point3{543000, 2354000, 0}, host::Point3{544000, 2354000, 0},
                              host::Point3{545000, 2354000, 0}, host::Point3{543000, 2355000, 0},
                              host::Point3{544000, 2355000, 0}, host::Point3{545000, 2355000, 0}));
  EXPECT_THAT(Prompts(), ElementsAre("左下角：", "右上角："));
  EXPECT_THAT(Sent(), ElementsAre(DrawOrderBack()));
}

TEST_F(TilesTest, RangeCases) {
  WriteImage("D:\\tiles\\2354.00-543.00.JPG");
  struct Case {
    host::Point3 lower, upper;
    int images;
    bool errorBox;
  } cases[] = {
      {{543100, 2354100, 0}, {543900, 2354900, 0}, 1, false},  // both corners in one cell
      {{543100, 2354100, 0}, {542900, 2354900, 0}, 0, true},   // upper right west of the lower left cell
      {{543100, 2354100, 0}, {543900, 2353900, 0}, 0, true},   // south of it
      {{543100, 2354100, 0}, {546100, 2354900, 0}, 1, false},  // missing cells passed over
  };
  for (const auto& c : cases) {
    for (auto& e : All("AcDbRasterImage")) e->Delete();
    ui.boxes.shown.clear();
    user.Queue({cad::Answer::AtPoint(c.lower), cad::Answer::AtPoint(c.upper)});
    AddTilesOverRange();
    EXPECT_EQ(CountOf("AcDbRasterImage"), c.images) << c.upper.x;
    EXPECT_EQ(Boxes(),
              c.errorBox ? std::vector<std::string>{"错误|左下角和右上角选择错误。"} : std::vector<std::string>{})
        << c.upper.x;
  }
}

TEST_F(TilesTest, ALargeRangeIsAskedAboutAndEscStopsIt) {
  WriteImage("D:\\tiles\\2354.00-543.00.JPG");
  // A corner snapped near the origin: millions of cells.
  const host::Point3 lower{543100, 2354100, 0}, far{1543100, 2354100 + 20000, 0};
  user.Queue({cad::Answer::AtPoint(lower), cad::Answer::AtPoint(far)});
  ui.boxes.Queue(platform::Answer::No);
  AddTilesOverRange();
  EXPECT_THAT(Boxes(), ElementsAre("提示|所选范围共有21021个图幅，是否全部插入？"));
  EXPECT_EQ(CountOf("AcDbRasterImage"), 0);

  // Yes, then Esc at the third cell: the first tile stays, sent back.
  ui.boxes.shown.clear();
  user.Queue({cad::Answer::AtPoint(lower), cad::Answer::AtPoint(far)});
  ui.boxes.Queue(platform::Answer::Yes);
  ui.keys.PressEscAtPoll(ui.keys.polls() + 3);
  AddTilesOverRange();
  EXPECT_THAT(Boxes(), ElementsAre("提示|所选范围共有21021个图幅，是否全部插入？", "提示|被用户中断！"));
  EXPECT_EQ(CountOf("AcDbRasterImage"), 1);
  EXPECT_THAT(Sent(), ElementsAre(DrawOrderBack()));

  // 20 x 20 cells are attached without a question.
  ui.boxes.shown.clear();
  user.Queue({cad::Answer::AtPoint(lower), cad::Answer::AtPoint({lower.x + 19000, lower.y + 19000, 0})});
  AddTilesOverRange();
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(TilesTest, RangeWithoutTheImageFolderSaysSo) {
  ui.settings.Write("Filepath", "D:\\nowhere");
  user.Queue({cad::Answer::AtPoint({543100, 2354100, 0}), cad::Answer::AtPoint({543900, 2354900, 0})});
  AddTilesOverRange();
  EXPECT_THAT(Boxes(), ElementsAre("错误|图像目录不存在：D:\\nowhere\r\n请先设定图像所在的目录。"));
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(TilesTest, RangeCancelledAtACornerAttachesNothing) {
  WriteImage("D:\\tiles\\2354.00-543.00.JPG");
  user.Queue({cad::Answer::AtPoint({543100, 2354100, 0}), cad::Answer::EscKey()});
  AddTilesOverRange();
  EXPECT_EQ(CountOf("AcDbRasterImage"), 0);
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(TilesTest, ListFileAttachesItsTilesVerbatim) {
  WriteImage("D:\\tiles\\2354.25-543.50.JPG");
  WriteImage("D:\\tiles\\2355.00-543.00.JPG");
  WriteFile("D:\\list.txt", {"2354.25 , 543.50", "", "2355.00,543.00,extra"});
  ui.files.QueueSave("D:\\list.txt");
  AddTilesFromListFile();
  std::vector<host::Point3> at;
  for (const auto& [p, w] : Images()) at.push_back(p);
  // The blank line names no tile.
  EXPECT_THAT(at, ElementsAre(host::Point3{543500, 2354250, 0}, host::Point3{543000, 2355000, 0}));
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_THAT(Sent(), IsEmpty());  // the list leaves the draw order alone
}

TEST_F(TilesTest, ListFileStopsAtAMissingTileOrABadLine) {
  WriteImage("D:\\tiles\\2354.00-543.00.JPG");
  struct Case {
    std::vector<std::string> lines;
    std::string box;
  } cases[] = {
      {{"2354.00,543.00", "2356.00,543.00", "2354.00,543.00"}, "提示|文件不存在！D:\\tiles\\2356.00-543.00.JPG"},
      {{"2354.00,543.00", "2354.00", "2354.00,543.00"}, "提示|第2行不是“北,东”两个公里数：2354.00"},
      {{"2354.00,543.00", "北,543.00"}, "提示|第2行不是“北,东”两个公里数：北,543.00"},
  };
  for (const auto& c : cases) {
    for (auto& e : All("AcDbRasterImage")) e->Delete();
    ui.boxes.shown.clear();
    WriteFile("D:\\list.txt", c.lines);
    ui.files.QueueSave("D:\\list.txt");
    AddTilesFromListFile();
    EXPECT_EQ(CountOf("AcDbRasterImage"), 1) << c.box;  // the tiles before stay
    EXPECT_THAT(Boxes(), ElementsAre(c.box));
  }
}

TEST_F(TilesTest, ListFileCancelled) {
  ui.files.QueueSaveCancel();
  AddTilesFromListFile();
  EXPECT_THAT(Boxes(), ElementsAre("提示|任务取消！"));
}

TEST_F(TilesTest, DroppedFileGoesToTheViewCentre) {
  WriteImage("D:\\photos\\a.png", 10, 5);
  WriteImage("D:\\photos\\b.png");
  session->ZoomCenter({500100, 2500200, 0}, 300);
  AttachDroppedImage({ui.Native("D:\\photos\\a.png").string(), ui.Native("D:\\photos\\b.png").string()});
  const auto images = Images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].first, (host::Point3{500100, 2500200, 0}));
  EXPECT_NEAR(images[0].second, kDroppedImageScale, 1e-6);
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(TilesTest, NoCadRunning) {
  server.Stop();
  AttachDroppedImage({"D:\\photos\\a.png"});
  AddTilesAtPickedPoints();
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0], "错误|AutoCAD没有运行或版本不符合！\r\n本功能需先启动AutoCAD系统");
  EXPECT_EQ(Boxes()[1], "提示|" + host::NotRunningText());
}

}  // namespace
}  // namespace dravik::drawing_tools
