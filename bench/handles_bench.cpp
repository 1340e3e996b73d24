// Opening drawings whose handles or nesting a careless or hostile writer
// chose: cost linear in the file, whatever the handles.
//
// - RepeatedHandles: about 6.8 MB of lines of which 12,000 give a handle
//   another line already holds (a sheet pasted into itself); each is
//   renumbered and its line reported.  Goal: within a few times the plain
//   drawing of the same size (PlainHandles).
// - CraftedHandles: 131,000 lines whose handles all land in one slot of a
//   table hashed without a key (the handle times the golden ratio, the
//   bits above the 17th); goal: within a few times PlainHandles.
// - NestingChain: a chain of blocks each inserting the next, 12,000 and
//   100,000 deep, opened and its extents measured.  Goal: linear in the
//   depth, no crash.
//
// Each file is written into a temporary folder when its benchmark starts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"

using namespace dravik;
using namespace dravik::cad;

namespace {

// A drawing of `lines` lines, as text; `handleOf(i)` (when given) replaces
// the handle of the i-th line ("" keeps it).
template <class HandleOf>
std::string linesDrawing(int lines, HandleOf handleOf) {
  Drawing d;
  for (int i = 0; i < lines; ++i) d.add(std::make_unique<Line>(Point3{i * 1.5, 0, 0}, Point3{i * 1.5 + 1, 2, 0}));
  std::string text = writeDxfString(d);
  // a line entity's handle is the value after "0 / LINE / 5"
  std::string out;
  out.reserve(text.size() + 32 * static_cast<std::size_t>(lines));
  std::size_t at = 0;
  int line = 0;
  const std::string_view mark = "\nLINE\n  5\n";
  for (std::size_t found; (found = text.find(mark, at)) != std::string::npos;) {
    const std::size_t value = found + mark.size(), end = text.find('\n', value);
    out.append(text, at, value - at);
    const std::string h = handleOf(line++);
    out += h.empty() ? text.substr(value, end - value) : h;
    at = end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

struct Files {
  std::filesystem::path dir;
  Files() {
    dir = std::filesystem::temp_directory_path() / ("dravik_handles_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~Files() { std::filesystem::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  }
};

Files& files() {
  static Files f;
  return f;
}

constexpr int kLines = 63000;  // about 6.8 MB of DXF

void openEach(benchmark::State& state, const std::string& path) {
  std::size_t repaired = 0, entities = 0;
  for (auto _ : state) {
    LoadReport report;
    std::unique_ptr<Drawing> d = readDxfFile(path, {}, &report);
    repaired = report.fixed.size();
    entities = d->modelSpace().size();
    benchmark::DoNotOptimize(d->extents());
  }
  state.counters["file_MB"] = std::filesystem::file_size(path) / 1048576.0;
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["repairs"] = static_cast<double>(repaired);
}

void BM_PlainHandles(benchmark::State& state) {
  static const std::string path = files().write("plain.dxf", linesDrawing(kLines, [](int) { return std::string(); }));
  openEach(state, path);
}
BENCHMARK(BM_PlainHandles)->Unit(benchmark::kMillisecond);

void BM_RepeatedHandles(benchmark::State& state) {
  // the last 12,000 lines repeat handles that lines before them hold
  static const std::string path = files().write(
      "repeated.dxf", linesDrawing(kLines, [](int i) {
        return i >= kLines - 12000 ? handleToHex(static_cast<Handle>(0x100 + i - (kLines - 12000))) : std::string();
      }));
  openEach(state, path);
}
BENCHMARK(BM_RepeatedHandles)->Unit(benchmark::kMillisecond);

// Handles whose product with the golden ratio is a multiple of 2^35: the
// bits 17 to 34 that picked their slot are all zero.
Handle onOneSlot(int k) {
  // the inverse of the odd golden-ratio constant modulo 2^64 (Newton)
  constexpr std::uint64_t g = 0x9E3779B97F4A7C15ull;
  std::uint64_t inv = g;
  for (int i = 0; i < 6; ++i) inv *= 2 - g * inv;
  return (static_cast<std::uint64_t>(k) << 35) * inv;
}

void BM_CraftedHandles(benchmark::State& state) {
  constexpr int kCrafted = 131000;
  static const std::string path =
      files().write("crafted.dxf", linesDrawing(kCrafted, [](int i) { return handleToHex(onOneSlot(i + 1)); }));
  openEach(state, path);
}
BENCHMARK(BM_CraftedHandles)->Unit(benchmark::kMillisecond);

void BM_PlainHandlesOfCraftedSize(benchmark::State& state) {
  static const std::string path =
      files().write("plain131k.dxf", linesDrawing(131000, [](int) { return std::string(); }));
  openEach(state, path);
}
BENCHMARK(BM_PlainHandlesOfCraftedSize)->Unit(benchmark::kMillisecond);

// The chain as a small writer makes it: an R12 file without handles, each
// block inserting the next one step to the right, the last holding a line.
std::string nestingChain(int depth) {
  std::string t = "0\nSECTION\n2\nBLOCKS\n";
  for (int i = 0; i < depth; ++i) {
    const std::string name = "N" + std::to_string(i);
    t += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\n" + name + "\n";
    if (i + 1 < depth)
      t += "0\nINSERT\n8\n0\n2\nN" + std::to_string(i + 1) + "\n10\n1.0\n20\n0.0\n30\n0.0\n";
    else
      t += "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n1.0\n31\n0.0\n";
    t += "0\nENDBLK\n8\n0\n";
  }
  t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nN0\n10\n0.0\n20\n0.0\n30\n0.0\n";
  return t + "0\nENDSEC\n0\nEOF\n";
}

void BM_NestingChain(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const std::string path = files().write("chain" + std::to_string(depth) + ".dxf", nestingChain(depth));
  openEach(state, path);
  state.counters["depth"] = depth;
}
BENCHMARK(BM_NestingChain)->Arg(12000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
