// Document layer: sections, tables, blocks, objects; what load and save
// keep; strict and lenient reading; atomic saving.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cad/cad_testutil.h"
#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"

namespace dravik::cad {
namespace {

// A small R2010 drawing with things the database keeps without modelling:
// an unknown entity with an extension dictionary, an XRECORD, a custom
// object, a class, a THUMBNAILIMAGE section and a header variable of
// another program.
const char* const kKeepers =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n9\n$ACME_SETTING\n70\n42\n9\n$USERR1\n40\n500.0\n9\n$HANDSEED\n5\n"
    "FFF\n0\nENDSEC\n"
    "0\nSECTION\n2\nCLASSES\n0\nCLASS\n1\nACME_THING\n2\nAcmeThing\n3\nAcme\n90\n0\n91\n1\n280\n0\n281\n0\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n5\n2\n330\n0\n100\nAcDbSymbolTable\n70\n2\n"
    "0\nLAYER\n5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n0\n70\n0\n62\n7\n6\nContinuous"
    "\n"
    "0\nLAYER\n5\n11\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nJMD\n70\n4\n62\n-3\n6\n"
    "Continuous\n348\n99\n1001\nACME\n1000\nlayer note\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nACME_WIDGET\n5\n41\n102\n{ACAD_XDICTIONARY\n360\n50\n102\n}\n330\n1F\n100\nAcDbEntity\n8\nJMD\n100\n"
    "AcmeWidget\n10\n1.0\n20\n2.0\n30\n0.0\n300\nanything\n1001\nACME\n1004\n0A0B0C\n1005\n41\n"
    "0\nLINE\n5\n42\n330\n1F\n100\nAcDbEntity\n8\nJMD\n100\nAcDbLine\n10\n0.0\n20\n0.0\n30\n0.0\n11\n5.0\n21\n5.0\n"
    "31\n0.0\n0\nENDSEC\n"
    "0\nSECTION\n2\nOBJECTS\n"
    "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n3\nACME_DICT\n350\n51\n"
    "0\nDICTIONARY\n5\n50\n330\n41\n100\nAcDbDictionary\n281\n1\n3\nNOTE\n360\n52\n"
    "0\nXRECORD\n5\n52\n102\n{ACAD_REACTORS\n330\n50\n102\n}\n330\n50\n100\nAcDbXrecord\n280\n1\n1\nremark\n40\n2.5\n"
    "0\nACME_THING\n5\n51\n330\nC\n100\nAcmeThing\n90\n7\n0\nENDSEC\n"
    "0\nSECTION\n2\nTHUMBNAILIMAGE\n90\n4\n310\n01020304\n0\nENDSEC\n"
    "0\nEOF\n";

// Saves, reads and saves again. The first save may add tables and change padding, so it is
// searched for the pieces that matter, and only the second save is compared whole with the first.
TEST(Document, LoadAndSaveLoseNothingTheDatabaseDoesNotModel) {
  std::unique_ptr<Drawing> d = readDxfString(kKeepers);
  std::string once = writeDxfString(*d);
  std::unique_ptr<Drawing> again = readDxfString(once);
  EXPECT_EQ(writeDxfString(*again), once);  // a fixed point after the first save

  // The pieces are spelled as the writer pads them, with codes right aligned to three places: the
  // input's "70\n42" is looked for as " 70\n42". Several cover more than one tag, so their order
  // is checked too.
  for (const char* kept :
       {"$ACME_SETTING\n 70\n42\n", "ACME_THING\n  2\nAcmeThing", "\n348\n99\n", "1001\nACME\n1000\nlayer note\n",
        "ACME_WIDGET\n  5\n41\n102\n{ACAD_XDICTIONARY\n360\n50\n",
        "AcmeWidget\n 10\n1.0\n 20\n2.0\n 30\n0.0\n300\nanything\n1001\nACME\n1004\n0A0B0C\n1005\n41\n",
        "XRECORD\n  5\n52\n", "remark\n 40\n2.5\n", "ACME_THING\n  5\n51\n330\nC\n100\nAcmeThing\n 90\n7\n",
        "THUMBNAILIMAGE\n 90\n4\n310\n01020304\n"})
    EXPECT_NE(once.find(kept), std::string::npos) << kept;
  // The lookup ignores case. Colour -3 in the file means colour 3 on a layer that is switched off,
  // and flag 4 means locked; all three must survive both saves.
  const Layer* jmd = again->layers().find("jmd");
  ASSERT_NE(jmd, nullptr);
  EXPECT_TRUE(jmd->off);
  EXPECT_TRUE(jmd->locked());
  EXPECT_EQ(jmd->color, 3);
}

// An entity erased takes what it owns along when saved: its extension
// dictionary and what that holds, whether or not the file gave them a
// reactors group before their owner.
TEST(Document, WhatAnErasedEntityOwnsGoesWithIt) {
  // and what only names it among its reactors, owned by the root
  // dictionary, stays
  std::string text = kKeepers;
  // The extra object is inserted just before the ENDSEC of the OBJECTS section, found by the
  // section that follows it, since ENDSEC alone occurs several times in the text.
  const std::string objectsEnd = "0\nENDSEC\n0\nSECTION\n2\nTHUMBNAILIMAGE";
  // Object 53 has the widget 41 as a reactor but the root dictionary C as its owner. Following
  // reactors instead of ownership would delete it together with the widget.
  text.insert(text.find(objectsEnd),
              "0\nACME_THING\n5\n53\n102\n{ACAD_REACTORS\n330\n41\n102\n}\n330\nC\n100\nAcmeThing\n90\n8\n");
  std::unique_ptr<Drawing> d = readDxfString(text);
  Entity* widget = d->entityByHandle(0x41);
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(d->erase(*widget));
  const std::string saved = writeDxfString(*d);
  // Ownership runs from widget 41 to dictionary 50 and on to XRECORD 52. The dictionary has no
  // reactors group and the record has one, so both forms are covered, and "remark" shows the
  // record's content is gone too.
  for (const char* gone : {"DICTIONARY\n  5\n50\n", "XRECORD\n  5\n52\n", "remark"})
    EXPECT_EQ(saved.find(gone), std::string::npos) << gone;
  EXPECT_NE(saved.find("ACME_THING\n  5\n51\n"), std::string::npos) << "what the root dictionary lists stays";
  EXPECT_NE(saved.find("ACME_THING\n  5\n53\n"), std::string::npos) << "what only names it stays";
}

// Entities a writer put inside the model or paper space's block, not in
// the entities section, are the space's, and saved stay so.
TEST(Document, EntitiesInsideASpacesBlockAreThatSpaces) {
  // The line sits in the block of model space and the circle in that of paper space, while the
  // ENTITIES section is empty. Whatever the spaces hold after reading must thus have come from the
  // blocks.
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n*Model_Space\n70\n0\n10\n0\n20\n0\n30\n0\n"
      "0\nLINE\n5\n21\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
      "0\nENDBLK\n5\n22\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nBLOCK\n5\n23\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbBlockBegin\n2\n*Paper_Space\n70\n0\n10\n0\n20\n0\n"
      "30\n0\n"
      "0\nCIRCLE\n5\n24\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbCircle\n10\n5\n20\n5\n30\n0\n40\n2\n"
      "0\nENDBLK\n5\n25\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true});
  // The counts are checked on both passes because an entity written in the block as well as in the
  // entities section would come back twice.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "saved and read again" : "as read");
    ASSERT_EQ(d->modelSpace().size(), 1u);
    EXPECT_EQ(d->modelSpace()[0].type(), EntityType::Line);
    ASSERT_EQ(d->paperSpace().size(), 1u);
    EXPECT_EQ(d->paperSpace()[0].type(), EntityType::Circle);
    // The flag on the entity has to agree with the list it is in, after the first read and after
    // the round trip.
    EXPECT_TRUE(d->paperSpace()[0].paperSpace);
    d = readDxfString(writeDxfString(*d));
  }
}

TEST(Document, HandlesStayAndTheSeedStaysAboveThem) {
  std::unique_ptr<Drawing> d = readDxfString(kKeepers);
  // The line is the second entity of the section, after the widget, and keeps the handle 42 the
  // file gave it.
  EXPECT_EQ(d->modelSpace()[1].handle, 0x42u);
  // Asking for a handle uses it up. The highest handle in the file is far below FFF, so this
  // passes only if the seed was read from the header and not worked out from the handles in use.
  Handle fresh = d->newHandle();
  EXPECT_GE(fresh, 0xFFFu);  // $HANDSEED of the file
  auto& line = d->add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 1, 0}));
  std::string text = writeDxfString(*d);
  std::unique_ptr<Drawing> again = readDxfString(text);
  // The new line stands third, after the two entities of the file, and its handle is written as it
  // was given out, so references to it stay valid over a save.
  EXPECT_EQ(again->modelSpace()[2].handle, line.handle);
  EXPECT_EQ(again->entityByHandle(handleToHex(line.handle))->type(), EntityType::Line);
  // The variable is asked for without its dollar sign and comes back as text in hexadecimal, so it
  // must be converted before it is compared.
  auto seed = std::get<std::string>(again->getVariable("HANDSEED"));
  // The seed is the next handle to give out. Were it equal to the line's or below it, the next new
  // object could get a handle already in use.
  EXPECT_GT(handleFromHex(seed), line.handle);
}

