// Duplicate keys, blank lines, folder listings, joined files and exported
// drawing texts, checked in the bytes of the report file.
#include "editing/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editing/editing_testutil.h"

namespace dravik::editing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kReport = "d:\\watch.txt";

std::string Pad(const std::string& key) { return KeyRecord(key); }

// ---- the pure steps ---------------------------------------------------------------

TEST(DuplicateKeys, WholeLineAndFirstColumnKeys) {
  using M = KeyMode;
  struct Case {
    std::string a, b;
    M mode;
    bool equal;
  };
  const std::string long29 = "12345678901234567890123456789";
  for (const Case& c : {Case{"abc", "abc   ", M::WholeLine, true}, Case{long29 + "x", long29 + "y", M::WholeLine, true},
                        Case{"abc", " abc", M::WholeLine, false}, Case{"ABC", "abc", M::WholeLine, false},
                        Case{"A01 10.0 20.0", "A01 30.0 40.0", M::FirstColumn, true},
                        Case{"", "  ", M::FirstColumn, true}, Case{"A01\t1", "A01 1", M::FirstColumn, false}})
    EXPECT_EQ(KeyRecord(LineKey(c.a, c.mode)) == KeyRecord(LineKey(c.b, c.mode)), c.equal) << c.a << "|" << c.b;
  EXPECT_EQ(KeyRecord("A01"), "A01" + std::string(27, ' '));
  EXPECT_EQ(KeyRecord("界址点"), "界址点" + std::string(27, ' '));  // characters, not bytes
  EXPECT_EQ(KeyRecord(std::string(35, 'x')), std::string(30, 'x'));
}

TEST(DuplicateKeys, EveryEqualPairInComparisonOrder) {
  EXPECT_THAT(DuplicateReport({Pad("a"), Pad("b"), Pad("a"), Pad("b"), Pad("a"), Pad("c")}),
              ElementsAre(Pad("a") + "数据重复：第1、3、5行", Pad("b") + "数据重复：第2、4行"));
  // Thousands of equal keys make one line, not one per pair.
  const std::vector<std::string> same(3000, Pad("k"));
  const auto report = DuplicateReport(same);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_LT(report[0].size(), 20000u);
  EXPECT_TRUE(report[0].ends_with("、2999、3000行"));
  EXPECT_THAT(DuplicateReport({Pad("a"), Pad("b")}), IsEmpty());
}

TEST(BlankLines, TrimmedTabsBlanked) {
  EXPECT_EQ(CleanLine("\tx"), " x");
  EXPECT_EQ(CleanLine("  a\tb  "), "a b");
  EXPECT_EQ(CleanLine(" \t \t"), std::nullopt);
  EXPECT_EQ(CleanLine(""), std::nullopt);
}

TEST(FileEndings, LastCharactersWithoutCase) {
  struct Case {
    const char* path;
    const char* ending;
    bool listed;
  };
  for (const Case& c :
       {Case{"D:\\m\\a.DWG", "dwg", true}, Case{"D:\\m\\a.DWG", "DWG", true}, Case{"D:\\m\\a.DWG", ".dwg", true},
        Case{"D:\\m\\xdwg", "dwg", true}, Case{"D:\\m\\a.DWG", "*.dwg", false}, Case{"D:\\m\\a.txt", "*.*", true},
        Case{"D:\\m\\a.txt", "", true}, Case{"D:\\m\\a.txt", " txt ", true}})
    EXPECT_EQ(EndingMatches(c.path, c.ending), c.listed) << c.path << " " << c.ending;
}

// ---- the commands -----------------------------------------------------------------

class TextFilesTest : public EditingTest {};

TEST_F(TextFilesTest, DuplicatesThreeTimesGiveThreeLinesAndTheCount) {
  WriteFile("d:\\data\\pts.txt", {"A01 10.0 20.0", "A02 1 2", "A01 30.0 40.0", "A01 5 5"});
  ui.files.QueueSave("d:\\data\\pts.txt");
  ui.boxes.Queue(platform::Answer::No);  // first column
  ui.boxes.Queue(platform::Answer::Ok);  // the count
  ui.boxes.Queue(platform::Answer::Ok);  // show it
  FindDuplicateLines();
  EXPECT_EQ(Bytes(kReport), GbkLines({Pad("A01") + "数据重复：第1、3、4行"}));
  ASSERT_EQ(ui.boxes.shown.size(), 3u);
  EXPECT_EQ(ui.boxes.shown[0].title, "选项");
  EXPECT_EQ(ui.boxes.shown[0].text, "按整行比较请选择'是'\r\n按第一列比较请选择'否'！");
  EXPECT_EQ(ui.boxes.shown[1].text, "共发现 1个重复数据！");
  EXPECT_EQ(ui.boxes.shown[2].text, "已经生成数据文件d:\\watch.txt\r需要查看吗？");
  EXPECT_EQ(NotepadShown(), 1);
  EXPECT_EQ(Bytes(kKeyScratch), GbkLines({Pad("A01"), Pad("A02"), Pad("A01"), Pad("A01")}));
  EXPECT_FALSE(Exists(kKeyScratchCopy));
}

