// Reading a coordinate list of 1,000,001 points (some 40 MB, GBK names): a
// line at a time, as the list joining reads it, and whole, as it used to.
// Goal: a line at a time is no slower than whole, and holds only the
// points (peak_MB, the process's peak resident size when the benchmark
// ends, stays near the points kept: about 48 MB here).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "parcel_data/coordinate_lists.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"

using namespace dravik;

namespace {

// The list, written once and removed when the benchmark ends.
struct ListOnDisk {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("dravik-coordinate-list-bench-" + std::to_string(::getpid()) + ".txt");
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

}  // namespace