TEST(Document, ANewDrawingIsComplete) {
  Drawing d;
  // The names are deliberately asked for in another case than usual, "STANDARD" and "continuous",
  // since table lookups ignore it.
  EXPECT_NE(d.layers().find("0"), nullptr);
  EXPECT_NE(d.textStyles().find("STANDARD"), nullptr);
  EXPECT_NE(d.linetypes().find("continuous"), nullptr);
  EXPECT_NE(d.blocks().find("*Model_Space"), nullptr);
  std::unique_ptr<Drawing> back = readDxfString(writeDxfString(d));
  EXPECT_EQ(back->dxfVersion(), "AC1024");
  // One layer after the round trip: the layer 0 that was written comes back as the same entry, not
  // as a second one beside it.
  EXPECT_EQ(back->layers().size(), 1u);
}

TEST(Document, GroupsAndImageDefinitionsRoundTrip) {
  Drawing d;
  Entity& a = d.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 0, 0}));
  Entity& b = d.add(std::make_unique<Line>(Point3{0, 1, 0}, Point3{1, 1, 0}));
  Group& g = d.addGroup("房屋");
  // The group refers to its members by handle, not by pointer. That is why erasing b below leaves
  // the list itself usable, and why the handle of the erased line must be left out by the time the
  // group has been saved and read.
  g.entities = {a.handle, b.handle};
  ImageDef& def = d.addImageDef("3410-512", "D:\\images\\3410-512.jpg", {1000, 800});
  auto img = std::make_unique<Image>();
  img->imageDef = def.handle;
  img->size = {1000, 800};
  // The vectors give the size of one pixel in drawing units, so 1000 by 800 pixels at 0.5 cover
  // 500 by 400 units.
  img->uVector = {0.5, 0, 0};
  img->vVector = {0, 0.5, 0};
  // The pointer is given away here, so the image is reached through the returned reference from
  // now on, and its handle is read from there.
  Entity& ie = d.add(std::move(img));
  d.erase(b);
  // what a group and an image definition say of themselves, either way
  g.selectable = false;
  g.xdata.appendRecord({XItem(1001, "ACME"), XItem(1000, "one")});
  g.xdata.appendRecord({XItem(1001, "OTHER"), XItem(1000, "two")});
  // The second group keeps its defaults, and so does the second image definition below. Checking a
  // changed and an unchanged one of each shows that the flag is really stored and not a constant.
  d.addGroup("道路").entities = {a.handle};
  d.editImageDef(def).loaded = false;
  d.addImageDef("3410-513", "D:\\images\\3410-513.jpg", {1000, 800});
  std::unique_ptr<Drawing> back = readDxfString(writeDxfString(d));
  ASSERT_NE(back->findGroup("房屋"), nullptr);
  EXPECT_EQ(back->findGroup("房屋")->entities, std::vector<Handle>{a.handle});  // erased member gone
  EXPECT_FALSE(back->findGroup("房屋")->selectable);
  EXPECT_TRUE(back->findGroup("房屋")->xdata.has("ACME"));
  EXPECT_TRUE(back->findGroup("房屋")->xdata.has("OTHER"));
  ASSERT_NE(back->findGroup("道路"), nullptr);
  EXPECT_TRUE(back->findGroup("道路")->selectable);
  ASSERT_EQ(back->imageDefs().size(), 2u);
  EXPECT_EQ(back->imageDefs()[0]->fileName, "D:\\images\\3410-512.jpg");
  EXPECT_FALSE(back->imageDefs()[0]->loaded);
  EXPECT_TRUE(back->imageDefs()[1]->loaded);
  auto& bi = static_cast<Image&>(*back->entityByHandle(ie.handle));
  EXPECT_EQ(bi.imageDef, def.handle);
  // Nothing in this test sets the reactor. It has to come into being on the way through save and
  // load, as the object that ties an image to its definition.
  EXPECT_NE(bi.imageDefReactor, 0u);
}

