// Windows paths of many folders mapped onto the drive folders: a settings
// value ("casspath=") or a typed file name may hold a path of any depth,
// and mapping it must cost in proportion to its length.  The goal: a path
// 100,000 folders deep in well under a second, and the time growing
// linearly with the depth (the complexity the benchmark reports is O(N)).
//
// Two forms: folders that exist below the first levels (looked up without
// regard to case, as far as they exist) and a path that climbs back with
// ".." at every other part.
//
//   build-*/bench/path_map_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;
using dravik::platform::PathMap;

// A drive root with "CASS70/system" in drive D, made once and removed at
// the end.
struct Drives {
  fs::path root;
  Drives() {
    std::string tmpl = (fs::temp_directory_path() / "path_map_bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    fs::create_directories(root / "D" / "CASS70" / "system");
  }
  ~Drives() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

const fs::path& DrivesRoot() {
  static const Drives drives;
  return drives.root;
}

// A path of the form head, then part repeated N times, then tail.
void MapDeepPath(benchmark::State& state, const std::string& head, const std::string& part, const std::string& tail) {
  PathMap paths(DrivesRoot());
  std::string windows = head;
  for (int64_t i = 0; i < state.range(0); ++i) windows += part;
  windows += tail;
  for (auto _ : state) benchmark::DoNotOptimize(paths.ToNative(windows));
  state.SetComplexityN(state.range(0));
}

void BM_DeepPath(benchmark::State& state) { MapDeepPath(state, "d:\\cass70\\SYSTEM", "\\folder", "\\work.def"); }
BENCHMARK(BM_DeepPath)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_DeepPathClimbingBack(benchmark::State& state) {
  MapDeepPath(state, "D:\\CASS70", "\\system\\..", "\\..\\..\\..\\work.def");
}
BENCHMARK(BM_DeepPathClimbingBack)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
