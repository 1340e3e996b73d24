// Sheet frames, print frames, sheet-number and serial-number labels, and
// the rectangle command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cass_aids/cass_aids_testutil.h"
#include "cass_aids/frame_commands.h"

namespace dravik::cass_aids {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- the grid and the labels ------------------------------------------------------------

TEST(SheetCellCorner, CellsOfTheGrid) {
  struct Case {
    double x, y, x0, y0;
  };
  const Case cases[] = {
      {-10, 5, -250, 0},
      {500, 400, 500, 400},  // on a grid line: the cell right of and above it
      {499.9, 399.9, 250, 200},
      {500123.4, 2500321.5, 500000, 2500200},
      {-0.001, -0.001, -250, -200},
  };
  for (const Case& c : cases) EXPECT_EQ(SheetCellCorner(c.x, c.y), (host::Point3{c.x0, c.y0, 0})) << c.x << "," << c.y;
}

TEST(PrintFrameGrid, ColumnsAndRows) {
  struct Case {
    host::Point3 p1, p2;
    double w, h;
    long columns, rows;
  };
  const Case cases[] = {
      {{0, 0, 0}, {800, 285, 0}, 400, 285, 3, 2},  // exact multiples get one more
      {{0, 0, 0}, {799, 284, 0}, 400, 285, 2, 1},
      {{0, 0, 0}, {0, 500, 0}, 400, 285, 1, 2},     // straight above: one column
      {{0, 0, 0}, {-500, 100, 0}, 400, 285, 0, 1},  // left of the first corner
      {{0, 0, 0}, {800, -300, 0}, 400, 285, 3, 0},
      {{0, 0, 0}, {800, 800, 0}, 0, 285, 0, 0},  // no frame size
      {{0, 0, 0}, {800, 800, 0}, -400, 285, 0, 0},
  };
  for (const Case& c : cases) {
    const FrameGrid g = PrintFrameGrid(c.p1, c.p2, c.w, c.h);
    EXPECT_EQ(g.columns, c.columns) << c.p2.x << " " << c.w;
    EXPECT_EQ(g.rows, c.rows) << c.p2.y << " " << c.h;
  }
}

TEST(PaperSize, Table) {
  EXPECT_EQ(PaperSize(1, "N")->w, 400);
  EXPECT_EQ(PaperSize(1, "")->h, 285);
  EXPECT_EQ(PaperSize(1, "y")->w, 285);
  EXPECT_EQ(PaperSize(2, "Y")->h, 279);
  EXPECT_EQ(PaperSize(2, "yes")->w, 279);  // only Y or y swaps
  EXPECT_EQ(PaperSize(3, "N"), std::nullopt);
  EXPECT_EQ(PaperSize(1.5, "N"), std::nullopt);
}

TEST(Labels, SheetAndSerialTexts) {
  EXPECT_EQ(SheetLabel(500000, 2500200), "2500.20-500.00");
  EXPECT_EQ(SheetLabel(499875, 2499800), "2499.80-499.88");
  EXPECT_EQ(SerialText(7), "7");
  EXPECT_EQ(SerialText(0.5), ".5");
  EXPECT_EQ(SerialText(-0.5), "-.5");
  EXPECT_EQ(SerialText(12.25), "12.25");
}

// ---- 加250*200图框 ----------------------------------------------------------------------

class FrameCommandTest : public CassAidsTest {
 protected:
  // The frames drawn (old-style polylines), as their vertex lists.
  std::vector<std::vector<double>> Frames() const {
    std::vector<std::vector<double>> out;
    for (const auto& e : All("AcDb2dPolyline")) out.push_back(e->Coordinates());
    return out;
  }
};

TEST_F(FrameCommandTest, SheetFramesAroundPickedPointsUntilEsc) {
  user.Queue({cad::Answer::AtPoint(At(123.4, 321.5)), cad::Answer::AtPoint(At(200, 350)),
              cad::Answer::AtPoint(At(-10, 5)), cad::Answer::EscKey()});
  Run("FCK_CASS编图_加入图幅外框");
  const std::vector<double> cell = FrameVertices(500000, 2500200, 250, 200);
  EXPECT_THAT(Frames(), ElementsAre(cell, cell, FrameVertices(499750, 2500000, 250, 200)));
  for (const auto& e : All("AcDb2dPolyline")) EXPECT_TRUE(e->Closed());
  EXPECT_THAT(Prompts(), ElementsAre("\r\n图幅内点:", "\r\n图幅内点:", "\r\n图幅内点:", "\r\n图幅内点:"));
  EXPECT_THAT(ui.boxes.shown, IsEmpty());
}

// ---- 生成打印图框 -----------------------------------------------------------------------

TEST_F(FrameCommandTest, PrintFramesAtTheDefaults) {
  doc->Layers().Add("dgx");
  doc->SetActiveLayer(doc->Layers().Item("dgx"));
  user.Queue({cad::Answer::EnterKey(), cad::Answer::EnterKey(), cad::Answer::EnterKey(), cad::Answer::AtPoint(At(0, 0)),
              cad::Answer::AtPoint(At(800, 100))});
  Run("FCK_CASS编图_生成打印图框");
  // Columns first, then rows within a column.
  EXPECT_THAT(Frames(), ElementsAre(FrameVertices(At(0, 0).x, At(0, 0).y, 400, 285),
                                    FrameVertices(At(400, 0).x, At(400, 0).y, 400, 285),
                                    FrameVertices(At(800, 0).x, At(800, 0).y, 400, 285)));
  for (const auto& e : All("AcDb2dPolyline")) {
    EXPECT_TRUE(e->Closed());
    EXPECT_EQ(e->Layer(), "0");
  }
  EXPECT_THAT(Prompts(), ElementsAre("请选择纸张[<1>.A3 <2>.A4 <3>.自定义纸张大小]/<1>:", "是否反向[Y/N]<N>:",
                                     "请输入打印的比例尺分母[1000]:", "\r\n点取所打印范围的左下角:",
                                     "\r\n点取所打印范围的右上角:"));
}

TEST_F(FrameCommandTest, PrintFrameSizesFromTheAnswers) {
  struct Case {
    std::vector<cad::Answer> sizeAnswers;
    double w, h;
  };
  using A = cad::Answer;
  const std::vector<Case> cases = {
      {{A::Typed("1"), A::Typed("N"), A::Typed("500")}, 200, 142.5},
      {{A::Typed("2"), A::Typed("y"), A::Typed("2000")}, 402, 558},
      {{A::Typed("2"), A::EscKey(), A::EscKey()}, 279, 201},
      {{A::Typed("3"), A::Typed("100"), A::Typed("50")}, 100, 50},
  };
  for (const Case& c : cases) {
    for (const auto& a : c.sizeAnswers) user.Queue(a);
    user.Queue({A::AtPoint(At(0, 0)), A::AtPoint(At(1, 1))});
    Run("FCK_CASS编图_生成打印图框");
    const auto frames = Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), FrameVertices(At(0, 0).x, At(0, 0).y, c.w, c.h)) << c.w;
  }
  EXPECT_EQ(Frames().size(), cases.size());
}

