// An entity's common part carried whole to another: an entity made of
// another takes every code of that part but its picture, as ezdxf reads the
// file saved; and every command and call that carries the part (PEDIT,
// MATCHPROP, offsets, exploded parts, regions, U) carries all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "cad/cad_testutil.h"
#include "cad/command_line/command_line_testutil.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/subclass_table.h"

namespace dravik::cad {
namespace {

// A value for every code of the common part (handle and owner apart), and
// how ezdxf prints what it read of it ("" for the proxy graphics, which
// ezdxf reads for some kinds only: they are counted in the database).
struct CommonCode {
  int code;
  const char* value;
  const char* ezdxf;
};
const CommonCode kCommonCodes[] = {
    {8, "甲", "layer=甲"},
    {6, "DASHED", "linetype=DASHED"},
    {62, "3", "color=3"},
    {420, "13109258", "true_color=13109258"},
    {430, "RAL$RAL 6018", "color_name=RAL$RAL 6018"},
    {440, "33554534", "transparency=33554534"},
    {370, "35", "lineweight=35"},
    {48, "2.5", "ltscale=2.5"},
    {60, "1", "invisible=1"},
    {67, "1", "paperspace=1"},
    {347, "A1", "material_handle=A1"},
    {348, "A2", "visualstyle_handle=A2"},
    {390, "A3", "plotstyle_handle=A3"},
    {284, "1", "shadow_mode=1"},
    {380, "1", "plotstyle_enum=1"},
    {92, "8", ""},
    {310, "0800000000000000", ""},
    {160, "8", ""},
};
// The proxy graphics' data an entity keeps: a picture of itself.
int Pictures(const Entity& e) {
  const RawTags& kept = e.type() == EntityType::Other ? static_cast<const RawEntity&>(e).tags : e.extras.tags();
  return static_cast<int>(std::count_if(kept.begin(), kept.end(), [](const RawTag& t) { return t.code == 310; }));
}

// ezdxf's reading of the common part of every entity of the file, by
// handle: "layer=... color=...".
std::map<std::string, std::string> ReadByEzdxf(const Drawing& d, const std::string& dir) {
  const std::string path = dir + "/common.dxf";
  writeDxfFile(d, path);
  int rc = 0;
  std::istringstream out(testutil::oracle("common " + path, &rc));
  EXPECT_EQ(rc, 0) << out.str();
  std::map<std::string, std::string> parts;
  for (std::string line; std::getline(out, line);) {
    const std::size_t space = line.find(' ');
    parts[line.substr(0, space)] = line.substr(space + 1);
  }
  return parts;
}

// DXF text of tags written "code value|code value|...".
std::string Dxf(const std::string& tags) {
  std::string text;
  for (std::size_t at = 0; at < tags.size();) {
    std::size_t bar = tags.find('|', at);
    if (bar == std::string::npos) bar = tags.size();
    const std::size_t space = tags.find(' ', at);
    text += tags.substr(at, space - at) + "\n" + tags.substr(space + 1, bar - space - 1) + "\n";
    at = bar + 1;
  }
  return text;
}

// A LINE and an MTEXT (a kind kept as its tags) with every code of the
// common part; a LINE and an MTEXT of model space with a transparency and
// a picture of their own, and an MTEXT with no tag of the part kept.
std::string Sources() {
  std::string common = "100\nAcDbEntity\n";
  for (const CommonCode& c : kCommonCodes) common += std::to_string(c.code) + "\n" + c.value + "\n";
  const std::string own = "100 AcDbEntity|8 0|440 33554432|92 8|310 0800000000000000|";
  const std::string line = "100 AcDbLine|10 0|20 0|30 0|11 1|21 0|31 0";
  const std::string mtext = "100 AcDbMText|10 0|20 0|30 0|40 1|1 abc";
  return Dxf("0 SECTION|2 HEADER|9 $ACADVER|1 AC1032|0 ENDSEC|0 SECTION|2 ENTITIES|0 LINE|5 2A") + common +
         Dxf("39 0.5|" + line + "|0 MTEXT|5 2B") + common +
         Dxf(mtext + "|0 LINE|5 2C|" + own + "39 0.25|" + line + "|0 MTEXT|5 2D|" + own + mtext +
             "|0 MTEXT|5 2E|100 AcDbEntity|8 0|" + mtext + "|0 ENDSEC|0 EOF");
}

TEST(CommonProperties, AnEntityMadeOfAnotherTakesEveryCodeOfItsCommonPartButItsPicture) {
  for (int code : entityCommonPart().codes) {
    const bool known = std::any_of(std::begin(kCommonCodes), std::end(kCommonCodes),
                                   [&](const CommonCode& c) { return c.code == code; });
    ASSERT_TRUE(known) << "the common part's code " << code << " needs a value in kCommonCodes";
  }
  const std::unique_ptr<Drawing> d = readDxfString(Sources());
  const Entity* line = d->entityByHandle(0x2A);
  const Entity* mtext = d->entityByHandle(0x2B);
  ASSERT_TRUE(line && mtext);
  ASSERT_EQ(mtext->type(), EntityType::Other);
  ASSERT_EQ(Pictures(*line), 1);
  ASSERT_EQ(Pictures(*mtext), 1);
  auto copyOf = [&](Handle h) { return [&d, h] { return d->entityByHandle(h)->clone(); }; };

  // An entity made of a source read, or of one made before it (case
  // `from`, counted from 0, when `source` is null): the entity made
  // before passes on what it took.
  struct Case {
    const char* name;
    const Entity* source;
    int from;
    std::function<std::unique_ptr<Entity>()> make;
    int pictures;  // those the entity made has: its own
    double thickness;
  } cases[] = {
      {"a polyline of a line", line, 0, [] { return std::make_unique<LwPolyline>(); }, 0, 0.5},
      {"a line with kept tags of a kept kind", mtext, 0, copyOf(0x2C), 1, 0.25},
      {"a line with kept tags of a line", line, 0, copyOf(0x2C), 1, 0.5},
      {"a kept kind with kept tags of a line", line, 0, copyOf(0x2D), 1, 0},
      {"a kept kind with kept tags of a kept kind", mtext, 0, copyOf(0x2D), 1, 0},
      {"a kept kind of a line", line, 0, copyOf(0x2E), 0, 0},
      {"a line of a polyline made here", nullptr, 0, [] { return std::make_unique<Line>(); }, 0, 0.5},
      {"a line of a kept kind made here", nullptr, 5, [] { return std::make_unique<Line>(); }, 0, 0},
  };
  std::vector<const Entity*> sources, taken;
  for (const Case& c : cases) {
    const Entity* source = c.source ? c.source : taken.at(static_cast<std::size_t>(c.from));
    std::unique_ptr<Entity> e = c.make();
    e->takeCommonProperties(*source);
    EXPECT_EQ(Pictures(*e), c.pictures) << c.name;
    if (e->hasThickness()) EXPECT_EQ(e->thickness, c.thickness) << c.name;
    sources.push_back(source);
    taken.push_back(&d->add(std::move(e)));
  }

  const testsupport::TempDir tmp("dravik_common_properties");
  const std::map<std::string, std::string> read = ReadByEzdxf(*d, tmp.str());
  for (const char* source : {"2A", "2B"}) {
    ASSERT_TRUE(read.count(source)) << source;
    for (const CommonCode& c : kCommonCodes)
      if (*c.ezdxf) EXPECT_NE(read.at(source).find(c.ezdxf), std::string::npos) << source << " lost " << c.ezdxf;
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const std::string made = handleToHex(taken[i]->handle);
    ASSERT_TRUE(read.count(made)) << cases[i].name;
    EXPECT_EQ(read.at(made), read.at(handleToHex(sources[i]->handle))) << cases[i].name;
  }
}

// Where a kind kept as its tags takes the common part's kept tags: an R12
// file's kind (no markers) takes them bare before its own, each written
// where its code belongs; one given none keeps its tags as they were.
TEST(CommonProperties, AKeptKindTakesTheCommonTagsWhereTheyBelong) {
  Line styled({0, 0, 0}, {1, 0, 0});
  styled.extras = RawTags{{100, "AcDbEntity"}, {440, "33554534"}, {284, "1"}};
  const RawTags r12 = {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"}};
  RawEntity trace("TRACE");
  trace.tags = r12;
  trace.takeCommonProperties(styled);
  RawTags expected = {{440, "33554534"}, {284, "1"}};
  expected.insert(expected.end(), r12.begin(), r12.end());
  EXPECT_EQ(trace.tags, expected);

  const RawTags own = {{100, "AcDbMText"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "abc"}};
  RawEntity mtext("MTEXT");
  mtext.tags = own;
  mtext.takeCommonProperties(Line({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(mtext.tags, own);
}

// The common part of an entity that has every property but visibility
// set, and what each way of carrying it gives.
class CarriedTest : public testutil::CommandLineSession {
 protected:
  // A line or a closed square polyline on layer 甲, with every common
  // property set and transparency, plot style and shadows kept as tags.
  Entity& Styled(Entity& e) {
    e.layer = db().addLayer("甲").name;
    e.linetype = Name("DASHED");
    e.color = 3;
    e.trueColor = 0xC8080A;
    e.colorName = Name("RAL$RAL 6018");
    e.lineweight = 35;
    e.linetypeScale = 2.5;
    e.thickness = 0.5;
    e.extras = RawTags{{100, "AcDbEntity"}, {440, "33554534"}, {380, "1"}, {284, "1"}};
    db().touch(e);
    return e;
  }
  Entity& StyledLine(Point3 a, Point3 b) { return Styled(db().add(std::make_unique<Line>(a, b))); }
  Entity& StyledSquare() {
    auto p = std::make_unique<LwPolyline>();
    p->points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    p->closed = true;
    return Styled(db().add(std::move(p)));
  }
  static std::string Ref(const Entity& e) { return "(handent \"" + handleToHex(e.handle) + "\")"; }
  host::EntityPtr Host(const Entity& e) { return doc->HandleToObject(handleToHex(e.handle)); }
  Entity& Of(const host::EntityPtr& e) { return *db().entityByHandle(handleFromHex(e->Handle())); }
  Entity& Newest() { return db().modelSpace().back(); }
};

// What is compared: the properties but the thickness, which only some
// kinds have (compared where both have it).
CommonProperties Look(const Entity& e) {
  CommonProperties p = e.commonProperties();
  p.thickness.reset();
  return p;
}

// For the messages of a comparison that fails.
std::string Describe(const CommonProperties& p) {
  std::string s = p.layer.str() + " " + p.linetype.str() + " c" + std::to_string(p.color) + " w" +
                  std::to_string(p.lineweight) + " t" + std::to_string(p.trueColor) + " " + p.colorName.str() + " s" +
                  std::to_string(p.linetypeScale) + (p.invisible ? " hidden" : " shown");
  for (const RawTag& t : p.kept) s += " " + std::to_string(t.code) + "=" + t.value;
  return s;
}

TEST_F(CarriedTest, EveryWayOfCarryingTheCommonPartCarriesAllOfIt) {
  struct Case {
    const char* name;
    // makes the source, carries its part (set into `source`, as the
    // result is to have it) and returns the entity carried to
    std::function<Entity&(CommonProperties& source)> carry;
    double thickness = 0.5;  // the entity carried to has
  } cases[] = {
      {"PEDIT turning a line into a polyline",
       [this](CommonProperties& source) -> Entity& {
         Entity& l = StyledLine({0, 0, 0}, {1, 0, 0});
         source = Look(l);
         Send("pedit\r" + Ref(l) + "\rY\r\r");
         return Newest();
       }},
      {"PEDIT joining lines",
       [this](CommonProperties& source) -> Entity& {
         Entity& a = StyledLine({0, 0, 0}, {1, 0, 0});
         Entity& b = StyledLine({1, 0, 0}, {2, 1, 0});
         source = Look(a);
         Send("pedit\rm\r" + Ref(a) + "\r" + Ref(b) + "\r\rY\rJ\r0\r\n");
         return Newest();
       }},
      {"PEDIT fitting a spline",
       [this](CommonProperties& source) -> Entity& {
         Entity& p = StyledSquare();
         source = Look(p);
         Send("_PEDIT\r" + Ref(p) + "\rs\r\r");
         return Newest();
       }},
      {"MATCHPROP, the target keeping its visibility and picture",
       [this](CommonProperties& source) -> Entity& {
         Entity& from = StyledLine({0, 0, 0}, {1, 0, 0});
         Entity& to = AddLine({0, 5, 0}, {1, 5, 0});
         to.invisible = true;
         to.extras = RawTags{{100, "AcDbEntity"}, {440, "33554432"}, {92, "8"}, {310, "0800000000000000"}};
         source = Look(from);
         source.invisible = true;
         Send("matchprop\r" + Ref(from) + "\r" + Ref(to) + "\r\r");
         EXPECT_EQ(Pictures(to), 1);
         return to;
       }},
      {"MATCHPROP of a plain line",
       [this](CommonProperties& source) -> Entity& {
         Entity& from = AddLine({0, 0, 0}, {1, 0, 0});
         Entity& to = StyledLine({0, 5, 0}, {1, 5, 0});
         source = Look(from);
         Send("matchprop\r" + Ref(from) + "\r" + Ref(to) + "\r\r");
         return to;
       },
       0},
      {"an offset",
       [this](CommonProperties& source) -> Entity& {
         Entity& l = StyledLine({0, 0, 0}, {1, 0, 0});
         source = Look(l);
         return Of(Host(l)->Offset(1).at(0));
       }},
      {"an exploded part",
       [this](CommonProperties& source) -> Entity& {
         Entity& p = StyledSquare();
         source = Look(p);
         return Of(Host(p)->Explode().at(0));
       }},
      {"U after calls restyled an entity",
       [this](CommonProperties& source) -> Entity& {
         Entity& l = StyledLine({0, 0, 0}, {1, 0, 0});
         source = Look(l);
         host::EntityPtr e = Host(l);
         doc->StartUndoMark("样式");
         e->SetLayer("0");
         e->SetColor(1);
         e->SetLinetype("ByLayer");
         e->SetLineweight(0);
         e->SetVisible(false);
         doc->EndUndoMark();
         EXPECT_FALSE(Look(l) == source) << "restyled";
         Send("u\r");
         return l;
       }},
  };
  for (const Case& c : cases) {
    CommonProperties source;
    const Entity& carried = c.carry(source);
    EXPECT_TRUE(user.Prompts().empty()) << c.name << ": " << user.TranscriptText();
    EXPECT_TRUE(Look(carried) == source) << c.name << ": " << Describe(Look(carried)) << "\n not " << Describe(source);
    EXPECT_EQ(carried.thickness, c.thickness) << c.name;
  }
}

}  // namespace
}  // namespace dravik::cad
