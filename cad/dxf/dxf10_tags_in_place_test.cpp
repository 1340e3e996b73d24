// Tags where other writers put them.  An embedded object (a 101 and every
// tag after it: an MTEXT's columns, a multiline attribute's text) is the
// object's, kept as read, and none of its groups is taken for the
// entity's own; a tag of an entity's common part after the type's own
// marker (QCAD and dxflib write the layer there) is the entity's, for
// every code of that part and every type the program knows, but where the
// type gives the code a meaning of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/subclass_table.h"
#include "cad/host/host_session.h"
#include "cad/host/scripted_user.h"
#include "testsupport/files.h"

namespace dravik::cad {
namespace {

// "code\nvalue\n" pairs (codes may be padded) as tags.
RawTags parse(const std::string& text) {
  RawTags out;
  std::istringstream in(text);
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    out.push_back({std::stoi(code), value});
  }
  return out;
}

std::string show(const RawTags& tags) {
  std::string s;
  for (const RawTag& t : tags) s += std::to_string(t.code) + "=" + t.value + "\n";
  return s;
}

// A sound drawing as ezdxf makes it (the layers ZJ and GCD, the linetype
// DASHED, the application SOUTH, the block TREE) with `entities` first in
// its ENTITIES section; their handles (A00 on) lie above ezdxf's.
constexpr const char* kBase = R"PY(
import sys, ezdxf
doc = ezdxf.new("R2018")
for name in ("ZJ", "GCD"): doc.layers.add(name)
doc.linetypes.add("DASHED", [0.6, 0.5, -0.1])
doc.appids.add("SOUTH")
doc.blocks.new("TREE").add_circle((0, 0), 1)
doc.saveas(sys.argv[1])
)PY";

std::string dxfFile(const std::string& entities) {
  static const std::string base = [] {
    const testsupport::TempDir tmp("dravik_cad_tags_base");
    testsupport::WriteBytes(tmp / "base.py", kBase);
    int rc = 0;
    const std::string said = testsupport::RunOracle(tmp / "base.py", {(tmp / "base.dxf").string()}, &rc, true);
    EXPECT_EQ(rc, 0) << said;
    return testsupport::ReadBytes(tmp / "base.dxf");
  }();
  const std::string section = "ENTITIES\n";
  const std::size_t at = base.find(section);
  if (at == std::string::npos) {
    ADD_FAILURE() << "ezdxf made no drawing";
    return {};
  }
  return base.substr(0, at + section.size()) + entities + base.substr(at + section.size());
}

// The tags of the entity of handle `handle` among `tags` (its 0 to the next
// 0), without its extended data.
RawTags entityOf(const RawTags& tags, const std::string& handle) {
  for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
    if (tags[i].code != 0 || tags[i + 1].code != 5 || tags[i + 1].value != handle) continue;
    RawTags out{tags[i]};
    for (std::size_t k = i + 1; k < tags.size() && tags[k].code != 0 && tags[k].code < 1000; ++k)
      out.push_back(tags[k]);
    return out;
  }
  ADD_FAILURE() << "no entity " << handle;
  return {};
}

// The entity's tags from its embedded object's 101 on.
RawTags embeddedPart(const RawTags& entity) {
  for (std::size_t i = 0; i < entity.size(); ++i)
    if (entity[i].code == 101) return RawTags(entity.begin() + static_cast<std::ptrdiff_t>(i), entity.end());
  return {};
}

RawTags exported(const Entity& e, Handle owner) {
  MemoryTagWriter w;
  w.version = 1032;
  writeEntity(w, e, owner);
  RawTags out;
  for (const RawTag& t : w.tags)
    if (t.code < 1000) out.push_back(t);  // extended data apart
  return out;
}

