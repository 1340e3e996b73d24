#include "terrain/elevation_offset.h"

#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"
#include "terrain/elevation.h"
#include "terrain/terrain_steps.h"

namespace dravik::terrain {

std::optional<std::string> ShiftedAnnotation(std::string_view text, double d) {
  if (!BeginsWithNumber(text)) return std::nullopt;
  return AnnotationText(AnnotationValue(text) + d);
}

bool InColouringBand(double elevation) { return elevation >= 150 && elevation < 170; }

namespace {

void ShiftPoint(const host::EntityPtr& point, double d) {
  host::ResumeNext step;
  step([&] { point->Move({0, 0, 0}, {0, 0, d}); });
  step([&] { point->Update(); });
}

void ShiftAnnotation(const host::EntityPtr& annotation, double d) {
  host::ResumeNext step;
  const auto text = step.value([&] { return annotation->TextString(); });
  if (!text) return;
  const auto shifted = ShiftedAnnotation(*text, d);
  if (!shifted) return;
  step([&] { annotation->SetTextString(*shifted); });
  step([&] { annotation->SetColor(kDoneColor); });
  // The window reaches 13 east and 10 west of the text.
  if (auto at = step.value([&] { return annotation->InsertionPoint(); }))
    ZoomWindow({at->x - 10, at->y - 6, 0}, {at->x + 13, at->y + 6, 0});
  step([&] { annotation->Update(); });
}

}  // namespace

void OffsetElevations() {
  if (!host::ConnectPreamble({.showBox = true, .makeVisible = false})) return;
  auto doc = ActiveDocument();
  if (!doc) return;
  const host::Entities picked = SelectOnScreen("text", Filter({8, "gcd,laheight"}));
  if (picked.empty()) return;
  host::ResumeNext step;
  const auto d = step.value(
      [&] { return doc->Utility().GetReal("该功能只能选择GCD和Laheight两个层的高程点。输入要更该的高差常数(+/-):"); });
  if (!d) return;
  // No Esc poll: the loop always runs to its end.
  for (const host::EntityPtr& e : picked) {
    const std::string kind = KindOf(e);
    if (kind == kBlockReferenceObject)
      ShiftPoint(e, *d);
    else if (kind == kTextObject)
      ShiftAnnotation(e, *d);
  }
  step([&] { doc->SelectionSets().Item("text")->Delete(); });
}

void ColourContoursInBand() {
  if (!host::ConnectPreamble({.showBox = true, .makeVisible = true, .activate = false, .maximise = false})) return;
  auto set = shell::MaiMod::NewSelectionSet("text");
  host::ShowCadWindow({.makeVisible = false});
  if (!set) return;
  host::ResumeNext step;
  step([&] { set->SelectOnScreen(Filter({0, "POLYLINE,lwPOLYLINE"})); });
  for (const host::EntityPtr& polyline : Items(set)) {
    if (shell::MaiMod::EscAbort()) {
      platform::MsgBox("被用户中断！", platform::Icon::Critical, platform::Buttons::Ok, "提示");
      return;
    }
    // A 3-D polyline or a mesh has no elevation to read: it keeps its colour.
    const auto elevation = step.value([&] { return polyline->Elevation(); });
    if (elevation && InColouringBand(*elevation)) step([&] { polyline->SetColor(2); });
  }
}

}  // namespace dravik::terrain
