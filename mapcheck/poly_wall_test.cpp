#include "mapcheck/poly_wall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mapcheck/poly_testutil.h"
#include "shell/host/connect.h"

namespace dravik::mapcheck {
namespace {

using ::testing::ElementsAre;

class WallCheckTest : public PolyCheckTest {
 protected:
  // Runs the check on the walls; returns the flags drawn, as vertex lists.
  std::vector<std::vector<double>> Check(const host::Entities& walls) {
    return FlagsDrawn(walls, WallConnectionCheck, "AcDb2dPolyline");
  }
  // An upward flag at (x, y) relative to the sheet corner.
  static std::vector<double> Flag(double x, double y) { return {kX + x, 0, 0, kX + x, kY + y, 0}; }
};

TEST_F(WallCheckTest, WallStartingOnAnotherLineIsFlaggedThere) {
  auto wall = Lw("0", {100, 200, 150, 200});
  Lw("0", {100, 180, 100, 220});  // passes through the wall's start

  EXPECT_THAT(Check({wall}), ElementsAre(Flag(100, 200)));
  EXPECT_EQ(wall->Color(), 4);
}

TEST_F(WallCheckTest, WhatCountsAsAnotherLineAtAnEnd) {
  struct Case {
    const char* what;
    std::function<void()> draw;  // something near the wall from (0, 0) to (50, 0)
    std::size_t flags;
  } cases[] = {
      {"lightweight polyline 0.1 from both ends",
       [&] {
         Lw("0", {-0.1, -5, -0.1, 5, 50.1, 5, 50.1, -5});
       },
       2},
      {"lightweight polyline 0.5 from an end",
       [&] {
         Lw("0", {-0.5, -5, -0.5, 5});
       },
       0},
      // A half circle right of (-5, 0) whose chord lies 5 from the wall.
      {"arc of a lightweight polyline through an end",
       [&] {
         Lw("0", {-5, 5, -5, -5})->SetBulge(0, -1);
       },
       1},
      {"arc of a lightweight polyline bulging away",
       [&] {
         Lw("0", {-5, 5, -5, -5})->SetBulge(0, 1);
       },
       0},
      {"old-style polyline through an end",
       [&] {
         Old2d("0", {0, -5, 0, 5});
       },
       0},
      {"line through an end",
       [&] {
         ms->AddLine({kX, kY - 5, 0}, {kX, kY + 5, 0});
       },
       0},
      {"nothing", [] {}, 0},
  };
  for (const auto& c : cases) {
    // A fresh drawing for each case.
    server.Session()->NewDrawing();
    doc = server.Session()->ActiveDocument();
    ms = doc->ModelSpace();
    auto wall = Lw("0", {0, 0, 50, 0});
    c.draw();
    EXPECT_EQ(Check({wall}).size(), c.flags) << c.what;
  }
}

TEST_F(WallCheckTest, ClosedPolylineIsProbedAtItsFirstAndLastVertex) {
  auto outline = Lw("0", {0, 0, 20, 0, 20, 20, 0, 20}, true);
  Lw("0", {20, -5, 20, 5});  // through the second vertex only
  Lw("0", {-5, 20, 5, 20});  // through the last vertex
  EXPECT_THAT(Check({outline}), ElementsAre(Flag(0, 20)));
}

TEST_F(WallCheckTest, OldStyleWallsAreProbedFromTheirVertexList) {
  auto wall = Old2d("0", {0, 0, 30, 0});
  Lw("0", {30, -5, 30, 5});
  EXPECT_THAT(Check({wall}), ElementsAre(Flag(30, 0)));
  EXPECT_EQ(wall->Color(), 4);
}

TEST_F(WallCheckTest, EndsOutsideTheViewAreFoundToo) {
  auto wall = Lw("0", {0, 0, 50, 0});
  Lw("0", {0, -5, 0, 5});
  host::AutoAcadApp().ZoomWindow({0, 0, 0}, {10, 10, 0});  // far away from the sheet
  EXPECT_THAT(Check({wall}), ElementsAre(Flag(0, 0)));
}

TEST_F(WallCheckTest, RunningTwiceFlagsTwice) {
  auto wall = Lw("0", {0, 0, 50, 0});
  Lw("0", {0, -5, 0, 5});
  EXPECT_THAT(Check({wall}), ElementsAre(Flag(0, 0)));
  EXPECT_THAT(Check({wall}), ElementsAre(Flag(0, 0)));
  // The first run's flag stays beside the second's.
  std::vector<std::vector<double>> flags;
  for (const auto& e : All("AcDb2dPolyline")) flags.push_back(e->Coordinates());
  EXPECT_THAT(flags, ElementsAre(Flag(0, 0), Flag(0, 0)));
}

// Stopped at Esc, the ends probed before it keep their flags, and the
// walls not reached keep their colour.
TEST_F(WallCheckTest, EndsProbedBeforeEscKeepTheirFlags) {
  auto first = Lw("0", {0, 0, 50, 0}), second = Lw("0", {100, 0, 150, 0});
  Lw("0", {0, -5, 0, 5});
  Lw("0", {100, -5, 100, 5});
  ui.keys.PressEscAtPoll(ui.keys.polls() + 2);
  EXPECT_THAT(Check({first, second}), ElementsAre(Flag(0, 0)));
  EXPECT_EQ(ui.boxes.shown.back().text, "被用户中断！");
  EXPECT_EQ(first->Color(), 4);
  EXPECT_NE(second->Color(), 4);
}

// The lines read for the probes spare the CAD's probe only where they
// know its answer: on a zone-prefixed sheet, with ends at about the
// probe's radius from other lines, straight and bulged, every end the
// CAD's probe finds another line at is one Meets does not rule out, and
// every end Meets is sure of is one the CAD's probe finds.
TEST_F(WallCheckTest, LinesReadForTheProbesLetThroughEveryEndTheCadFinds) {
  std::mt19937 random(49);
  std::uniform_real_distribution<double> across(0, 150), step(-3, 3), gap(0.25, 0.35), turn(0, 6.283185307179586);
  const double x0 = 40'512'345.678, y0 = 3'312'345.678;
  std::vector<std::vector<double>> placed;
  for (int k = 0; k < 300; ++k) {
    std::vector<double> xy;
    if (k % 2 == 1 && !placed.empty()) {
      // Starting about the probe's radius from a vertex of an earlier line.
      const auto& other = placed[random() % placed.size()];
      const std::size_t v = random() % (other.size() / 2);
      const double a = turn(random), d = gap(random);
      xy = {other[2 * v] + d * std::cos(a), other[2 * v + 1] + d * std::sin(a)};
    } else {
      xy = {x0 + across(random), y0 + across(random)};
    }
    for (int v = 1 + static_cast<int>(random() % 3); v > 0; --v)
      xy.insert(xy.end(), {xy[xy.size() - 2] + step(random), xy[xy.size() - 1] + step(random)});
    auto line = ms->AddLightWeightPolyline(xy);
    if (k % 5 == 0) line->SetBulge(0, k % 10 == 0 ? 0.8 : -0.3);
    placed.push_back(xy);
  }
  ASSERT_TRUE(host::ConnectPreamble());  // as the command connects before it reads
  walls::LinesNearEnds near(*doc);
  int found = 0, spared = 0, sure = 0;
  for (const auto& line : All("AcDbPolyline")) {
    const int self = near.LineOf(line->Handle());
    ASSERT_GE(self, 0);
    const auto ends = near.EndsOfLine(self);
    ASSERT_TRUE(ends);
    for (const host::Point3& end : {ends->first, ends->second}) {
      using Meeting = walls::LinesNearEnds::Meeting;
      const Meeting meeting = near.Meets(self, end.x, end.y, walls::kProbeRadius);
      if (walls::AnotherLineAtEnd(*doc, *line, end)) {
        ++found;
        EXPECT_NE(meeting, Meeting::No) << line->Handle() << " at " << end.x << ", " << end.y;
        if (meeting == Meeting::Surely) ++sure;
      } else {
        EXPECT_NE(meeting, Meeting::Surely) << line->Handle() << " at " << end.x << ", " << end.y;
        if (meeting == Meeting::No) ++spared;
      }
    }
  }
  EXPECT_GT(found, 60);
  EXPECT_GT(spared, 200) << "most ends are decided without the CAD; found " << found;
  EXPECT_GT(sure, 20) << "an end on another line is decided without the CAD; found " << found;

  // Taken together in the order of the cells, the ends are answered as
  // one by one, each in its own place.
  std::vector<walls::LinesNearEnds::Probe> probes;
  std::vector<walls::LinesNearEnds::Meeting> each;
  for (const auto& line : All("AcDbPolyline")) {
    const int self = near.LineOf(line->Handle());
    const auto ends = near.EndsOfLine(self);
    for (const host::Point3& end : {ends->first, ends->second}) {
      probes.push_back({self, end.x, end.y});
      each.push_back(near.Meets(self, end.x, end.y, walls::kProbeRadius));
    }
  }
  EXPECT_EQ(near.MeetsEach(probes, walls::kProbeRadius), each);
}

// Where Meets is sure, the CAD's probe must find the line: a straight
// line passing the end at a distance about the probe's radius, square to
// the directions of the probe's corners and of the middles of its sides
// (nearer the centre than the corners by the cosine of 15 degrees).
TEST_F(WallCheckTest, SureOnlyOfLinesTheCadsProbeFinds) {
  const double kPi = 3.141592653589793;
  int sure = 0, found = 0;
  for (int corner = 0; corner < 24; ++corner) {
    const double a = corner * 15 * kPi / 180;
    for (const double d : {0.25, 0.285, 0.289, 0.291, 0.295, 0.299, 0.301}) {
      server.Session()->NewDrawing();
      doc = server.Session()->ActiveDocument();
      ms = doc->ModelSpace();
      const double cx = d * std::cos(a), cy = d * std::sin(a), ux = -std::sin(a), uy = std::cos(a);
      auto wall = Lw("0", {0, 0, -40 * std::cos(a), -40 * std::sin(a)});
      Lw("0", {cx - 3 * ux, cy - 3 * uy, cx + 3 * ux, cy + 3 * uy});
      ASSERT_TRUE(host::ConnectPreamble());
      walls::LinesNearEnds near(*doc);
      const int self = near.LineOf(wall->Handle());
      ASSERT_GE(self, 0);
      using Meeting = walls::LinesNearEnds::Meeting;
      const Meeting meeting = near.Meets(self, kX, kY, walls::kProbeRadius);
      const bool cad = walls::AnotherLineAtEnd(*doc, *wall, {kX, kY, 0});
      found += cad;
      sure += meeting == Meeting::Surely;
      if (cad)
        EXPECT_NE(meeting, Meeting::No) << "at " << corner * 15 << " degrees, " << d;
      else
        EXPECT_NE(meeting, Meeting::Surely) << "at " << corner * 15 << " degrees, " << d;
    }
  }
  EXPECT_GE(sure, 24 * 2);
  EXPECT_LT(found, 24 * 7);
}

TEST_F(WallCheckTest, ProbeTakesTheCheckDegreeNotTheExactOne) {
  const auto probe = shell::ProbePolygon(doc->Utility(), {kX, kY, 7}, walls::kProbeRadius);
  ASSERT_EQ(probe.size(), 36u);
  for (int k = 0; k < 12; ++k) {
    const double angle = 30 * k * 0.01745;
    EXPECT_DOUBLE_EQ(probe[3 * k], kX + 0.3 * std::cos(angle));
    EXPECT_DOUBLE_EQ(probe[3 * k + 1], kY + 0.3 * std::sin(angle));
    EXPECT_EQ(probe[3 * k + 2], 0);
  }
}

}  // namespace
}  // namespace dravik::mapcheck
