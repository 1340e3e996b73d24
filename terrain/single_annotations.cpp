#include "terrain/single_annotations.h"

#include <cmath>
#include <functional>
#include <string>

#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"
#include "terrain/elevation.h"
#include "terrain/terrain_steps.h"

namespace dravik::terrain {

namespace {

constexpr const char* kLoneLayer = "1";

// The probe run the menu's items share: each annotation picked on screen
// (texts on "GCD", set "text") in turn, Esc polled first, the view zoomed
// about it by the margin, the probe searched into "Blockent" with the
// filter; the action runs when exactly one entity was caught.  Ends with
// "程序执行结束!" unless Esc ended it.
struct ProbeRun {
  double margin;
  host::SelectionFilter filter;
  std::function<void(const host::EntityPtr& annotation, const host::EntityPtr& found)> act;
};

void RunProbe(const host::DocumentPtr& doc, const host::Entities& annotations, int radius, const ProbeRun& run) {
  host::ResumeNext step;
  shell::LoopProgress progress(annotations.size());
  for (const host::EntityPtr& annotation : annotations) {
    if (shell::MaiMod::EscAbort()) return;
    progress.Step();
    ZoomToEntity(annotation, run.margin);
    auto found = ProbeSearch(doc, annotation, radius, "Blockent", run.filter);
    if (CountOf(found) != 1) continue;
    if (auto entity = step.value([&] { return found->Item(0); })) run.act(annotation, *entity);
  }
  Prompt(doc, "程序执行结束!");
}

host::Entities PickAnnotations() { return SelectOnScreen("text", Filter({0, "text", 8, "GCD"})); }

}  // namespace

// ---------------------------------------------------------------------------
// 高程点处理
// ---------------------------------------------------------------------------

void SetApartLoneAnnotations() {
  if (!host::ConnectPreamble({.showBox = true, .makeVisible = false, .activate = false, .maximise = false})) return;
  ExplodeFirstNotice();
  host::ShowCadWindow({.makeVisible = false});
  auto doc = ActiveDocument();
  if (!doc) return;
  EnsureLayer(doc, kRestoredLayer);
  const host::Entities annotations = PickAnnotations();
  const int radius = AskProbeRadius(doc);
  EnsureLayer(doc, "GCD_bak");
  // With no filter the probe catches the annotation itself: one entity
  // means nothing else lies near it.  Layer "1" is not made; where the
  // drawing lacks it the annotation stays on "GCD".
  RunProbe(doc, annotations, radius, {20, {}, [](const host::EntityPtr& annotation, const host::EntityPtr&) {
                                        host::ResumeNext step;
                                        step([&] { annotation->SetLayer(kLoneLayer); });
                                      }});
}

// ---------------------------------------------------------------------------
// 梅州高程只有1个点 / 梅州高程只有多个点
// ---------------------------------------------------------------------------

bool SettlePoint(const host::EntityPtr& annotation, const host::EntityPtr& point, SettleRule rule,
                 std::vector<std::string>* unread) {
  host::ResumeNext step;
  const auto coords = step.value([&] { return point->Coordinates(); });
  if (!coords || coords->size() < 3) return false;
  const auto text = step.value([&] { return annotation->TextString(); });
  if (!text) return false;
  if (!BeginsWithNumber(*text)) {
    if (unread) unread->push_back(UnreadAnnotationLine(annotation, *text));
    return false;
  }
  const double value = AnnotationValue(*text);
  if (rule == SettleRule::ConfirmHeight && !(std::abs((*coords)[2] - value) < kConfirmTolerance)) return false;
  if (!step([&] { point->SetCoordinates({(*coords)[0], (*coords)[1], value}); })) return false;
  step([&] { point->SetLayer("gcd1"); });
  step([&] { annotation->SetLayer("gcd1"); });
  step([&] { point->SetColor(kDoneColor); });
  step([&] { annotation->SetColor(kDoneColor); });
  return true;
}

void PointHeightsFromAnnotations(SettleRule rule) {
  if (!host::ConnectPreamble({.showBox = true, .makeVisible = false})) return;
  auto doc = ActiveDocument();
  if (!doc) return;
  EnsureLayer(doc, kRestoredLayer);
  const host::Entities annotations = PickAnnotations();
  const int radius = AskProbeRadius(doc);
  std::vector<std::string> unread;
  RunProbe(doc, annotations, radius,
           {40, Filter({0, "point", 8, "GCD"}),
            [rule, &unread](const host::EntityPtr& annotation, const host::EntityPtr& point) {
              SettlePoint(annotation, point, rule, &unread);
            }});
  ReportUnreadAnnotations(unread);
}

}  // namespace dravik::terrain
