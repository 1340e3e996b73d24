// Reading a coordinate list of 1,000,001 points (some 40 MB, GBK names): a
// line at a time, as the list joining reads it, and whole, as it used to.
// Goal: a line at a time is no slower than whole, and holds only the
// points (peak_MB, the process's peak resident size when the benchmark
// ends, stays near the points kept: about 48 MB here).
//
// Lists near the 100 MB cap, read a line at a time in a child process so
// that the peak is theirs alone (grown_MB, what the child's peak resident
// size grew beyond the process it was forked from): 10,000,000 short points
// in 60 MB, whose time should be about six times the 1,000,001 points', and
// 60 MB of one line of bytes that decode as nothing, which keeps no point.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "parcel_data/coordinate_lists.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"

using namespace dravik;

namespace {

// The list, written once and removed when the benchmark ends.
struct ListOnDisk {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("dravik-coordinate-list-bench-" + std::to_string(::getpid()) + ".txt");
  ListOnDisk() {
    std::string text;
    char line[96];
    for (int i = 0; i < 1000000; ++i) {
      std::snprintf(line, sizeof line, "J%d,%.3f,%.3f\r\n", i, 2500000 + i * 0.013, 38500000 + i * 0.007);
      text += line;
    }
    platform::WriteFileAtomically(path, platform::EncodeGbk("界址点,2500000,38500000\r\n" + text));
  }
  ~ListOnDisk() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const std::filesystem::path& ListFile() {
  static const ListOnDisk list;
  return list.path;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_ReadListLineByLine(benchmark::State& state) {
  const auto& file = ListFile();
  std::size_t points = 0;
  for (auto _ : state) {
    parcel_data::CoordinateListParser parser;
    platform::ForEachTextLine(file, [&](const std::string& line) { return parser.Line(line), true; });
    points = parser.list().points.size();
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["peak_MB"] = PeakMegabytes();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
// First, so that its peak is its own.
BENCHMARK(BM_ReadListLineByLine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadListWhole(benchmark::State& state) {
  const auto& file = ListFile();
  std::size_t points = 0;
  for (auto _ : state) {
    const auto lines = platform::ReadTextLines(file).value_or(std::vector<std::string>{});
    points = parcel_data::ParseCoordinateList(lines, parcel_data::ListSeparator::Comma).points.size();
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["peak_MB"] = PeakMegabytes();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BM_ReadListWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file written once per process and removed at its end.
struct FileOnDisk {
  std::filesystem::path path;
  FileOnDisk(const char* name, const std::function<void(std::ofstream&)>& write)
      : path(std::filesystem::temp_directory_path() /
             ("dravik-coordinate-list-bench-" + std::to_string(::getpid()) + "-" + name)) {
    std::ofstream out(path, std::ios::binary);
    write(out);
  }
  ~FileOnDisk() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

// The resident size now, in megabytes.
double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Reads the file a line at a time in a forked child, timed in the parent;
// the child's exit status is its count of points (capped) and its peak is
// reported beyond what it started with.
void ReadInChild(benchmark::State& state, const std::filesystem::path& file) {
  double grown = 0;
  for (auto _ : state) {
    const double before = ResidentMegabytes();
    const pid_t child = ::fork();
    if (child == 0) {
      parcel_data::CoordinateListParser parser;
      parser.ReserveFor(std::filesystem::file_size(file));
      platform::ForEachTextLine(file, [&](const std::string& line) { return parser.Line(line), true; });
      ::_exit(parser.list().points.empty() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    grown = static_cast<double>(usage.ru_maxrss) / 1024 - before;
  }
  state.counters["grown_MB"] = grown;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}

void BM_ReadTenMillionPointsInSixtyMegabytes(benchmark::State& state) {
  static const FileOnDisk list("ten-million.txt", [](std::ofstream& out) {
    std::string text;
    for (int i = 0; i < 10000000; ++i) text += "a,1,2\n";
    out << text;
  });
  ReadInChild(state, list.path);
}
BENCHMARK(BM_ReadTenMillionPointsInSixtyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ReadSixtyMegabytesOfUndecodableBytes(benchmark::State& state) {
  static const FileOnDisk list("undecodable.txt", [](std::ofstream& out) {
    // Lead bytes of GBK with no trail byte after them, and no line end.
    out << std::string(60 << 20, '\x81');
  });
  ReadInChild(state, list.path);
}
BENCHMARK(BM_ReadSixtyMegabytesOfUndecodableBytes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
