// Opening the CASS-style sheet (about 120,000 entities, 34 MB of DXF) the
// way a user of the program does, as whole processes side by side with
// GDAL's ogrinfo on the same file, run by run in turn:
//
//   ours      dravik --run EMPTY-SESSION --drawing cass.dxf
//   ogrinfo   ogrinfo -ro -al -so cass.dxf
//   library   dxf_load_once cass.dxf (the reader alone, for reference)
//
// Counters: each one's best wall time of the runs (ms), ours_per_ogrinfo
// (best against best) and the median of the ratios of the pairs (the
// steadier figure on a busy machine), the processor time of those best
// runs (ms, all threads), the highest peak resident memory of our runs
// (MB) and its ratio to the file's size.  Goals: ours at most 0.15
// of ogrinfo's time and a peak of at most 2.5 times the file (beyond: 0.1).
//
// A night's check run on the same sheet, a process of its own as a batch
// runs it, measured for its memory alone (BM_CheckRunMemory):
//
//   check     dravik --run NIGHT --drawing cass.dxf --save checked.dxf
//
// NIGHT is the session of docs/qc-night.md's example: the closure check,
// the wall check and the house check over the whole sheet.  Counters: the
// highest peak resident memory of its runs (MB), the file's size and their
// ratio; goal at most 3 times the file.
//
// The sheet is written by a process of its own (write_cass_sheet) so that
// this one stays small: a child's peak as the kernel reports it is never
// less than what its parent had resident when starting it.
//   DRAVIK_OPEN_RUNS     pairs of runs (default 9; the check run a third as often)
//   DRAVIK_OPEN_PROGRAM  another dravik to measure (a build to compare with)
//   DRAVIK_BENCH_KEEP    keep the temporary folder with the sheet
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/child_process.h"

namespace {

using dravik::bench::ProcessRun;
using dravik::bench::runProcess;
namespace fs = std::filesystem;

struct Sheet {
  fs::path dir, dxf, session, night;
  double fileMB = 0;
  bool ok = false;
  Sheet() {
    dir = fs::temp_directory_path() / ("dravik_open_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    dxf = dir / "cass.dxf";
    session = dir / "empty.session";
    std::ofstream(session) << "# opens the drawing and ends\n";
    night = dir / "night.session";
    std::ofstream(night) << "command MAPcheck_autocad_POLYcl_bhxjc\ntext ALL\ntext 0.5\n"
                            "command MAPcheck_autocad_POLYcl_wqljjc\ntext ALL\n"
                            "command MAPcheck_Command3\ntext ALL\n";
    ok = runProcess({DRAVIK_WRITE_SHEET, dxf.string()}).ok;
    if (ok) fileMB = static_cast<double>(fs::file_size(dxf)) / 1048576.0;
  }
  ~Sheet() {
    if (!std::getenv("DRAVIK_BENCH_KEEP")) fs::remove_all(dir);
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Sheet& TheSheet();

void BM_OpenVersusOgrinfo(benchmark::State& state) {
  Sheet& sheet = TheSheet();
  if (!sheet.ok) {
    state.SkipWithError("the sheet could not be written");
    return;
  }
  const int runs = std::max(1, std::atoi(std::getenv("DRAVIK_OPEN_RUNS") ? std::getenv("DRAVIK_OPEN_RUNS") : "9"));
  const char* program = std::getenv("DRAVIK_OPEN_PROGRAM");
  const std::vector<std::string> ours{program && *program ? program : DRAVIK_PROGRAM, "--run", sheet.session.string(),
                                      "--drawing", sheet.dxf.string()};
  const std::vector<std::string> ogrinfo{DRAVIK_OGRINFO, "-ro", "-al", "-so", sheet.dxf.string()};
  const std::vector<std::string> library{DRAVIK_LOAD_ONCE, sheet.dxf.string()};
  ProcessRun bestOurs, bestOgr, bestLib;
  long ourPeakKb = 0;  // the highest of all our runs
  std::vector<double> ratios;
  auto keepBest = [](ProcessRun& best, const ProcessRun& r) {
    if (r.ok && (!best.ok || r.ms < best.ms)) best = r;
    return r.ok;
  };
  for (auto _ : state) {
    for (int i = 0; i < runs; ++i) {
      const ProcessRun a = runProcess(ours), b = runProcess(ogrinfo);
      if (keepBest(bestOurs, a) & keepBest(bestOgr, b)) ratios.push_back(a.ms / b.ms);
      ourPeakKb = std::max(ourPeakKb, a.peakKb);
      keepBest(bestLib, runProcess(library));
    }
  }
  if (!bestOurs.ok || !bestOgr.ok) {
    state.SkipWithError(!bestOurs.ok ? "dravik could not open the sheet" : "ogrinfo is not available");
    return;
  }
  state.counters["ours_ms"] = bestOurs.ms;
  state.counters["ogrinfo_ms"] = bestOgr.ms;
  state.counters["library_ms"] = bestLib.ms;
  state.counters["ours_cpu_ms"] = bestOurs.cpuMs;
  state.counters["ogrinfo_cpu_ms"] = bestOgr.cpuMs;
  state.counters["ours_per_ogrinfo"] = bestOurs.ms / bestOgr.ms;
  state.counters["median_pair_ratio"] = median(ratios);
  state.counters["file_MB"] = sheet.fileMB;
  state.counters["peak_rss_MB"] = ourPeakKb / 1024.0;
  state.counters["peak_per_file"] = ourPeakKb / 1024.0 / sheet.fileMB;
  state.counters["library_peak_MB"] = bestLib.peakKb / 1024.0;
}
BENCHMARK(BM_OpenVersusOgrinfo)->Unit(benchmark::kMillisecond)->Iterations(1);

Sheet& TheSheet() {
  static Sheet sheet;
  return sheet;
}

void BM_CheckRunMemory(benchmark::State& state) {
  Sheet& sheet = TheSheet();
  if (!sheet.ok) {
    state.SkipWithError("the sheet could not be written");
    return;
  }
  const int runs = std::max(1, std::atoi(std::getenv("DRAVIK_OPEN_RUNS") ? std::getenv("DRAVIK_OPEN_RUNS") : "9") / 3);
  const char* program = std::getenv("DRAVIK_OPEN_PROGRAM");
  const std::vector<std::string> check{program && *program ? program : DRAVIK_PROGRAM,
                                       "--run",
                                       sheet.night.string(),
                                       "--drawing",
                                       sheet.dxf.string(),
                                       "--save",
                                       (sheet.dir / "checked.dxf").string()};
  long peakKb = 0;
  ProcessRun best;
  for (auto _ : state)
    for (int i = 0; i < runs; ++i) {
      const ProcessRun r = runProcess(check);
      if (!r.ok) {
        state.SkipWithError("the check run failed");
        return;
      }
      peakKb = std::max(peakKb, r.peakKb);
      if (!best.ok || r.ms < best.ms) best = r;
    }
  state.counters["check_ms"] = best.ms;
  state.counters["file_MB"] = sheet.fileMB;
  state.counters["peak_rss_MB"] = peakKb / 1024.0;
  state.counters["peak_per_file"] = peakKb / 1024.0 / sheet.fileMB;
}
BENCHMARK(BM_CheckRunMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
