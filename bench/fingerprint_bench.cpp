// The drawing window's fingerprint of a drawing (whether it changed since it
// was saved) on the CASS-style sheet of about 120,000 entities: the DXF
// text hashed as the writer gives it (in parts on threads at once), against
// the text written whole into a string first.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/cass_sheet.h"
#include "cad/dxf/dxf_io.h"
#include "cad/window/fingerprint_job.h"

using namespace dravik;
using namespace dravik::cad;

namespace {

Drawing& sheet() {
  static std::unique_ptr<Drawing> d = bench::makeCassDrawing(1);
  return *d;
}

void BM_FingerprintOfAString(benchmark::State& state) {
  Drawing& d = sheet();
  for (auto _ : state) benchmark::DoNotOptimize(std::hash<std::string>{}(writeDxfString(d)));
}
BENCHMARK(BM_FingerprintOfAString)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FingerprintHashingSink(benchmark::State& state) {
  Drawing& d = sheet();
  for (auto _ : state) benchmark::DoNotOptimize(Fingerprint(d));
}
BENCHMARK(BM_FingerprintHashingSink)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
