#include "mapcheck/poly_wall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "cad/db/drawing.h"
#include "cad/db/entity_lwpolyline.h"
#include "cad/host/host_session.h"
#include "mapcheck/poly_testutil.h"
#include "shell/host/connect.h"

namespace dravik::mapcheck {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class WallCheckTest : public PolyCheckTest {
 protected:
  // Runs the check on the walls; returns the flags drawn, as vertex lists.
  std::vector<std::vector<double>> Check(const host::Entities& walls) {
    return FlagsDrawn(walls, WallConnectionCheck, "AcDb2dPolyline");
  }
  // An upward flag at (x, y) relative to the sheet corner.
  static std::vector<double> Flag(double x, double y) { return {kX + x, 0, 0, kX + x, kY + y, 0}; }
  // A lightweight polyline put into the drawing as a file's reader puts
  // it: through (x, y) points in its own plane, seen along `normal`, with
  // the handle given (a new one for 0).
  host::EntityPtr Put(const std::vector<cad::Point2>& points, cad::Point3 normal = {0, 0, 1}, cad::Handle handle = 0) {
    auto line = std::make_unique<cad::LwPolyline>();
    line->points = points;
    line->extrusion = normal;
    line->handle = handle;
    return doc->HandleToObject(cad::handleToHex(session->ActiveState()->db().add(std::move(line)).handle));
  }
  void FreshDrawing() {
    server.Session()->NewDrawing();
    doc = server.Session()->ActiveDocument();
    ms = doc->ModelSpace();
  }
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
  std::vector<int> lines;
  std::vector<walls::LinesNearEnds::Meeting> each;
  for (const auto& line : All("AcDbPolyline")) {
    const int self = near.LineOf(line->Handle());
    const auto ends = near.EndsOfLine(self);
    lines.push_back(self);
    for (const host::Point3& end : {ends->first, ends->second})
      each.push_back(near.Meets(self, end.x, end.y, walls::kProbeRadius));
  }
  EXPECT_EQ(near.MeetsAtEnds(lines, walls::kProbeRadius), each);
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

// What the lines read answer about a probe (of the check's radius), case
// by case on a drawing of its own: whatever the shape of the lines, an end
// is sure only where a straight segment of a line without arcs comes well
// inside it, and no end near a segment is ruled out.
TEST_F(WallCheckTest, WhatTheLinesReadAnswerAboutAProbe) {
  using Meeting = walls::LinesNearEnds::Meeting;
  struct Probe {
    double x, y;  // from the case's corner
    Meeting meeting;
    int self = -1;  // the probe's own line, among those the case drew
  };
  struct Case {
    const char* what;
    double x0, y0;  // the case's corner
    std::function<host::Entities()> draw;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"a closed line's closing segment",
       kX,
       kY,
       [&] {
         return host::Entities{Lw("0", {0, 0, 20, 0, 20, 20, 0, 20}, true)};
       },
       {{0, 10, Meeting::Surely}, {0.2, 10, Meeting::Surely}, {-0.5, 10, Meeting::No}, {10, 0, Meeting::Surely}}},
      {"the same line open",
       kX,
       kY,
       [&] {
         return host::Entities{Lw("0", {0, 0, 20, 0, 20, 20, 0, 20})};
       },
       {{0, 10, Meeting::No}, {0, 19.9, Meeting::Surely}, {20, 10, Meeting::Surely}}},
      {"a line of one vertex",
       kX,
       kY,
       [&] {
         return host::Entities{Put({{kX + 5, kY + 5}})};
       },
       {{5.1, 5, Meeting::Surely}, {5, 5.5, Meeting::No}}},
      // A straight segment of a line with arcs is probed by the CAD as part
      // of an outline; its arc spans from (10, 0) to (10, 10) through
      // (15, 5), near all about its chord, and its segments on from there
      // are straight again.
      {"a line of straight and bulged segments",
       kX,
       kY,
       [&] {
         auto line = Lw("0", {0, 0, 10, 0, 10, 10, 20, 10, 30, 10, 40, 10});
         line->SetBulge(1, 1);
         return host::Entities{line};
       },
       {{5, 0, Meeting::Maybe},
        {15, 5, Meeting::Maybe},
        {21, 5, Meeting::No},
        {25, 10.1, Meeting::Maybe},
        {35, 10.1, Meeting::Maybe},
        {40.5, 10, Meeting::No},
        {35, 11, Meeting::No}}},
      // Seen from below, the line's vertices (0, 0), (0, 10), (5, 10) in
      // its own plane lie at (0, 0), (0, 10), (-5, 10): its first segment
      // is where its box says, the next is not, and the whole line counts
      // as its box, near all about it.
      {"a mirrored line",
       0,
       0,
       [&] {
         return host::Entities{Put({{0, 0}, {0, 10}, {5, 10}}, {0, 0, -1})};
       },
       {{-2.5, 0.1, Meeting::Maybe},
        {-4.9, 0.1, Meeting::Maybe},
        {-0.1, 5, Meeting::Maybe},
        {15, 5, Meeting::No},
        {-20, 5, Meeting::No}}},
      // Its thirty segments lie in one cell, which names them a few at a
      // time; a line far away makes the cells large.
      {"a line of many segments in a cell", kX, kY,
       [&] {
         std::vector<double> xy;
         for (int k = 0; k <= 30; ++k) xy.insert(xy.end(), {static_cast<double>(k), 0});
         return host::Entities{Lw("0", {-2000, 0, -1000, 0}), Lw("0", xy)};
       },
       [] {
         std::vector<Probe> probes;
         for (int k = 0; k < 30; ++k) probes.push_back({k + 0.5, 0.1, Meeting::Surely});
         probes.push_back({30.2, 0, Meeting::Surely});
         probes.push_back({15, 0.5, Meeting::No});
         probes.push_back({31, 0, Meeting::No});
         return probes;
       }()},
      // The first line's last vertex and the next line's first, one after
      // the other among the vertices read, are no segment.
      {"two lines one after the other",
       kX,
       kY,
       [&] {
         return host::Entities{Lw("0", {0, 0, 10, 0}), Lw("0", {10, 5, 20, 5}), Lw("0", {20, 5.1, 30, 5.1})};
       },
       {{10, 2.5, Meeting::No},
        {15, 5, Meeting::Surely},
        {10, 0, Meeting::No, 0},
        {0, 0, Meeting::No, 0},
        {20, 5, Meeting::Surely, 1},
        {20, 5.1, Meeting::Surely, 2},
        {30, 5.1, Meeting::No, 2},
        {10, 5, Meeting::No, 1}}},
  };
  for (const auto& c : cases) {
    FreshDrawing();
    const host::Entities drawn = c.draw();
    ASSERT_TRUE(host::ConnectPreamble());
    walls::LinesNearEnds near(*doc);
    for (const Probe& p : c.probes) {
      const int self = p.self < 0 ? -1 : near.LineOf(drawn[p.self]->Handle());
      EXPECT_EQ(static_cast<int>(near.Meets(self, c.x0 + p.x, c.y0 + p.y, walls::kProbeRadius)),
                static_cast<int>(p.meeting))
          << c.what << " at " << p.x << ", " << p.y;
    }
  }
}

// Lines are found by their handles whatever the order the drawing holds
// them in; a line not read has no ends, and no answer but maybe.
TEST_F(WallCheckTest, LinesReadAreFoundByTheirHandles) {
  const auto third = Put({{kX + 20, kY + 1.1}, {kX + 25, kY + 5}, {kX + 30, kY + 1.1}}, {0, 0, 1}, 0x3000);
  const auto second = Put({{kX + 10, kY + 0.1}, {kX + 20, kY + 1}}, {0, 0, 1}, 0x2000);
  const auto first = Put({{kX, kY}, {kX + 10, kY}}, {0, 0, 1}, 0x1000);
  const auto line = ms->AddLine(At(0, 50), At(10, 50));
  ASSERT_TRUE(host::ConnectPreamble());
  walls::LinesNearEnds near(*doc);
  struct Case {
    host::EntityPtr line;
    host::Point3 start, end;
  } cases[] = {{first, At(0, 0), At(10, 0)}, {second, At(10, 0.1), At(20, 1)}, {third, At(20, 1.1), At(30, 1.1)}};
  std::vector<int> lines;
  for (const auto& c : cases) {
    const int self = near.LineOf(c.line->Handle());
    lines.push_back(self);
    const auto ends = near.EndsOfLine(self);
    ASSERT_TRUE(ends) << c.line->Handle();
    EXPECT_EQ(ends->first, c.start) << c.line->Handle();
    EXPECT_EQ(ends->second, c.end) << c.line->Handle();
  }
  EXPECT_EQ(near.LineOf(line->Handle()), -1);
  EXPECT_EQ(near.LineOf("2001"), -1);
  EXPECT_EQ(near.LineOf("FFFFFFFF"), -1);
  EXPECT_EQ(near.LineOf("G1"), -1);
  EXPECT_FALSE(near.EndsOfLine(-1));
  EXPECT_FALSE(near.EndsOfLine(3));
  // Taken together, each line's ends are answered in turn.
  using Meeting = walls::LinesNearEnds::Meeting;
  lines.insert(lines.begin() + 1, -1);
  const std::vector<Meeting> meetings = near.MeetsAtEnds(lines, walls::kProbeRadius);
  EXPECT_THAT(meetings, ElementsAre(Meeting::No, Meeting::Surely, Meeting::Maybe, Meeting::Maybe, Meeting::Surely,
                                    Meeting::Surely, Meeting::Surely, Meeting::No));
  // With the segments let go, the lines and their ends are still found, and
  // every end is left to the CAD.
  near.ForgetSegments();
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(near.LineOf(cases[k].line->Handle()), lines[k == 0 ? 0 : k + 1]);
    const auto ends = near.EndsOfLine(lines[k == 0 ? 0 : k + 1]);
    ASSERT_TRUE(ends) << cases[k].line->Handle();
    EXPECT_EQ(ends->second, cases[k].end) << cases[k].line->Handle();
  }
  EXPECT_EQ(near.Meets(lines[0], kX + 10, kY, walls::kProbeRadius), Meeting::Maybe);
  EXPECT_EQ(near.Meets(-1, kX + 500, kY + 500, walls::kProbeRadius), Meeting::Maybe);
  EXPECT_EQ(near.MeetsAtEnds(lines, walls::kProbeRadius), std::vector<Meeting>(meetings.size(), Meeting::Maybe));
}

