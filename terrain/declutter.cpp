#include "terrain/declutter.h"

#include <optional>

#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "terrain/elevation.h"
#include "terrain/terrain_steps.h"

namespace dravik::terrain {

bool BoxIsFree(const host::DocumentPtr& doc, const std::vector<double>& polygon, const host::EntityPtr& self) {
  if (!doc) return false;
  auto set = shell::MaiMod::NewSelectionSet("SS2");
  if (!set) return false;
  host::ResumeNext step;
  if (!step([&] { set->SelectByPolygon(host::SelectMode::CrossingPolygon, polygon); })) return false;
  step([&] { set->RemoveItems({self}); });
  const auto left = step.value([&] { return set->Count(); });
  return left && *left == 0;
}

std::vector<double> Rectangle(double x, double y, double w, double h, bool closed) {
  std::vector<double> ring = {x, y, 0, x + w, y, 0, x + w, y + h, 0, x, y + h, 0};
  if (closed) ring.insert(ring.end(), {x, y, 0});
  return ring;
}

std::vector<host::Point3> AnnotationCandidates(double x0, double y0) {
  std::vector<host::Point3> c;
  for (int k = 0; k <= 3; ++k) c.push_back({x0, y0 - 0.5 * k, 0});           // own place, stepping down
  for (int k = 0; k <= 10; ++k) c.push_back({x0 - 0.5 * k, y0 - 1, 0});      // one below, stepping left
  for (int k = 0; k <= 4; ++k) c.push_back({x0 - 5, y0 - 1 + 0.5 * k, 0});   // five left, stepping up
  for (int k = 0; k <= 10; ++k) c.push_back({x0 - 5 + 0.5 * k, y0 + 1, 0});  // one above, stepping right
  return c;
}

std::vector<host::Point3> SymbolCandidates(double x0, double y0, double w, double h) {
  return {{x0 + w, y0, 0},         {x0 - w, y0, 0},         {x0 + w, y0 + h / 2, 0}, {x0, y0 + h / 2, 0},
          {x0 - w, y0 + h / 2, 0}, {x0 + w, y0 - h / 2, 0}, {x0, y0 - h / 2, 0},     {x0 - w, y0 - h / 2, 0}};
}

namespace {

void SwitchLayer(const host::LayerPtr& layer, bool on) {
  if (!layer) return;
  host::ResumeNext step;
  step([&] { layer->SetLayerOn(on); });
}

void ZoomAbout(const Box& box) { ZoomWindow({box.min.x - 10, box.min.y - 10, 0}, {box.max.x + 10, box.max.y + 10, 0}); }

// --- elevation annotations --------------------------------------------------

// Whether an elevation point ("gc200" on "gcd") crosses the unit square
// whose lower-right corner is the annotation's lower-left corner; one or
// several count alike.
bool HasElevationPoint(const host::DocumentPtr& doc, double x0, double y0) {
  auto set = shell::MaiMod::NewSelectionSet("SS2");
  if (!set) return false;
  host::ResumeNext step;
  const std::vector<double> square = {x0, y0, 0, x0 - 1, y0, 0, x0 - 1, y0 + 1, 0, x0, y0 + 1, 0, x0, y0, 0};
  step([&] {
    set->SelectByPolygon(host::SelectMode::CrossingPolygon, square, Filter({8, "gcd", 2, kElevationPointBlock}));
  });
  return CountOf(set) >= 1;
}

// Moves the annotation's insertion point onto the first free corner and
// turns it cyan.  False when no box is free, or the move was refused (the
// annotation still overlaps, so it must be flagged, not counted placed).
bool PlaceAnnotation(const host::DocumentPtr& doc, const host::EntityPtr& annotation, const host::Point3& insertion,
                     double x0, double y0) {
  host::ResumeNext step;
  for (const host::Point3& c : AnnotationCandidates(x0, y0)) {
    if (!BoxIsFree(doc, Rectangle(c.x, c.y, kAnnotationBoxWidth, kAnnotationBoxHeight, true), annotation)) continue;
    if (!step([&] { annotation->Move(insertion, c); })) return false;
    step([&] { annotation->SetColor(kDoneColor); });
    step([&] { annotation->Update(); });
    step([&] { doc->SelectionSets().Item("SS2")->Delete(); });
    return true;
  }
  return false;
}

void DeclutterAnnotation(const host::DocumentPtr& doc, const host::EntityPtr& annotation) {
  host::ResumeNext step;
  const auto insertion = step.value([&] { return annotation->InsertionPoint(); });
  const auto box = BoundingBox(annotation);
  // Without its place the annotation has nothing to be tested against.
  if (!insertion || !box) return;
  ZoomAbout(*box);
  const double x0 = box->min.x, y0 = box->min.y;
  if (!HasElevationPoint(doc, x0, y0)) return;
  if (!PlaceAnnotation(doc, annotation, *insertion, x0, y0))
    AddFlagLine(doc, x0, y0, shell::FlagForm::Downward, kAnnotationMarkerLayer);
}

// --- vegetation symbols -----------------------------------------------------

// Shifts the symbol into the first free box beside it.  False when none is
// free or the shift was refused.
bool PlaceSymbol(const host::DocumentPtr& doc, const host::EntityPtr& symbol, const Box& box) {
  const double x0 = box.min.x, y0 = box.min.y;
  const double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  host::ResumeNext step;
  for (const host::Point3& c : SymbolCandidates(x0, y0, w, h)) {
    if (!BoxIsFree(doc, Rectangle(c.x, c.y, w, h, false), symbol)) continue;
    return step([&] { symbol->Move({x0, y0, 0}, c); });
  }
  return false;
}

void DeclutterSymbol(const host::DocumentPtr& doc, const host::EntityPtr& symbol) {
  const auto box = BoundingBox(symbol);
  if (!box) return;
  ZoomAbout(*box);
  const double x0 = box->min.x, y0 = box->min.y;
  const std::vector<double> own = Rectangle(x0, y0, box->max.x - box->min.x, box->max.y - box->min.y, false);
  if (BoxIsFree(doc, own, symbol)) return;
  if (!PlaceSymbol(doc, symbol, *box)) AddFlagLine(doc, x0, y0, shell::FlagForm::Downward, kSymbolMarkerLayer);
}

}  // namespace

// ---------------------------------------------------------------------------
// CASS移高程注记
// ---------------------------------------------------------------------------

void DeclutterElevationAnnotations() {
  shell::MaiMod::ConnectAutoCAD();
  auto doc = ActiveDocument();
  auto marker = EnsureLayer(doc, kAnnotationMarkerLayer);
  SwitchLayer(marker, false);
  const host::SelectionFilter filter = Filter({0, "text", 8, "gcd"});
  Prompt(doc, "----操作之前先打散高程注记----\r\n");
  // Every placement takes effect at once: an annotation placed earlier is
  // an obstacle for the ones after it.  No key is polled.
  for (const host::EntityPtr& annotation : SelectOnScreen("SS1", filter)) DeclutterAnnotation(doc, annotation);
  BringToolbarForward();
  SwitchLayer(marker, true);
  platform::MsgBox("操作完成！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
}

// ---------------------------------------------------------------------------
// CASS移植被符号
// ---------------------------------------------------------------------------

void DeclutterVegetationSymbols() {
  shell::MaiMod::ConnectAutoCAD();
  auto doc = ActiveDocument();
  auto marker = EnsureLayer(doc, kSymbolMarkerLayer);
  SwitchLayer(marker, false);
  for (const host::EntityPtr& symbol : SelectOnScreen("SS1", Filter({8, "ZBTZ", 0, "INSERT"})))
    DeclutterSymbol(doc, symbol);
  SwitchLayer(marker, true);
}

}  // namespace dravik::terrain
