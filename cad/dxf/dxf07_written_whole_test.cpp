// What the writer never writes, whatever the drawing holds: half a point,
// extended data whose braces do not pair, a file cut short by a full disk
// reported as anything but a full disk.  And the tables of the entity
// types read a type's tags where a writer left out its marker.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/dxf_tags.h"
#include "testsupport/files.h"

namespace dravik::cad {
namespace {

std::string written(const RawTags& tags) {
  TextTagWriter w(1024, "ANSI_1252");
  w.writeRawTags(tags);
  w.writeString(0, "EOF");
  return w.buffer();
}

TEST(WrittenWhole, APointIsWrittenWholeOrNotAtAll) {
  struct Case {
    const char* what;
    RawTags tags;
    const char* text;
  } cases[] = {
      {"whole", {{10, "1.0"}, {20, "2.0"}, {30, "3.0"}, {8, "0"}}, " 10\n1.0\n 20\n2.0\n 30\n3.0\n  8\n0\n"},
      {"two-dimensional", {{10, "1.0"}, {20, "2.0"}, {40, "5.0"}}, " 10\n1.0\n 20\n2.0\n 40\n5.0\n"},
      {"an X without its Y", {{8, "0"}, {10, "1.0"}, {40, "5.0"}}, "  8\n0\n 40\n5.0\n"},
      {"an X and a Z without the Y", {{11, "1.0"}, {31, "3.0"}, {40, "5.0"}}, " 40\n5.0\n"},
      {"a Y without its X", {{8, "0"}, {20, "2.0"}, {30, "3.0"}, {40, "5.0"}}, "  8\n0\n 40\n5.0\n"},
      {"the next point after a lost Y", {{10, "1.0"}, {11, "4.0"}, {21, "5.0"}}, " 11\n4.0\n 21\n5.0\n"},
      {"elevation and thickness stand alone", {{38, "2.0"}, {39, "1.0"}}, " 38\n2.0\n 39\n1.0\n"},
      {"extended data",
       {{1010, "1.0"}, {1000, "a"}, {1011, "1.0"}, {1021, "2.0"}, {1031, "3.0"}},
       "1000\na\n1011\n1.0\n1021\n2.0\n1031\n3.0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.tags), std::string(c.text) + "  0\nEOF\n") << c.what;
}

// A MTEXT whose Y line is damaged keeps its X alone among its kept tags;
// the saved file holds the MTEXT with its height and text but no half
// point, and reads back strictly.
TEST(WrittenWhole, AMendedLineSavesNoHalfPoint) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nMTEXT\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n5.0\n2O\n6.0\n30\n0.0\n40\n2.5\n1\nx\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  ASSERT_EQ(d->modelSpace().size(), 1u);
  EXPECT_EQ(d->modelSpace()[0].dxfType(), "MTEXT");
  const std::string saved = writeDxfString(*d);
  EXPECT_EQ(saved.find(" 10\n5.0\n"), std::string::npos) << "the X of the damaged point was saved";
  const std::size_t mtext = saved.find("\nMTEXT\n");
  ASSERT_NE(mtext, std::string::npos) << "the MTEXT was not saved";
  const std::size_t end = saved.find("  0\n", mtext);
  const std::string entity = saved.substr(mtext, end - mtext);
  EXPECT_NE(entity.find(" 40\n2.5\n"), std::string::npos) << entity;
  EXPECT_NE(entity.find("  1\nx\n"), std::string::npos) << entity;
  std::unique_ptr<Drawing> back;
  ASSERT_NO_THROW(back = readDxfString(saved));
  ASSERT_EQ(back->modelSpace().size(), 1u);
  EXPECT_EQ(back->modelSpace()[0].dxfType(), "MTEXT");
  EXPECT_EQ(writeDxfString(*back), saved) << "the MTEXT read back is not the one saved";
}

TEST(XDataBraces, EveryRecordIsBalanced) {
  const XItem open(1002, "{"), close(1002, "}"), a(1000, "a");
  const XItem app(1001, "APP");
  struct Case {
    const char* what;
    XData::Record record;
    XData::Record balanced;
  } cases[] = {
      {"paired", {app, open, a, close}, {app, open, a, close}},
      {"nested", {app, open, open, a, close, close}, {app, open, open, a, close, close}},
      {"a brace left open", {app, open, a}, {app, open, a, close}},
      {"two left open", {app, open, open, a}, {app, open, open, a, close, close}},
      {"a brace closing nothing", {app, a, close}, {app, a}},
      {"closed before opened", {app, close, open}, {app, open, close}},
  };
  for (const Case& c : cases) {
    XData::Record r = c.record;
    EXPECT_EQ(bracesBalanced(r), c.record == c.balanced) << c.what;
    EXPECT_EQ(balanceBraces(r), c.record != c.balanced) << c.what;
    EXPECT_EQ(r, c.balanced) << c.what;
  }
}

// Read unbalanced, the audit balances the record and says so once; set
// unbalanced by the program, the writer balances it.
TEST(XDataBraces, TheAuditAndTheWriterBalanceThem) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
      "1001\nSOUTH\n1002\n{\n1000\n乙\n1002\n{\n1000\n丙\n1002\n}\n"
      "0\nENDSEC\n0\nEOF\n";
  const testsupport::TempDir tmp("dravik_cad_braces");
  const std::string in = tmp.str() + "/in.dxf";
  testsupport::WriteBytes(in, text);
  LoadReport report;
  std::unique_ptr<Drawing> d = recoverDxfFile(in, report);
  int said = 0;
  for (const AuditIssue& i : report.fixed) said += i.message.find("括号") != std::string::npos;
  EXPECT_EQ(said, 1) << recoveryMessage("in.dxf", report);
  const std::optional<XData::Record> rec = d->modelSpace()[0].xdata.find("SOUTH");
  ASSERT_TRUE(rec.has_value());
  EXPECT_TRUE(bracesBalanced(*rec));

  Drawing made;
  Line& line = made.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 1, 0}));
  line.xdata.set({XItem(1001, "SOUTH"), XItem(1000, "{；乙；"), XItem(1002, "}")});
  const std::string saved = writeDxfString(made);
  EXPECT_EQ(saved.find("1002\n}"), std::string::npos) << "a closing brace without its opening one was saved";
  EXPECT_NE(saved.find("1000\n{；乙；"), std::string::npos);
}

