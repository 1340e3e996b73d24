/*
 * Rewrites DXF drawings from one central meridian's zone to another's and checks which bytes
 * change. One test sends a whole drawing from 114 to 117 and back through files and has an
 * external oracle judge the points. The others build small drawings as text from code and value
 * pairs, rewrite them in memory or through scratch files, and compare the output with text
 * assembled the same way. Expected coordinates come from the same ZoneChanger that the tests take
 * as given, so these tests pin the choice of points and the copying, while the oracle test checks
 * the projection itself.
 */
#include "survey_ui/dxf_zone_change.h"

#include <gtest/gtest.h>

#include "platform/basic_text.h"
#include "platform/text_file.h"
#include "survey_ui/survey_ui_testutil.h"

namespace dravik::survey {
namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// The fields initialise in declaration order: the projection settings, then the meridian the
// points come from, then the one they go to. The second constant swaps only the meridians, so
// applying both in turn must lead back to the starting coordinates.
const ZoneChange k114To117{{Ellipsoid::Beijing1954, true}, 114, 117};
const ZoneChange k117To114{{Ellipsoid::Beijing1954, true}, 117, 114};

// A fresh folder for the files of a test, removed at its end (the scripted
// platform's own).
class Scratch {
 public:
  // Only joins the name to the root folder; nothing is created, so a test can also name a file
  // that is meant to be missing.
  std::filesystem::path operator/(const std::string& name) const { return platform_.paths.root() / name; }