// The oracle's reading of a file: per entity (by handle), the attributes
// ezdxf has for it, each "name=value".
constexpr const char* kReadBack = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
names = ["layer", "linetype", "color", "true_color", "color_name", "lineweight", "ltscale", "invisible",
         "paperspace", "transparency", "material_handle", "visualstyle_handle", "plotstyle_handle",
         "shadow_mode", "plotstyle_enum", "attachment_point", "line_spacing_style", "text", "insert"]
def describe(e):
    found = [e.dxf.handle]
    for n in names:
        if e.dxf.is_supported(n) and e.dxf.hasattr(n):
            v = e.dxf.get(n)
            found.append(n + "=" + (str(tuple(v)).replace(" ", "") if n == "insert" else str(v)))
    if e.dxftype() == "MTEXT" and e.has_columns:
        c = e.columns
        found.append("columns=%d,%s,%g" % (int(c.column_type), c.auto_height, c.width))
    if e.dxftype() in ("ATTRIB", "ATTDEF") and e.has_embedded_mtext_entity:
        found.append("lines=" + e.plain_mtext().replace("\n", "|"))
    print(" ".join(found))
for layout in doc.layouts:
    for e in layout:
        describe(e)
        if e.dxftype() == "INSERT":
            for a in e.attribs: describe(a)
)PY";

std::map<std::string, std::map<std::string, std::string>> readBack(const Drawing& d, const std::string& tag) {
  const testsupport::TempDir tmp("dravik_cad_" + tag);
  const std::string out = tmp.str() + "/out.dxf";
  writeDxfFile(d, out);
  testsupport::WriteBytes(tmp.str() + "/read.py", kReadBack);
  int rc = 0;
  const std::string said = testsupport::RunOracle(tmp.str() + "/read.py", {out}, &rc, true);
  EXPECT_EQ(rc, 0) << said;
  std::map<std::string, std::map<std::string, std::string>> seen;
  std::istringstream in(said);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string handle, word;
    words >> handle;
    while (words >> word) {
      const std::size_t eq = word.find('=');
      if (eq != std::string::npos) seen[handle][word.substr(0, eq)] = word.substr(eq + 1);
    }
  }
  return seen;
}

// --- embedded objects -------------------------------------------------------------------

// An MTEXT as the CAD host writes it since R2018: its columns in the
// embedded object, whose 71 (no columns) and 73 (no auto height) are 0,
// whose 10 is the direction and 11 the insertion point.
const char* const kHostMText =
    "0\nMTEXT\n5\nA01\n330\n1F\n100\nAcDbEntity\n8\nZJ\n100\nAcDbMText\n10\n100.0\n20\n200.0\n30\n0.0\n40\n2.5\n"
    "41\n30.0\n46\n0.0\n71\n5\n72\n5\n1\n测试文字\n73\n1\n44\n1.0\n"
    "101\nEmbedded Object\n70\n1\n10\n1.0\n20\n0.0\n30\n0.0\n11\n100.0\n21\n200.0\n31\n0.0\n40\n30.0\n41\n0.0\n"
    "42\n10.0\n43\n2.5\n71\n0\n72\n0\n44\n0.0\n45\n0.0\n73\n0\n74\n0\n46\n0.0\n"
    "1001\nSOUTH\n1000\n300000\n";

struct Embedded {
  const char* what;
  std::string dxf;     // one entity (an INSERT with its attribute) in the order our writer writes it
  const char* handle;  // the entity whose embedded object it is
};

