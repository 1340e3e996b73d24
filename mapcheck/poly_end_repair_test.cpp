#include "mapcheck/poly_end_repair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "mapcheck/poly_testutil.h"

namespace dravik::mapcheck {
namespace {

using ::testing::Contains;

class EndRepairTest : public PolyCheckTest {
 protected:
  // Runs the repair on the polylines; returns the entities it added.
  host::Entities Repair(const host::Entities& polylines) {
    WillSelect(polylines);
    std::set<std::string> before;
    for (int i = 0; i < ms->Count(); ++i) before.insert(ms->Item(i)->Handle());
    EndToEndRepair();
    host::Entities made;
    for (int i = 0; i < ms->Count(); ++i)
      if (!before.count(ms->Item(i)->Handle())) made.push_back(ms->Item(i));
    return made;
  }
  std::string LastLine() const { return user.Transcript().back(); }
  static std::vector<double> Abs(const std::vector<double>& xy) {
    std::vector<double> out;
    for (std::size_t i = 0; i < xy.size(); i += 2) out.insert(out.end(), {kX + xy[i], kY + xy[i + 1]});
    return out;
  }
};

TEST_F(EndRepairTest, ReturningPolylineBecomesClosedAndKeepsEveryProperty) {
  doc->Layers().Add("jmd");
  doc->Linetypes().Load("X4", "acad.lin");
  auto pl = Lw("0", {0, 0, 10, 0, 10, 10, 0, 0});
  pl->SetLayer("jmd");
  pl->SetColor(5);
  pl->SetLinetype("X4");
  pl->SetLineweight(30);
  pl->SetElevation(12.5);
  pl->SetThickness(0.3);
  pl->SetBulge(1, 0.4142);  // the side from (10, 0) to (10, 10) is an arc
  pl->SetWidth(0, 0.1, 0.2);
  pl->SetWidth(2, 0.3, 0.3);  // the closing side: runs to the repeated vertex
  host::XDataArrays south;
  south.push(1001, std::string("SOUTH"));
  south.push(1000, std::string("141101"));
  pl->SetXData(south);

  const auto made = Repair({pl});

  ASSERT_EQ(made.size(), 1u);
  const auto& r = made[0];
  EXPECT_TRUE(pl->Erased());
  EXPECT_TRUE(r->Closed());
  EXPECT_EQ(r->Coordinates(), Abs({0, 0, 10, 0, 10, 10}));
  EXPECT_EQ(r->Layer(), "jmd");
  EXPECT_EQ(r->Color(), 5);
  EXPECT_EQ(r->Linetype(), "X4");
  EXPECT_EQ(r->Lineweight(), 30);
  EXPECT_DOUBLE_EQ(r->Elevation(), 12.5);
  EXPECT_DOUBLE_EQ(r->Thickness(), 0.3);
  EXPECT_DOUBLE_EQ(r->GetBulge(0), 0);
  EXPECT_DOUBLE_EQ(r->GetBulge(1), 0.4142);  // the arc stays an arc
  double s = 0, e = 0;
  r->GetWidth(0, s, e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(0.1, 0.2));
  r->GetWidth(2, s, e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(0.3, 0.3));
  const auto x = r->GetXData("SOUTH");
  ASSERT_EQ(x.size(), 2u);
  EXPECT_EQ(std::get<std::string>(x.values[1]), "141101");
  EXPECT_EQ(LastLine(), "已处理1个");
}

TEST_F(EndRepairTest, WhichPolylinesAreRebuilt) {
  struct Case {
    const char* what;
    std::vector<double> xy;
    bool closed;
    std::optional<std::vector<double>> rebuilt;  // nothing: left unchanged
  } cases[] = {
      {"closed already, last repeats first", {0, 0, 10, 0, 10, 10, 0, 0}, true, Abs({0, 0, 10, 0, 10, 10})},
      {"A, B, A", {0, 0, 10, 0, 0, 0}, false, Abs({0, 0, 10, 0})},
      {"last vertex 1 mm from the first", {0, 0, 10, 0, 10, 10, 0, 0.001}, false, std::nullopt},
      {"open", {0, 0, 10, 0, 10, 10}, false, std::nullopt},
      {"two coinciding vertices", {3, 3, 3, 3}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto pl = Lw("0", c.xy, c.closed);
    const auto made = Repair({pl});
    if (c.rebuilt) {
      ASSERT_EQ(made.size(), 1u) << c.what;
      EXPECT_EQ(made[0]->Coordinates(), *c.rebuilt) << c.what;
      EXPECT_TRUE(made[0]->Closed()) << c.what;
      EXPECT_TRUE(pl->Erased()) << c.what;
      EXPECT_EQ(LastLine(), "已处理1个") << c.what;
    } else {
      EXPECT_TRUE(made.empty()) << c.what;
      EXPECT_FALSE(pl->Erased()) << c.what;
      EXPECT_EQ(LastLine(), "已处理0个") << c.what;
    }
  }
}

TEST_F(EndRepairTest, OldStylePolylinesAreOnlyColouredAndTheRestGoesOn) {
  auto old = Old2d("0", {0, 0, 10, 0, 10, 10, 0, 0});
  auto threeD = ms->Add3DPoly({kX, kY, 0, kX + 10, kY, 0, kX, kY, 0});
  auto lw = Lw("0", {20, 0, 30, 0, 30, 10, 20, 0});

  const auto made = Repair({old, threeD, lw});

  EXPECT_EQ(old->Color(), 1);
  EXPECT_EQ(old->Coordinates().size(), 12u);
  EXPECT_EQ(threeD->Color(), host::kColorByLayer);
  EXPECT_EQ(made.size(), 1u);
  EXPECT_TRUE(lw->Erased());
  EXPECT_EQ(LastLine(), "已处理1个");
}

TEST_F(EndRepairTest, OriginalStaysWhenNoReplacementCanBeMade) {
  // On a locked layer nothing can be made or deleted: the polyline must
  // survive as it was, and no half-made replacement be left behind.
  auto layer = doc->Layers().Add("jmd");
  auto pl = Lw("0", {0, 0, 10, 0, 10, 10, 0, 0});
  pl->SetLayer("jmd");
  layer->SetLock(true);
  const auto vertices = pl->Coordinates();

  EXPECT_TRUE(Repair({pl}).empty());
  EXPECT_FALSE(pl->Erased());
  EXPECT_EQ(pl->Coordinates(), vertices);
  EXPECT_FALSE(pl->Closed());
  EXPECT_EQ(LastLine(), "已处理0个");
}

TEST_F(EndRepairTest, NothingSelectedCountsZero) {
  user.Queue(cad::Answer::EscKey());
  EndToEndRepair();
  EXPECT_THAT(user.Transcript(), Contains("已处理0个"));
}

}  // namespace
}  // namespace dravik::mapcheck
