#include "shell/maimod_host.h"

#include <gtest/gtest.h>

#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "testsupport/cad_session.h"

namespace dravik::shell {
namespace {

using host::Variant;

// The CAD is started by each test; a missing CAD's box is kept apart.
class MaiModHostTest : public testsupport::CadSessionTest {
 protected:
  MaiModHostTest() : CadSessionTest({.startCad = false, .recordConnectBoxes = true}) {}
};

TEST_F(MaiModHostTest, AskingTwiceForASetGivesTwoFreshSets) {
  server.Start()->NewDrawing();
  ASSERT_TRUE(host::ConnectPreamble());
  auto first = MaiMod::NewSelectionSet("text");
  ASSERT_NE(first, nullptr);
  auto doc = host::AcadApp()->ActiveDocument();
  first->AddItems({doc->ModelSpace()->AddPoint({1, 2, 0})});
  auto second = MaiMod::NewSelectionSet("text");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Count(), 0);
  EXPECT_EQ(doc->SelectionSets().Count(), 1);
  EXPECT_THROW(first->Count(), host::HostError);  // the first one is gone
}

TEST_F(MaiModHostTest, NoDrawingOrNoConnectionGivesNothing) {
  EXPECT_EQ(MaiMod::NewSelectionSet("text"), nullptr);  // never connected
  server.Start();
  ASSERT_TRUE(host::ConnectPreamble());
  EXPECT_EQ(MaiMod::NewSelectionSet("text"), nullptr);  // no drawing open
}

TEST(BuildFilter, PairsBecomeParallelArrays) {
  auto f = MaiMod::BuildFilter(
      {Variant(0), Variant(std::string("LWPOLYLINE")), Variant(8), Variant(std::string("独有宗地,共有宗地,争议宗地"))});
  EXPECT_EQ(f.codes, (std::vector<std::int16_t>{0, 8}));
  ASSERT_EQ(f.values.size(), 2u);
  EXPECT_EQ(std::get<std::string>(f.values[0]), "LWPOLYLINE");
  EXPECT_EQ(std::get<std::string>(f.values[1]), "独有宗地,共有宗地,争议宗地");

  auto three = MaiMod::BuildFilter({Variant(0), Variant(std::string("TEXT")), Variant(std::string("8")),
                                    Variant(std::string("dlss")), Variant(62.0), Variant(3)});
  EXPECT_EQ(three.codes, (std::vector<std::int16_t>{0, 8, 62}));
}

TEST(BuildFilter, FailuresPassToTheCaller) {
  struct Case {
    std::vector<Variant> pairs;
    std::int32_t code;
  } cases[] = {
      {{Variant(0), Variant(std::string("TEXT")), Variant(8)}, host::kSubscriptOutOfRange},
      {{Variant(std::string("layer")), Variant(std::string("x"))}, host::kTypeMismatch},
      {{Variant(40000), Variant(std::string("x"))}, host::kOverflow},
  };
  for (const auto& c : cases) {
    try {
      MaiMod::BuildFilter(c.pairs);
      ADD_FAILURE();
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.code(), c.code);
    }
  }
}

TEST_F(MaiModHostTest, HandentExprNamesTheEntity) {
  server.Start()->NewDrawing();
  ASSERT_TRUE(host::ConnectPreamble());
  auto e = host::AcadApp()->ActiveDocument()->ModelSpace()->AddPoint({0, 0, 0});
  std::string expr = MaiMod::HandentExpr(e);
  EXPECT_EQ(expr, "(handent \"" + e->Handle() + "\")");
  EXPECT_EQ(expr.size(), 12 + e->Handle().size());
  e->Delete();
  EXPECT_THROW(MaiMod::HandentExpr(e), host::HostError);
  EXPECT_THROW(MaiMod::HandentExpr(nullptr), host::HostError);
}

}  // namespace
}  // namespace dravik::shell
