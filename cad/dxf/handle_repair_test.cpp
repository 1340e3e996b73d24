// Handles a file gives wrongly: one at the top of the range, the same
// handle to many objects.  The drawing renumbers them, the report names the
// line of each, and the file we save is read by ezdxf's strict reader with
// nothing for its audit to fix, and by GDAL.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "cad/cad_testutil.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"

namespace dravik::cad {
namespace {

using testutil::oracle;

// Makes the fixture with ezdxf, then gives handles as the broken writers
// do; prints the line of every handle tag it changed ("<line> <handle>").
constexpr const char* kFixture = R"PY(
import sys, ezdxf
kind, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
doc = ezdxf.new("R2010")
msp = doc.modelspace()
lines = [msp.add_line((i, 0), (i, 1)) for i in range(n)]
msp.add_circle((0, 0), 1)
doc.saveas(out)
text = open(out, encoding="utf-8").read().split("\n")
first = [l.dxf.handle for l in lines]
changed = []
for i in range(len(text) - 3):
    if text[i].strip() == "0" and text[i + 1].strip() == "LINE" and text[i + 2].strip() == "5":
        k = first.index(text[i + 3].strip())
        if kind == "top" and k == 0:
            text[i + 3] = "FFFFFFFFFFFFFFFF"
            changed.append((i + 4, text[i + 3]))
        elif kind == "repeat" and k >= 3:
            text[i + 3] = first[k % 3]
            changed.append((i + 4, text[i + 3]))
    if kind == "top" and text[i].strip() == "$HANDSEED":
        text[i + 2] = "FFFFFFFFFFFFFFFF"
open(out, "w", encoding="utf-8").write("\n".join(text))
for line, h in changed:
    print(line, h)
)PY";

struct Changed {
  long line;
  std::string handle;
};

std::vector<Changed> makeFixture(const testsupport::TempDir& tmp, const std::string& kind, int lines,
                                 const std::string& out) {
  const std::string script = tmp.str() + "/fixture.py";
  testsupport::WriteBytes(script, kFixture);
  int rc = 0;
  std::istringstream printed(testsupport::RunOracle(script, {kind, std::to_string(lines), out}, &rc, true));
  EXPECT_EQ(rc, 0) << printed.str();
  std::vector<Changed> changed;
  Changed c;
  while (printed >> c.line >> c.handle) changed.push_back(c);
  return changed;
}

std::vector<AuditIssue> renumbered(const LoadReport& report) {
  std::vector<AuditIssue> out;
  for (const AuditIssue& i : report.fixed)
    if (i.code == 105) out.push_back(i);
  return out;
}

// Every handle in model space and the seed above them all, none twice.
void expectUniqueHandles(const Drawing& d) {
  std::set<Handle> seen;
  for (const Entity& e : d.modelSpace()) {
    EXPECT_NE(e.handle, 0u);
    EXPECT_LT(e.handle, d.nextHandle());
    EXPECT_TRUE(seen.insert(e.handle).second) << handleToHex(e.handle) << " twice";
  }
}

// What ezdxf's strict reader, its audit and GDAL make of a file we saved.
void expectSoundForOtherReaders(const std::string& path, int features) {
  int rc = 0;
  const std::string audit = oracle("audit " + path, &rc);
  EXPECT_EQ(rc, 0) << audit;
  EXPECT_EQ(audit.substr(0, audit.find('\n')), "errors 0 fixes 0") << audit;
  const std::string check = oracle("check " + path, &rc);
  EXPECT_EQ(rc, 0) << check;
  EXPECT_EQ(check.find("refused"), std::string::npos) << check;
  EXPECT_EQ(check.find("duplicate"), std::string::npos) << check;
  EXPECT_EQ(check.find("dangling"), std::string::npos) << check;
  EXPECT_NE(check.find("gdal features " + std::to_string(features) + "\n"), std::string::npos) << check;
}

TEST(HandleRepair, AHandleAtTheTopOfTheRangeIsRenumberedAndNewHandlesNeverWrap) {
  const testsupport::TempDir tmp("dravik_handles_top");
  const std::string in = tmp.str() + "/in.dxf", out = tmp.str() + "/out.dxf";
  const std::vector<Changed> changed = makeFixture(tmp, "top", 5, in);
  ASSERT_EQ(changed.size(), 1u);

  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfFile(in, {}, &report);
  const std::vector<AuditIssue> moved = renumbered(report);
  ASSERT_EQ(moved.size(), 1u);
  const Handle now = d->modelSpace()[0].handle;
  EXPECT_EQ(moved[0].message, "第 " + std::to_string(changed[0].line) +
                                  " 行: LINE 的句柄 FFFFFFFFFFFFFFFF 已到句柄范围的尽头，改为 " + handleToHex(now));
  // the seed stays where the file's other handles put it, far below the top
  EXPECT_LT(d->nextHandle(), Handle{1} << 32);

  for (int i = 0; i < 5; ++i) d->add(std::make_unique<Line>(Point3{0, 10.0 + i, 0}, Point3{1, 10.0 + i, 0}));
  expectUniqueHandles(*d);
  writeDxfFile(*d, out);
  expectSoundForOtherReaders(out, 11);

  // read again, nothing is left to repair
  LoadReport again;
  readDxfFile(out, {}, &again);
  EXPECT_TRUE(renumbered(again).empty());
}

TEST(HandleRepair, ANewEntityNeverKeepsAHandleAtTheTop) {
  Drawing d;
  auto line = std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 1, 0});
  line->handle = ~Handle{0};
  Entity& added = d.add(std::move(line));
  EXPECT_LE(added.handle, Drawing::kLastFileHandle);
  EXPECT_EQ(d.nextHandle(), added.handle + 1);
  EXPECT_EQ(d.entityByHandle(added.handle), &added);
  EXPECT_EQ(d.entityByHandle(~Handle{0}), nullptr);
}