const Embedded kEmbedded[] = {
    {"an MTEXT of the CAD host", kHostMText, "A01"},
    {"a multiline attribute",
     "0\nINSERT\n5\nA10\n330\n1F\n100\nAcDbEntity\n8\nZJ\n100\nAcDbBlockReference\n66\n1\n2\nTREE\n10\n1.0\n20\n2.0\n"
     "30\n0.0\n"
     "0\nATTRIB\n5\nA11\n330\nA10\n100\nAcDbEntity\n8\nZJ\n100\nAcDbText\n10\n1.0\n20\n2.0\n30\n0.0\n"
     "40\n2.0\n1\nfirst\n"
     "100\nAcDbAttribute\n280\n0\n2\nNAME\n70\n0\n71\n2\n72\n0\n"
     "101\nEmbedded Object\n10\n12.0\n20\n22.0\n30\n0.0\n40\n3.0\n41\n30.0\n46\n0.0\n71\n5\n72\n5\n"
     "1\nfirst\\Psecond\n73\n1\n44\n1.0\n"
     "0\nSEQEND\n5\nA12\n330\nA10\n100\nAcDbEntity\n8\nZJ\n",
     "A11"},
    // the embedded object's markers and common codes are its own too
    {"an embedded object holding a marker and common codes",
     "0\nMTEXT\n5\nA02\n330\n1F\n100\nAcDbEntity\n8\nZJ\n100\nAcDbMText\n10\n100.0\n20\n200.0\n30\n0.0\n"
     "40\n2.5\n71\n5\n"
     "1\nx\n101\nEmbedded Object\n71\n0\n100\nAcDbEntity\n8\nNOTITS\n62\n1\n73\n0\n",
     "A02"},
    {"an attribute's embedded object holding a marker",
     "0\nINSERT\n5\nA20\n330\n1F\n100\nAcDbEntity\n8\nZJ\n100\nAcDbBlockReference\n66\n1\n2\nTREE\n10\n1.0\n20\n2.0\n"
     "30\n0.0\n"
     "0\nATTRIB\n5\nA21\n330\nA20\n100\nAcDbEntity\n8\nZJ\n100\nAcDbText\n10\n1.0\n20\n2.0\n30\n0.0\n"
     "40\n2.0\n1\nfirst\n"
     "100\nAcDbAttribute\n280\n0\n2\nNAME\n70\n0\n71\n2\n"
     "101\nEmbedded Object\n10\n12.0\n20\n22.0\n30\n0.0\n100\nAcDbText\n8\nNOTITS\n1\nnot the text\n"
     "0\nSEQEND\n5\nA22\n330\nA20\n100\nAcDbEntity\n8\nZJ\n",
     "A21"},
    // after a marker the type's chain does not name
    {"an embedded object after a marker of no chain",
     "0\nMTEXT\n5\nA03\n330\n1F\n100\nAcDbEntity\n8\nZJ\n100\nAcDbMText\n10\n100.0\n20\n200.0\n30\n0.0\n"
     "40\n2.5\n71\n5\n"
     "1\nx\n100\nAcDbMTextLater\n90\n1\n101\nEmbedded Object\n71\n0\n100\nAcDbMText\n73\n0\n",
     "A03"},
};

// The embedded object comes back tag for tag, none of it is taken for the
// entity's own groups (no repair of an MTEXT's "attachment point" 0, the
// attribute keeps its own text and place), and the other reader finds the
// entity's own values in what is saved.
// A kept entity's own tags end where its embedded object begins, and are
// none when it begins at once.
TEST(EmbeddedObjects, AnEntitysOwnTagsAreThoseBeforeTheFirst101) {
  const struct {
    RawTags tags;
    std::size_t own;
  } cases[] = {
      {{}, 0},
      {{{101, "Embedded Object"}, {73, "0"}}, 0},
      {{{1, "t"}, {101, "Embedded Object"}, {73, "0"}, {101, "x"}}, 1},
      {{{1, "t"}, {71, "1"}}, 2},
  };
  for (const auto& c : cases) {
    const std::span<const RawTag> own = ownTags(c.tags);
    EXPECT_EQ(own.size(), c.own) << show(c.tags);
    EXPECT_EQ(own.data(), c.tags.data());
  }
}

