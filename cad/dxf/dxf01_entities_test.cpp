// Entity layer: each modelled kind loads from its DXF fragment into its
// members and exports the same tags through the in-memory writer; kinds we
// do not model keep their tags.
#include <gtest/gtest.h>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/dxf_io.h"
#include "cad/geom/text_extents.h"

namespace dravik::cad {
namespace {

// A drawing of one entity given as (code, value) lines.
std::unique_ptr<Drawing> load(const std::string& entity, const std::string& version = "AC1032") {
  // The entity text is set straight between the section's name and the closing ENDSEC, so it must
  // end with a line break, or its last value would run into the next group code. The version goes
  // into $ACADVER, which lets a test have its entity read as one of an old release, such as
  // AC1009.
  std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + version +
                     "\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + entity + "  0\nENDSEC\n  0\nEOF\n";
  // Default options mean strict reading: a mistyped number in a test's entity throws here instead
  // of being mended quietly and compared later.
  return readDxfString(text);
}

// Cuts a fragment into pairs of lines, a group code and its value, without trimming or checking.
// The fragment has to end with a line break, since the break after a value is what moves the loop
// on to the next pair.
RawTags parse(const std::string& fragment) {
  RawTags out;
  std::size_t pos = 0;
  while (pos < fragment.size()) {
    // For "0\nLINE\n5\n" the first round finds a = 1 and b = 6, takes code 0 and the four
    // characters "LINE", and goes on at 7, where the code 5 starts.
    std::size_t a = fragment.find('\n', pos);
    std::size_t b = fragment.find('\n', a + 1);
    out.push_back({std::stoi(fragment.substr(pos, a - pos)), fragment.substr(a + 1, b - a - 1)});
    pos = b + 1;
  }
  return out;
}

// Writes one entity through the real export path, but into a list of tags instead of text, so the
// padding of group codes plays no part in a comparison. The owner is passed in because it is the
// writer's caller that knows it; it comes out as group 330.
RawTags exported(const Entity& e, Handle owner) {
  MemoryTagWriter w;
  // 1032 is AC1032 as a number, the version load() puts in the header by default, so a fragment is
  // read and written under the same release.
  w.version = 1032;
  writeEntity(w, e, owner);
  return w.tags;
}

// Turns the tags into one string with a line for each, so that a failed comparison prints as a
// difference by lines and shows which tag was lost, added or moved.
std::string show(const RawTags& tags) {
  std::string s;
  for (const RawTag& t : tags) s += std::to_string(t.code) + "=" + t.value + "\n";
  return s;
}

// One parameter of the round trip test. The name becomes part of the test's name and the text is
// both the input and the expected output, so its reals must be spelled as the writer spells them:
// "1.0", not "1".
struct Fragment {
  const char* name;
  const char* dxf;
};

// Fragments in the order our writer writes them, so that export must give
// back exactly the same tags.
const Fragment kFragments[] = {
    {"line",
     "0\nLINE\n5\n2A\n330\n1F\n100\nAcDbEntity\n8\nDGX\n62\n1\n100\nAcDbLine\n39\n0.5\n"
     "10\n1.0\n20\n2.0\n30\n3.0\n11\n4.0\n21\n5.0\n31\n6.0\n1001\nSOUTH\n1000\n164100\n1040\n2.5\n"
     "1070\n7\n1010\n1.0\n1020\n2.0\n1030\n3.0\n"},
    {"lwpolyline",
     "0\nLWPOLYLINE\n5\n2B\n330\n1F\n100\nAcDbEntity\n8\nJMD\n100\nAcDbPolyline\n90\n3\n70\n129\n43\n0.25\n38\n"
     "12.5\n10\n0.0\n20\n0.0\n10\n10.0\n20\n0.0\n42\n0.5\n10\n10.0\n20\n10.0\n"},
    {"lwpolyline-widths",
     "0\nLWPOLYLINE\n5\n2C\n330\n1F\n100\nAcDbEntity\n8\nJMD\n100\nAcDbPolyline\n90\n2\n70\n0\n10\n0.0\n20\n0.0\n"
     "40\n1.0\n41\n2.0\n10\n10.0\n20\n0.0\n40\n0.0\n41\n0.0\n"},
    {"polyline-2d",
     "0\nPOLYLINE\n5\n30\n330\n1F\n100\nAcDbEntity\n8\nJMD\n100\nAcDb2dPolyline\n10\n0.0\n20\n0.0\n30\n5.0\n70\n1\n"
     "0\nVERTEX\n5\n31\n330\n30\n100\nAcDbEntity\n8\nJMD\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n1.0\n20\n2.0\n"
     "30\n0.0\n42\n0.25\n70\n0\n"
     "0\nVERTEX\n5\n32\n330\n30\n100\nAcDbEntity\n8\nJMD\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n3.0\n20\n4.0\n"
     "30\n0.0\n70\n0\n"
     "0\nSEQEND\n5\n33\n330\n30\n100\nAcDbEntity\n8\nJMD\n"},
    {"circle",
     "0\nCIRCLE\n5\n34\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n1.0\n20\n2.0\n30\n0.0\n40\n3.0\n"
     "210\n0.0\n220\n0.0\n230\n-1.0\n"},
    {"arc",
     "0\nARC\n5\n35\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n1.0\n20\n2.0\n30\n0.0\n40\n3.0\n"
     "100\nAcDbArc\n50\n30.0\n51\n120.0\n"},
    {"text",
     "0\nTEXT\n5\n36\n330\n1F\n100\nAcDbEntity\n8\nGCD\n100\nAcDbText\n10\n1.0\n20\n2.0\n30\n0.0\n40\n"
     "2.5\n1\n高程 123.45\n50\n30.0\n41\n0.8\n7\nHZ\n72\n1\n11\n5.0\n21\n6.0\n31\n0.0\n100\nAcDbText\n73\n2\n"},
    {"point", "0\nPOINT\n5\n37\n330\n1F\n100\nAcDbEntity\n8\nGCD\n100\nAcDbPoint\n10\n1.0\n20\n2.0\n30\n45.678\n"},
    {"insert",
     "0\nINSERT\n5\n38\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n66\n1\n2\nTREE\n10\n1.0\n20\n2.0\n"
     "30\n0.0\n41\n2.0\n42\n2.0\n43\n2.0\n50\n45.0\n"
     "0\nATTRIB\n5\n39\n330\n38\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1.0\n20\n2.0\n30\n0.0\n40\n0.5\n1\npine\n"
     "100\nAcDbAttribute\n280\n0\n2\nNAME\n70\n0\n"
     "0\nSEQEND\n5\n3A\n330\n38\n100\nAcDbEntity\n8\n0\n"},
    {"solid",
     "0\nSOLID\n5\n3B\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbTrace\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n"
     "21\n0.0\n31\n0.0\n12\n0.0\n22\n1.0\n32\n0.0\n13\n1.0\n23\n1.0\n33\n0.0\n"},
    {"hatch",
     "0\nHATCH\n5\n3C\n330\n1F\n100\nAcDbEntity\n8\nJMD\n62\n3\n100\nAcDbHatch\n10\n0.0\n20\n0.0\n30\n0.0\n210\n"
     "0.0\n220\n0.0\n230\n1.0\n2\nANSI31\n70\n0\n71\n1\n91\n2\n92\n3\n72\n1\n73\n1\n93\n3\n10\n0.0\n20\n0.0\n42\n"
     "0.0\n10\n5.0\n20\n0.0\n42\n0.5\n10\n5.0\n20\n5.0\n42\n0.0\n97\n1\n330\n2B\n92\n1\n93\n2\n72\n1\n10\n10.0\n"
     "20\n10.0\n11\n15.0\n21\n10.0\n72\n2\n10\n15.0\n20\n12.5\n40\n2.5\n50\n270.0\n51\n90.0\n73\n1\n97\n0\n75\n1\n"
     "76\n1\n52\n0.0\n41\n0.5\n77\n0\n78\n1\n53\n45.0\n43\n0.0\n44\n0.0\n45\n-2.245\n46\n2.245\n79\n0\n98\n1\n10\n"
     "1.0\n20\n1.0\n"},
    {"image",
     "0\nIMAGE\n5\n3D\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbRasterImage\n90\n0\n10\n200.0\n20\n200.0\n30\n0.0\n"
     "11\n0.1\n21\n0.0\n31\n0.0\n12\n0.0\n22\n0.1\n32\n0.0\n13\n640.0\n23\n480.0\n340\n3E\n70\n7\n280\n1\n281\n50\n"
     "282\n50\n283\n0\n360\n3F\n71\n2\n91\n3\n14\n-0.5\n24\n-0.5\n14\n639.5\n24\n-0.5\n14\n639.5\n24\n479.5\n"},
    {"mtext-raw",
     "0\nMTEXT\n5\n40\n330\n1F\n100\nAcDbEntity\n8\nZJ\n100\nAcDbMText\n10\n1.0\n20\n2.0\n30\n0.0\n40\n2.0\n41\n0.0\n"
     "71\n1\n72\n5\n1\n多行\\P文字\n73\n1\n44\n1.0\n1001\nSOUTH\n1000\n300000\n"},
    {"unknown-kind",
     "0\nACME_WIDGET\n5\n41\n102\n{ACAD_XDICTIONARY\n360\n42\n102\n}\n330\n1F\n100\nAcDbEntity\n8\n0\n347\n4F\n"
     "100\nAcmeWidget\n10\n1.0\n20\n2.0\n30\n0.0\n300\nanything\n"},
};

class EntityFragments : public ::testing::TestWithParam<Fragment> {};

// Takes a fragment through reading and export and compares tag by tag, order included. A tag that
// was dropped, doubled or moved behind another marker fails here even when the members hold the
// right values.
TEST_P(EntityFragments, ExportGivesBackTheTagsRead) {
  const Fragment& f = GetParam();
  std::string text;
  for (const RawTag& t : parse(f.dxf)) text += std::to_string(t.code) + "\n" + t.value + "\n";
  std::unique_ptr<Drawing> d = load(text);
  // Exactly one entity, also for the polyline and the insert: their VERTEX, ATTRIB and SEQEND
  // records belong to the entity before them and must not appear in model space on their own.
  ASSERT_EQ(d->modelSpace().size(), 1u);
  const Entity& e = d->modelSpace()[0];
  // 0x1F is the owner the fragments name in their first group 330. The parts of a polyline or an
  // insert name their parent instead, such as 30 for the vertices, and the writer has to supply
  // that itself.
  EXPECT_EQ(show(exported(e, 0x1F)), show(parse(f.dxf)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EntityFragments, ::testing::ValuesIn(kFragments),
                         [](const ::testing::TestParamInfo<Fragment>& i) {
                           std::string n = i.param.name;
                           // A test name in GoogleTest may hold only letters, digits and
                           // underscores, so "polyline-2d" is registered as "polyline_2d". Two
                           // fragments that differ just in this character would clash.
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// Loads all fragments as one drawing and checks the values by position. Their handles must
// therefore differ across the whole table, and a fragment put in the middle of it shifts the
// indexes used below.
TEST(EntityMembers, FragmentsLoadIntoTheMembersTheAutomationInterfaceReads) {
  std::string all;
  for (const Fragment& f : kFragments) all += f.dxf;
  std::unique_ptr<Drawing> d = load(all);
  const EntityList& ms = d->modelSpace();
  // This stops the test on a mismatch, because the unchecked casts below rely on every index
  // standing for the kind it has in the table.
  ASSERT_EQ(ms.size(), std::size(kFragments));

  auto& line = static_cast<const Line&>(ms[0]);
  EXPECT_EQ(line.objectName(), "AcDbLine");
  EXPECT_EQ(line.end, (Point3{4, 5, 6}));
  EXPECT_EQ(line.thickness, 0.5);
  EXPECT_EQ(line.color, 1);
  // Application names are looked up without regard to case. The record's own 1001 is item 0, so
  // the items 1000, 1040 and 1070 follow at 1, 2 and 3.
  ASSERT_TRUE(line.xdata.has("south"));
  EXPECT_EQ(line.xdata.find("SOUTH")->at(3).code, 1070);

  auto& pl = static_cast<const LwPolyline&>(ms[1]);
  EXPECT_EQ(pl.objectName(), "AcDbPolyline");
  // Group 70 is 129, that is 128 + 1: the low bit closes the polyline and the high one sets its
  // linetype generation. Both must come out of the one number.
  EXPECT_TRUE(pl.closed);
  EXPECT_TRUE(pl.plinegen);
  EXPECT_EQ(pl.elevation, 12.5);
  EXPECT_EQ(pl.constantWidth, 0.25);
  // The bulge 0.5 comes after the second point in the fragment and so belongs to vertex 1. Vertex
  // 2 gives none and reads as 0. The constant width in group 43 does not count as widths by
  // vertex.
  EXPECT_EQ(pl.bulge(1), 0.5);
  EXPECT_EQ(pl.bulge(2), 0.0);
  EXPECT_FALSE(pl.hasWidths());

  auto& wide = static_cast<const LwPolyline&>(ms[2]);
  EXPECT_EQ(wide.startWidth(0), 1.0);
  EXPECT_EQ(wide.endWidth(0), 2.0);

  auto& p2 = static_cast<const Polyline&>(ms[3]);
  EXPECT_EQ(p2.objectName(), "AcDb2dPolyline");
  EXPECT_TRUE(p2.closed());
  // The elevation comes from group 30 of the POLYLINE record itself, not from its vertices, whose
  // own z is 0 here.
  EXPECT_EQ(p2.elevation, 5.0);
  ASSERT_EQ(p2.vertices.size(), 2u);
  EXPECT_EQ(p2.vertices[0].bulge, 0.25);
  EXPECT_EQ(p2.vertices[1].handle, 0x32u);

  EXPECT_EQ(static_cast<const Circle&>(ms[4]).extrusion, (Point3{0, 0, -1}));
  EXPECT_EQ(static_cast<const Arc&>(ms[5]).endAngle, 120.0);

  auto& text = static_cast<const Text&>(ms[6]);
  EXPECT_EQ(text.text, "高程 123.45");
  EXPECT_EQ(text.style, Name("HZ"));
  // Groups 72 = 1 and 73 = 2 together give alignment 10. They stand in different parts of the
  // record, the second after a repeated AcDbText marker, so the number is right only if both parts
  // were read.
  EXPECT_EQ(text.alignment(), 10);  // middle centre
  EXPECT_EQ(text.alignPoint, (Point3{5, 6, 0}));

  auto& ins = static_cast<const Insert&>(ms[8]);
  EXPECT_EQ(ins.objectName(), "AcDbBlockReference");
  ASSERT_EQ(ins.attribs.size(), 1u);
  EXPECT_EQ(ins.attribs[0]->tag, "NAME");
  EXPECT_EQ(ins.attribs[0]->text, "pine");
  // An attribute is no member of model space, yet its handle must lead to the very object the
  // insert owns, hence the comparison of pointers.
  EXPECT_EQ(d->entityByHandle("39"), ins.attribs[0].get());

  auto& hatch = static_cast<const Hatch&>(ms[10]);
  // The first path is a polyline with bulges, the second a list of two edges, a line and then an
  // arc, so edge 1 is the arc. The source boundary 2B is the handle of the polyline at index 1.
  ASSERT_EQ(hatch.paths.size(), 2u);
  EXPECT_EQ(hatch.paths[0].bulges[1], 0.5);
  EXPECT_EQ(hatch.paths[0].sourceBoundaries, std::vector<Handle>{0x2B});
  EXPECT_EQ(hatch.paths[1].edges[1].kind, HatchEdge::ArcEdge);
  EXPECT_EQ(hatch.patternLines.size(), 1u);

  auto& image = static_cast<const Image&>(ms[11]);
  EXPECT_EQ(image.objectName(), "AcDbRasterImage");
  EXPECT_EQ(image.clipVertices.size(), 3u);

  // Seen through the base class: layer, object name and extended data are available even for an
  // entity whose other tags are compared just as they were read.
  const Entity& mtext = ms[12];
  EXPECT_EQ(mtext.objectName(), "AcDbMText");
  EXPECT_EQ(mtext.layer, Name("ZJ"));
  EXPECT_EQ(mtext.xdata.find("SOUTH")->at(1).text(), "300000");

  const Entity& widget = ms[13];
  EXPECT_EQ(widget.dxfType(), "ACME_WIDGET");
  // For a kind without a class of its own the object name is taken from the entity's subclass
  // marker, while the DXF type is the value of its group 0.
  EXPECT_EQ(widget.objectName(), "AcmeWidget");
}

TEST(EntityMembers, R12EntitiesWithoutSubclassMarkersGetThemWhenWritten) {
  std::unique_ptr<Drawing> d = load(
      "0\nLINE\n8\nA\n62\n5\n10\n1\n20\n2\n11\n3\n21\n4\n0\n3DFACE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
      "12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n",
      "AC1009");
  ASSERT_EQ(d->modelSpace().size(), 2u);
  RawTags face = exported(d->modelSpace()[1], 0x1F);
  // Index 5 is the first tag after the common part. The file had no marker there, so the writer
  // must have added it.
  EXPECT_EQ(face[5].code, 100);  // after 0, 5, 330, 100 AcDbEntity, 8
  EXPECT_EQ(face[5].value, "AcDbFace");
  // The file gives no handles. Reading has to hand out distinct ones, and never 0, which stands
  // for no handle.
  EXPECT_NE(d->modelSpace()[0].handle, d->modelSpace()[1].handle);
  EXPECT_NE(d->modelSpace()[0].handle, 0u);
}

// A tag of an entity's common part is written in the common part, before
// the type's marker, where every reader looks for it: on a kept kind, a
// code the common part does not list stays under AcDbEntity where it was
// read; on a modelled kind whose writer left out the markers, a code of
// the common part (a material) goes under AcDbEntity.
TEST(EntityMembers, TagsOfTheCommonPartStayBeforeTheTypesMarker) {
  const struct {
    const char* entity;
    const char* tag;
    const char* marker;
  } cases[] = {
      {"  0\nELLIPSE\n100\nAcDbEntity\n  8\n0\n 91\n7\n100\nAcDbEllipse\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n0\n"
       " 31\n0\n 40\n0.5\n 41\n0\n 42\n6.283185307179586\n",
       "\n 91\n7\n", "AcDbEllipse"},
      {"  0\nLINE\n  8\n0\n347\n1F\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n", "\n347\n1F\n", "AcDbLine"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Drawing> d = load(c.entity, "AC1015");
    const std::string text = writeDxfString(*d);
    // The search starts at ENTITIES, as an AcDbEntity in an earlier section would otherwise be
    // taken for this entity's. The wanted tag starts with a line break, so its code cannot match
    // the tail of a longer line.
    const std::size_t common = text.find("AcDbEntity", text.find("ENTITIES"));
    const std::size_t tag = text.find(c.tag, common);
    ASSERT_NE(tag, std::string::npos) << c.tag << text;
    EXPECT_LT(tag, text.find(c.marker, common)) << c.tag << " written after " << c.marker;
  }
}

// A colour a kept tag cannot give (a vertex's) is ByLayer, as a modelled
// entity's is, not ByBlock.
TEST(EntityMembers, AKeptColourThatCannotBeReadIsByLayer) {
  // The colour is broken on the first vertex alone; the second has none. The file is put together
  // by hand because load() reads strictly and would throw at this value.
  std::string poly = "  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n0\n";
  poly +=
      "  0\nVERTEX\n  8\n0\n 62\n256QSW\n 10\n0\n 20\n0\n  0\nVERTEX\n  8\n0\n 10\n1\n 20\n0\n  0\nSEQEND\n  8\n0\n";
  const std::string text = "  0\nSECTION\n  2\nENTITIES\n" + poly + "  0\nENDSEC\n  0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  const std::string saved = writeDxfString(*d);
  EXPECT_NE(saved.find("VERTEX"), std::string::npos);
  // 256 is the number of ByLayer. The line break after it matters: without it the untouched value
  // "256QSW" would match as well.
  EXPECT_NE(saved.find("\n 62\n256\n"), std::string::npos) << saved;
  ASSERT_FALSE(report.fixed.empty());
  EXPECT_NE(report.fixed[0].message.find("颜色值“256QSW”无效，改为随层"), std::string::npos) << report.fixed[0].message;
}

// An old-style POLYLINE's closed flag (1) and 3-D flag (8) are two things:
// each is read, and written, on its own.
TEST(EntityMembers, APolylinesClosedAnd3dFlagsAreReadApart) {
  const struct {
    int flags;
    bool closed, is3d;
  } cases[] = {{0, false, false}, {1, true, false}, {8, false, true}, {9, true, true}};
  for (const auto& c : cases) {
    // A vertex of a 3-D polyline carries flag 32, so the vertices agree with the header's flag 8.
    // The three points are (0,0), (1,1) and (2,4), with z = k in the 3-D cases.
    const int vertex = c.is3d ? 32 : 0;
    std::string poly = "  0\nPOLYLINE\n  8\n0\n 66\n1\n 10\n0\n 20\n0\n 30\n0\n 70\n" + std::to_string(c.flags) + "\n";
    for (int k = 0; k < 3; ++k)
      poly += "  0\nVERTEX\n  8\n0\n 10\n" + std::to_string(k) + "\n 20\n" + std::to_string(k * k) + "\n 30\n" +
              std::to_string(c.is3d ? k : 0) + "\n 70\n" + std::to_string(vertex) + "\n";
    poly += "  0\nSEQEND\n  8\n0\n";
    std::unique_ptr<Drawing> d = load(poly, "AC1009");
    // Pass 0 checks the drawing as read from R12 text, pass 1 checks it again after a save and a
    // second read, so a flag lost in writing shows as a failure of pass 1.
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_EQ(d->modelSpace().size(), 1u) << c.flags;
      const auto& p = static_cast<const Polyline&>(d->modelSpace()[0]);
      EXPECT_EQ(p.closed(), c.closed) << c.flags << " pass " << pass;
      EXPECT_EQ(p.is3d(), c.is3d) << c.flags << " pass " << pass;
      d = readDxfString(writeDxfString(*d));  // and as written
    }
  }
}

TEST(EntityMembers, TextAlignmentNumbersMapBothWays) {
  Text t;
  // The same object is used throughout, so each number must overwrite both parts of the one before
  // it. The range is 0 to 14, and 15 is refused by the return value.
  for (int a = 0; a <= 14; ++a) {
    ASSERT_TRUE(t.setAlignment(a));
    EXPECT_EQ(t.alignment(), a);
  }
  EXPECT_FALSE(t.setAlignment(15));
}

// An aligned text whose file gives the alignment point as its insertion
// point too (or none) is placed by the alignment point, and its insertion
// point is derived from it; an insertion point a writer derived itself is
// kept as written.
TEST(EntityMembers, AlignedTextsArePlacedByTheirAlignmentPoint) {
  struct Case {
    const char* name;
    const char* insertion;  // group 10/20 lines, or "" for none
    int h, v;
    bool derived;  // insertion point derived on load
  };
  const Case cases[] = {
      {"middle centre, first point repeated", " 10\n100\n 20\n200\n", 1, 2, true},
      {"centre, no first point", "", 1, 0, true},
      {"middle, first point repeated", " 10\n100\n 20\n200\n", 4, 0, true},
      {"right, writer's own first point", " 10\n93.7\n 20\n200\n", 2, 0, false},
      {"left baseline", " 10\n100\n 20\n200\n", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The alignment point is (100, 200) in every case, so only the insertion point and the two
    // alignment groups vary.
    const std::string dxf = std::string("  0\nTEXT\n  8\n0\n") + c.insertion + " 40\n2.0\n  1\n人民路\n 72\n" +
                            std::to_string(c.h) + "\n 11\n100\n 21\n200\n 31\n0\n100\nAcDbText\n 73\n" +
                            std::to_string(c.v) + "\n";
    std::unique_ptr<Drawing> d = load(dxf);
    const auto& t = static_cast<const Text&>(d->modelSpace()[0]);
    const auto box = textBox(t);
    // Corners 0 and 2 of the box lie opposite each other, so their mean is the centre of the text,
    // whatever width the font gives it.
    const double midX = (box[0].x + box[2].x) / 2, midY = (box[0].y + box[2].y) / 2;
    if (c.h == 0) {
      EXPECT_EQ(t.insertion, (Point3{100, 200, 0}));
    } else if (c.derived) {
      // the text stands about its alignment point as its alignment says
      EXPECT_NEAR(midX, 100, 1e-9);
      // Only middle alignments centre the height on the point. With 72 = 1 and 73 = 0 the baseline
      // passes through it, and the centre lies elsewhere.
      if (c.v == 2 || c.h == 4) EXPECT_NEAR(midY, 200, 1e-9);
      EXPECT_NEAR(t.insertion.x, box[0].x, 1e-9);
      EXPECT_NEAR(t.insertion.y, box[0].y, 1e-9);
      EXPECT_LT(t.insertion.x, 100);
    } else {
      // 93.7 differs from the alignment point's 100, which marks it as worked out by the writer;
      // deriving it again would move it by the difference between two fonts' widths.
      EXPECT_EQ(t.insertion, (Point3{93.7, 200, 0}));
    }
  }
}

// With three points, segment i becomes segment 1 - i. An arc run backwards bulges to the other
// side of its direction, so the sign turns, and a taper from 1 to 2 becomes one from 2 to 1.
TEST(EntityMembers, LwPolylineReverseKeepsEachSegmentsBulgeAndWidths) {
  LwPolyline p;
  p.points = {{0, 0}, {10, 0}, {10, 10}};
  p.setBulge(0, 0.5);
  p.setWidth(1, 1, 2);
  p.reverse();
  EXPECT_EQ(p.points.front(), (Point2{10, 10}));
  EXPECT_EQ(p.bulge(1), -0.5);      // old segment 0 is new segment 1, reversed
  EXPECT_EQ(p.startWidth(0), 2.0);  // old segment 1 is new segment 0
  EXPECT_EQ(p.endWidth(0), 1.0);
}

}  // namespace
}  // namespace dravik::cad
