// The parcel region commands on large parcel drawings:
//   - merging 1,000 adjacent parcels (a block of 40 x 25 squares) into one;
//   - clipping 10,000 parcels (a block of 100 x 100 squares) to an outer
//     line shaped as a comb whose teeth run through every row, so that the
//     outer line crosses every parcel and each is cut back to its part
//     inside.
// Goal: each no slower than GEOS itself doing the same work through its C
// API in the same run (the *_GeosDirect rows, run first: one intersection
// per square with the same comb, and the cascaded union of the same
// squares), so that a busy machine does not change the verdict.  The commands do more than
// the overlay: regions made from the polylines and turned back into joined
// polylines, every result checked, the drawing's bookkeeping.
// Each iteration builds a fresh drawing outside the timing, since the
// commands change it.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <functional>
#include <string>
#include <vector>

#include "cad/host/host_session.h"
#include "parcel_geometry/region_commands.h"
#include "platform/scripted.h"
#include "shell/host/connect.h"

using namespace dravik;

namespace {

constexpr double kCell = 10;
constexpr int kMergeColumns = 40, kMergeRows = 25;
constexpr int kClipRows = 100;
// Each row is the median of five runs, its peer's in the same program run.
constexpr int kRepetitions = 5;

// The comb: a spine left of the block and one tooth per row, from 2 to 8
// units up the row, reaching past the block's right edge.
std::vector<double> CombXY() {
  std::vector<double> xy = {-10, 2};
  for (int j = 0; j < kClipRows; ++j) {
    const double y = j * kCell;
    xy.insert(xy.end(), {-5, y + 2, kClipRows * kCell + 5, y + 2, kClipRows * kCell + 5, y + 8, -5, y + 8});
  }
  xy.insert(xy.end(), {-10, (kClipRows - 1) * kCell + 8});
  return xy;
}

host::EntityPtr Square(host::Document& doc, double x, double y) {
  auto p = doc.ModelSpace()->AddLightWeightPolyline({x, y, x + kCell, y, x + kCell, y + kCell, x, y + kCell});
  p->SetClosed(true);
  p->SetLayer("独有宗地");
  host::XDataArrays record;
  record.push(1001, std::string("SOUTH"));
  record.push(1000, std::string("141101"));
  record.push(1000, "Z" + std::to_string(static_cast<long>(x * 1000 + y)));
  p->SetXData(record);
  return p;
}

// Runs `command` on fresh drawings made by `build`, which queues the
// user's answers.
void Run(benchmark::State& state, const std::function<void(host::Document&, cad::ScriptedUser&)>& build,
         const std::function<void()>& command) {
  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server(user);
  host::SetApplicationServer(&server);
  host::SetConnectUi({[](char, const std::string&, const std::string&) {}, [](const std::string&) { return true; }});
  auto session = server.Start();
  int polylines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session->NewDrawing();
    auto doc = session->ActiveDocument();
    doc->Layers().Add("独有宗地");
    doc->Layers().Add("外围线");
    build(*doc, user);
    state.ResumeTiming();

    command();

    state.PauseTiming();
    polylines = 0;
    auto ms = doc->ModelSpace();
    for (int i = 0; i < ms->Count(); ++i) polylines += ms->Item(i)->ObjectName() == "AcDbPolyline";
    doc->Close();
    user.DropPending();
    state.ResumeTiming();
  }
  state.counters["polylines_after"] = polylines;
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

void BM_MergeThousandAdjacentParcels(benchmark::State& state) {
  Run(
      state,
      [](host::Document& doc, cad::ScriptedUser& user) {
        std::vector<std::string> handles;
        for (int i = 0; i < kMergeColumns; ++i)
          for (int j = 0; j < kMergeRows; ++j) handles.push_back(Square(doc, i * kCell, j * kCell)->Handle());
        user.Queue(cad::Answer::HandleSel(handles));
      },
      parcel_geometry::MergeParcels);
}

void BM_ClipTenThousandParcelsToAnOuterLine(benchmark::State& state) {
  Run(
      state,
      [](host::Document& doc, cad::ScriptedUser& user) {
        for (int i = 0; i < kClipRows; ++i)
          for (int j = 0; j < kClipRows; ++j) Square(doc, i * kCell, j * kCell);
        auto outer = doc.ModelSpace()->AddLightWeightPolyline(CombXY());
        outer->SetClosed(true);
        outer->SetLayer("外围线");
        user.Queue(cad::Answer::Pick(outer->Handle()));
      },
      parcel_geometry::ClipParcelsToOuterLine);
}

// --- GEOS itself on the same geometry -------------------------------------------

GEOSGeometry* GeosPolygon(GEOSContextHandle_t h, const std::vector<double>& xy) {
  std::vector<double> closed = xy;
  closed.insert(closed.end(), {xy[0], xy[1]});
  GEOSCoordSequence* seq =
      GEOSCoordSeq_copyFromBuffer_r(h, closed.data(), static_cast<unsigned>(closed.size() / 2), 0, 0);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

std::vector<double> SquareXY(double x, double y) { return {x, y, x + kCell, y, x + kCell, y + kCell, x, y + kCell}; }

// Polygons made from the coordinates and the result's coordinates read
// back, as the command must; the comb is made once.
void BM_MergeThousandAdjacentParcels_GeosDirect(benchmark::State& state) {
  GEOSContextHandle_t h = GEOS_init_r();
  int parts = 0;
  for (auto _ : state) {
    std::vector<GEOSGeometry*> squares;
    for (int i = 0; i < kMergeColumns; ++i)
      for (int j = 0; j < kMergeRows; ++j) squares.push_back(GeosPolygon(h, SquareXY(i * kCell, j * kCell)));
    GEOSGeometry* all =
        GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, squares.data(), static_cast<unsigned>(squares.size()));
    GEOSGeometry* merged = GEOSUnaryUnion_r(h, all);
    parts = GEOSGetNumGeometries_r(h, merged);
    benchmark::DoNotOptimize(GEOSGetNumCoordinates_r(h, merged));
    GEOSGeom_destroy_r(h, merged);
    GEOSGeom_destroy_r(h, all);
  }
  state.counters["parts"] = parts;
  GEOS_finish_r(h);
}
BENCHMARK(BM_MergeThousandAdjacentParcels_GeosDirect)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(kRepetitions);

void BM_ClipTenThousandParcelsToAnOuterLine_GeosDirect(benchmark::State& state) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* comb = GeosPolygon(h, CombXY());
  int clipped = 0;
  for (auto _ : state) {
    clipped = 0;
    for (int i = 0; i < kClipRows; ++i)
      for (int j = 0; j < kClipRows; ++j) {
        GEOSGeometry* square = GeosPolygon(h, SquareXY(i * kCell, j * kCell));
        GEOSGeometry* inside = GEOSIntersection_r(h, comb, square);
        clipped += GEOSisEmpty_r(h, inside) == 0;
        benchmark::DoNotOptimize(GEOSGetNumCoordinates_r(h, inside));
        GEOSGeom_destroy_r(h, inside);
        GEOSGeom_destroy_r(h, square);
      }
  }
  state.counters["clipped"] = clipped;
  GEOSGeom_destroy_r(h, comb);
  GEOS_finish_r(h);
}
BENCHMARK(BM_ClipTenThousandParcelsToAnOuterLine_GeosDirect)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions);

// GEOS's rows run first, on a heap no other row has used: our commands
// leave behind, when their drawing closes, a heap of many pieces freed,
// and GEOS's own allocations among them ran up to half again as slow on
// this machine at times (260 ms alone, 410 to 440 ms after the clip).
// Run after GEOS, which leaves nothing behind, ours meet the heap as they
// would alone, each repetition after the first the heap the one before
// left, as a user's clips one after another do.
BENCHMARK(BM_MergeThousandAdjacentParcels)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(kRepetitions);
BENCHMARK(BM_ClipTenThousandParcelsToAnOuterLine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions);

}  // namespace
