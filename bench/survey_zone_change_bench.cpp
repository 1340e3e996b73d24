// Zone change of a large DXF drawing, 114° → 117°: the file read, every
// point converted and the file written (temporary file, flushed to disk,
// renamed over the target), and the rewrite alone in memory.
//
// The drawing: 120,000 entities of a survey map in the zone of 114° (lines,
// lightweight polylines of six vertices with feature codes in extended
// data, texts, block references), about 33 MB of DXF text with CR LF line
// ends, made once in the temporary folder.  The goal is under 1 s for the
// whole file road: the speed of reading and writing the file.
//
//   build-*/bench/survey_zone_change_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "survey_ui/dxf_zone_change.h"

namespace {

using dravik::survey::ChangeDxfFileZone;
using dravik::survey::Ellipsoid;
using dravik::survey::RewriteDxfZone;
using dravik::survey::ZoneChange;

constexpr int kEntities = 120000;

const ZoneChange kChange{{Ellipsoid::Beijing1954, true}, 114, 117};

void Tag(std::string& s, const char* code, const std::string& value) {
  s += code;
  s += "\r\n";
  s += value;
  s += "\r\n";
}

std::string Coord(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  return b;
}

std::string MakeDrawing() {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> spread(0, 10000);
  std::string s;
  s.reserve(40u << 20);
  Tag(s, "  0", "SECTION");
  Tag(s, "  2", "ENTITIES");
  for (int n = 0; n < kEntities; ++n) {
    const double e = 495000 + spread(random), north = 2525000 + spread(random);
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", n + 0x100);
    auto head = [&](const char* type, const char* layer, const char* subclass) {
      Tag(s, "  0", type);
      Tag(s, "  5", handle);
      Tag(s, "330", "1F");
      Tag(s, "100", "AcDbEntity");
      Tag(s, "  8", layer);
      Tag(s, "  6", "ByLayer");
      Tag(s, " 62", "256");
      Tag(s, "370", "-1");
      Tag(s, " 48", "1.0");
      Tag(s, "100", subclass);
    };
    switch (n % 4) {
      case 0:
        head("LINE", "DLSS", "AcDbLine");
        Tag(s, " 10", Coord(e)), Tag(s, " 20", Coord(north)), Tag(s, " 30", "0.0");
        Tag(s, " 11", Coord(e + 5)), Tag(s, " 21", Coord(north + 5)), Tag(s, " 31", "0.0");
        Tag(s, "1001", "SOUTH"), Tag(s, "1000", "164202");
        break;
      case 1:
        head("LWPOLYLINE", "JMD", "AcDbPolyline");
        Tag(s, " 90", "6"), Tag(s, " 70", "1"), Tag(s, " 43", "0.0"), Tag(s, " 38", "0.0");
        for (int j = 0; j < 6; ++j) Tag(s, " 10", Coord(e + 3 * j)), Tag(s, " 20", Coord(north + 2 * j));
        Tag(s, "1001", "SOUTH"), Tag(s, "1000", "141101");
        break;
      case 2:
        head("TEXT", "ZJ", "AcDbText");
        Tag(s, " 10", Coord(e)), Tag(s, " 20", Coord(north)), Tag(s, " 30", "0.0");
        Tag(s, " 40", "2.0"), Tag(s, "  1", "注记" + std::to_string(n)), Tag(s, " 50", "0.0");
        Tag(s, " 41", "0.8"), Tag(s, "  7", "HZ");
        Tag(s, "100", "AcDbText");
        Tag(s, "1001", "GISID"), Tag(s, "1000", "40900201");
        break;
      default:
        head("INSERT", "GCD", "AcDbBlockReference");
        Tag(s, "  2", "GC200");
        Tag(s, " 10", Coord(e)), Tag(s, " 20", Coord(north)), Tag(s, " 30", "12.5");
        Tag(s, " 41", "1.0"), Tag(s, " 42", "1.0"), Tag(s, " 43", "1.0"), Tag(s, " 50", "0.0");
        Tag(s, "1001", "SOUTH"), Tag(s, "1000", "202101");
        break;
    }
  }
  Tag(s, "  0", "ENDSEC");
  Tag(s, "  0", "EOF");
  return s;
}

const std::string& Drawing() {
  static const std::string text = MakeDrawing();
  return text;
}

// The bench's files lie in a folder of this process's own, so that two runs
// at once never write each other's, and go with it when the program ends.
const std::filesystem::path& Scratch() {
  static const struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dravik_zone_change_bench_" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

const std::filesystem::path& DrawingFile() {
  static const std::filesystem::path file = [] {
    const auto path = Scratch() / "sheet.dxf";
    std::ofstream(path, std::ios::binary) << Drawing();
    return path;
  }();
  return file;
}

void BM_ZoneChangeFile(benchmark::State& state) {
  const auto source = DrawingFile();
  const auto target = Scratch() / "sheet_117.dxf";
  for (auto _ : state) {
    const auto result = ChangeDxfFileZone(source, target, kChange);
    if (!result.ok) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result.pointsConverted);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Drawing().size()));
  state.counters["MB"] = static_cast<double>(Drawing().size()) / (1 << 20);
  std::filesystem::remove(target);
}
BENCHMARK(BM_ZoneChangeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZoneChangeInMemory(benchmark::State& state) {
  const std::string& text = Drawing();
  std::string out;
  for (auto _ : state) {
    const auto result = RewriteDxfZone(text, kChange, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(result.pointsConverted);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ZoneChangeInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