TEST(EmbeddedObjects, AreKeptAsReadAndNeverTakenForTheEntitysGroups) {
  std::string all;
  for (const Embedded& c : kEmbedded) all += c.dxf;
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(dxfFile(all), {}, &report);
  for (const AuditIssue& i : report.fixed) ADD_FAILURE() << "repaired: " << i.message;
  for (const AuditIssue& i : report.unfixed) ADD_FAILURE() << "found: " << i.message;
  const RawTags written = parse(writeDxfString(*d));
  for (const Embedded& c : kEmbedded) {
    SCOPED_TRACE(c.what);
    const Entity* e = d->entityByHandle(c.handle);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer, Name("ZJ"));
    EXPECT_EQ(e->color, kColorByLayer);
    // the whole entity as read (an insert with its attribute and SEQEND)
    RawTags read = parse(c.dxf);
    RawTags fromFile;
    for (const RawTag& t : read)
      if (t.code < 1000) fromFile.push_back(t);
    const Entity& first = *d->entityByHandle(read[1].value);
    EXPECT_EQ(show(exported(first, 0x1F)), show(fromFile));
    // and its embedded object in the file saved
    const RawTags embedded = embeddedPart(entityOf(fromFile, c.handle));
    ASSERT_FALSE(embedded.empty());
    EXPECT_EQ(show(embeddedPart(entityOf(written, c.handle))), show(embedded));
    if (e->type() == EntityType::Attrib) {
      auto& a = static_cast<const Attrib&>(*e);
      EXPECT_EQ(a.text, "first");
      EXPECT_EQ(a.insertion, (Point3{1, 2, 0}));
      EXPECT_EQ(a.height, 2.0);
    }
  }
  // the other reader
  auto seen = readBack(*d, "embedded");
  EXPECT_EQ(seen["A01"]["layer"], "ZJ");
  EXPECT_EQ(seen["A01"]["attachment_point"], "5");
  EXPECT_EQ(seen["A01"]["line_spacing_style"], "1");
  EXPECT_EQ(seen["A01"]["columns"], "0,False,0") << "no columns, no auto height";
  EXPECT_EQ(seen["A11"]["lines"], "first|second");
  EXPECT_EQ(seen["A11"]["text"], "first");
  EXPECT_EQ(seen["A11"]["insert"], "(1.0,2.0,0.0)");
}

// --- the common part after the type's marker ---------------------------------------------

// An entity whose common part's tag (or tags) stand right after its own
// marker, as QCAD and dxflib put them; "%H" is its handle.
struct Kind {
  const char* what;
  const char* head;  // up to the marker the tags follow
  const char* rest;
  std::vector<int> own;   // codes the type gives a meaning of its own: they stay the type's
  std::vector<int> skip;  // codes that cannot stand there (a hatch's 92 opens a boundary)
  bool known = true;      // false: a kind the program does not know keeps every tag where it stood
  bool ezdxf = true;      // ezdxf reads the kind (not a table it cannot draw)
};