 private:
  // Owns the folder, so paths taken from a Scratch are of use only while that object lives. Each
  // test therefore keeps it as a local until its last read.
  platform::ScriptedPlatform platform_;
};

// DXF text from "code value" pairs, each line ended by CR LF.
std::string Dxf(std::initializer_list<std::pair<const char*, const char*>> tags) {
  // Codes are written exactly as given, padding included ("  0", " 10"), because the tests compare
  // whole texts and a differently padded code would count as a change.
  std::string s;
  for (const auto& [code, value] : tags) s += std::string(code) + "\r\n" + value + "\r\n";
  return s;
}

std::string EntitySection(const std::string& entities) {
  return Dxf({{"  0", "SECTION"}, {"  2", "ENTITIES"}}) + entities + Dxf({{"  0", "ENDSEC"}, {"  0", "EOF"}});
}

// The converted value texts of a drawing point (east, north).
std::pair<std::string, std::string> Converted(double east, double north, const ZoneChange& change = k114To117) {
  // The parameters are copies that Convert overwrites in place. CStr then gives the text form
  // expected in the file, so a comparison also fails if the rewrite formats numbers in another
  // way.
  ZoneChanger(change).Convert(east, north);
  return {platform::basic::CStr(east), platform::basic::CStr(north)};
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void.
// After a failed rewrite the caller still goes on, with whatever text is in out.
std::string Rewrite(const std::string& dxf, DxfZoneChangeResult* result = nullptr,
                    const ZoneChange& change = k114To117) {
  std::string out;
  DxfZoneChangeResult r = RewriteDxfZone(dxf, change, out);
  EXPECT_TRUE(r.ok) << r.error;
  if (result) *result = r;
  return out;
}

// ---------------------------------------------------------------------------
// Against the oracle: a drawing written by ezdxf, changed 114 -> 117 -> 114.

TEST(DxfZoneChange, EzdxfDrawingChangesZoneAndBack) {
  Scratch dir;
  const auto original = dir / "original.dxf";
  const auto changed = dir / "changed.dxf";
  const auto back = dir / "back.dxf";
  int status = 0;
  const std::string made = RunZoneOracle({"make", original.string()}, &status);
  ASSERT_EQ(status, 0) << made;

  const DxfZoneChangeResult there = ChangeDxfFileZone(original, changed, k114To117);
  ASSERT_TRUE(there.ok) << there.error;
  EXPECT_TRUE(there.entitySectionFound);
  EXPECT_TRUE(there.unconverted.empty()) << UnconvertedTypesText(there);
  const DxfZoneChangeResult again = ChangeDxfFileZone(changed, back, k117To114);
  ASSERT_TRUE(again.ok) << again.error;
  // Equal counts show that the way back recognises the same points as the way there; a point
  // missed in one direction would otherwise stay in the wrong zone.
  EXPECT_EQ(again.pointsConverted, there.pointsConverted);

  // ezdxf reads both results; every point moved as exact transverse
  // Mercator moves it and came back within 1 mm; nothing else changed.
  const std::string verdict =
      RunZoneOracle({"check", original.string(), changed.string(), back.string(), "114", "117"}, &status);
  EXPECT_EQ(status, 0) << verdict;
  EXPECT_EQ(verdict.rfind("OK ", 0), 0u) << verdict;

  // Line for line the same file: only value lines of coordinate codes differ.
  const auto a = platform::SplitLines(ReadBytes(original));
  const auto b = platform::SplitLines(ReadBytes(changed));
  ASSERT_EQ(a.size(), b.size());
  std::size_t differing = 0;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++differing;
    const int code = std::stoi(a[i - 1]);
    // Codes 10 to 27 take in the x codes 10–17 and their y codes 20–27; 1011 and 1021 are the
    // world position in extended data. A changed Z value, under 30 for example, would fail here.
    EXPECT_TRUE((code >= 10 && code <= 27) || code == 1011 || code == 1021) << "line " << i + 1 << ": " << a[i];
  }
  // Each converted point accounts for two changed lines, its x and its y. More differences would
  // mean that something besides points was altered, fewer that a counted point kept one of its
  // texts.
  EXPECT_EQ(differing, 2 * there.pointsConverted);
}

// ---------------------------------------------------------------------------
// Which pairs are points.

TEST(DxfZoneChange, LineEndsConvertAndZStaysAsItIs) {
  const std::string out = Rewrite(EntitySection(Dxf({{"  0", "LINE"},
                                                     {"  8", "0"},
                                                     {" 10", "500123.4"},
                                                     {" 20", "2530000.5"},
                                                     {" 30", "0.0"},
                                                     {" 11", "500200"},
                                                     {" 21", "2530100"},
                                                     {" 31", "7.5"}})));
  const auto [e1, n1] = Converted(500123.4, 2530000.5);
  const auto [e2, n2] = Converted(500200, 2530100);
  EXPECT_EQ(out, EntitySection(Dxf({{"  0", "LINE"},
                                    {"  8", "0"},
                                    {" 10", e1.c_str()},
                                    {" 20", n1.c_str()},
                                    {" 30", "0.0"},
                                    {" 11", e2.c_str()},
                                    {" 21", n2.c_str()},
                                    {" 31", "7.5"}})));
}

// Direction pairs use the same codes as end points, so each case lists the x codes that count as
// points for its type. Converting the 0.8, 0.6 under 11/21 of the MTEXT, for instance, would
// destroy its direction.
TEST(DxfZoneChange, DirectionVectorsAndOtherValuesStay) {
  struct Case {
    const char* type;
    std::vector<std::pair<const char*, const char*>> tags;
    std::vector<int> converted;  // x codes expected to change
  };
  const std::vector<Case> cases = {
      {"MTEXT", {{" 10", "500100"}, {" 20", "2530000"}, {" 11", "0.8"}, {" 21", "0.6"}}, {10}},
      {"ELLIPSE", {{" 10", "500100"}, {" 20", "2530000"}, {" 11", "30"}, {" 21", "10"}, {" 40", "0.5"}}, {10}},
      {"XLINE", {{" 10", "500100"}, {" 20", "2530000"}, {" 11", "0.6"}, {" 21", "0.8"}}, {10}},
      {"RAY", {{" 10", "500100"}, {" 20", "2530000"}, {" 11", "0"}, {" 21", "1"}}, {10}},
      {"IMAGE",
       {{" 10", "500100"},
        {" 20", "2530000"},
        {" 11", "0.1"},
        {" 21", "0"},
        {" 12", "0"},
        {" 22", "0.1"},
        {" 13", "640"},
        {" 23", "480"},
        {" 14", "-0.5"},
        {" 24", "-0.5"}},
       {10}},
      {"SOLID",
       {{" 10", "500100"},
        {" 20", "2530000"},
        {" 11", "500110"},
        {" 21", "2530000"},
        {" 12", "500100"},
        {" 22", "2530010"},
        {" 13", "500110"},
        {" 23", "2530010"}},
       {10, 11, 12, 13}},
      {"3DFACE",
       {{" 10", "500100"},
        {" 20", "2530000"},
        {" 11", "500110"},
        {" 21", "2530000"},
        {" 12", "500100"},
        {" 22", "2530010"},
        {" 13", "500110"},
        {" 23", "2530010"}},
       {10, 11, 12, 13}},
      {"DIMENSION",
       {{" 10", "500100"},
        {" 20", "2530030"},
        {" 11", "500125"},
        {" 21", "2530031"},
        {" 12", "0"},
        {" 22", "0"},
        {" 13", "500100"},
        {" 23", "2530000"},
        {" 14", "500150"},
        {" 24", "2530000"}},
       {10, 11, 13, 14}},
      // A pair under a point code but without its y directly after it.
      {"POINT", {{" 10", "500100"}, {" 30", "0"}, {" 20", "2530000"}}, {}},
  };
  for (const Case& c : cases) {
    // Both texts start from the same entity line; the input then takes the tags as they are, while
    // the expected text takes converted values for the listed codes.
    std::string entity = Dxf({{"  0", c.type}});
    std::string expected = entity;
    for (const auto& [code, value] : c.tags) entity += Dxf({{code, value}});
    for (std::size_t i = 0; i < c.tags.size(); ++i) {
      const auto& [code, value] = c.tags[i];
      const int x = std::stoi(code);
      const bool convert = std::find(c.converted.begin(), c.converted.end(), x) != c.converted.end();
      if (!convert) {
        expected += Dxf({{code, value}});
        continue;
      }
      // Reads the y from the next tag, so a code may be listed as converted only if its y follows
      // directly. The closing POINT case breaks that order, lists no codes and so never gets here.
      const auto [e, n] = Converted(std::stod(value), std::stod(c.tags[i + 1].second));
      expected += Dxf({{code, e.c_str()}, {c.tags[i + 1].first, n.c_str()}});
      // Skips the y tag, which was written together with its x. With tags 10, 20, 11, 21 and only
      // 10 listed, i goes 0, 2, 3: one converted pair, then two tags copied.
      ++i;
    }
    EXPECT_EQ(Rewrite(EntitySection(entity)), EntitySection(expected)) << c.type;
  }
}

// The extrusion under 210–230 comes after the centre in the file, so the centre cannot be settled
// when its lines are read. The rewrite has to know the whole entity first.
TEST(DxfZoneChange, MirroredEntitiesConvertInTheirOwnSystem) {
  // A circle whose system looks down -z: its x is the world's -x.
  const std::string out = Rewrite(EntitySection(Dxf({{"  0", "CIRCLE"},
                                                     {" 10", "-500100"},
                                                     {" 20", "2530000"},
                                                     {" 40", "5"},
                                                     {"210", "0"},
                                                     {"220", "0"},
                                                     {"230", "-1"}})));
  // The x of -500100 stands for the world easting 500100. That easting is converted and the sign
  // put back, while the north value is the same in both systems. Converting -500100 directly would
  // give another point.
  const auto [e, n] = Converted(500100, 2530000);
  EXPECT_EQ(out, EntitySection(Dxf({{"  0", "CIRCLE"},
                                    {" 10", ("-" + e).c_str()},
                                    {" 20", n.c_str()},
                                    {" 40", "5"},
                                    {"210", "0"},
                                    {"220", "0"},
                                    {"230", "-1"}})));
}

// The four entities stay put for different reasons: REGION carries no point in its text, the
// CIRCLE lies on a plane tilted by the extrusion 0.6, 0, 0.8, the points of MULTILEADER are
// unknown to the rewrite, and the LINE is in paper space. Only the first three are reported.
TEST(DxfZoneChange, WhatCannotBeConvertedIsNamedAndLeftAsItIs) {
  const std::string in = EntitySection(Dxf({{"  0", "REGION"},
                                            {"  1", "acis data"},
                                            {"  0", "CIRCLE"},
                                            {" 10", "1"},
                                            {" 20", "2"},
                                            {"210", "0.6"},
                                            {"220", "0"},
                                            {"230", "0.8"},
                                            {"  0", "MULTILEADER"},
                                            {" 10", "500100"},
                                            {" 20", "2530000"},
                                            {"  0", "LINE"},
                                            {" 67", "1"},
                                            {" 10", "10"},
                                            {" 20", "10"}}));
  DxfZoneChangeResult result;
  EXPECT_EQ(Rewrite(in, &result), in);
  // The names come out in alphabetical order, not file order, because the counts are kept in a
  // std::map.
  EXPECT_EQ(UnconvertedTypesText(result), "CIRCLE、MULTILEADER、REGION");  // the LINE is in paper space
  EXPECT_EQ(result.pointsConverted, 0u);
}

// Flag 192 is 128 + 64 and belongs to a real corner; 128 alone marks a face record, whose 0,0 is
// no position. The flag follows the coordinates, so here too the decision depends on a later line
// of the entity.
TEST(DxfZoneChange, PolylineVerticesButNotItsReferencePointOrFaceRecords) {
  const std::string in = EntitySection(Dxf({{"  0", "POLYLINE"},
                                            {" 66", "1"},
                                            {" 10", "0"},
                                            {" 20", "0"},
                                            {" 30", "5"},
                                            {" 70", "64"},
                                            {"  0", "VERTEX"},
                                            {" 10", "500100"},
                                            {" 20", "2530000"},
                                            {" 70", "192"},
                                            {"  0", "VERTEX"},
                                            {" 10", "0"},
                                            {" 20", "0"},
                                            {" 70", "128"},
                                            {" 71", "1"},
                                            {"  0", "SEQEND"}}));
  DxfZoneChangeResult result;
  const std::string out = Rewrite(in, &result);
  // Only the first VERTEX counts; the reference point and the face record, both 0,0, are also
  // checked as text below.
  EXPECT_EQ(result.pointsConverted, 1u);
  const auto [e, n] = Converted(500100, 2530000);
  EXPECT_NE(out.find("VERTEX\r\n 10\r\n" + e + "\r\n 20\r\n" + n + "\r\n"), std::string::npos);
  EXPECT_NE(out.find("POLYLINE\r\n 66\r\n1\r\n 10\r\n0\r\n 20\r\n0\r\n"), std::string::npos);
  EXPECT_NE(out.find("VERTEX\r\n 10\r\n0\r\n 20\r\n0\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Sections and the byte-for-byte copy.

TEST(DxfZoneChange, OnlyTheEntitySectionAndDimensionBlocksChange) {
  // The layer named ENTITIES shows that the name opens the section only directly after a SECTION
  // line. The two blocks hold similar lines, but only the one whose name starts with *D may
  // change, and its own base point 0,0 stays.
  const std::string header =
      Dxf({{"  0", "SECTION"}, {"  2", "TABLES"},  {"  0", "LAYER"},  {"  2", "ENTITIES"},  // a layer named so
           {" 10", "500100"},  {" 20", "2530000"}, {"  0", "ENDSEC"}, {"  0", "SECTION"},  {"  2", "BLOCKS"},
           {"  0", "BLOCK"},   {"  2", "SYMBOL"},  {" 10", "0"},      {" 20", "0"},        {"  0", "LINE"},
           {" 10", "500100"},  {" 20", "2530000"}, {" 11", "1"},      {" 21", "1"},        {"  0", "ENDBLK"},
           {"  0", "BLOCK"},   {"  2", "*D3"},     {" 10", "0"},      {" 20", "0"},        {"  0", "LINE"},
           {" 10", "500100"},  {" 20", "2530000"}, {" 11", "500110"}, {" 21", "2530000"},  {"  0", "ENDBLK"},
           {"  0", "ENDSEC"}});
  DxfZoneChangeResult result;
  const std::string out =
      Rewrite(header + Dxf({{"  0", "SECTION"}, {"  2", " entities "}, {"  0", "ENDSEC"}, {"  0", "EOF"}}), &result);
  // The section name is written " entities " and is still found, so surrounding blanks and letter
  // case do not matter.
  EXPECT_TRUE(result.entitySectionFound);
  // The entity section is empty, so both points must come from the LINE in *D3.
  EXPECT_EQ(result.pointsConverted, 2u);  // the two ends in the dimension block
  const auto [e, n] = Converted(500100, 2530000);
  EXPECT_NE(out.find("*D3\r\n 10\r\n0\r\n 20\r\n0\r\n  0\r\nLINE\r\n 10\r\n" + e), std::string::npos);
  EXPECT_NE(out.find("SYMBOL\r\n 10\r\n0\r\n 20\r\n0\r\n  0\r\nLINE\r\n 10\r\n500100\r\n"), std::string::npos);
  EXPECT_NE(out.find("ENTITIES\r\n 10\r\n500100\r\n"), std::string::npos);
}

// A missing entity section is no failure: Rewrite expects ok, and the flag alone tells the caller
// that nothing could be converted. The pair under 10/20 looks like a point but lies in the header.
TEST(DxfZoneChange, WithoutEntitySectionTheFileIsCopiedUnchanged) {
  const std::string in = "  0\nSECTION\n  2\nHEADER\n 10\n500100\n 20\n2530000\n  0\nENDSEC\n  0\nEOF\n";
  DxfZoneChangeResult result;
  EXPECT_EQ(Rewrite(in, &result), in);
  EXPECT_FALSE(result.entitySectionFound);
}

// A scan for " 20" without pairing codes with values would take the text's content for a code and
// fall out of step with the lines after it.
TEST(DxfZoneChange, LineEndsAndTextValuesAreCopiedAsTheyStand) {
  // LF line ends stay LF; a text that reads " 20" is a value, not a code;
  // whatever follows EOF is kept.
  const std::string in =
      "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  1\n 20\n 10\n500100\n 20\n2530000\n"
      "  0\nENDSEC\n  0\nEOF\ntrailing";
  const std::string out = Rewrite(in);
  const auto [e, n] = Converted(500100, 2530000);
  EXPECT_EQ(out, "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  1\n 20\n 10\n" + e + "\n 20\n" + n +
                     "\n  0\nENDSEC\n  0\nEOF\ntrailing");
}

TEST(DxfZoneChange, MalformedAndBinaryFilesFailWithoutOutput) {
  std::string out;
  DxfZoneChangeResult r = RewriteDxfZone("  0\r\nSECTION\r\nabc\r\nENTITIES\r\n", k114To117, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "DXF文件格式错误（第3行不是组码）。");
  // The length 22 is given explicitly because the signature ends in a NUL byte, at which a plain C
  // string would stop: 18 letters and blanks, CR, LF, 0x1A and NUL.
  r = RewriteDxfZone(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), k114To117, out);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("二进制"), std::string::npos);
}

// A point with the zone number in front of its easting is no point of
// the zone: the rewrite fails naming its line, and no file is replaced.
TEST(DxfZoneChange, PointsOutsideTheZoneFailNamingTheirLine) {
  // 38500100 is 500100 with 38 in front as millions. The POINT before it is valid, so the failure
  // comes after the rewrite has already met a convertible entity.
  const std::string in = EntitySection(Dxf({{"  0", "POINT"},
                                            {" 10", "500100"},
                                            {" 20", "2530000"},
                                            {"  0", "LINE"},
                                            {" 10", "38500100"},
                                            {" 20", "2530000"},
                                            {" 11", "500200"},
                                            {" 21", "2530100"}}));
  std::string out;
  const DxfZoneChangeResult r = RewriteDxfZone(in, k114To117, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("第14行的LINE坐标超出投影范围，不能换带：Y坐标 38500100.000 不在投影带范围", 0), 0u)
      << r.error;

  Scratch dir;
  WriteBytes(dir / "a.dxf", in);
  WriteBytes(dir / "b.dxf", "old");
  EXPECT_FALSE(ChangeDxfFileZone(dir / "a.dxf", dir / "b.dxf", k114To117).ok);
  EXPECT_EQ(ReadBytes(dir / "b.dxf"), "old");
}

// Covers failures on the reading, writing and parsing side; after each one b.dxf must still hold
// "old".
TEST(DxfZoneChange, FilesAreReplacedWholeOrNotAtAll) {
  Scratch dir;
  const std::string in = EntitySection(Dxf({{"  0", "POINT"}, {" 10", "500100"}, {" 20", "2530000"}}));
  WriteBytes(dir / "a.dxf", in);
  WriteBytes(dir / "b.dxf", "old");

  // A source that does not exist, or a target folder that does not.
  DxfZoneChangeResult r = ChangeDxfFileZone(dir / "missing.dxf", dir / "b.dxf", k114To117);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("不能打开DXF文件"), std::string::npos);
  r = ChangeDxfFileZone(dir / "a.dxf", dir / "no" / "b.dxf", k114To117);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("不能写入DXF文件"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "b.dxf"), "old");

  // A malformed source leaves the target as it was.
  WriteBytes(dir / "bad.dxf", "  0\nSECTION\nxx\n");
  EXPECT_FALSE(ChangeDxfFileZone(dir / "bad.dxf", dir / "b.dxf", k114To117).ok);
  EXPECT_EQ(ReadBytes(dir / "b.dxf"), "old");

  // Source and target may be the same file.
  ASSERT_TRUE(ChangeDxfFileZone(dir / "a.dxf", dir / "a.dxf", k114To117).ok);
  // Works only if the source is read completely before the target is replaced. The expected bytes
  // come from the in-memory rewrite, so the file route must add nothing of its own, such as
  // changed line ends.
  EXPECT_EQ(ReadBytes(dir / "a.dxf"), Rewrite(in));
}

}  // namespace
}  // namespace dravik::survey