// Old-style walls in a selection the lines are read for (lightweight ones
// alone are read): each of their ends that the lines read do not rule out
// is left to the CAD's probe, after the lines' segments are let go, and
// the flags stand where the CAD's probe finds another line, at the ends in
// the order of the selection, the lightweight walls' among them.
TEST_F(WallCheckTest, OldStyleWallsAmongLinesReadAreFlaggedWhereTheCadsProbeFindsALine) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> across(0, 60), gap(0.1, 0.5), step(-4, 4);
  host::Entities walls;
  std::vector<std::vector<double>> read;
  for (int k = 0; k < 100; ++k) {
    std::vector<double> xy;
    if (k % 2 == 1) {
      // an old-style wall from about the probe's radius off a lightweight one's start
      const auto& other = read[random() % read.size()];
      xy = {other[0] + gap(random), other[1]};
    } else {
      xy = {across(random), across(random)};
    }
    xy.insert(xy.end(), {xy[0] + step(random), xy[1] + step(random)});
    if (k % 2 == 1) {
      walls.push_back(Old2d("0", xy));
    } else {
      read.push_back(xy);
      walls.push_back(Lw("0", xy));
    }
  }
  std::shuffle(walls.begin(), walls.end(), random);
  ASSERT_TRUE(host::ConnectPreamble());
  std::vector<std::vector<double>> expected;
  int oldFlagged = 0, oldNot = 0;
  for (const auto& wall : walls) {
    const auto vertices = poly::ReadVertices(*wall);
    ASSERT_TRUE(vertices);
    const auto ends = walls::EndsOf(*vertices);
    ASSERT_TRUE(ends);
    for (const host::Point3& end : {ends->first, ends->second}) {
      const bool found = walls::AnotherLineAtEnd(*doc, *wall, end);
      if (found) expected.push_back({end.x, 0, 0, end.x, end.y, 0});
      if (wall->ObjectName() == "AcDb2dPolyline") ++(found ? oldFlagged : oldNot);
    }
  }
  ASSERT_GT(oldFlagged, 10);
  ASSERT_GT(oldNot, 10);
  EXPECT_EQ(Check(walls), expected);
  for (const auto& wall : walls) EXPECT_EQ(wall->Color(), 4) << wall->Handle();
}

