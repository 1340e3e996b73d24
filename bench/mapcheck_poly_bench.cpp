// The polyline checks of the map-checking dialog on a CASS-style sheet of
// about 124,000 entities: houses as closed lightweight polylines (some left
// open, some returning to their first vertex, some with a doubled vertex),
// walls, two-vertex stubs, house-corner symbols at house corners, elevation
// points with their texts, contours of 150 to 250 vertices, annotation and
// roads.  The user selects everything ("ALL") where a check asks; the wall
// check is run a second time on the walls alone.
//
// The crowded sheet gives every check work: a house-corner symbol at the
// first corner of every house, 5,000 houses copied in place as open
// polylines whose last vertex returns to the first, and 5,000 more
// two-vertex stubs (about 51,000 polylines where the user selects all).
//
// Goals: every check under 1 s of computation on the sheet, and under
// 0.3 s on the crowded one (the scripted answers take no time).  Each
// iteration opens a fresh copy of the sheet outside the timing, since the
// checks change it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "mapcheck/poly_closure.h"
#include "mapcheck/poly_duplicates.h"
#include "mapcheck/poly_end_repair.h"
#include "mapcheck/poly_house_corner.h"
#include "mapcheck/poly_redundant.h"
#include "mapcheck/poly_wall.h"
#include "platform/scripted.h"
#include "shell/host/connect.h"

using namespace dravik;
using namespace dravik::cad;