TEST(HandleRepair, RepeatedHandlesAreRenumberedEachWithItsLine) {
  const testsupport::TempDir tmp("dravik_handles_repeated");
  const std::string in = tmp.str() + "/in.dxf", out = tmp.str() + "/out.dxf";
  const int lines = 600;
  const std::vector<Changed> changed = makeFixture(tmp, "repeat", lines, in);
  ASSERT_EQ(changed.size(), static_cast<std::size_t>(lines - 3));

  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfFile(in, {}, &report);
  const std::vector<AuditIssue> moved = renumbered(report);
  ASSERT_EQ(moved.size(), changed.size());
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const std::string head = "第 " + std::to_string(changed[i].line) + " 行: LINE 的句柄 " + changed[i].handle +
                             " 已属于 LINE，改为 " + handleToHex(d->modelSpace()[i + 3].handle);
    EXPECT_EQ(moved[i].message, head) << i;
  }
  expectUniqueHandles(*d);
  writeDxfFile(*d, out);
  expectSoundForOtherReaders(out, lines + 1);
}

// The index of handles is made at the first lookup after a load: it finds
// every entity of the file under the handle it ended with (renumbered
// ones, attributes, those of blocks) and follows what is added and erased.
TEST(HandleRepair, EveryEntityIsFoundByItsHandleAfterALoad) {
  Drawing made;
  BlockDef& b = made.addBlock("gc");
  made.addToBlock(b, std::make_unique<Circle>(Point3{0, 0, 0}, 1));
  for (int i = 0; i < 50; ++i) made.add(std::make_unique<Line>(Point3{i * 1.0, 0, 0}, Point3{i * 1.0, 1, 0}));
  auto ins = std::make_unique<Insert>();
  ins->blockName = Name("gc");
  auto a = std::make_unique<Attrib>();
  a->tag = "H";
  a->text = "1";
  ins->attribs.emplace_back(std::move(a));
  made.add(std::move(ins));
  std::string text = writeDxfString(made);
  // the first line's handle given to the second too: renumbered on reading
  const std::size_t first = text.find("\nLINE\n  5\n");
  const std::size_t second = text.find("\nLINE\n  5\n", first + 1);
  ASSERT_NE(second, std::string::npos);
  const std::size_t h1 = first + 10, h2 = second + 10;
  text.replace(h2, text.find('\n', h2) - h2, text.substr(h1, text.find('\n', h1) - h1));

  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {}, &report);
  ASSERT_EQ(renumbered(report).size(), 1u);
  std::set<Handle> seen;
  auto expectFound = [&](const Entity& e) {
    EXPECT_EQ(d->entityByHandle(e.handle), &e) << e.dxfType() << " " << handleToHex(e.handle);
    EXPECT_TRUE(seen.insert(e.handle).second);
  };
  for (const Entity& e : d->modelSpace()) {
    expectFound(e);
    if (e.type() == EntityType::Insert)
      for (const auto& att : static_cast<const Insert&>(e).attribs) expectFound(*att);
  }
  for (const auto& e : d->blocks().find("gc")->entities) expectFound(*e);
  EXPECT_EQ(seen.size(), 50u + 1u + 1u + 1u);

  Entity& gone = d->modelSpace()[1];
  const Handle goneHandle = gone.handle;
  d->erase(gone);
  EXPECT_EQ(d->entityByHandle(goneHandle), nullptr);
  Entity& added = d->add(std::make_unique<Circle>(Point3{5, 5, 0}, 2));
  EXPECT_EQ(d->entityByHandle(added.handle), &added);
  EXPECT_EQ(seen.count(added.handle), 0u);
}

