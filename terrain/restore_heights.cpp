#include "terrain/restore_heights.h"

#include "platform/services.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"
#include "terrain/elevation.h"
#include "terrain/terrain_steps.h"

namespace dravik::terrain {

const std::vector<std::string>& ElevationPointPreparation() {
  static const std::vector<std::string> strings = {
      "TKtoTK\r1 G_hp GC200 ",
      "TKtoTK\r3 gc200 gcd ",
      "TKtoTK\r5 gc200 202101 ",
  };
  return strings;
}

namespace {

// --- the common start ------------------------------------------------------

// Connects (not making the CAD visible), shows the notice, brings the CAD
// forward; the active drawing, or nullptr when the command ends here.
host::DocumentPtr ConnectWithNotice() {
  if (!host::ConnectPreamble({.showBox = true, .makeVisible = false, .activate = false, .maximise = false}))
    return nullptr;
  ExplodeFirstNotice();
  host::ShowCadWindow({.makeVisible = false});
  return ActiveDocument();
}

void SendPreparation(const host::DocumentPtr& doc) {
  host::ResumeNext step;
  for (const std::string& s : ElevationPointPreparation()) step([&] { doc->SendCommand(s); });
}

host::SelectionFilter AnnotationFilter() { return Filter({0, "text", 8, "GCD"}); }

// The common start: connect, notice, layer "GCD1", the CASS preparation,
// the annotations.  nullptr ends the command.
host::DocumentPtr CommonStart(host::SelectionSetPtr& annotations) {
  auto doc = ConnectWithNotice();
  if (!doc) return nullptr;
  EnsureLayer(doc, kRestoredLayer);
  SendPreparation(doc);
  // The texts on "GCD" when the run starts, in the order of "SS1": taken
  // before any of them changes layer.  The manual command's on-screen
  // selection adds to this set.
  annotations = SelectAllSet("SS1", AnnotationFilter());
  return doc;
}

// --- the manual command's question ----------------------------------------

// The entity the user picks for the annotation; nullptr when the pick was
// cancelled, missed, or picked the annotation itself.
host::EntityPtr AskForPoint(const host::DocumentPtr& doc, const host::EntityPtr& annotation) {
  host::ResumeNext step;
  host::Point3 at;
  auto picked = step.value([&] { return doc->Utility().GetEntity(at, "请选择点位:"); }).value_or(nullptr);
  if (!picked) return nullptr;
  const bool itself = step.value([&] { return picked->Handle() == annotation->Handle(); }).value_or(false);
  return itself ? nullptr : picked;
}

}  // namespace

void RestoreHeightsAutomatic() {
  host::SelectionSetPtr annotations;
  auto doc = CommonStart(annotations);
  if (!doc) return;
  const int radius = AskProbeRadius(doc);
  std::vector<std::string> unread;
  const host::Entities all = Items(annotations);
  shell::LoopProgress progress(all.size());
  for (const host::EntityPtr& annotation : all) {
    if (shell::MaiMod::EscAbort()) return ReportUnreadAnnotations(unread);  // no closing box
    progress.Step();
    ZoomToEntity(annotation, 20);
    auto found = ProbeSearch(doc, annotation, radius, "SS2", Filter({0, "insert", 8, "GCD"}));
    // Exactly one point: no tie-break, two candidates are left for manual work.
    if (CountOf(found) != 1) continue;
    host::ResumeNext step;
    if (auto point = step.value([&] { return found->Item(0); })) RestorePointHeight(annotation, *point, &unread);
  }
  ReportUnreadAnnotations(unread);
  platform::MsgBox("执行完成，蓝色以外的高程没法自动处理，请人工修改。", platform::Icon::Exclamation,
                   platform::Buttons::Ok, "提示");
}

void RestoreHeightsManual() {
  host::SelectionSetPtr annotations;
  auto doc = CommonStart(annotations);
  if (!doc) return;
  host::ResumeNext step;
  // The on-screen selection adds to the set that already holds every text
  // on "GCD": the run visits them all, whatever the user selects.
  if (annotations) step([&] { annotations->SelectOnScreen(AnnotationFilter()); });
  std::vector<std::string> unread;
  for (const host::EntityPtr& annotation : Items(annotations)) {
    if (shell::MaiMod::EscAbort()) break;
    ZoomToEntity(annotation, 5);
    const auto colour = step.value([&] { return annotation->Color(); });
    step([&] { annotation->SetColor(kAskingColor); });
    step([&] { annotation->Highlight(true); });
    auto point = AskForPoint(doc, annotation);
    // A pair whose height could not be written (no pick, a pick without an
    // insertion point) is not marked done: the annotation keeps its layer
    // and gets its colour back, so it is still found for manual work.
    if (point && RestorePointHeight(annotation, point, &unread)) continue;
    if (colour) step([&] { annotation->SetColor(*colour); });
    step([&] { annotation->Highlight(false); });
  }
  ReportUnreadAnnotations(unread);
}

}  // namespace dravik::terrain