const Kind kKinds[] = {
    {"LINE", "0\nLINE\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbLine\n",
     "10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n1.0\n31\n0.0\n"},
    {"LWPOLYLINE", "0\nLWPOLYLINE\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbPolyline\n",
     "90\n2\n70\n0\n10\n0.0\n20\n0.0\n10\n1.0\n20\n1.0\n"},
    {"TEXT", "0\nTEXT\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbText\n",
     "10\n0.0\n20\n0.0\n30\n0.0\n40\n2.5\n1\nt\n100\nAcDbText\n"},
    {"HATCH",
     "0\nHATCH\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbHatch\n",
     "10\n0.0\n20\n0.0\n30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n"
     "93\n3\n10\n0.0\n20\n0.0\n10\n1.0\n20\n0.0\n10\n1.0\n20\n1.0\n97\n0\n75\n0\n76\n1\n98\n0\n",
     {},
     {92}},
    // a marker the type's chain does not name
    {"3-D POLYLINE", "0\nPOLYLINE\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDb3dPolyline\n",
     "66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n8\n"
     "0\nVERTEX\n330\n%H\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n"
     "10\n0.0\n20\n0.0\n30\n0.0\n70\n32\n"
     "0\nVERTEX\n330\n%H\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n"
     "10\n1.0\n20\n1.0\n30\n1.0\n70\n32\n"
     "0\nSEQEND\n330\n%H\n100\nAcDbEntity\n8\n0\n"},
    // kept as its tags (its background's colours are 421 and 431)
    {"MTEXT", "0\nMTEXT\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbMText\n",
     "10\n0.0\n20\n0.0\n30\n0.0\n40\n2.5\n71\n1\n1\nt\n"},
    // its own graphics are its 92 and 310
    {"ACAD_PROXY_ENTITY",
     "0\nACAD_PROXY_ENTITY\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbProxyEntity\n90\n498\n91\n500\n",
     "93\n0\n94\n0\n95\n1\n70\n0\n",
     {92, 310},
     {160}},
    {"ACAD_PROXY_ENTITY, a marker its chain does not name",
     "0\nACAD_PROXY_ENTITY\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbProxyEntity\n90\n498\n91\n500\n"
     "100\nAcDbProxyLater\n",
     "",
     {92, 310},
     {160}},
    // under the first of its markers, whose codes are a block reference's
    // (a cell's borders and sizes under the second reuse 284 and 92)
    {"ACAD_TABLE",
     "0\nACAD_TABLE\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbBlockReference\n2\n*T1\n10\n0.0\n20\n0.0\n"
     "30\n0.0\n",
     "100\nAcDbTable\n280\n0\n11\n1.0\n21\n0.0\n31\n0.0\n90\n22\n91\n1\n",
     {},
     {},
     true,
     false},
    {"ELLIPSE", "0\nELLIPSE\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcDbEllipse\n",
     "10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n40\n0.5\n41\n0.0\n42\n6.283185307179586\n"},
    {"a kind the program does not know",
     "0\nACME_WIDGET\n5\n%H\n330\n1F\n100\nAcDbEntity\n100\nAcmeWidget\n",
     "10\n1.0\n20\n2.0\n30\n0.0\n",
     {},
     {},
     false},
};

std::string layerOf(const Entity& e) { return e.layer.str(); }
std::string linetypeOf(const Entity& e) { return e.linetype.str(); }
std::string colorOf(const Entity& e) { return std::to_string(e.color); }
std::string trueColorOf(const Entity& e) { return std::to_string(e.trueColor); }
std::string colorNameOf(const Entity& e) { return e.colorName.str(); }
std::string lineweightOf(const Entity& e) { return std::to_string(e.lineweight); }
std::string scaleOf(const Entity& e) {
  char buf[32];
  return std::string(buf, formatReal(e.linetypeScale, buf));
}
std::string invisibleOf(const Entity& e) { return e.invisible ? "1" : "0"; }
std::string paperOf(const Entity& e) { return e.paperSpace ? "1" : "0"; }

// A code of the common part placed after the marker: its tags, where the
// program holds it (nullptr: among the common part's kept tags), and
// ezdxf's name and value of it ("": ezdxf does not read it alone).
struct Common {
  int code;
  const char* tags;
  std::string (*program)(const Entity&);
  const char* ezdxf;
  const char* seen;
  bool ofCommonPart = true;  // false: a code the common part does not have, which stays
};

const Common kCommon[] = {
    {8, "8\nGCD\n", layerOf, "layer", "GCD"},
    {6, "6\nDASHED\n", linetypeOf, "linetype", "DASHED"},
    {62, "62\n3\n", colorOf, "color", "3"},
    {420, "420\n16711680\n", trueColorOf, "true_color", "16711680"},
    {430, "430\nRAL$RAL1000\n", colorNameOf, "color_name", "RAL$RAL1000"},
    {440, "440\n33554687\n", nullptr, "transparency", "33554687"},
    {370, "370\n30\n", lineweightOf, "lineweight", "30"},
    {48, "48\n2.5\n", scaleOf, "ltscale", "2.5"},
    {60, "60\n1\n", invisibleOf, "invisible", "1"},
    {67, "67\n1\n", paperOf, "paperspace", "1"},
    {347, "347\n1A\n", nullptr, "material_handle", "1A"},
    {348, "348\n1B\n", nullptr, "visualstyle_handle", "1B"},
    {390, "390\n1C\n", nullptr, "plotstyle_handle", "1C"},
    {284, "284\n1\n", nullptr, "shadow_mode", "1"},
    {380, "380\n1\n", nullptr, "plotstyle_enum", "1"},
    // several together: one common part takes them all
    {347, "347\n1A\n348\n1B\n390\n1C\n", nullptr, "material_handle", "1A"},
    // proxy graphics (ezdxf reads them of a few kinds only)
    {92, "92\n4\n310\n01020304\n", nullptr, "", ""},
    {310, "310\n01020304\n", nullptr, "", ""},
    {160, "160\n4\n310\n01020304\n", nullptr, "", ""},
    // and one the common part does not have
    {271, "271\n7\n", nullptr, "", "", false},
};

