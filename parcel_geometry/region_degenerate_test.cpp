// The region commands on outlines that make no sound region or no sound
// result: each command either does its work and leaves closed outlines of
// the area GDAL gives, or refuses, says why and leaves every source
// exactly as it was.  "Exactly" is GDAL's word: the drawing is saved before
// and after and ogr's DXF reading of both must agree to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "parcel_geometry/parcel_geometry_testutil.h"
#include "parcel_geometry/region_commands.h"
#include "testsupport/files.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;
using testing::GdalCheck;
using testing::ParcelTest;
using testing::V;

constexpr double kMax = std::numeric_limits<double>::max();

std::vector<V> Square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// What a command may do with an outline.
enum class Outcome { Refused, Done };

struct DegenerateCase {
  const char* name;
  std::vector<V> outline;  // lies over x 10..20, y 0..10 where it has an area
  Outcome outcome;
};

// Drawn beside the square (0, 0)-(10, 10), which it touches along x = 10;
// the line x = 15 crosses each.
const DegenerateCase kCases[] = {
    {"HugeBulge", {{10, 0, 1e300}, {20, 0}, {20, 10}, {10, 10}}, Outcome::Refused},
    {"HugeNegativeBulge", {{10, 0, -1e300}, {20, 0}, {20, 10}, {10, 10}}, Outcome::Refused},
    {"BulgeWhoseSquareOverflows", {{10, 0, 1e160}, {20, 0}, {20, 10}, {10, 10}}, Outcome::Refused},
    {"BowTie", {{10, 0}, {20, 10}, {20, 0}, {10, 10}}, Outcome::Refused},
    {"ZeroWidthSliver", {{10, 0}, {20, 0}, {15, 0}}, Outcome::Refused},
    {"AllOnePoint", {{15, 0}, {15, 0}, {15, 0}}, Outcome::Refused},
    {"SpikeOfZeroWidth", {{10, 0}, {20, 0}, {30, 5}, {20, 0}, {20, 10}, {10, 10}}, Outcome::Refused},
    {"NearTheLimitOfADouble", {{10, 0}, {kMax, 0}, {kMax, 10}, {10, 10}}, Outcome::Refused},
    {"AcrossTheWholeRangeOfADouble", {{-kMax, 0}, {kMax, 0}, {kMax, 10}, {-kMax, 10}}, Outcome::Refused},
    {"FarOut", {{-1e15, 0}, {1e15, 0}, {1e15, 10}, {-1e15, 10}}, Outcome::Refused},
    {"DuplicateVertices", {{10, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 10}, {10, 10}}, Outcome::Done},
    {"NearDuplicateVertices", {{10, 0}, {10 + 1e-12, 1e-12}, {20, 0}, {20, 10}, {10, 10 - 1e-13}}, Outcome::Done},
    // An arc this flat is its chord (its radius squared would overflow).
    {"TinyBulge", {{10, 0, 1e-300}, {20, 0}, {20, 10}, {10, 10}}, Outcome::Done},
    {"HalfDiscSide", {{10, 0}, {20, 0, 1}, {20, 10}, {10, 10}}, Outcome::Done},
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class RegionDegenerateTest : public ParcelTest, public ::testing::WithParamInterface<DegenerateCase> {
 protected:
  // ogr's reading of the drawing as it stands, one line per entity.
  std::string Gdal() {
    const testsupport::TempDir dir("dravik-degenerate");
    SaveDxf(dir / "drawing.dxf");
    int status = -1;
    std::string out = testsupport::RunOracle(DRAVIK_TEST_DATA_DIR "/region_sources_oracle.py",
                                             {(dir / "drawing.dxf").string()}, &status, true);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
  std::vector<std::string> Handles() const {
    std::vector<std::string> out;
    for (int i = 0; i < ms->Count(); ++i) out.push_back(ms->Item(i)->Handle());
    return out;
  }
  host::Entities Made(const std::vector<std::string>& before) const {
    host::Entities out;
    for (int i = 0; i < ms->Count(); ++i)
      if (std::find(before.begin(), before.end(), ms->Item(i)->Handle()) == before.end()) out.push_back(ms->Item(i));
    return out;
  }
  // The drawing as GDAL read it before, the same entities, no region left.
  void ExpectUntouched(const std::string& gdalBefore, const std::vector<std::string>& before) {
    EXPECT_EQ(Gdal(), gdalBefore);
    EXPECT_EQ(Handles(), before);
    EXPECT_TRUE(All("AcDbRegion").empty());
  }
  // What every run must show: a refusal leaves the drawing as GDAL read it
  // before and says so; work done leaves closed outlines with finite
  // vertices, carrying the record, whose area GDAL agrees with.
  void Expect(const std::string& gdalBefore, const std::vector<std::string>& before, Outcome outcome,
              const std::vector<std::string>& inputs, const std::string& expression) {
    if (outcome == Outcome::Refused) {
      ExpectUntouched(gdalBefore, before);
      EXPECT_TRUE(PrintedHas("保持原样")) << ::testing::PrintToString(Printed());
      return;
    }
    EXPECT_TRUE(All("AcDbRegion").empty());
    const host::Entities made = Made(before);
    ASSERT_FALSE(made.empty()) << ::testing::PrintToString(Printed());
    std::vector<std::string> wkt;
    bool record = false;
    for (const auto& e : made) {
      ASSERT_EQ(e->ObjectName(), "AcDbPolyline");
      EXPECT_TRUE(e->Closed());
      for (double c : e->Coordinates()) EXPECT_TRUE(std::isfinite(c));
      record = record || !RecordOf(e).empty();
      wkt.push_back(Wkt(e));
    }
    EXPECT_TRUE(record);
    const auto verdict = GdalCheck(inputs, expression, wkt);
    EXPECT_LT(verdict.mismatch, 1e-4 * verdict.area) << expression;
  }
};

TEST_P(RegionDegenerateTest, MergingEitherMergesOrLeavesBothParcels) {
  const DegenerateCase& c = GetParam();
  auto good = Rect(0, 0, 10, 10, "独有宗地", 3);
  Record(good, {"141101", "A"});
  good->SetElevation(2);
  auto odd = Parcel(c.outline, "独有宗地", 5);
  Record(odd, {"141101", "B"});
  const std::string gdal = Gdal();
  const auto before = Handles();
  user.Queue(Answer::HandleSel({good->Handle(), odd->Handle()}));
  MergeParcels();
  Expect(gdal, before, c.outcome, {Wkt(Square(0, 0, 10, 10)), Wkt(c.outline)}, "a.Union(b)");
}

TEST_P(RegionDegenerateTest, ClippingEitherClipsOrLeavesTheParcel) {
  const DegenerateCase& c = GetParam();
  doc->Layers().Add("外围线");
  // The outer line crosses the outline's every sound form.
  auto outer = Rect(15, -5, 100, 100, "外围线");
  auto odd = Parcel(c.outline, "林权宗地", 2);
  Record(odd, {"190000", "L1"});
  odd->SetElevation(4);
  const std::string gdal = Gdal();
  const auto before = Handles();
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();
  Expect(gdal, before, c.outcome, {Wkt(c.outline), Wkt(Square(15, -5, 100, 100))}, "a.Intersection(b)");
}

// The outlines that make no sound region, as outer lines and reference
// boundaries.
class OddBoundaryTest : public RegionDegenerateTest {};

TEST_P(OddBoundaryTest, ClippingToAnOddOuterLineLeavesEveryParcel) {
  const DegenerateCase& c = GetParam();
  auto parcel = Rect(15, 5, 40, 8, "林权宗地", 2);
  Record(parcel, {"190000", "L2"});
  auto outer = Parcel(c.outline, "0");
  const std::string gdal = Gdal();
  const auto before = Handles();
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();
  ExpectUntouched(gdal, before);
}

TEST_P(RegionDegenerateTest, CuttingEitherCutsOrLeavesTheParcel) {
  const DegenerateCase& c = GetParam();
  auto reference = Rect(15, -5, 100, 100, "0");
  auto odd = Parcel(c.outline, "争议宗地", 6);
  Record(odd, {"141101", "C1"});
  odd->SetElevation(4);
  const std::string gdal = Gdal();
  const auto before = Handles();
  user.Queue({Answer::HandleSel({reference->Handle()}), Answer::Pick(odd->Handle()), Answer::EnterKey()});
  CutParcels();
  // The reference boundary is flattened by the command in any case; it
  // stands at elevation 0 already.
  Expect(gdal, before, c.outcome, {Wkt(c.outline), Wkt(Square(15, -5, 100, 100))}, "a.Difference(b)");
}

TEST_P(OddBoundaryTest, CuttingByAnOddReferenceLeavesTheParcel) {
  const DegenerateCase& c = GetParam();
  auto parcel = Rect(15, 5, 40, 8, "争议宗地", 6);
  Record(parcel, {"141101", "C2"});
  auto reference = Parcel(c.outline, "0");
  const std::string gdal = Gdal();
  const auto before = Handles();
  user.Queue({Answer::HandleSel({reference->Handle()}), Answer::Pick(parcel->Handle()), Answer::EnterKey()});
  CutParcels();
  ExpectUntouched(gdal, before);
}

// A join that leaves the outline open (the fault a region of absurd
// extents gave: open polylines where the parcels were) undoes the whole
// step: nothing the command made stays and the parcels are as they were.
// The join is broken by moving the first piece it is given away from the
// others as the command line echoes its handle.
TEST_F(RegionDegenerateTest, AnOutlineTheJoinLeavesOpenUndoesTheStep) {
  struct Run {
    const char* name;
    // Draws what the command needs beside the parcel and queues the
    // user's answers.
    std::function<void(const host::EntityPtr& parcel)> prepare;
    void (*command)();
    const char* says;
  };
  const Run runs[] = {
      {"merge",
       [&](const host::EntityPtr& parcel) {
         auto other = Rect(10, 0, 20, 10);
         user.Queue(Answer::HandleSel({parcel->Handle(), other->Handle()}));
       },
       MergeParcels, "合并结果有误（"},
      {"clip",
       [&](const host::EntityPtr&) {
         auto outer = Rect(5, -5, 100, 100, "0");
         user.Queue(Answer::Pick(outer->Handle()));
       },
       ClipParcelsToOuterLine, "求交结果有误（"},
      {"cut",
       [&](const host::EntityPtr& parcel) {
         auto reference = Rect(5, -5, 100, 100, "0");
         user.Queue({Answer::HandleSel({reference->Handle()}), Answer::Pick(parcel->Handle()), Answer::EnterKey()});
       },
       CutParcels, "裁切结果有误（"},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    for (const auto& e : All("AcDbPolyline")) e->Delete();
    auto parcel = Rect(0, 0, 10, 10, "独有宗地", 3);
    Record(parcel, {"141101", "A"});
    parcel->SetElevation(2);
    bool joining = false, moved = false;
    user.onLine = [&](const std::string& line) {
      if (line.rfind("命令: ", 0) == 0) joining = line == "命令: pedit";
      const std::string echo = "选择对象: (handent \"";
      if (!joining || moved || line.rfind(echo, 0) != 0) return;
      const std::string handle = line.substr(echo.size(), line.size() - echo.size() - 2);
      doc->HandleToObject(handle)->Move({0, 0, 0}, {0, 3, 0});
      moved = true;
    };
    r.prepare(parcel);
    const auto before = Handles();
    r.command();
    user.onLine = nullptr;
    EXPECT_TRUE(moved);
    EXPECT_FALSE(Gone(parcel));
    EXPECT_EQ(Fresh(parcel)->Elevation(), 2);
    EXPECT_EQ(RecordOf(Fresh(parcel)), (std::vector<std::string>{"SOUTH", "141101", "A"}));
    EXPECT_TRUE(All("AcDbRegion").empty());
    for (const auto& e : Made(before)) ADD_FAILURE() << "left behind: " << e->ObjectName() << " " << e->Handle();
    EXPECT_TRUE(PrintedHas(r.says)) << ::testing::PrintToString(Printed());
    user.DropPending();
  }
}

std::string CaseName(const ::testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; }

std::vector<DegenerateCase> Refused() {
  std::vector<DegenerateCase> out;
  for (const auto& c : kCases)
    if (c.outcome == Outcome::Refused) out.push_back(c);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Outlines, RegionDegenerateTest, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Outlines, OddBoundaryTest, ::testing::ValuesIn(Refused()), CaseName);

}  // namespace
}  // namespace dravik::parcel_geometry