TEST_F(TextFilesTest, NoDuplicatesGiveAnEmptyReportAndNoNotepad) {
  WriteFile("d:\\data\\pts.txt", {"abc", " abc", "ABC"});
  WriteFile(kReport, {"old"});
  ui.files.QueueSave("d:\\data\\pts.txt");
  ui.boxes.Queue(platform::Answer::Yes);
  FindDuplicateLines();
  EXPECT_EQ(Bytes(kReport), "");
  EXPECT_EQ(ui.boxes.shown.back().text, "没发现重复数据！");
  EXPECT_EQ(NotepadShown(), 0);
}

TEST_F(TextFilesTest, DuplicatesCancelledAtTheModeOrTheFileEnds) {
  WriteFile("d:\\data\\pts.txt", {"a", "a"});
  ui.files.QueueSaveCancel();
  ui.files.QueueSave("d:\\data\\pts.txt");
  ui.boxes.Queue(platform::Answer::Cancel);
  FindDuplicateLines();
  FindDuplicateLines();
  EXPECT_FALSE(Exists(kReport));
  EXPECT_EQ(ui.boxes.shown.size(), 1u);
}

TEST_F(TextFilesTest, BlankLinesDroppedAndShown) {
  WriteFile("d:\\data\\in.txt", {"\tx", "", "  a\tb  ", " \t ", "界址点"});
  ui.files.QueueSave("d:\\data\\in.txt");
  DropBlankLines();
  EXPECT_EQ(Bytes(kReport), GbkLines({" x", "a b", "界址点"}));
  ASSERT_EQ(NotepadShown(), 1);
  EXPECT_THAT(ui.transcript.Lines(), ::testing::Contains(::testing::HasSubstr("watch.txt")));
}

TEST_F(TextFilesTest, EmptyFileEmptiesTheReportWithoutNotepad) {
  WriteBytes("d:\\data\\empty.txt", "");
  WriteFile(kReport, {"old"});
  ui.files.QueueSave("d:\\data\\empty.txt");
  DropBlankLines();
  EXPECT_EQ(Bytes(kReport), "");
  EXPECT_EQ(NotepadShown(), 0);
}

TEST_F(TextFilesTest, FolderListingByEnding) {
  WriteFile("d:\\maps\\a.DWG", {"x"});
  WriteFile("d:\\maps\\b.dwg", {"x"});
  WriteFile("d:\\maps\\c.txt", {"x"});
  WriteFile("d:\\maps\\sub\\d.dwg", {"x"});
  ui.files.QueueFolder("D:\\maps");
  ui.inputs.Type(".dwg");
  ListFolderFiles();
  EXPECT_EQ(Bytes(kReport), GbkLines({"D:\\maps\\a.DWG", "D:\\maps\\b.dwg"}));
  EXPECT_EQ(ui.inputs.asked.back().title, "文件扩展名");
  EXPECT_EQ(ui.inputs.asked.back().defaultText, "*.*");
  ui.files.QueueFolder("D:\\maps");
  ui.inputs.Type("*.*");
  ListFolderFiles();
  EXPECT_EQ(Bytes(kReport), GbkLines({"D:\\maps\\a.DWG", "D:\\maps\\b.dwg", "D:\\maps\\c.txt"}));
  EXPECT_EQ(NotepadShown(), 2);
}

TEST_F(TextFilesTest, FolderAtADriveRootAndCancelledFolder) {
  WriteFile("e:\\x.dwg", {"x"});
  ui.files.QueueFolder("E:\\");
  ui.inputs.Type("dwg");
  ListFolderFiles();
  EXPECT_EQ(Bytes(kReport), GbkLines({"E:\\x.dwg"}));
  ui.files.QueueFolderCancel();
  ui.inputs.Type("dwg");  // the input box comes all the same
  ListFolderFiles();
  EXPECT_EQ(ui.inputs.asked.size(), 2u);
  EXPECT_EQ(NotepadShown(), 1);
}

TEST_F(TextFilesTest, JoinedFilesOneAfterTheOther) {
  WriteBytes("d:\\j\\1.txt", "a\r\nb");  // no line end after the last line
  WriteFile("d:\\j\\2.txt", {"界址点", ""});
  ui.files.QueueOpen({"d:\\j\\1.txt", "d:\\j\\2.txt"});
  JoinTextFiles();
  EXPECT_EQ(Bytes(kReport), GbkLines({"a", "b", "界址点", ""}));
  EXPECT_EQ(ui.files.openRequests.back().title, "打开");
  ui.files.QueueOpenCancel();
  JoinTextFiles();
  EXPECT_EQ(NotepadShown(), 1);
}

TEST_F(TextFilesTest, DrawingTextsTrimmed) {
  auto a = Text("zj", "  新张村 ", 0, 0);
  auto b = Text("zj", "河", 20, 0);
  Line("dl", 40);
  user.Queue(cad::Answer::HandleSel({b->Handle(), a->Handle()}));
  ExportDrawingTexts();
  EXPECT_EQ(Bytes(kReport), GbkLines({"河", "新张村"}));
  EXPECT_EQ(NotepadShown(), 1);
  user.Queue(cad::Answer::EscKey());
  ExportDrawingTexts();
  EXPECT_EQ(Bytes(kReport), "");
  EXPECT_EQ(NotepadShown(), 2);
}

}  // namespace
}  // namespace dravik::editing
