// The parcel region commands on large parcel drawings:
//   - merging 1,000 adjacent parcels (a block of 40 x 25 squares) into one;
//   - clipping 10,000 parcels (a block of 100 x 100 squares) to an outer
//     line shaped as a comb whose teeth run through every row, so that the
//     outer line crosses every parcel and each is cut back to its part
//     inside.
// Goal: each under 1 s of computation (the scripted answers take no time).
// Each iteration builds a fresh drawing outside the timing, since the
// commands change it.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "cad/host/host_session.h"
#include "parcel_geometry/region_commands.h"
#include "platform/scripted.h"
#include "shell/host/connect.h"

using namespace dravik;

namespace {

constexpr double kCell = 10;

host::EntityPtr Square(host::Document& doc, double x, double y) {
  auto p = doc.ModelSpace()->AddLightWeightPolyline({x, y, x + kCell, y, x + kCell, y + kCell, x, y + kCell});
  p->SetClosed(true);
  p->SetLayer("独有宗地");
  host::XDataArrays record;
  record.push(1001, std::string("SOUTH"));
  record.push(1000, std::string("141101"));
  record.push(1000, "Z" + std::to_string(static_cast<long>(x * 1000 + y)));
  p->SetXData(record);
  return p;
}

// Runs `command` on fresh drawings made by `build`, which queues the
// user's answers.
void Run(benchmark::State& state, const std::function<void(host::Document&, cad::ScriptedUser&)>& build,
         const std::function<void()>& command) {
  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server(user);
  host::SetApplicationServer(&server);
  host::SetConnectUi({[](char, const std::string&, const std::string&) {}, [](const std::string&) { return true; }});
  auto session = server.Start();
  int polylines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session->NewDrawing();
    auto doc = session->ActiveDocument();
    doc->Layers().Add("独有宗地");
    doc->Layers().Add("外围线");
    build(*doc, user);
    state.ResumeTiming();

    command();

    state.PauseTiming();
    polylines = 0;
    auto ms = doc->ModelSpace();
    for (int i = 0; i < ms->Count(); ++i) polylines += ms->Item(i)->ObjectName() == "AcDbPolyline";
    doc->Close();
    user.DropPending();
    state.ResumeTiming();
  }
  state.counters["polylines_after"] = polylines;
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

void BM_MergeThousandAdjacentParcels(benchmark::State& state) {
  Run(
      state,
      [](host::Document& doc, cad::ScriptedUser& user) {
        std::vector<std::string> handles;
        for (int i = 0; i < 40; ++i)
          for (int j = 0; j < 25; ++j) handles.push_back(Square(doc, i * kCell, j * kCell)->Handle());
        user.Queue(cad::Answer::HandleSel(handles));
      },
      parcel_geometry::MergeParcels);
}
BENCHMARK(BM_MergeThousandAdjacentParcels)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClipTenThousandParcelsToAnOuterLine(benchmark::State& state) {
  Run(
      state,
      [](host::Document& doc, cad::ScriptedUser& user) {
        constexpr int kRows = 100;
        for (int i = 0; i < kRows; ++i)
          for (int j = 0; j < kRows; ++j) Square(doc, i * kCell, j * kCell);
        // The comb: a spine left of the block and one tooth per row, from
        // 2 to 8 units up the row, reaching past the block's right edge.
        std::vector<double> xy = {-10, 2};
        for (int j = 0; j < kRows; ++j) {
          const double y = j * kCell;
          xy.insert(xy.end(), {-5, y + 2, kRows * kCell + 5, y + 2, kRows * kCell + 5, y + 8, -5, y + 8});
        }
        xy.insert(xy.end(), {-10, (kRows - 1) * kCell + 8});
        auto outer = doc.ModelSpace()->AddLightWeightPolyline(xy);
        outer->SetClosed(true);
        outer->SetLayer("外围线");
        user.Queue(cad::Answer::Pick(outer->Handle()));
      },
      parcel_geometry::ClipParcelsToOuterLine);
}
BENCHMARK(BM_ClipTenThousandParcelsToAnOuterLine)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
