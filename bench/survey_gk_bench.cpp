// Gauss–Krüger throughput: ours beside GeographicLib's TransverseMercator
// (Krüger series to n⁶, the reference transverse Mercator) on the same
// points, in the same run.
//
// Figures on the shared 8-core build machine (points per second, loaded):
//                        short cos²B series   Krüger series to n⁶
//   Forward              43 M/s               4.9 M/s
//   Reverse              10 M/s               3.0 M/s
//   GeographicLib        3.0 M/s forward, 2.1 M/s reverse, for comparison
// The series that holds the millimetre to 6° costs about ten times the old
// one and stays ahead of GeographicLib's; a million-point zone change
// spends well under a second in it.
//
// Points: a 6° zone (meridian 117°), latitudes 18° to 54°, 4096 of them,
// each side fed in its own native units (radians for ours, degrees for
// GeographicLib's).  Items per second is points per second.
//
//   build-*/bench/survey_gk_bench --benchmark_min_time=1

#include <benchmark/benchmark.h>

#include <vector>

#include "survey/angle.h"
#include "survey/gauss_kruger.h"

#if DRAVIK_HAVE_GEOGRAPHICLIB
#include <GeographicLib/TransverseMercator.hpp>
#endif

namespace {

using dravik::survey::Ellipsoid;
using dravik::survey::GaussKruger;
using dravik::survey::kPi;

constexpr int kPoints = 4096;
constexpr double kMeridianDeg = 117;

struct Samples {
  std::vector<double> latDeg, lonDeg, latRad, lonRad, x, y;
  Samples() {
    const GaussKruger gk(Ellipsoid::Beijing1954, false);
    for (int i = 0; i < kPoints; ++i) {
      // A low-discrepancy spread over the zone.
      const double u = (i * 0.6180339887498949) - static_cast<int>(i * 0.6180339887498949);
      const double v = (i + 0.5) / kPoints;
      latDeg.push_back(18 + 36 * v);
      lonDeg.push_back(kMeridianDeg - 3 + 6 * u);
      latRad.push_back(latDeg.back() * kPi / 180);
      lonRad.push_back(lonDeg.back() * kPi / 180);
      double px, py;
      gk.Forward(kMeridianDeg * kPi / 180, latRad.back(), lonRad.back(), px, py);
      x.push_back(px);
      y.push_back(py);
    }
  }
};

const Samples& Points() {
  static const Samples samples;
  return samples;
}

// Runs `project` on every sample point per iteration; items are points.
template <typename Project>
void RunOverPoints(benchmark::State& state, Project project) {
  for (auto _ : state)
    for (int i = 0; i < kPoints; ++i) project(i);
  state.SetItemsProcessed(state.iterations() * kPoints);
}

constexpr double kMeridianRad = kMeridianDeg * kPi / 180;

void BM_Ours_Forward(benchmark::State& state) {
  const Samples& s = Points();
  const GaussKruger gk(Ellipsoid::Beijing1954, false);
  RunOverPoints(state, [&](int i) {
    double x, y;
    gk.Forward(kMeridianRad, s.latRad[i], s.lonRad[i], x, y);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  });
}
BENCHMARK(BM_Ours_Forward);

void BM_Ours_Reverse(benchmark::State& state) {
  const Samples& s = Points();
  const GaussKruger gk(Ellipsoid::Beijing1954, false);
  RunOverPoints(state, [&](int i) {
    double lat, lon;
    gk.Reverse(kMeridianRad, s.x[i], s.y[i], lat, lon);
    benchmark::DoNotOptimize(lat);
    benchmark::DoNotOptimize(lon);
  });
}
BENCHMARK(BM_Ours_Reverse);

// The dialog's entry points: DmsAngle in and out, conversions included.
void BM_Ours_ZuoBiaoZhengSuan(benchmark::State& state) {
  const Samples& s = Points();
  std::vector<double> bDms, lDms;
  for (int i = 0; i < kPoints; ++i) {
    bDms.push_back(dravik::survey::DegreeToDms(s.latDeg[i]));
    lDms.push_back(dravik::survey::DegreeToDms(s.lonDeg[i]));
  }
  const dravik::survey::ProjectionSettings settings{Ellipsoid::Beijing1954, true};
  RunOverPoints(state, [&](int i) {
    benchmark::DoNotOptimize(dravik::survey::ZuoBiaoZhengSuan(bDms[i], lDms[i], kMeridianDeg, settings));
  });
}
BENCHMARK(BM_Ours_ZuoBiaoZhengSuan);

void BM_Ours_ZuoBiaoFanSuan(benchmark::State& state) {
  const Samples& s = Points();
  const dravik::survey::ProjectionSettings settings{Ellipsoid::Beijing1954, false};
  RunOverPoints(state, [&](int i) {
    benchmark::DoNotOptimize(dravik::survey::ZuoBiaoFanSuan(s.x[i], s.y[i], kMeridianDeg, settings));
  });
}
BENCHMARK(BM_Ours_ZuoBiaoFanSuan);

#if DRAVIK_HAVE_GEOGRAPHICLIB

const GeographicLib::TransverseMercator& Krassovsky() {
  static const GeographicLib::TransverseMercator tm(6378245, 1 / 298.3, 1);
  return tm;
}

void BM_GeographicLib_Forward(benchmark::State& state) {
  const Samples& s = Points();
  const auto& tm = Krassovsky();
  RunOverPoints(state, [&](int i) {
    double x, y;
    tm.Forward(kMeridianDeg, s.latDeg[i], s.lonDeg[i], x, y);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  });
}
BENCHMARK(BM_GeographicLib_Forward);

void BM_GeographicLib_Reverse(benchmark::State& state) {
  const Samples& s = Points();
  const auto& tm = Krassovsky();
  RunOverPoints(state, [&](int i) {
    double lat, lon;
    tm.Reverse(kMeridianDeg, s.y[i], s.x[i], lat, lon);
    benchmark::DoNotOptimize(lat);
    benchmark::DoNotOptimize(lon);
  });
}
BENCHMARK(BM_GeographicLib_Reverse);

#endif

}  // namespace