TEST(Document, OldReleasesAreWrittenInTheirCodePage) {
  Drawing d;
  // AC1018 comes before the releases whose DXF text is UTF-8, so the code page named in the next
  // variable decides the bytes that are written.
  d.header().set("$ACADVER", std::string("AC1018"), 1);
  d.header().set("$DWGCODEPAGE", std::string("ANSI_936"), 3);
  auto t = std::make_unique<Text>();
  t->text = "宗地한";  // Hangul is outside GBK
  d.addLayer("独有宗地");
  t->layer = "独有宗地";
  d.add(std::move(t));
  std::string text = writeDxfString(d);
  // The first four bytes are the two characters GBK has; the Hangul becomes an escape. The escape
  // is part of the search because the layer's name ends in the same two characters and would match
  // without it.
  EXPECT_NE(text.find("\xD7\xDA\xB5\xD8\\U+D55C"), std::string::npos);
  std::unique_ptr<Drawing> back = readDxfString(text);
  // Reading turns the escape back into the character, so a text outside the code page comes
  // through unchanged.
  EXPECT_EQ(static_cast<const Text&>(back->modelSpace()[0]).text, "宗地한");
  EXPECT_NE(back->layers().find("独有宗地"), nullptr);
}

TEST(Document, StrictReadingStopsAtTheFirstFaultWithItsLine) {
  std::string bad = kKeepers;
  std::string good = "11\n5.0\n21";
  bad.replace(bad.find(good), good.size(), "11\n5.O\n21");  // letter O in a number of the LINE
  try {
    readDxfString(bad);
    FAIL() << "no error";
  } catch (const DxfValueError& e) {
    // the line of the group code 11
    long line = std::count(bad.begin(), bad.begin() + static_cast<long>(bad.find("5.O")), '\n');
    EXPECT_EQ(e.line(), line);
  }
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(bad, {true}, &report);
  // Lenient reading mends the one coordinate and keeps the entity, so the LINE is still there
  // beside the widget.
  EXPECT_EQ(d->modelSpace().size(), 2u);
  EXPECT_FALSE(report.fixed.empty());
}

