#include "settlement/pillar_symbols.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/basic_text.h"
#include "settlement/settlement_testutil.h"
#include "shell/host/connect.h"
#include "survey/angle.h"

namespace dravik::settlement {
namespace {

using ::testing::ElementsAre;

TEST(SolidAngleTest, FiguresOfTheSinglePrecisionRoundTrip) {
  struct Case {
    double degrees;
    const char* text;
  } cases[] = {
      {0, "3.77777782196874E-10"}, {45, "45.0000000002778"},   {90, "90.0000000002778"},
      {180, "180.000000000278"},   {30.5, "30.5111089921126"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::basic::CStr(pillar::SolidAngleDegrees(c.degrees * survey::kPi / 180)), c.text) << c.degrees;
}

TEST(SolidAngleTest, AwayFromWholeMinutesWithinTwoTenThousandthsOfADegree) {
  for (double deg = 0.37; deg < 360; deg += 7.13) {
    const double minutes = deg * 60;
    if (std::abs(minutes - std::round(minutes)) < 1e-6) continue;  // whole minutes: see above
    EXPECT_NEAR(pillar::SolidAngleDegrees(deg * survey::kPi / 180), deg, 2e-4) << deg;
  }
}

class PillarTest : public SettlementTest {
 protected:
  // A square solid of side 1 whose first edge c1 to c2 points at `degrees`.
  host::EntityPtr Solid(double dx, double dy, double degrees) {
    const double a = degrees * survey::kPi / 180;
    const host::Point3 c1{kX + dx, kY + dy, 0};
    const host::Point3 c2{c1.x + std::cos(a), c1.y + std::sin(a), 0};
    const host::Point3 c4{c1.x - std::sin(a), c1.y + std::cos(a), 0};
    const host::Point3 c3{c2.x - std::sin(a), c2.y + std::cos(a), 0};
    return ms->AddSolid(c1, c2, c4, c3);  // c3 of the solid is diagonal to c2
  }
  std::string CentreText(const host::EntityPtr& solid) {
    auto c = solid->Coordinates();
    return platform::basic::CStr((c[3] + c[6]) / 2) + "," + platform::basic::CStr((c[4] + c[7]) / 2);
  }
};

TEST_F(PillarTest, SolidAnswers) {
  doc->Layers().Add("tempobj");
  doc->SetVariable("osmode", host::Variant{std::int32_t{37}});
  struct Case {
    const char* answer;  // nullptr: Esc
    const char* code;    // nullptr: nothing sent
    bool flag;
  } cases[] = {
      {"", "143901", false}, {"Z", "143901", false}, {"m", "143702", false},
      {"B", nullptr, true},  {"X", nullptr, false},  {nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    auto s = Solid(10, 20, 45);
    WillSelect({s});
    if (c.answer)
      WillType({c.answer});
    else
      user.Queue(cad::Answer::EscKey());
    const auto sent = Sent().size();
    const int before = ms->Count();
    SolidsToPillars();
    SCOPED_TRACE(c.answer ? c.answer : "Esc");
    EXPECT_EQ(s->Color(), 1);
    EXPECT_EQ(LayerOf(s), "TEMPOBJ");
    EXPECT_FALSE(s->Erased());
    const auto all = Sent();
    if (c.code) {
      ASSERT_EQ(all.size(), sent + 1);
      EXPECT_EQ(all.back(), std::string("dd\r") + c.code + "\r" + CentreText(s) + "\r45.0000000002778\r");
      EXPECT_EQ(ms->Count(), before + 1);
    } else {
      EXPECT_EQ(all.size(), sent);
    }
    if (c.flag) {
      ASSERT_EQ(AddedSince(before).size(), 1u);
      auto coords = AddedSince(before)[0]->Coordinates();
      EXPECT_DOUBLE_EQ(coords[1], 0);
      EXPECT_DOUBLE_EQ(coords[0], coords[3]);
      EXPECT_NEAR(coords[4], kY + 20 + std::sqrt(0.5), 1e-9);
    }
  }
  EXPECT_FALSE(LayerIsOn("门墩层"));
  EXPECT_TRUE(HasLayer("支柱层"));
  EXPECT_EQ(host::VarToString(doc->GetVariable("osmode")), "37");  // the user's snaps, after Esc too
  EXPECT_THAT(user.Prompts(), ::testing::Contains(pillar::kSolidQuestion));
}

TEST_F(PillarTest, EmptySelectionStillPreparesLayersAndGivesTheSnapsBack) {
  doc->SetVariable("osmode", host::Variant{std::int32_t{33}});
  user.Queue(cad::Answer::EnterKey());
  SolidsToPillars();
  EXPECT_FALSE(LayerIsOn("门墩层"));
  EXPECT_EQ(host::VarToString(doc->GetVariable("osmode")), "33");
}

TEST_F(PillarTest, PolylinesBecomeSquarePillarsAlongTheirFirstEdge) {
  auto two = Lw("0", {0, 0, 2, 0});
  auto more = Lw("0", {10, 10, 10, 12, 14, 12}, true);
  WillSelect({two, more});
  PolylinesToPillars();
  EXPECT_THAT(Sent(), ElementsAre("dd\r143901\r500001,2500000\r500002,2500000\r",
                                  "dd\r143901\r500010,2500011\r500010,2500012\r"));
  EXPECT_TRUE(two->Erased());
  EXPECT_TRUE(more->Erased());
}

TEST_F(PillarTest, CirclesBecomeRoundPillarsAtTheirCentre) {
  auto c = ms->AddCircle({kX + 3.25, kY + 4.5, 7}, 0.3);
  WillSelect({c});
  CirclesToPillars();
  EXPECT_THAT(Sent(), ElementsAre("dd\r143902\r500003.25,2500004.5\r"));
  EXPECT_TRUE(c->Erased());
}

TEST_F(PillarTest, ACircleOnALockedLayerStaysAndGetsNoSymbol) {
  auto layer = doc->Layers().Add("locked");
  auto locked = ms->AddCircle({kX + 1, kY + 1, 0}, 0.3);
  locked->SetLayer("locked");
  layer->SetLock(true);
  auto free = ms->AddCircle({kX + 3.25, kY + 4.5, 0}, 0.3);
  WillSelect({locked, free});
  const int before = ms->Count();
  CirclesToPillars();
  EXPECT_THAT(Sent(), ElementsAre("dd\r143902\r500003.25,2500004.5\r"));
  EXPECT_FALSE(locked->Erased());
  EXPECT_TRUE(free->Erased());
  EXPECT_EQ(ms->Count(), before);  // one symbol in, one circle out
}

// The add-on not loaded: the command line knows no dd and draws nothing.
class NoAddOn : public cad::CommandLine {
 public:
  void Execute(const cad::DocStatePtr&, const std::string& text) override { sent.push_back(text); }
  std::vector<std::string> sent;
};

TEST_F(PillarTest, EntityIsKeptWhenNoSymbolWasDrawn) {
  NoAddOn commandLine;
  cad::CommandLine* own = server.Session()->GetCommandLine();
  server.Session()->SetCommandLine(&commandLine);
  auto c = ms->AddCircle({kX, kY, 0}, 0.3);
  auto pl = Lw("0", {0, 0, 2, 0});
  WillSelect({c});
  CirclesToPillars();
  WillSelect({pl});
  PolylinesToPillars();
  EXPECT_EQ(commandLine.sent.size(), 2u);
  EXPECT_FALSE(c->Erased());
  EXPECT_FALSE(pl->Erased());
  server.Session()->SetCommandLine(own);
}

}  // namespace
}  // namespace dravik::settlement