TEST_F(FrameCommandTest, PrintFramesThatCannotBeDrawn) {
  using A = cad::Answer;
  const std::string paper = "请选择纸张[<1>.A3 <2>.A4 <3>.自定义纸张大小]/<1>:", reverse = "是否反向[Y/N]<N>:",
                    scale = "请输入打印的比例尺分母[1000]:", across = "请输入横向长度:", up = "请输入纵向长度:",
                    lower = "\r\n点取所打印范围的左下角:", upper = "\r\n点取所打印范围的右上角:";
  struct Case {
    const char* what;
    std::vector<A> answers;
    std::vector<std::string> prompts;
  };
  const Case cases[] = {
      {"an unknown paper: no size",
       {A::Typed("4"), A::AtPoint(At(0, 0)), A::AtPoint(At(800, 800))},
       {paper, lower, upper}},
      {"a denominator of 0",
       {A::Typed("1"), A::Typed("N"), A::Typed("0"), A::AtPoint(At(0, 0)), A::AtPoint(At(800, 800))},
       {paper, reverse, scale, lower, upper}},
      {"an empty custom length",
       {A::Typed("3"), A::EnterKey(), A::Typed("50"), A::AtPoint(At(0, 0)), A::AtPoint(At(800, 800))},
       {paper, across, up, lower, upper}},
      {"the first corner cancelled: nowhere to draw",
       {A::EnterKey(), A::EnterKey(), A::EnterKey(), A::EscKey(), A::AtPoint(At(800, 800))},
       {paper, reverse, scale, lower, upper}},
  };
  for (const Case& c : cases) {
    const std::size_t asked = Prompts().size();
    for (const A& a : c.answers) user.Queue(a);
    Run("FCK_CASS编图_生成打印图框");
    const std::vector<std::string> prompts = Prompts();
    EXPECT_EQ(std::vector<std::string>(prompts.begin() + static_cast<long>(asked), prompts.end()), c.prompts) << c.what;
    EXPECT_EQ(user.Pending(), 0u) << c.what;
    user.DropPending();
    EXPECT_THAT(Frames(), IsEmpty()) << c.what;
    EXPECT_THAT(ui.boxes.shown, IsEmpty()) << c.what;
  }
}

