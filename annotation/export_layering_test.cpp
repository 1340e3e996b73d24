// The export of annotation strings with their counts and the numeric
// layering.
#include "annotation/export_layering.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/annotation_testutil.h"
#include "annotation/registration.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"

namespace dravik::annotation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(TextTally, Cases) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"A", "B", "A", "A", "B"}, {"A,3", "B,2"}},
      {{" A", "A"}, {" A,2"}},
      {{"A", " A"}, {"A,2"}},
      {{"a", "A"}, {"a,1", "A,1"}},
      {{"1,2"}, {"1,2,1"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    TextTally tally;
    for (const auto& t : c.texts) tally.Add(t);
    EXPECT_EQ(tally.ReportLines(), c.lines);
  }
}

TEST(TextTally, FullTallyLeavesLaterStringsOut) {
  TextTally tally;
  for (int i = 0; i < 10002; ++i) tally.Add("注" + std::to_string(i));
  tally.Add("注0");
  const auto lines = tally.ReportLines();
  ASSERT_EQ(lines.size(), 10001u);
  EXPECT_EQ(lines.front(), "注0,2");
  EXPECT_EQ(lines.back(), "注10000,1");
}

TEST(StartsWithDigit, AsciiDigitsAfterBlanks) {
  for (const char* yes : {"3号楼", "12", " 7", "0"}) EXPECT_TRUE(StartsWithDigit(yes)) << yes;
  for (const char* no : {"A12", "第1号", "   ", "", "１号"}) EXPECT_FALSE(StartsWithDigit(no)) << no;
}

class ExportTest : public AnnotationTest {};

TEST_F(ExportTest, ReportListsStringsWithCountsAndOpensInNotepad) {
  auto a = Text("zj", "东江", 0, 0);
  auto b = Text("zj", "人民路", 10, 0);
  auto c = Text("zj", " 东江 ", 20, 0);
  Polyline("zj", 5, 5);
  user.Queue(cad::Answer::WindowSel(At(-50, -50), At(100, 100)));
  ExportAnnotationStrings();
  EXPECT_EQ(Bytes("d:\\watch.txt"), GbkLines({"东江,2", "人民路,1"}));
  ASSERT_EQ(ui.launcher.texts.size(), 1u);
  EXPECT_EQ(ui.launcher.texts[0].file, ui.Native("d:\\watch.txt"));
  EXPECT_EQ(a->Layer(), "zj");  // the drawing is not changed
}

TEST_F(ExportTest, EmptySelectionWritesAnEmptyReportAndShowsIt) {
  WriteFile("d:\\watch.txt", {"旧报告"});
  user.Queue(cad::Answer::EscKey());
  ExportAnnotationStrings();
  EXPECT_EQ(Bytes("d:\\watch.txt"), "");
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

// A report that cannot be written is said so, and no old report is shown
// in its place.
TEST_F(ExportTest, UnwritableReportIsReportedNotShown) {
  std::filesystem::create_directories(ui.Native("d:\\watch.txt"));  // a folder where the file should be
  WillSelect({Text("zj", "A")});
  ExportAnnotationStrings();
  EXPECT_TRUE(ui.launcher.texts.empty());
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "错误");
  EXPECT_THAT(ui.boxes.shown[0].text, ::testing::StartsWith("无法写入报告文件:d:\\watch.txt"));
}

class NumericLayeringTest : public AnnotationTest {};

TEST_F(NumericLayeringTest, TextsBeginningWithADigitMove) {
  auto a = Text("zj", "3号楼", 0, 0);
  auto b = Text("zj", "12", 10, 0);
  auto c = Text("zj", " 7", 20, 0);
  auto d = Text("zj", "A12", 30, 0);
  auto e = Text("zj", "第1号", 40, 0);
  auto f = Text("zj", "   ", 50, 0);
  auto g = Text("zj", "１号", 60, 0);
  WillSelect({a, b, c, d, e, f, g});
  NumericLayering();
  for (const auto& t : {a, b, c}) EXPECT_EQ(t->Layer(), "NumZJ") << t->TextString();
  for (const auto& t : {d, e, f, g}) EXPECT_EQ(t->Layer(), "zj") << t->TextString();
  EXPECT_THAT(Printed(), ElementsAre("程序已完成！"));
  EXPECT_TRUE(HasLayer("LAY"));
}

// Run as the menu runs it, the layering is one step of the drawing's undo
// with the layers it made: after an ERASE, U takes back the layering alone
// (its layers go, the texts go back), and the next U the ERASE.
TEST_F(NumericLayeringTest, OneUTakesBackTheLayeringWithItsLayers) {
  RegisterAnnotationCommands();
  auto a = Text("zj", "12", 0, 0);
  auto b = Text("zj", "3号楼", 10, 0);
  auto gone = Text("zj", "7", 20, 0);
  // The drawing as saved, less the header, whose handle seed only grows.
  auto drawing = [&] {
    const std::string dxf = cad::writeDxfString(server.Session()->ActiveState()->db());
    return dxf.substr(dxf.find("CLASSES"));
  };
  doc->SendCommand("regen\r");
  const std::string start = drawing(), goneHandle = gone->Handle();
  doc->SendCommand("erase\r(handent \"" + goneHandle + "\")\r\r");
  const std::string erased = drawing();
  WillSelect({a, b});
  Run("MAPcheck_autocad_zj_szfcnumzj");
  ASSERT_EQ(a->Layer(), "NumZJ");

  doc->SendCommand("u\r");
  EXPECT_EQ(user.Transcript().back(), "已放弃: MAPcheck_autocad_zj_szfcnumzj");
  EXPECT_FALSE(HasLayer("NumZJ"));
  EXPECT_FALSE(HasLayer("LAY"));
  EXPECT_EQ(a->Layer(), "zj");
  EXPECT_TRUE(gone->Erased()) << "the ERASE before stays";
  EXPECT_EQ(drawing(), erased);
  doc->SendCommand("u\r");
  EXPECT_EQ(user.Transcript().back(), "已放弃: ERASE");
  EXPECT_EQ(doc->HandleToObject(goneHandle)->TextString(), "7");
  EXPECT_EQ(drawing().size(), start.size()) << "the drawing as it started, the text now the newest";
}

TEST_F(NumericLayeringTest, EmptySelectionStillMakesTheLayersAndSaysDone) {
  user.Queue(cad::Answer::EscKey());
  NumericLayering();
  EXPECT_TRUE(HasLayer("LAY"));
  EXPECT_TRUE(HasLayer("NumZJ"));
  EXPECT_THAT(Printed(), ElementsAre("程序已完成！"));
}

TEST_F(NumericLayeringTest, EscStopsWithoutTheClosingNotice) {
  auto a = Text("zj", "1", 0, 0);
  auto b = Text("zj", "2", 10, 0);
  auto c = Text("zj", "3", 20, 0);
  WillSelect({a, b, c});
  ui.keys.PressEscAtPoll(2);
  NumericLayering();
  EXPECT_EQ(a->Layer(), "NumZJ");
  EXPECT_EQ(b->Layer(), "zj");
  EXPECT_EQ(c->Layer(), "zj");
  EXPECT_THAT(Printed(), IsEmpty());
}

}  // namespace
}  // namespace dravik::annotation