TEST(FullDisk, TheWriterKeepsTheErrorNumber) {
  // Every Linux system has the device; without it this test cannot be run.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr) << "/dev/full cannot be opened: " << std::strerror(errno);
  TextTagWriter w(1024, "ANSI_1252", full);
  for (int i = 0; i < 200000; ++i) w.writeString(1, "a line of text to fill the buffer");
  w.flush();
  EXPECT_TRUE(w.failed());
  EXPECT_EQ(w.error(), ENOSPC);
  std::fclose(full);
}

// A save onto a disk that fills up says so, and leaves the old file and no
// temporary file behind.
TEST(FullDisk, ASaveThatFillsTheDiskSaysSo) {
  const testsupport::TempDir tmp("dravik_cad_full_disk");
  const std::string dir = tmp.str() + "/disk";
  std::filesystem::create_directory(dir);
  // The tests run as root (the build machine and its container); a run
  // without the right to mount fails here rather than passing unseen.
  ASSERT_EQ(::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k"), 0)
      << "no small disk can be mounted here: " << std::strerror(errno);
  struct Unmount {
    std::string dir;
    ~Unmount() { ::umount(dir.c_str()); }
  } unmount{dir};
  const std::string path = dir + "/sheet.dxf";
  Drawing small;
  writeDxfFile(small, path);
  const std::string before = testsupport::ReadBytes(path);
  Drawing big;
  for (int i = 0; i < 5000; ++i) big.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{double(i), 1, 0}));
  try {
    writeDxfFile(big, path);
    FAIL() << "a save onto a full disk succeeded";
  } catch (const DxfFileError& e) {
    EXPECT_NE(std::string(e.what()).find("磁盘空间不足"), std::string::npos) << e.what();
  }
  EXPECT_EQ(testsupport::ReadBytes(path), before);
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A writer that leaves out the type's own marker puts the type's tags in the
// common part: they are the type's, not kept tags written again.
TEST(EntityTables, TagsWithoutTheirMarkerAreTheTypes) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n20\n100\nAcDbEntity\n8\n0\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n"
      "0\nTEXT\n5\n21\n100\nAcDbEntity\n8\n0\n10\n1\n20\n2\n30\n0\n40\n3.5\n1\nabc\n"
      "0\nENDSEC\n0\nEOF\n";
  std::unique_ptr<Drawing> d = readDxfString(text);
  ASSERT_EQ(d->modelSpace().size(), 2u);
  auto& l = static_cast<const Line&>(d->modelSpace()[0]);
  EXPECT_EQ(l.start, (Point3{1, 2, 0}));
  EXPECT_EQ(l.end, (Point3{3, 4, 0}));
  EXPECT_TRUE(l.extras.empty());
  auto& t = static_cast<const Text&>(d->modelSpace()[1]);
  EXPECT_EQ(t.height, 3.5);
  EXPECT_EQ(t.text, "abc");
  const std::string saved = writeDxfString(*d);
  EXPECT_NE(saved.find("AcDbLine\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n3.0"), std::string::npos) << saved;
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

struct StringSink final : DxfSink {
  std::string text;
  void put(std::string_view bytes) override { text += bytes; }
};

// The pieces written at once hold the whole text: the rest with model
// space's runs in order where its entities begin is what writeDxf writes,
// however many runs (more runs than entities among them).
TEST(WrittenInParts, ThePiecesHoldTheWholeText) {
  Drawing d;
  d.addLayer("JMD");
  for (int i = 0; i < 7; ++i) {
    auto l = std::make_unique<Line>(Point3{i * 1.0, 0, 0}, Point3{i * 1.0, 5, 0});
    l->layer = "JMD";
    d.add(std::move(l));
    auto t = std::make_unique<Text>();
    t->insertion = {i * 1.0, 6, 0};
    t->text = "张" + std::to_string(i);
    d.add(std::move(t));
  }
  auto paper = std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 1, 0});
  paper->paperSpace = true;
  d.add(std::move(paper));
  prepareDxfWrite(d);
  const std::string whole = writeDxfString(d);
  for (std::size_t runs : {1u, 3u, 20u}) {
    std::vector<StringSink> sinks(runs + 1);
    std::vector<DxfSink*> to;
    for (StringSink& s : sinks) to.push_back(&s);
    writeDxfInParts(d, to);
    std::string joined = sinks[0].text;
    const std::string entities = "ENTITIES\n";
    const std::size_t at = joined.find(entities);
    ASSERT_NE(at, std::string::npos);
    std::string model;
    for (std::size_t k = 1; k <= runs; ++k) model += sinks[k].text;
    joined.insert(at + entities.size(), model);
    EXPECT_EQ(joined, whole) << runs << " runs";
  }
}

}  // namespace
}  // namespace dravik::cad