TEST(Document, LenientReadingRecoversStructure) {
  // no ENDSEC, no EOF, a stray VERTEX and an entity with a broken value
  std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nCIRCLE\n8\nA\n10\nx\n20\n0\n40\n2\n";
  // The base class is expected, as the text has several faults and the test does not depend on
  // which of them is met first.
  EXPECT_THROW(readDxfString(text), DxfError);
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {true}, &report);
  // The line and the circle remain. The stray VERTEX has no polyline to belong to and adds no
  // entity, while the circle stays in spite of its unreadable x.
  ASSERT_EQ(d->modelSpace().size(), 2u);
  EXPECT_EQ(d->modelSpace()[1].type(), EntityType::Circle);
  // This is a lower bound: besides the faults planted here, other repairs may be recorded, for
  // instance for layer A, which the text uses but never defines.
  EXPECT_GE(report.fixed.size(), 3u);
}

TEST(Document, NotADxfFile) {
  // The literal ends at its first NUL, so the reader sees just "AC1015", the mark at the start of
  // a DWG file.
  EXPECT_THROW(readDxfString("AC1015\x00\x00\x00binary"), DxfVersionError);
  // The length is given because the mark of a binary DXF ends in a NUL, which a plain literal
  // would lose: 18 letters and spaces, CR, LF, 0x1A and the NUL make 22.
  EXPECT_THROW(readDxfString(std::string("AutoCAD Binary DXF\r\n\x1a\x00", 22)), DxfVersionError);
  EXPECT_THROW(readDxfFile("/nonexistent/dir/x.dxf"), DxfFileError);
}