// The values of `code` among an entity's kept tags of the common part.
std::string keptInCommon(const Entity& e, int code) {
  const RawTags& tags = e.type() == EntityType::Other ? static_cast<const RawEntity&>(e).tags : e.extras.tags();
  std::string out;
  bool in = false;
  for (const RawTag& t : tags) {
    if (t.code == 100) in = t.value == entityCommonPart().marker;
    if (in && t.code == code) out += (out.empty() ? "" : "|") + t.value;
  }
  return out;
}

std::string replaced(std::string s, const std::string& handle) {
  for (std::size_t at; (at = s.find("%H")) != std::string::npos;) s.replace(at, 2, handle);
  return s;
}

// Every code of the common part, after the marker of every kind: the
// entity's (in the program, and written in the common part once, where
// ezdxf reads it), but where the kind gives the code a meaning of its
// own, or the program does not know the kind: there it stays where it was.
TEST(CommonPartAfterTheMarker, EveryCodeIsTheEntitysWhereverTheWriterPutIt) {
  for (std::int16_t code : entityCommonPart().codes) {
    bool listed = false;
    for (const Common& c : kCommon) listed = listed || (c.code == code && c.ofCommonPart);
    EXPECT_TRUE(listed) << "code " << code << " of the common part is not tested";
  }
  struct Placed {
    const Kind* kind;
    const Common* common;
    std::string handle;
    bool theEntitys;
  };
  std::vector<Placed> placed;
  std::string entities;
  int next = 0xB00;
  for (const Kind& k : kKinds)
    for (const Common& c : kCommon) {
      if (std::find(k.skip.begin(), k.skip.end(), c.code) != k.skip.end()) continue;
      char handle[16];
      std::snprintf(handle, sizeof handle, "%X", next++);
      const bool own = std::find(k.own.begin(), k.own.end(), c.code) != k.own.end();
      placed.push_back({&k, &c, handle, k.known && !own && c.ofCommonPart});
      entities += replaced(std::string(k.head) + c.tags + k.rest, handle);
    }
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(dxfFile(entities), {}, &report);
  for (const AuditIssue& i : report.fixed) ADD_FAILURE() << "repaired: " << i.message;
  const RawTags written = parse(writeDxfString(*d));
  const auto seen = readBack(*d, "common_in_place");
  for (const Placed& p : placed) {
    SCOPED_TRACE(std::string(p.kind->what) + ", code " + std::to_string(p.common->code) +
                 (p.theEntitys ? " (the entity's)" : " (stays)"));
    const Entity* e = d->entityByHandle(p.handle);
    ASSERT_NE(e, nullptr);
    const RawTags entity = entityOf(written, p.handle);
    // the markers as they came
    const RawTags read =
        entityOf(parse(replaced(std::string(p.kind->head) + p.common->tags + p.kind->rest, p.handle)), p.handle);
    std::string markersRead, markersWritten;
    for (const RawTag& t : read)
      if (t.code == 100) markersRead += t.value + " ";
    for (const RawTag& t : entity)
      if (t.code == 100) markersWritten += t.value + " ";
    EXPECT_EQ(markersWritten, markersRead);
    std::size_t after = 0;  // the placed tags in their order
    for (const RawTag& t : parse(p.common->tags)) {
      // in the program
      const std::string held =
          t.code == p.common->code && p.common->program ? p.common->program(*e) : keptInCommon(*e, t.code);
      if (p.theEntitys)
        EXPECT_EQ(held, t.value) << t.code;
      else
        EXPECT_NE(held, t.value) << t.code;
      // written once, in the common part or where it stood (where a
      // kind the program does not know has a layer of its own as well)
      int times = 0, same = 0;
      bool inCommon = false, common = false;
      for (const RawTag& w : entity) {
        if (w.code == 100) common = w.value == entityCommonPart().marker;
        if (w.code != t.code) continue;
        ++times;
        if (w.value != t.value) continue;
        ++same;
        inCommon = common;
        const std::size_t at = static_cast<std::size_t>(&w - entity.data());
        EXPECT_GE(at, after) << t.code << " before the tag it followed";
        after = at;
      }
      EXPECT_EQ(same, 1) << t.code << "\n" << show(entity);
      if (p.kind->known) EXPECT_EQ(times, 1) << t.code << "\n" << show(entity);
      EXPECT_EQ(inCommon, p.theEntitys) << t.code << "\n" << show(entity);
    }
    // as ezdxf reads it
    if (!p.kind->known || !p.kind->ezdxf || !*p.common->ezdxf) continue;
    const auto it = seen.find(p.handle);
    ASSERT_NE(it, seen.end());
    const auto value = it->second.find(p.common->ezdxf);
    const std::string there = value == it->second.end() ? "" : value->second;
    if (p.theEntitys)
      EXPECT_EQ(there, p.common->seen);
    else
      EXPECT_NE(there, p.common->seen);
  }
}