// A handle two holders share, an entity first and an object after it: the
// object is renumbered, and each pointer goes to the holder of the kind it
// names (a dictionary's entry to the object, a group's member to the
// entity); a pointer that may name either (extended data) stays with the
// first holder.
TEST(HandleRepair, APointerToASharedHandleFollowsTheHolderOfItsKind) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\nA0\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
      "0\nLINE\n5\nB0\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n1\n30\n0\n11\n1\n21\n1\n31\n0\n"
      "1001\nACAD\n1005\nA0\n"
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_GROUP\n350\nD\n3\nMINE\n350\nA0\n"
      "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n3\n*A1\n350\nE\n"
      "0\nGROUP\n5\nE\n330\nD\n100\nAcDbGroup\n300\ng\n70\n1\n71\n1\n340\nA0\n"
      "0\nDICTIONARY\n5\nA0\n330\nC\n100\nAcDbDictionary\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  ASSERT_EQ(d->modelSpace().size(), 2u);
  EXPECT_EQ(d->modelSpace()[0].handle, 0xA0u) << "the first holder keeps it";
  Handle moved = 0;
  for (const DxfObject& o : d->objects())
    if (o.type == "DICTIONARY" && !o.tags.empty() && o.tags.front() == RawTag{5, "A0"}) moved = o.handle;
  ASSERT_NE(moved, 0u);
  ASSERT_NE(moved, 0xA0u);
  const DxfObject* root = d->object(0xC);
  ASSERT_NE(root, nullptr);
  std::string mine;
  for (std::size_t i = 0; i + 1 < root->tags.size(); ++i)
    if (root->tags[i].code == 3 && root->tags[i].value == "MINE") mine = root->tags[i + 1].value;
  EXPECT_EQ(mine, handleToHex(moved)) << "a dictionary's entry names the object";
  ASSERT_EQ(d->groups().size(), 1u);
  EXPECT_EQ(d->groups()[0]->entities, std::vector<Handle>{0xA0}) << "a group's member is the entity";
  bool kept = false;
  for (const XItemView& it : d->modelSpace()[1].xdata)
    if (it.code == 1005) kept = it.text() == "A0";
  EXPECT_TRUE(kept) << "extended data stays with the first holder";
}

}  // namespace
}  // namespace dravik::cad