TEST(Document, AFailedSaveLeavesThePreviousFile) {
  const testsupport::TempDir tmp("dravik_cad_atomic");
  std::string dir = tmp.str();
  std::string path = dir + "/a.dxf";
  Drawing d;
  writeDxfFile(d, path);
  std::string before = testsupport::ReadBytes(path);
  d.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 1, 0}));
  if (::geteuid() != 0) {  // root may write anywhere
    ::chmod(dir.c_str(), 0500);
    // Without write permission on the directory no new file can be created in it, although the old
    // one could still be opened for writing. The save must fail and leave the old bytes as they
    // were.
    EXPECT_THROW(writeDxfFile(d, path), DxfFileError);
    ::chmod(dir.c_str(), 0700);
    EXPECT_EQ(testsupport::ReadBytes(path), before);
  }
  // a target that cannot be replaced: a directory of that name
  std::filesystem::create_directory(dir + "/b.dxf");
  // Here the directory is writable, so the failure comes from putting the file in place of a
  // directory. The loop below checks that no temporary file is left over after that.
  EXPECT_THROW(writeDxfFile(d, dir + "/b.dxf"), DxfFileError);
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  // A last save shows that the failures did not spoil the drawing or the path: it succeeds, and
  // the bytes differ because the line added above is now in the file.
  writeDxfFile(d, path);
  EXPECT_NE(testsupport::ReadBytes(path), before);
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

TEST(Audit, MissingReferencesAreRepairedAndReported) {
  std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n5\n20\n8\nNOLAYER\n6\nDASHED9\n62\n300\n10\n0\n20\n0\n40\n0\n1\nx\n7\nNOSTYLE\n1001\nUNREG\n1000\na\n"
      "0\nINSERT\n5\n21\n8\n0\n2\nNOBLOCK\n10\n0\n20\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  // Strict options, and still no exception: missing references and odd values are well formed as
  // tags, so reading accepts them and leaves them to the audit.
  std::unique_ptr<Drawing> d = readDxfString(text, {}, &report);
  // Sorting makes the comparison independent of the order in which the audit visits things.
  // Duplicates are kept, so an issue reported twice would fail the test.
  auto codes = [](const std::vector<AuditIssue>& v) {
    std::vector<int> c;
    for (const AuditIssue& i : v) c.push_back(i.code);
    std::sort(c.begin(), c.end());
    return c;
  };
  EXPECT_EQ(codes(report.fixed), (std::vector<int>{110, 111, 112, 201, 203}));
  EXPECT_EQ(codes(report.unfixed), (std::vector<int>{113, 212}));
  // References are repaired by adding the missing table entry under the name the entity uses, so
  // later lookups of that name succeed.
  EXPECT_NE(d->layers().find("NOLAYER"), nullptr);
  EXPECT_NE(d->appIds().find("UNREG"), nullptr);
  auto& t = static_cast<const Text&>(d->modelSpace()[0]);
  EXPECT_NE(d->textStyles().find("NOSTYLE"), nullptr);
  EXPECT_NE(d->linetypes().find("DASHED9"), nullptr);
  EXPECT_EQ(t.style, Name("NOSTYLE"));  // names stay: nothing of the file is lost
  // Colour 300 lies beyond the colour numbers, which end at 256 for ByLayer. Unlike a name it has
  // no entry that could be added, so the value itself is replaced.
  EXPECT_EQ(t.color, kColorByLayer);
}

}  // namespace
}  // namespace dravik::cad