// A kept kind written without the common part's marker, whose codes of
// the common part the program does not model stand after the type's
// marker: they are put under one common marker of their own, together.
TEST(CommonPartAfterTheMarker, AKeptKindWithoutTheCommonMarkerGetsOne) {
  const std::string mtext =
      "0\nMTEXT\n5\nD11\n330\n1F\n100\nAcDbMText\n8\nGCD\n347\n1A\n348\n1B\n390\n1C\n"
      "10\n0.0\n20\n0.0\n30\n0.0\n40\n2.5\n71\n1\n1\nt\n";
  std::unique_ptr<Drawing> d = readDxfString(dxfFile(mtext));
  const RawTags written = entityOf(parse(writeDxfString(*d)), "D11");
  std::string seen;
  for (const RawTag& t : written)
    if (t.code == 100 || t.code == 8 || t.code == 347 || t.code == 348 || t.code == 390) seen += t.value + " ";
  EXPECT_EQ(seen, "AcDbEntity GCD 1A 1B 1C AcDbMText ") << show(written);
}

// A vertex's tags of the common part after its markers are its common
// part's too.
TEST(CommonPartAfterTheMarker, AVertexsStandInItsCommonPart) {
  const std::string polyline =
      "0\nPOLYLINE\n5\nD01\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDb3dPolyline\n66\n1\n10\n0.0\n20\n0.0\n"
      "30\n0.0\n70\n8\n"
      "0\nVERTEX\n5\nD02\n330\nD01\n100\nAcDbEntity\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n8\nGCD\n62\n5\n"
      "370\n30\n10\n0.0\n20\n0.0\n30\n0.0\n70\n32\n"
      "0\nVERTEX\n5\nD03\n330\nD01\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n1.0\n"
      "20\n1.0\n30\n1.0\n70\n32\n"
      "0\nSEQEND\n5\nD04\n330\nD01\n100\nAcDbEntity\n8\n0\n";
  std::unique_ptr<Drawing> d = readDxfString(dxfFile(polyline));
  const RawTags vertex = entityOf(parse(writeDxfString(*d)), "D02");
  std::string common;
  bool in = false;
  for (const RawTag& t : vertex) {
    if (t.code == 100) in = t.value == entityCommonPart().marker;
    if (t.code == 8 || t.code == 62 || t.code == 370) common += (in ? "" : "after its marker: ") + t.value + " ";
  }
  EXPECT_EQ(common, "GCD 5 30 ") << show(vertex);
}

