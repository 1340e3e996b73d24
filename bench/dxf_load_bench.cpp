// Loading, saving and querying a CASS-style topographic drawing of about
// 120,000 entities (about 34 MB of DXF): houses as closed lightweight
// polylines with SOUTH feature codes, elevation points with their height
// texts, contours with many vertices, Chinese annotation, a few lines.
//
// Goals: load < 0.15 s and save < 0.2 s, a whole process that loads the
// sheet in at most a tenth of the time GDAL's DXF reader takes, peak memory
// of that process under 2.5 times the file size, a crossing-polygon
// selection with a filter < 0.1 ms.  The drawing is generated into a
// temporary file when the program starts; `peak_rss_MB` is measured in a
// process that only loads the file (dxf_load_once).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/cass_sheet.h"
#include "bench/child_process.h"
#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "cad/host/scripted_user.h"
#include "shell/host/automation.h"

using namespace dravik;
using namespace dravik::cad;

namespace {

using bench::makeCassDrawing;
constexpr double kX0 = bench::kSheetX0, kY0 = bench::kSheetY0, kSize = bench::kSheetSize;

struct Fixture {
  std::string dir, path, savePath;
  std::uintmax_t bytes = 0;
  std::size_t entities = 0;
  Fixture() {
    dir = (std::filesystem::temp_directory_path() / ("dravik_dxf_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    path = dir + "/cass.dxf";
    savePath = dir + "/saved.dxf";
    {
      std::unique_ptr<Drawing> d = makeCassDrawing();
      entities = d->modelSpace().size();
      writeDxfFile(*d, path);
    }
    malloc_trim(0);
    bytes = std::filesystem::file_size(path);
  }
  ~Fixture() {
    if (!std::getenv("DRAVIK_BENCH_KEEP")) std::filesystem::remove_all(dir);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

using bench::bestOf;
using bench::ProcessRun;

// Peak resident memory of a process that only loads the file (MB), as it
// reports it.
double peakMB(const ProcessRun& run) {
  std::size_t entities = 0;
  long peakKb = 0;
  return std::sscanf(run.out.c_str(), "%zu %ld", &entities, &peakKb) == 2 ? peakKb / 1024.0 : 0;
}
double childLoadPeakMB(const std::string& path) { return peakMB(bestOf(1, {DRAVIK_LOAD_ONCE, path})); }

void BM_LoadCassDrawing(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t n = 0;
  for (auto _ : state) {
    std::unique_ptr<Drawing> d = readDxfFile(f.path);
    n = d->modelSpace().size();
    benchmark::DoNotOptimize(d.get());
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  double peak = childLoadPeakMB(f.path);
  state.counters["entities"] = static_cast<double>(n);
  state.counters["file_MB"] = f.bytes / 1048576.0;
  state.counters["peak_rss_MB"] = peak;
  state.counters["peak_per_file"] = peak / (f.bytes / 1048576.0);
  state.SetBytesProcessed(static_cast<int64_t>(f.bytes) * state.iterations());
}
BENCHMARK(BM_LoadCassDrawing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveCassDrawing(benchmark::State& state) {
  Fixture& f = fixture();
  std::unique_ptr<Drawing> d = readDxfFile(f.path);
  for (auto _ : state) writeDxfFile(*d, f.savePath);
  state.counters["file_MB"] = std::filesystem::file_size(f.savePath) / 1048576.0;
  state.SetBytesProcessed(static_cast<int64_t>(f.bytes) * state.iterations());
}
BENCHMARK(BM_SaveCassDrawing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Whole processes side by side: ours loading the sheet, and GDAL's DXF
// driver (through its Python binding) reading every feature of it, each the
// best of five runs.  Goal: ours takes at most a tenth of GDAL's time, and
// peaks at no more than 2.5 times the file size.
void BM_LoadVersusGdalProcess(benchmark::State& state) {
  Fixture& f = fixture();
  static const char* kGdal =
      "import sys\n"
      "from osgeo import ogr\n"
      "ds = ogr.Open(sys.argv[1])\n"
      "n = sum(1 for i in range(ds.GetLayerCount()) for _ in ds.GetLayer(i))\n"
      "sys.exit(0 if n > 0 else 1)\n";
  ProcessRun ours, gdal;
  for (auto _ : state) {
    ours = bestOf(5, {DRAVIK_LOAD_ONCE, f.path});
    gdal = bestOf(5, {DRAVIK_ORACLE_PYTHON, "-c", kGdal, f.path});
  }
  if (!ours.ok || !gdal.ok) {
    state.SkipWithError(!ours.ok ? "the load process failed" : "GDAL's DXF reader is not available");
    return;
  }
  const double fileMB = f.bytes / 1048576.0;
  state.counters["ours_ms"] = ours.ms;
  state.counters["gdal_ms"] = gdal.ms;
  state.counters["ours_per_gdal"] = ours.ms / gdal.ms;
  state.counters["peak_rss_MB"] = peakMB(ours);
  state.counters["peak_per_file"] = peakMB(ours) / fileMB;
}
BENCHMARK(BM_LoadVersusGdalProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

// A crossing-polygon selection through the automation interface, as the
// commands make it (a 12-sided probe of radius 60 m with the filter
// "LWPOLYLINE on JMD"), on sheets of 12,000, 120,000 and 360,000 entities.
// The second argument 1 adds one flag line per 20 entities after the
// drawing was opened and queried: each runs from y = 0 up to its survey
// point, as an edit session leaves them.  Goal: under 0.1 ms at 120,000
// entities, fresh or after the edits.
void BM_CrossingPolygonQuery(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0)) / 120;
  const bool edited = state.range(1) != 0;
  const double side = kSize * std::sqrt(scale);
  std::unique_ptr<Drawing> owned = makeCassDrawing(scale);
  Drawing* d = owned.get();
  const std::size_t entities = d->modelSpace().size();

  ScriptedUser user;
  CadServer server(user);
  auto session = server.Start();
  host::DocumentPtr doc = session->OpenDrawing(std::move(owned), "cass.dxf");
  host::SelectionSetPtr set = doc->SelectionSets().Add("BENCH");
  const host::SelectionFilter filter{{0, 8}, {std::string("LWPOLYLINE"), std::string("JMD")}};
  d->query(Box::of2d(kX0, kY0, kX0 + 1, kY0 + 1));  // the index as a freshly opened drawing has it
  if (edited) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ux(0, side);
    for (std::size_t i = 0; i < entities / 20; ++i) {
      const double x = kX0 + ux(rng), y = kY0 + ux(rng);
      auto flag = std::make_unique<Line>(Point3{x, 0, 0}, Point3{x, y, 0});
      flag->layer = "ZJ";
      d->add(std::move(flag));
    }
  }

  std::mt19937 rng(7);
  std::uniform_real_distribution<double> ux(200, side - 200);
  std::size_t found = 0, queries = 0;
  std::vector<double> poly;
  for (auto _ : state) {
    const double cx = kX0 + ux(rng), cy = kY0 + ux(rng), r = 60;
    poly.clear();
    for (int a = 0; a < 360; a += 30) {
      poly.push_back(cx + r * std::cos(a * kPi / 180));
      poly.push_back(cy + r * std::sin(a * kPi / 180));
      poly.push_back(0);
    }
    set->Clear();
    set->SelectByPolygon(host::SelectMode::CrossingPolygon, poly, filter);
    found += static_cast<std::size_t>(set->Count());
    ++queries;
  }
  state.counters["entities"] = static_cast<double>(d->modelSpace().size());
  state.counters["hits_per_query"] = static_cast<double>(found) / static_cast<double>(queries ? queries : 1);
}
BENCHMARK(BM_CrossingPolygonQuery)
    ->ArgsProduct({{12, 120, 360}, {0, 1}})
    ->ArgNames({"k_entities", "edited"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