// A line that cannot be read (one without vertices has no box) leaves
// every end near; the lines read before it keep their ends, and those
// after it have none.
TEST_F(WallCheckTest, ALineThatCannotBeReadLeavesEveryEndNear) {
  const auto read = Lw("0", {0, 0, 10, 0});
  const auto empty = Put({});
  const auto after = Lw("0", {10, 0.1, 20, 0});
  ASSERT_TRUE(host::ConnectPreamble());
  walls::LinesNearEnds near(*doc);
  using Meeting = walls::LinesNearEnds::Meeting;
  EXPECT_EQ(static_cast<int>(near.Meets(-1, kX + 50, kY + 50, walls::kProbeRadius)), static_cast<int>(Meeting::Maybe));
  const int first = near.LineOf(read->Handle());
  const auto ends = near.EndsOfLine(first);
  ASSERT_TRUE(ends);
  EXPECT_EQ(ends->second, At(10, 0));
  EXPECT_EQ(near.LineOf(empty->Handle()), -1);
  EXPECT_EQ(near.LineOf(after->Handle()), -1);
  for (int line = 0; line < 3; ++line)
    if (line != first) EXPECT_FALSE(near.EndsOfLine(line)) << line;
  EXPECT_THAT(near.MeetsAtEnds({first}, walls::kProbeRadius), ElementsAre(Meeting::Maybe, Meeting::Maybe));
}