TEST_F(FrameCommandTest, PrintFramesWithTheSecondCornerCancelledDrawOne) {
  using A = cad::Answer;
  user.Queue({A::EnterKey(), A::EnterKey(), A::EnterKey(), A::AtPoint(At(0, 0)), A::EscKey()});
  Run("FCK_CASS编图_生成打印图框");
  EXPECT_THAT(Frames(), ElementsAre(FrameVertices(At(0, 0).x, At(0, 0).y, 400, 285)));
}

TEST_F(FrameCommandTest, TooManyPrintFramesAreRefused) {
  using A = cad::Answer;
  user.Queue({A::Typed("3"), A::Typed("0.01"), A::Typed("0.01"), A::AtPoint(At(0, 0)), A::AtPoint(At(100, 100))});
  Run("FCK_CASS编图_生成打印图框");
  EXPECT_THAT(Frames(), IsEmpty());
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
}

// ---- 注记图号 -----------------------------------------------------------------------------

TEST_F(FrameCommandTest, SheetNumbersWrittenIntoEachSelectedFrame) {
  doc->Layers().Add("tk");
  doc->SetActiveLayer(doc->Layers().Item("tk"));
  Rectangle(0, 200, 250, 200);
  ms->AddPolyline(FrameVertices(499750, 2500000, 250, 200));
  user.Queue(cad::Answer::WindowSel(At(-300, -10), At(300, 500)));
  Run("FCK_CASS编图_注记图号");
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->TextString(), "2500.20-500.00");
  EXPECT_EQ(texts[0]->InsertionPoint(), At(25, 290));
  EXPECT_EQ(texts[1]->TextString(), "2500.00-499.75");
  for (const auto& t : texts) {
    EXPECT_EQ(t->Height(), 20);
    EXPECT_DOUBLE_EQ(t->ScaleFactor(), 0.8);
    EXPECT_EQ(t->Color(), 4);
    EXPECT_EQ(t->Layer(), "tk");
  }
  EXPECT_THAT(Printed(), Contains("程序运行结束"));
}

TEST_F(FrameCommandTest, SheetNumbersOfNothingStillEnd) {
  user.Queue(cad::Answer::EscKey());
  Run("FCK_CASS编图_注记图号");
  EXPECT_THAT(All("AcDbText"), IsEmpty());
  EXPECT_THAT(Printed(), Contains("程序运行结束"));
}

// ---- 注记序号 -----------------------------------------------------------------------------

TEST_F(FrameCommandTest, SerialNumbersFromTheStartValue) {
  user.Queue({cad::Answer::Typed("7"), cad::Answer::AtPoint(At(0, 0)), cad::Answer::AtPoint(At(100, 0)),
              cad::Answer::AtPoint(At(200, 0)), cad::Answer::EscKey()});
  Run("FCK_CASS编图_注记序号");
  std::vector<std::string> values;
  for (const auto& t : All("AcDbText")) {
    values.push_back(t->TextString());
    EXPECT_EQ(t->Height(), 60);
  }
  EXPECT_THAT(values, ElementsAre("7", "8", "9"));
  EXPECT_EQ(All("AcDbText")[1]->InsertionPoint(), At(100, 0));
  EXPECT_EQ(Prompts().front(), "\r\n请输入初始值:");
  EXPECT_EQ(Prompts().back(), "\r\n注记的位置:");
}

TEST_F(FrameCommandTest, SerialNumbersAboveTheLimitPlaceNothing) {
  user.Queue(cad::Answer::Typed("1000001"));
  Run("FCK_CASS编图_注记序号");
  EXPECT_THAT(All("AcDbText"), IsEmpty());
  EXPECT_THAT(Prompts(), ElementsAre("\r\n请输入初始值:"));
}

// ---- 绘正四边形 ---------------------------------------------------------------------------

TEST_F(FrameCommandTest, RectangleIsTheCadsOwnCommand) {
  user.Queue({cad::Answer::AtPoint(At(0, 0)), cad::Answer::AtPoint(At(30, 20))});
  Run("FCK_shujuchuli_duobianxing");
  EXPECT_THAT(Sent(), ElementsAre("rectang\r\n"));
  EXPECT_EQ(Count(), 1);
}

}  // namespace
}  // namespace dravik::cass_aids