namespace {

constexpr double kX0 = 500000, kY0 = 2500000;  // survey coordinates of the sheet corner
constexpr double kSize = 4000;                 // 4 km square

void addCode(Entity& e, const char* code) { e.xdata.set({XItem(1001, "SOUTH"), XItem(1000, code)}); }

std::unique_ptr<LwPolyline> lw(const char* layer, const char* code) {
  auto p = std::make_unique<LwPolyline>();
  p->layer = layer;
  addCode(*p, code);
  return p;
}

// `scale` multiplies every count and the sheet's area, keeping the density;
// `extraLines` pipelines of 2 to 12 vertices, each some 50 to 300 units
// long, run on the pipeline layer beside them; `crowded` the sheet with
// work for every check (above).
struct SheetKind {
  double scale = 1;
  int extraLines = 0;
  bool crowded = false;
  auto operator<=>(const SheetKind&) const = default;
};

constexpr int kCrowdedCopies = 5000, kCrowdedStubs = 5000;

std::unique_ptr<Drawing> makeSheet(std::size_t* houseCorners, std::vector<std::string>* walls, SheetKind kind) {
  const double scale = kind.scale;
  const int extraLines = kind.extraLines;
  auto d = std::make_unique<Drawing>();
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> ux(0, kSize * std::sqrt(scale));
  auto count = [scale](int n) { return static_cast<int>(n * scale); };
  for (const char* l : {"JMD", "GCD", "DGX", "DLSS", "ZJ", "GXYZ"}) d->addLayer(l);
  d->registerApp("SOUTH");
  d->registerApp("GISID");
  BlockDef& corner = d->addBlock("gc013a");
  d->addToBlock(corner, std::make_unique<Circle>(Point3{0, 0, 0}, 0.2));

  // Houses; every 20th returns to its first vertex instead of being
  // closed, every 50th has a doubled vertex, every 24th (on the crowded
  // sheet every one) has a corner symbol.
  *houseCorners = 0;
  std::vector<std::vector<Point2>> copies;  // the houses copied on the crowded sheet
  for (int i = 0; i < count(36000); ++i) {
    auto p = lw("JMD", (i % 3) ? "141101" : "141111");
    double x = kX0 + ux(rng), y = kY0 + ux(rng), w = 6 + rng() % 12, h = 5 + rng() % 9;
    double a = (rng() % 360) * kPi / 180, c = std::cos(a), s = std::sin(a);
    int nv = 4 + static_cast<int>(rng() % 4);
    for (int k = 0; k < nv; ++k) {
      double t = 2 * kPi * k / nv;
      double lx = w / 2 * std::cos(t), ly = h / 2 * std::sin(t);
      p->points.push_back({x + lx * c - ly * s, y + lx * s + ly * c});
      if (i % 50 == 0 && k == 1) p->points.push_back(p->points.back());
    }
    if (i % 20 == 0)
      p->points.push_back(p->points.front());
    else
      p->closed = true;
    if (kind.crowded && static_cast<int>(copies.size()) < kCrowdedCopies && i % 7 == 3) copies.push_back(p->points);
    if (i % 24 == 0 || kind.crowded) {
      auto sym = std::make_unique<Insert>();
      sym->blockName = Name("gc013a");
      sym->insertion = {p->points[0].x, p->points[0].y, 0};
      sym->layer = Name("ZJ");
      d->add(std::move(sym));
      ++*houseCorners;
    }
    d->add(std::move(p));
  }
  for (const auto& points : copies) {
    auto p = lw("JMD", "141101");
    p->points = points;
    p->points.push_back(points.front());
    d->add(std::move(p));
  }
  // Walls, some of them ending on a house.
  for (int i = 0; i < count(3000); ++i) {
    auto p = lw("JMD", "144301");
    double x = kX0 + ux(rng), y = kY0 + ux(rng);
    for (int k = 0; k < 3; ++k) p->points.push_back({x + 8.0 * k, y + (k % 2) * 3.0});
    walls->push_back(handleToHex(d->add(std::move(p)).handle));
  }
  // Point-like stubs.
  for (int i = 0; i < count(800) + (kind.crowded ? kCrowdedStubs : 0); ++i) {
    auto p = lw("DLSS", "164100");
    double x = kX0 + ux(rng), y = kY0 + ux(rng);
    p->points = {{x, y}, {x + 0.001, y + 0.002}};
    d->add(std::move(p));
  }
  // Elevation points and their texts.
  for (int i = 0; i < count(30000); ++i) {
    double x = kX0 + ux(rng), y = kY0 + ux(rng), z = 20 + (rng() % 100000) / 1000.0;
    auto pt = std::make_unique<PointEntity>(Point3{x, y, z});
    pt->layer = "GCD";
    addCode(*pt, "202101");
    d->add(std::move(pt));
    auto t = std::make_unique<Text>();
    t->layer = "GCD";
    t->insertion = {x + 0.5, y - 0.5, 0};
    t->height = 2;
    t->text = std::to_string(z).substr(0, 6);
    addCode(*t, "202111");
    d->add(std::move(t));
  }
  // Contours.
  for (int i = 0; i < count(1100); ++i) {
    auto p = lw("DGX", (i % 5) ? "201101" : "201102");
    double x = kX0 + ux(rng), y = kY0 + ux(rng), r = 30 + rng() % 300;
    int nv = 150 + static_cast<int>(rng() % 100);
    for (int k = 0; k < nv; ++k) {
      double t = 2 * kPi * k / nv;
      double rr = r * (1 + 0.2 * std::sin(5 * t));
      p->points.push_back({x + rr * std::cos(t), y + rr * std::sin(t)});
    }
    p->closed = (i % 2) == 0;
    p->elevation = 20 + i % 80;
    d->add(std::move(p));
  }
  // Annotation and roads.
  for (int i = 0; i < count(16000); ++i) {
    auto t = std::make_unique<Text>();
    t->layer = "ZJ";
    t->insertion = {kX0 + ux(rng), kY0 + ux(rng), 0};
    t->height = 3;
    t->text = "人民路";
    t->xdata.set({XItem(1001, "GISID"), XItem(1000, "40900201")});
    d->add(std::move(t));
  }
  for (int i = 0; i < count(6000); ++i) {
    double x = kX0 + ux(rng), y = kY0 + ux(rng);
    auto l = std::make_unique<Line>(Point3{x, y, 0}, Point3{x + 20, y + 7, 0});
    l->layer = "DLSS";
    addCode(*l, "164100");
    d->add(std::move(l));
  }
  for (int i = 0; i < extraLines; ++i) {
    auto p = lw("GXYZ", "640101");
    double x = kX0 + ux(rng), y = kY0 + ux(rng);
    const int nv = 2 + static_cast<int>(rng() % 11);
    for (int k = 0; k < nv; ++k) {
      p->points.push_back({x, y});
      x += static_cast<double>(rng() % 60) - 20, y += static_cast<double>(rng() % 60) - 20;
    }
    d->add(std::move(p));
  }
  return d;
}

struct Sheet {
  std::string dir, path;
  std::size_t entities = 0, houseCorners = 0;
  std::vector<std::string> walls;  // handles of the walls
  explicit Sheet(SheetKind kind) {
    dir = (std::filesystem::temp_directory_path() /
           ("dravik_mapcheck_bench_" + std::to_string(::getpid()) + "_" + std::to_string(kind.scale) + "_" +
            std::to_string(kind.extraLines) + (kind.crowded ? "_crowded" : "")))
              .string();
    std::filesystem::create_directories(dir);
    path = dir + "/sheet.dxf";
    auto d = makeSheet(&houseCorners, &walls, kind);
    entities = d->modelSpace().size();
    writeDxfFile(*d, path);
  }
  ~Sheet() { std::filesystem::remove_all(dir); }
};

// The sheets by kind, made once each (the full sheet is scale 1).
Sheet& sheet(SheetKind kind = {}) {
  static std::map<SheetKind, std::unique_ptr<Sheet>> sheets;
  auto& s = sheets[kind];
  if (!s) s = std::make_unique<Sheet>(kind);
  return *s;
}

// Edits of a working session before a check: every 100th entity moved by a
// metre, then moved back (the drawing's index takes both: a pick made
// while working has built it first).
void EditEveryHundredth(host::Document& doc) {
  auto pick = doc.SelectionSets().Add("bench_pick");
  pick->Select(host::SelectMode::Crossing, host::Point3{kX0, kY0, 0}, host::Point3{kX0 + 10, kY0 + 10, 0});
  pick->Delete();
  auto ms = doc.ModelSpace();
  for (int i = 0; i < ms->Count(); i += 100) {
    auto e = ms->Item(i);
    e->Move({0, 0, 0}, {1, 1, 0});
    e->Move({1, 1, 0}, {0, 0, 0});
  }
}

struct CheckOptions {
  SheetKind sheet;
  bool edited = false;  // the sheet edited before the check (outside the timing)
};

// One run of a check on a fresh sheet; `answers` queues what the user
// answers, `check` runs the command.
void RunCheck(benchmark::State& state, const std::function<void(ScriptedUser&)>& answers,
              const std::function<void()>& check, CheckOptions options = {}) {
  Sheet& s = sheet(options.sheet);
  platform::ScriptedPlatform ui;
  ScriptedUser user;
  CadServer server(user);
  host::SetApplicationServer(&server);
  host::SetConnectUi({[](char, const std::string&, const std::string&) {}, [](const std::string&) { return true; }});
  auto session = server.Start();
  double added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto drawing = readDxfFile(s.path);
    auto doc = session->OpenDrawing(std::move(drawing), s.path);
    if (options.edited) EditEveryHundredth(*doc);
    const int before = doc->ModelSpace()->Count();
    answers(user);
    state.ResumeTiming();

    check();

    state.PauseTiming();
    added = doc->ModelSpace()->Count() - before;
    doc->Close();
    state.ResumeTiming();
  }
  state.counters["entities"] = static_cast<double>(s.entities);
  state.counters["net_added"] = added;
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

void SelectAll(ScriptedUser& user) { user.Queue(Answer::Typed("ALL")); }

// The reading of the sheet (range 0) or the crowded one (range 1): a
// reference in the same run, which a busy machine slows as it slows the
// checks.
void BM_ReadSheet(benchmark::State& state) {
  const Sheet& s = sheet({.crowded = state.range(0) != 0});
  for (auto _ : state) benchmark::DoNotOptimize(readDxfFile(s.path));
  state.counters["entities"] = static_cast<double>(s.entities);
}

// The checks over everything, on the sheet (range 0) or the crowded one
// (range 1).
CheckOptions On(const benchmark::State& state) { return {.sheet = {.crowded = state.range(0) != 0}}; }
void BM_ClosureCheck(benchmark::State& state) {
  RunCheck(
      state,
      [](ScriptedUser& u) {
        SelectAll(u);
        u.Queue(Answer::Typed("0.5"));
      },
      [] { mapcheck::PolylineClosureCheck(mapcheck::MarkWidth::Ask); }, On(state));
}
void BM_DuplicatePointSearch(benchmark::State& state) {
  RunCheck(
      state, SelectAll, [] { mapcheck::DuplicatePointSearch(); }, On(state));
}
void BM_EndToEndRepair(benchmark::State& state) {
  RunCheck(
      state, SelectAll, [] { mapcheck::EndToEndRepair(); }, On(state));
}
// Over everything on sheets of about 12,000, 124,000 and 373,000 entities:
// the cost should grow about linearly (goals: under 1 s on the full sheet,
// under 3 s on the triple one).
void BM_WallConnectionCheck(benchmark::State& state) {
  RunCheck(state, SelectAll, [] { mapcheck::WallConnectionCheck(); },
           {.sheet = {.scale = static_cast<double>(state.range(0)) / 10}});
}
// The two slowest checks at 120,000 entities after edits (goal: under
// 0.3 s each); the house-corner check on the sheet with 20,000 extra
// pipelines, which pass near many corners.
void BM_WallConnectionCheckAfterEdits(benchmark::State& state) {
  RunCheck(state, SelectAll, [] { mapcheck::WallConnectionCheck(); }, {.sheet = {}, .edited = true});
}
void BM_HouseCornerCheckWithPipelinesAfterEdits(benchmark::State& state) {
  RunCheck(state, SelectAll, [] { mapcheck::HouseCornerCheck(); }, {.sheet = {.extraLines = 20000}, .edited = true});
}
// The wall check as it is meant to be used: the user selects the walls.
void BM_WallConnectionCheckWallsOnly(benchmark::State& state) {
  RunCheck(
      state, [](ScriptedUser& u) { u.Queue(Answer::HandleSel(sheet().walls)); },
      [] { mapcheck::WallConnectionCheck(); });
}
void BM_RedundantPointDeletion(benchmark::State& state) {
  RunCheck(
      state, SelectAll, [] { mapcheck::RedundantPointDeletion(); }, On(state));
}
void BM_HouseCornerCheck(benchmark::State& state) {
  RunCheck(
      state, SelectAll, [] { mapcheck::HouseCornerCheck(); }, On(state));
}
void BM_WallConnectionCheckCrowded(benchmark::State& state) {
  RunCheck(state, SelectAll, [] { mapcheck::WallConnectionCheck(); }, {.sheet = {.crowded = true}});
}

BENCHMARK(BM_ReadSheet)->Arg(0)->Arg(1)->ArgName("crowded")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClosureCheck)->Arg(0)->Arg(1)->ArgName("crowded")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DuplicatePointSearch)->Arg(0)->Arg(1)->ArgName("crowded")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EndToEndRepair)->Arg(0)->Arg(1)->ArgName("crowded")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WallConnectionCheck)
    ->Arg(1)
    ->Arg(10)
    ->Arg(30)
    ->ArgName("tenths_of_sheet")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WallConnectionCheckCrowded)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WallConnectionCheckWallsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RedundantPointDeletion)->Arg(0)->Arg(1)->ArgName("crowded")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HouseCornerCheck)->Arg(0)->Arg(1)->ArgName("crowded")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WallConnectionCheckAfterEdits)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HouseCornerCheckWithPipelinesAfterEdits)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// `mapcheck_poly_bench --write-sheet FILE.dxf [crowded]` writes the full
// sheet (or the crowded one) and ends, so that a check can be timed on it
// through `dravik --run` as well; anything else runs the benchmarks.
int main(int argc, char** argv) {
  const bool crowded = argc == 4 && std::string(argv[3]) == "crowded";
  if ((argc == 3 || crowded) && std::string(argv[1]) == "--write-sheet") {
    std::size_t houseCorners = 0;
    std::vector<std::string> walls;
    writeDxfFile(*makeSheet(&houseCorners, &walls, {.crowded = crowded}), argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
