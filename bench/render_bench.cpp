// Painting the drawing view of the CASS-style sheet (about 120,000
// entities) into an offscreen picture of the drawing window's size
// (1200 x 820), as the window paints it: the entities that meet the view
// found through the spatial index, painted back to front by worker
// threads onto layers laid over the background.
//
//   extents   the whole sheet, the view a drawing opens with
//   tenth     a zoom to a tenth of the sheet's height about its middle
//   pan       the tenth moved by 120 pixels, a step of a pan
//   notch     a wheel notch in from the extents about the middle
// each with the workers the window uses (threads:0) and on one thread
// (threads:1), and finding what meets the extents alone.  A view of much
// of the sheet is drawn from its sketch (cad/window/view_render.h):
// sketch:0 finds what meets the view through the spatial index instead,
// sketch:1 makes the sketch as it draws (the first view, a view after a
// command changed the drawing), sketch:2 draws from the one kept (a pan,
// a zoom).  Each on the
// sheet (sheet:1) and on the county-sized one four times it (sheet:4,
// about 480,000 entities, 137 MB of DXF), whose view of the whole should
// cost what the screen shows, not what the file holds.  Counters:
// entities painted.
//
// Goal: the window's finished view within 30 ms of the input at the
// extents (the median of a wheel notch's), so a paint of the extents well
// under that on a quiet machine.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>
#include <map>
#include <memory>

#include "bench/cass_sheet.h"
#include "cad/window/render_pass.h"
#include "cad/window/view_render.h"

namespace {

using namespace dravik;
using namespace dravik::cad;

struct Sheet {
  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<Drawing> drawing;
  ViewTransform extents;
  explicit Sheet(double scale) {
    if (!QGuiApplication::instance()) {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "render_bench";
      static char* argv[] = {name, nullptr};
      app = std::make_unique<QGuiApplication>(argc, argv);
    }
    drawing = bench::makeCassDrawing(scale);
    // The spatial index made, as the program's drawing has it once read
    // (packed on a thread as it opens): without it, each picture's look
    // at the extents would measure every entity again, which the window
    // never does.
    (void)drawing->query(drawing->extents());
    const Box box = drawing->extents();
    extents.size = QSize(1200, 820);
    extents.center = {(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
    extents.height = std::max(box.max.y - box.min.y, (box.max.x - box.min.x) * 820 / 1200) * 1.02;
  }
};

// The sheet at the scale of the benchmark's second argument.
Sheet& TheSheet(const benchmark::State& state) {
  static std::map<std::int64_t, std::unique_ptr<Sheet>> sheets;
  auto& sheet = sheets[state.range(1)];
  if (!sheet) sheet = std::make_unique<Sheet>(static_cast<double>(state.range(1)));
  return *sheet;
}

// range(2): the sketch as above (1 where not given).
void Paint(benchmark::State& state, ViewTransform view) {
  Sheet& sheet = TheSheet(state);
  ImageCache images;
  RenderOptions options;
  const std::int64_t sketching = state.range(2);
  const std::size_t from = sketching == 0 ? SIZE_MAX : kSketchFrom;
  std::shared_ptr<render::Sketch> kept;
  if (sketching == 2) {
    ViewRender first(*sheet.drawing, sheet.extents, options, QColor(0, 0, 0), images);
    first.Finish();
    kept = first.Sketch();
  }
  std::size_t entities = 0;
  for (auto _ : state) {
    ViewRender r(*sheet.drawing, view, options, QColor(0, 0, 0), images, static_cast<int>(state.range(0)), kept, from);
    r.Finish();
    QImage picture = r.Picture();
    benchmark::DoNotOptimize(picture.constBits());
    entities = r.Entities();
  }
  state.counters["entities"] = static_cast<double>(entities);
}

void BM_ViewExtents(benchmark::State& state) { Paint(state, TheSheet(state).extents); }

ViewTransform Tenth(const benchmark::State& state) {
  ViewTransform v = TheSheet(state).extents;
  v.height /= 10;
  return v;
}

void BM_ViewTenth(benchmark::State& state) { Paint(state, Tenth(state)); }

void BM_ViewNotch(benchmark::State& state) {
  ViewTransform v = TheSheet(state).extents;
  v.height /= 1.25;
  Paint(state, v);
}

void BM_ViewPanStep(benchmark::State& state) {
  ViewTransform v = Tenth(state);
  v.PanBy({120, 0});
  Paint(state, v);
}

// What meets the view of the whole sheet, found on the program's thread
// before the workers start.
void BM_FindExtents(benchmark::State& state) {
  Sheet& sheet = TheSheet(state);
  RenderOptions options;
  std::size_t entities = 0;
  for (auto _ : state) {
    const std::vector<const Entity*> found = render::Pass::Visible(*sheet.drawing, sheet.extents, options);
    entities = found.size();
  }
  state.counters["entities"] = static_cast<double>(entities);
}

BENCHMARK(BM_FindExtents)->ArgNames({"", "sheet"})->Args({0, 1})->Args({0, 4})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewExtents)
    ->ArgNames({"threads", "sheet", "sketch"})
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ViewNotch)
    ->ArgNames({"threads", "sheet", "sketch"})
    ->ArgsProduct({{0}, {1, 4}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ViewTenth)
    ->ArgNames({"threads", "sheet", "sketch"})
    ->ArgsProduct({{0, 1}, {1, 4}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ViewPanStep)
    ->ArgNames({"threads", "sheet", "sketch"})
    ->ArgsProduct({{0, 1}, {1, 4}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
