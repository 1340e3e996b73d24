#include "terrain/vegetation_coding.h"

#include <cmath>

#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"
#include "terrain/elevation.h"
#include "terrain/terrain_steps.h"

namespace dravik::terrain {

bool IsOrchardStem(double length, double angle) {
  return length > 0.7 && length < 0.71 && angle > 1.57 && angle < 1.58;
}

const std::vector<VegetationClass>& VegetationClassChoices() {
  static const std::vector<VegetationClass> choices = {
      {1, "菜", "81030330"},        {2, "果", "81040130"},    {3, "旱", "81030230"},          {4, "其它园", "81040530"},
      {5, "成林", "81050130"},      {6, "蹈田", "81030130"},  {7, "旱", "81030230"},          {8, "花圃", "82020030"},
      {9, "荒草地", "81060430"},    {10, "迹地", "81050630"}, {11, "经济作物地", "81040630"}, {12, "苗", "81050730"},
      {13, "水生作物", "81030432"}, {14, "疏林", "81050530"}, {15, "天然草地", "81060231"},   {16, "幼林", "81050230"},
      {17, "竹林", "81050430"},     {18, "灌木", "81050330"},
  };
  return choices;
}

std::optional<std::string> VegetationClassCode(int answer) {
  for (const VegetationClass& c : VegetationClassChoices())
    if (c.answer == answer) return c.code;
  return std::nullopt;
}

std::string VegetationClassMenu() {
  return std::string("\r\n") + "1菜/2果/3旱/4其它园/5成林/6蹈田/7旱/8花圃/9荒草地/" + "\r\n" +
         "10迹地/11经济作物地/12苗//13水生作物/14疏林/15天然草地/16幼林/17竹林/18灌木" + "\r\n";
}

namespace {

// ---------------------------------------------------------------------------
// 果园符号处理
// ---------------------------------------------------------------------------

constexpr const char* kOrchardBlock = "gc125";
constexpr double kOrchardProbeRadius = 0.1;

// The places of the "gc125" references already in the drawing: a stem
// repaired in an earlier run is found again (its geometry has not
// changed), and must not get a second symbol.
std::vector<host::Point3> OrchardSymbolsPlaced() {
  std::vector<host::Point3> placed;
  host::ResumeNext step;
  for (const host::EntityPtr& ref : SelectAll("Blockent", Filter({0, "insert", 2, kOrchardBlock})))
    if (auto at = step.value([&] { return ref->InsertionPoint(); })) placed.push_back(*at);
  return placed;
}

bool PlacedAt(const std::vector<host::Point3>& placed, const host::Point3& p) {
  for (const host::Point3& q : placed)
    if (std::abs(q.x - p.x) < 1e-6 && std::abs(q.y - p.y) < 1e-6) return true;
  return false;
}

// The one circle crossing the probe about the stem's start; nullptr when
// there is none or more than one.
host::EntityPtr OrchardHead(const host::DocumentPtr& doc, const host::Point3& start) {
  auto set = ProbeAbout(doc, start, kOrchardProbeRadius, "Blockent", Filter({0, "circle"}));
  if (CountOf(set) != 1) return nullptr;
  host::ResumeNext step;
  return step.value([&] { return set->Item(0); }).value_or(nullptr);
}

void RepairStem(const host::DocumentPtr& doc, const host::EntityPtr& line, std::vector<host::Point3>& placed) {
  host::ResumeNext step;
  const auto length = step.value([&] { return line->Length(); });
  const auto angle = step.value([&] { return line->Angle(); });
  const auto start = step.value([&] { return line->StartPoint(); });
  if (!length || !angle || !start || !IsOrchardStem(*length, *angle)) return;
  const host::Point3 at{start->x, start->y, 0};
  if (auto head = OrchardHead(doc, at)) {
    if (!PlacedAt(placed, at)) {
      auto symbol = step.value([&] { return doc->ModelSpace()->InsertBlock(at, kOrchardBlock, 0.5, 0.5, 0.5, 0); });
      if (symbol && *symbol) {
        step([&] { (*symbol)->SetLayer("2"); });
        placed.push_back(at);
      }
    }
    step([&] { head->SetLayer("4"); });
  }
  step([&] { line->SetLayer("4"); });
}

// ---------------------------------------------------------------------------
// 植被层配Dudur属性
// ---------------------------------------------------------------------------

enum class ClassAnswer { Code, Skip, Stop };

// Asks until the answer is a number of the list: Enter passes the boundary
// over, Esc ends the run (the prompt says so).
ClassAnswer AskClass(const host::DocumentPtr& doc, std::string& code) {
  for (;;) {
    host::ResumeNext step;
    const auto answer = step.value([&] { return doc->Utility().GetInteger("选择类型[ESC退出]:"); });
    if (!answer) return step.Err() == host::kUserCancelled ? ClassAnswer::Stop : ClassAnswer::Skip;
    if (auto c = VegetationClassCode(*answer)) {
      code = *c;
      return ClassAnswer::Code;
    }
  }
}

}  // namespace

void RepairOrchardSymbols() {
  if (!host::ConnectPreamble()) return;
  auto doc = ActiveDocument();
  if (!doc) return;
  const host::Entities lines = SelectOnScreen("text", Filter({0, "line"}));
  std::vector<host::Point3> placed = OrchardSymbolsPlaced();
  for (const host::EntityPtr& line : lines) RepairStem(doc, line, placed);
}

void CodeVegetationBoundaries() {
  if (!host::ConnectPreamble()) return;
  auto doc = ActiveDocument();
  if (!doc) return;
  const host::Entities boundaries = SelectOnScreen("text", Filter({0, "LWPOLYLINE,polyline", 8, "ZB"}));
  EnsureLayer(doc, "植被面");
  host::ResumeNext step;
  for (const host::EntityPtr& boundary : boundaries) {
    if (shell::MaiMod::EscAbort()) return;
    const auto colour = step.value([&] { return boundary->Color(); });
    step([&] { boundary->SetColor(1); });
    ZoomToEntity(boundary, 20);
    Prompt(doc, VegetationClassMenu());
    std::string code;
    const ClassAnswer answer = AskClass(doc, code);
    if (answer != ClassAnswer::Code) {
      // Not answered: the boundary keeps what it had, its colour included.
      if (colour) step([&] { boundary->SetColor(*colour); });
      if (answer == ClassAnswer::Stop) return;
      continue;
    }
    step([&] { boundary->SetXData(CodeRecord("GISID", code)); });
    step([&] { boundary->SetLayer("植被面"); });
    step([&] { boundary->SetColor(3); });
  }
}

}  // namespace dravik::terrain
