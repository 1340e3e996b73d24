// Drawings written by the independent DXF library load with the same
// layers, entities and extended data; drawings we write pass its audit and
// read back equal.
#include <gtest/gtest.h>

#include "cad/cad_testutil.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"

namespace dravik::cad {
namespace {

using testutil::canonicalDump;
using testutil::oracle;

class OracleRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(OracleRoundTrip, LoadsAsTheOracleReadsAndSavesWhatItReadsBack) {
  std::string version = GetParam();
  const testsupport::TempDir tmp("dravik_cad_oracle_" + version);
  std::string dir = tmp.str();
  std::string in = dir + "/in.dxf", out = dir + "/out.dxf";
  int rc = 0;
  oracle("make " + version + " " + in, &rc);
  ASSERT_EQ(rc, 0) << "ezdxf could not make the sample drawing";

  std::string expected = oracle("dump " + in, &rc);
  ASSERT_EQ(rc, 0);
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfFile(in, {}, &report);
  EXPECT_EQ(canonicalDump(*d), expected);

  writeDxfFile(*d, out);
  // ezdxf finds no fault in our file that it does not find in its own
  // (it takes the \U+XXXX escapes of R2000 layer names for invalid
  // characters)
  std::string ownAudit = oracle("audit " + in, &rc);
  std::string audit = oracle("audit " + out, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(audit.substr(0, audit.find('\n')), ownAudit.substr(0, ownAudit.find('\n'))) << audit;
  if (version != "R2000") {
    EXPECT_EQ(audit.substr(0, audit.find('\n')), "errors 0 fixes 0") << audit;
  }
  EXPECT_EQ(oracle("dump " + out, &rc), expected);

  // and we read our own file back the same
  std::unique_ptr<Drawing> again = readDxfFile(out);
  EXPECT_EQ(canonicalDump(*again), expected);
}

INSTANTIATE_TEST_SUITE_P(Releases, OracleRoundTrip, ::testing::Values("R12", "R2000", "R2004", "R2018"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Changed through the database, saved, read by the oracle: it sees the
// change and nothing else.
TEST(OracleChange, TheOracleSeesTheChangeAndNothingElse) {
  for (std::string version : {"R2004", "R2018"}) {
    const testsupport::TempDir tmp("dravik_cad_change_" + version);
    std::string dir = tmp.str();
    std::string in = dir + "/in.dxf", out = dir + "/out.dxf";
    int rc = 0;
    oracle("make " + version + " " + in, &rc);
    ASSERT_EQ(rc, 0);
    std::unique_ptr<Drawing> d = readDxfFile(in);
    // move the first house to another layer with a new code, erase the
    // circle, add a line with extended data
    Entity* house = nullptr;
    Entity* circle = nullptr;
    for (Entity& e : d->modelSpace()) {
      if (!house && e.type() == EntityType::LwPolyline) house = &e;
      if (!circle && e.type() == EntityType::Circle) circle = &e;
    }
    ASSERT_TRUE(house && circle);
    d->addLayer("房屋");
    house->layer = "房屋";
    house->color = 5;
    d->setXData(*house, {{1001, "SOUTH"}, {1000, "141111"}});
    d->erase(*circle);
    Entity& line = d->add(std::make_unique<Line>(Point3{1, 2, 0}, Point3{3, 4, 0}));
    d->setXData(line, {{1001, "ZDXX"}, {1000, "宗地"}, {1040, 12.5}});
    writeDxfFile(*d, out);
    std::string audit = oracle("audit " + out, &rc);
    EXPECT_EQ(audit.substr(0, audit.find('\n')), "errors 0 fixes 0") << audit;
    EXPECT_EQ(oracle("dump " + out, &rc), canonicalDump(*d)) << version;
  }
}

// The draw order (a wipeout behind a text, say) outlives saving: the oracle
// draws what we save in our order, and what it saves opens in its order.
namespace {
std::string handlesOf(const std::vector<Entity*>& es) {
  std::string out;
  for (const Entity* e : es) out += (out.empty() ? "" : " ") + handleToHex(e->handle);
  return out;
}
}  // namespace

TEST(OracleDrawOrder, TheOrderIsSavedAndOpenedAgain) {
  const testsupport::TempDir tmp("dravik_cad_draworder");
  const std::string dir = tmp.str();
  int rc = 0;
  for (std::string version : {"AC1015", "AC1032"}) {
    Drawing d;
    std::vector<Handle> h;
    for (int i = 0; i < 4; ++i)
      h.push_back(d.add(std::make_unique<Line>(Point3{1.0 * i, 0, 0}, Point3{1.0 * i, 1, 0})).handle);
    d.sendToBack({h[3]});
    d.bringToFront({h[0]});
    d.sendToBack({h[2], h[1]});
    const std::string expected =
        handleToHex(h[2]) + " " + handleToHex(h[1]) + " " + handleToHex(h[3]) + " " + handleToHex(h[0]);
    ASSERT_EQ(handlesOf(d.drawOrder()), expected);
    std::string out = dir + "/ours_" + version + ".dxf";
    writeDxfFile(d, out, {version});
    EXPECT_EQ(oracle("order " + out, &rc), expected + "\n") << version;
    std::string audit = oracle("audit " + out, &rc);
    EXPECT_EQ(audit.substr(0, audit.find('\n')), "errors 0 fixes 0") << audit;

    // opened again, moved again and saved again: one table, the new order
    std::unique_ptr<Drawing> again = readDxfFile(out);
    EXPECT_EQ(handlesOf(again->drawOrder()), expected);
    Entity& added = again->add(std::make_unique<Line>(Point3{9, 0, 0}, Point3{9, 1, 0}));
    again->sendToBack({h[0]});
    std::string second = dir + "/again_" + version + ".dxf";
    writeDxfFile(*again, second);
    const std::string moved = handleToHex(h[0]) + " " + handleToHex(h[2]) + " " + handleToHex(h[1]) + " " +
                              handleToHex(h[3]) + " " + handleToHex(added.handle);
    EXPECT_EQ(oracle("order " + second, &rc), moved + "\n") << version;
    std::string text = writeDxfString(*again);
    std::size_t tables = 0;
    for (std::size_t p = text.find("\n  0\nSORTENTSTABLE\n"); p != std::string::npos;
         p = text.find("\n  0\nSORTENTSTABLE\n", p + 1))
      ++tables;
    EXPECT_EQ(tables, 1u);
  }

  std::string in = dir + "/theirs.dxf";
  oracle("make-sorted " + in, &rc);
  ASSERT_EQ(rc, 0);
  std::unique_ptr<Drawing> d = readDxfFile(in);
  EXPECT_EQ(handlesOf(d->drawOrder()) + "\n", oracle("order " + in, &rc));
  // saved unchanged, the order stays
  std::string out = dir + "/theirs_saved.dxf";
  writeDxfFile(*d, out);
  EXPECT_EQ(oracle("order " + out, &rc), oracle("order " + in, &rc));
}

}  // namespace
}  // namespace dravik::cad