// Long lines, closed ones and ones with arcs, crossing many cells: every
// point the CAD's probe finds a line at is one Meets does not rule out, and
// every point Meets is sure of is one the CAD's probe finds a line at.
TEST_F(WallCheckTest, LongLinesLetThroughEveryPointTheCadFinds) {
  std::mt19937 random(73);
  std::uniform_real_distribution<double> across(0, 120), step(-4, 4), gap(0, 0.4), turn(0, 6.283185307179586);
  std::vector<std::vector<double>> placed;
  for (int k = 0; k < 60; ++k) {
    std::vector<double> xy = {kX + across(random), kY + across(random)};
    for (int v = 4 + static_cast<int>(random() % 30); v > 0; --v)
      xy.insert(xy.end(), {xy[xy.size() - 2] + step(random), xy[xy.size() - 1] + step(random)});
    auto line = ms->AddLightWeightPolyline(xy);
    if (k % 3 == 0) line->SetClosed(true);
    if (k % 4 == 0) line->SetBulge(random() % (xy.size() / 2 - 1), k % 8 == 0 ? 0.5 : -0.2);
    placed.push_back(xy);
  }
  // The probe's own entity: no lightweight polyline, so that the CAD
  // counts every one it finds.
  const auto self = ms->AddLine(At(-50, -50), At(-40, -50));
  ASSERT_TRUE(host::ConnectPreamble());
  walls::LinesNearEnds near(*doc);
  using Meeting = walls::LinesNearEnds::Meeting;
  int found = 0, spared = 0, sure = 0;
  for (const auto& xy : placed)
    for (std::size_t v = 0; v < xy.size(); v += 6) {
      const double a = turn(random), d = gap(random);
      const host::Point3 p{xy[v] + d * std::cos(a), xy[v + 1] + d * std::sin(a), 0};
      const Meeting meeting = near.Meets(-1, p.x, p.y, walls::kProbeRadius);
      if (walls::AnotherLineAtEnd(*doc, *self, p)) {
        ++found;
        sure += meeting == Meeting::Surely;
        EXPECT_NE(meeting, Meeting::No) << "at " << p.x << ", " << p.y;
      } else {
        spared += meeting == Meeting::No;
        EXPECT_NE(meeting, Meeting::Surely) << "at " << p.x << ", " << p.y;
      }
    }
  EXPECT_GT(found, 300);
  EXPECT_GT(sure, 200) << "most points on another line are decided without the CAD";
  EXPECT_GT(spared, 20) << "points away from every line are decided without the CAD";
}

// The walk over a selection takes each entity from the set as it comes to
// it, with its number in the set; one erased since it was selected is
// passed over.
TEST_F(WallCheckTest, WalkOverASelectionPassesOverWhatIsGone) {
  const host::Entities walls = {Lw("0", {0, 0, 1, 0}), Lw("0", {0, 1, 1, 1}), Lw("0", {0, 2, 1, 2})};
  auto set = doc->SelectionSets().Add("walk");
  set->AddItems(walls);
  walls[1]->Delete();
  std::vector<std::pair<int, std::string>> visited;
  EXPECT_TRUE(poly::WalkWithProgress(set, [&](int k, const host::EntityPtr& e) {
    visited.push_back({k, e->Handle()});
  }));
  EXPECT_THAT(visited, ElementsAre(Pair(0, walls[0]->Handle()), Pair(2, walls[2]->Handle())));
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
