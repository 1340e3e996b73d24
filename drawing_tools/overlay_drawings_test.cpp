// Data-folder overlay drawings.
#include "drawing_tools/overlay_drawings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing_tools/drawing_tools_testutil.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(OverlayCommands, Strings) {
  EXPECT_EQ(OverlayInsertCommand("D:\\data\\图幅接合表（调查表）.dwg", true),
            "-insert\r*D:\\data\\图幅接合表（调查表）.dwg\r0,0\r1\r0\r");
  EXPECT_EQ(OverlayInsertCommand("D:\\data\\地籍区文件.dwg", false), "-insert\r*D:\\data\\地籍区文件.dwg\r0,0\r\r\r");
  // A blank would end the answer: the whole answer is quoted.
  EXPECT_EQ(OverlayInsertCommand("D:\\my data\\地籍区文件.dwg", false),
            "-insert\r\"*D:\\my data\\地籍区文件.dwg\"\r0,0\r\r\r");
  EXPECT_EQ(OverlayWriteCommand("D:\\data\\制图界址点.dwg", false), "-wblock D:\\data\\制图界址点.dwg\r\r0,0\rp\r\r");
  EXPECT_EQ(OverlayWriteCommand("D:\\data\\制图界址点.dwg", true), "-wblock D:\\data\\制图界址点.dwg\rY\r\r0,0\rp\r\r");
}

class OverlayTest : public DrawingToolsTest {
 protected:
  void SetUp() override {
    DrawingToolsTest::SetUp();
    ui.settings.Write("ProgramSeting", "D:\\data");
  }
};

TEST_F(OverlayTest, EachDrawingIsInsertedExplodedAtItsOwnCoordinates) {
  struct Case {
    void (*command)();
    const char* file;
    const char* tail;
  } cases[] = {
      {InsertSheetIndexDrawing, kSheetIndexDwg, "\r0,0\r1\r0\r"},
      {InsertDistrictDrawing, kDistrictDwg, "\r0,0\r\r\r"},
      {[] { BoundaryPointDrawingMouseDown(1); }, kBoundaryPointDwg, "\r0,0\r\r\r"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = std::string("D:\\data\\") + c.file;
    WriteDrawing(path, 500000 + n, 2500000, 500010 + n, 2500010);
    c.command();
    EXPECT_EQ(Sent().back(), "-insert\r*" + path + c.tail);
    const auto lines = All("AcDbLine");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n + 1));
    EXPECT_EQ(lines.back()->StartPoint(), At(n, 0));
    EXPECT_EQ(Filedia(), 1);
    ++n;
  }
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(OverlayTest, MissingDrawingShowsOneBoxAndSendsNothing) {
  ui.settings.Write("ProgramSeting", "C:\\");
  InsertDistrictDrawing();
  EXPECT_THAT(Boxes(), ElementsAre("错误|无法找到“地籍区文件.dwg”，请确认目录是否正确。\r文件应该存放在工作目录下。"));
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_EQ(Filedia(), 1);
  // The path with the first-run folder has two separators after the drive.
  EXPECT_EQ(DataFolderPath(kDistrictDwg), "C:\\\\地籍区文件.dwg");
}

TEST_F(OverlayTest, LayerWriterWritesTheLayerAndReportsSuccess) {
  auto a = Line("JZD");
  auto b = Line("JZD", 20);
  auto other = Line("dlss", 40);
  user.Queue(cad::Answer::Pick(a->Handle()));
  BoundaryPointDrawingMouseDown(2);
  const std::string path = "D:\\data\\制图界址点.dwg";
  EXPECT_THAT(Sent(), ElementsAre("-wblock " + path + "\r\r0,0\rp\r\r", "_U\r"));
  EXPECT_TRUE(Exists(path));
  EXPECT_THAT(Boxes(), ElementsAre("提示|创建文件：" + path + "成功！"));
  EXPECT_NE(Fresh(other), nullptr);
  EXPECT_EQ(ms->Count(), 3);  // the written layer stays in the drawing

  // Present now: the replacement is confirmed.
  auto c = Line("JZD", 60);
  user.Queue(cad::Answer::Pick(c->Handle()));
  BoundaryPointDrawingMouseDown(2);
  EXPECT_EQ(Sent()[Sent().size() - 2], "-wblock " + path + "\rY\r\r0,0\rp\r\r");
  EXPECT_EQ(ms->Count(), 4);
  EXPECT_EQ(Filedia(), 1);
}

TEST_F(OverlayTest, LayerWriterReportsAFailedWrite) {
  // The data folder does not exist: the CAD cannot write there... unless it
  // makes the folder; a folder name that is a file cannot be made.
  WriteFile("D:\\blocked", {"x"});
  ui.settings.Write("ProgramSeting", "D:\\blocked");
  auto a = Line("JZD");
  user.Queue(cad::Answer::Pick(a->Handle()));
  BoundaryPointDrawingMouseDown(2);
  EXPECT_THAT(Boxes(), ElementsAre("错误|创建文件：D:\\blocked\\制图界址点.dwg失败！"));
}

TEST_F(OverlayTest, LayerWriterWithNothingSelectedIsSilent) {
  user.Queue(cad::Answer::EscKey());
  BoundaryPointDrawingMouseDown(2);
  BoundaryPointDrawingMouseDown(4);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_THAT(Boxes(), IsEmpty());
}

}  // namespace
}  // namespace dravik::drawing_tools
