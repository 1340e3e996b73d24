// The shared fixtures: what every folder's tests lean on must itself hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cad/db/drawing.h"
#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "testsupport/cad_session.h"
#include "testsupport/files.h"

namespace dravik::testsupport {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SessionTest : public CadSessionTest {};

TEST_F(SessionTest, BuildersPlaceEntitiesFromTheSheetCornerOnTheirLayers) {
  auto pl = Lw("JMD", {0, 0, 10, 0, 10, 5}, true);
  EXPECT_THAT(pl->Coordinates(), ElementsAre(kX, kY, kX + 10, kY, kX + 10, kY + 5));
  EXPECT_TRUE(pl->Closed());
  EXPECT_EQ(LayerOf(pl), "JMD");
  // The layer was made as "JMD"; finding it as "jmd" shows that lookup ignores case.
  EXPECT_TRUE(HasLayer("jmd"));
  auto same = Lw({{0, 0}, {10, 0}, {10, 5}}, "JMD", true);
  EXPECT_EQ(same->Coordinates(), pl->Coordinates());
  // 3 is the default textHeight of SessionOptions, used when no height is given.
  EXPECT_DOUBLE_EQ(Text("ZJ", "a")->Height(), 3);
  EXPECT_DOUBLE_EQ(Text("ZJ", "b", 0, 0, 1.5)->Height(), 1.5);
  Insert("gc200", "GCD", 1, 2, 7);
  Insert("gc200", "GCD", 3, 4);  // the block is defined once
  EXPECT_EQ(CountOf("AcDbBlockReference"), 2);
  // All lists the oldest first, so index 0 is the insert placed at height 7.
  EXPECT_EQ(All("AcDbBlockReference")[0]->InsertionPoint(), At(1, 2, 7));
  // Two polylines, two texts and two inserts make 6 entities; leaving out the first 2 gives 4.
  EXPECT_EQ(AddedSince(2).size(), 4u);
}

TEST_F(SessionTest, ExtendedDataAndErasedEntities) {
  auto line = Line("0");
  Code(line, "SOUTH", "141101");
  EXPECT_THAT(Record(line, "SOUTH"), ElementsAre("141101"));
  EXPECT_EQ(CodeOf(line), "141101");
  EXPECT_THAT(Record(line, "Radoz"), IsEmpty());
  EXPECT_FALSE(Gone(line));
  // Fresh looks the entity up by its handle, so the pointer held here can still be asked about
  // after the erasure.
  line->Delete();
  EXPECT_TRUE(Gone(line));
  EXPECT_EQ(Fresh(line), nullptr);
}

TEST_F(SessionTest, FilesOnTheDrivesAreGbkWithCrLf) {
  WriteFile("d:\\报告\\a.txt", {"中", "b"});
  // Written under "d:" and found under "D:": the drive letter has no case.
  EXPECT_TRUE(Exists("D:\\报告\\a.txt"));
  // The bytes are spelled out (D6 D0 is 中 in GBK), so that this check does not rest on the encoder
  // that GbkLines uses below.
  EXPECT_EQ(Bytes("d:\\报告\\a.txt"), "\xd6\xd0\r\nb\r\n");
  EXPECT_EQ(Bytes("d:\\报告\\a.txt"), GbkLines({"中", "b"}));
  EXPECT_THAT(ReadLines("d:\\报告\\a.txt"), ElementsAre("中", "b"));
  EXPECT_EQ(Bytes("d:\\missing.txt"), "");
  EXPECT_THAT(ReadLines("d:\\missing.txt"), IsEmpty());
  EXPECT_EQ(LastReportShown(), "");
  // The scripted launcher records the report instead of opening a viewer, which takes the count
  // from 0 to 1.
  ASSERT_TRUE(platform::Shell("notepad.exe d:\\报告\\a.txt"));
  EXPECT_EQ(NotepadShown(), 1);
  EXPECT_EQ(LastReportShown(), "中\r\nb\r\n");  // decoded, line ends kept
  EXPECT_FALSE(Exists("d:\\missing.txt"));
}

// A drawing written for a command to read is one that ezdxf reads the same.
TEST_F(SessionTest, AWrittenDrawingReadsBackHereAndInTheOracle) {
  WriteDrawing("d:\\图\\a.dwg", [](const host::BlockPtr& space) {
    space->AddLine({500000, 2500000, 0}, {500010.5, 2500020.25, 0});
  });
  const auto drawing = ReadDrawing("d:\\图\\a.dwg");
  // Fatal, because the next line dereferences the drawing.
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->modelSpace().size(), 1u);
  int status = -1;
  // The script runs outside the scripted drives and so needs the file's native path. Its errors
  // are joined to the output, so a failed status below prints them.
  const std::string lines =
      RunOracle(DRAVIK_TEST_DATA_DIR "/dxf_lines.py", {ui.Native("d:\\图\\a.dwg").string()}, &status, true);
  EXPECT_EQ(status, 0) << lines;
  EXPECT_EQ(lines, "LINE 0 500000.000,2500000.000 500010.500,2500020.250\n");
  EXPECT_EQ(ReadDrawing("d:\\missing.dwg"), nullptr);
}