// --- in the program ----------------------------------------------------------------------

// A QCAD drawing: an MTEXT and a LINE whose layer (and the rest of the
// common part) stands after the type's marker.
const char* const kQcad =
    "0\nMTEXT\n5\nC01\n330\n1F\n100\nAcDbEntity\n100\nAcDbMText\n8\nGCD\n62\n256\n370\n-1\n6\nByLayer\n"
    "10\n50.0\n20\n50.0\n30\n0.0\n40\n2.5\n71\n1\n1\nQCAD\n"
    "0\nLINE\n5\nC02\n330\n1F\n100\nAcDbEntity\n100\nAcDbLine\n8\nGCD\n62\n256\n370\n-1\n6\nByLayer\n"
    "10\n50.0\n20\n45.0\n30\n0.0\n11\n60.0\n21\n45.0\n31\n0.0\n";

// The program sees what the files say: the QCAD entities are on their
// layer (a window over them takes nothing while it is off), the CAD
// host's MTEXT is found where it stands, not where its columns' direction
// points, and moved it takes its columns along.
TEST(TagsInPlace, TheProgramSeesWhatTheFilesSay) {
  ScriptedUser user;
  CadServer server{user};
  server.Start()->NewDrawing();
  host::DocumentPtr doc =
      server.Session()->OpenDrawing(readDxfString(dxfFile(std::string(kHostMText) + kQcad)), "f.dxf");
  EXPECT_EQ(doc->HandleToObject("C01")->Layer(), "GCD");
  EXPECT_EQ(doc->HandleToObject("C02")->Layer(), "GCD");
  auto framed = [&](double x1, double y1, double x2, double y2) {
    auto set = doc->SelectionSets().Add("t");
    set->Select(host::SelectMode::Window, host::Point3{x1, y1, 0}, host::Point3{x2, y2, 0});
    std::vector<std::string> out;
    for (int i = 0; i < set->Count(); ++i) out.push_back(set->Item(i)->Handle());
    set->Delete();
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(framed(40, 40, 80, 60), (std::vector<std::string>{"C01", "C02"}));
  doc->Layers().Item("GCD")->SetLayerOn(false);
  EXPECT_EQ(framed(40, 40, 80, 60), std::vector<std::string>{});
  // the MTEXT at (100, 200), 30 wide, attached at its middle centre
  EXPECT_EQ(framed(80, 190, 120, 210), std::vector<std::string>{"A01"});
  host::Point3 low, high;
  doc->HandleToObject("A01")->GetBoundingBox(low, high);
  EXPECT_LT(low.x, 100);
  EXPECT_GT(high.x, 100);
  EXPECT_LT(low.y, 200);
  EXPECT_GT(high.y, 200);
  doc->HandleToObject("A01")->Move(host::Point3{0, 0, 0}, host::Point3{5, 7, 0});
  const RawTags moved = entityOf(parse(writeDxfString(server.Session()->ActiveState()->db())), "A01");
  // its own point and its columns' insertion point, not their direction
  RawTags expected = entityOf(parse(kHostMText), "A01");
  bool embedded = false;
  for (RawTag& t : expected) {
    embedded = embedded || t.code == 101;
    if (t.code == (embedded ? 11 : 10)) t.value = "105.0";
    if (t.code == (embedded ? 21 : 20)) t.value = "207.0";
  }
  auto body = [](const RawTags& tags) { return show(RawTags(tags.begin() + 3, tags.end())); };  // after 0, 5, 330
  EXPECT_EQ(body(moved), body(expected));
}

}  // namespace
}  // namespace dravik::cad