// With the default options the connect step's box reaches the scripted platform and connectBoxes
// stays empty; RecordingTest checks the reverse.
TEST_F(SessionTest, TheConnectStepsBoxGoesThroughThePlatform) {
  StopCad();
  EXPECT_FALSE(host::ConnectPreamble());
  EXPECT_THAT(IconBoxes(), ElementsAre("提示|Critical|" + host::NotRunningText()));
  EXPECT_THAT(connectBoxes, IsEmpty());
}

class RecordingTest : public CadSessionTest {
 protected:
  // No CAD is started, so the first connect in the test must fail until StartCad is called.
  RecordingTest() : CadSessionTest({.startCad = false, .recordConnectBoxes = true}) {}
};

TEST_F(RecordingTest, TheConnectStepsBoxIsKeptApartAndTheCadStartsOnRequest) {
  EXPECT_EQ(session, nullptr);
  EXPECT_FALSE(host::ConnectPreamble());
  EXPECT_THAT(connectBoxes, ElementsAre("提示|C|" + host::NotRunningText()));
  EXPECT_THAT(Boxes(), IsEmpty());
  StartCad();
  EXPECT_TRUE(host::ConnectPreamble());
  // The CAD starts with a new drawing, whose model space is empty.
  EXPECT_EQ(ms->Count(), 0);
}

TEST(SessionEnd, NoCadIsLeftForTheNextTest) {
  {
    // A fixture built by hand, outside the test runner. TestBody is pure virtual in the base and
    // must be defined. The inner scope destroys the probe before the second lookup, which must
    // then throw.
    struct Probe : CadSessionTest {
      void TestBody() override {}
    } probe;
    EXPECT_NO_THROW(host::GetObject(host::kCadProgId));
  }
  EXPECT_THROW(host::GetObject(host::kCadProgId), host::HostError);
}

TEST(TempDirTest, IsRemovedWithItsFiles) {
  // Copied out because dir, and its path with it, is gone when the folder is checked.
  std::filesystem::path kept;
  {
    TempDir dir("dravik-testsupport");
    kept = dir.path();
    // The explicit length 3 keeps the zero byte; without it the string would end after "x". The
    // folder "sub" is made by WriteBytes.
    WriteBytes(dir / "sub" / "a.bin", std::string("x\0y", 3));
    EXPECT_EQ(ReadBytes(dir / "sub" / "a.bin"), std::string("x\0y", 3));
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(ProgramsTest, ExitStatusAndOutput) {
  std::string out;
  // A status other than 0 or 1 shows that the program's own code comes through.
  EXPECT_EQ(RunProgram({"sh", "-c", "echo hi; exit 3"}, &out), 3);
  EXPECT_EQ(out, "hi\n");
  int status = -1;
  // printf adds no line end, so this also shows that the output is returned unchanged.
  EXPECT_EQ(RunShell("printf 'a b'", &status), "a b");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace dravik::testsupport
