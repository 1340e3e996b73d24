#include "settlement/pillar_symbols.h"

#include <cmath>
#include <optional>

#include "platform/basic_text.h"
#include "settlement/cass_commands.h"
#include "settlement/house_steps.h"
#include "shell/host/error.h"
#include "survey/angle.h"

namespace dravik::settlement {

namespace basic = platform::basic;

namespace pillar {

float SingleArcToDms(float radians) {
  // Degrees, stored to single precision.
  float deg = static_cast<float>(static_cast<double>(radians) * 180.0 / survey::kPi);
  // DegreeToDms on a single-precision variable: the guard mostly vanishes
  // in the sum, and every step keeps single precision.
  const float sign = deg < 0 ? -1.0f : 1.0f;
  deg = static_cast<float>(std::fabs(deg) + 1e-10);
  const float d = std::floor(deg);
  const float m = (deg - d) * 60.0f;
  const float t = (m - std::floor(m)) * 60.0f;
  return sign * (d + std::floor(m) / 100.0f + t / 10000.0f);
}

double SolidAngleDegrees(double radians) {
  return survey::DmsToDegree(static_cast<double>(SingleArcToDms(static_cast<float>(radians))));
}

}  // namespace pillar

namespace {

constexpr const char* kSquarePillar = "143901";
constexpr const char* kRoundPillar = "143902";
constexpr const char* kDoorPier = "143702";

// Sends a dd string and tells whether a symbol appeared in model space.
bool DrawSymbol(host::Document& doc, const std::string& command) {
  host::ResumeNext step;
  const auto before = step.value([&] { return doc.ModelSpace()->Count(); });
  if (!step([&] { doc.SendCommand(command); })) return false;
  const auto after = step.value([&] { return doc.ModelSpace()->Count(); });
  return before && after && *after > *before;
}

// Replaces an entity by a symbol: the entity is deleted only once the
// symbol exists, so a missing add-on or a refused answer loses nothing.
// An entity on a locked layer cannot be deleted: it is left as it is and
// no symbol is drawn beside it.
void ReplaceBySymbol(host::Document& doc, const host::EntityPtr& entity, const std::string& command) {
  if (shell::OnLockedLayer(doc, *entity)) return;
  host::ResumeNext step;
  if (DrawSymbol(doc, command)) step([&] { entity->Delete(); });
}

// The solid's answer: trimmed, upper-cased, Enter meaning "Z"; nullopt
// when the question was cancelled.
std::optional<std::string> AskSolid(host::Document& doc) {
  const auto answer = Ask(doc, pillar::kSolidQuestion);
  if (!answer) return std::nullopt;
  const std::string a = basic::UCase(basic::Trim(*answer));
  return a.empty() ? "Z" : a;
}

void PrepareSolidLayers(host::Document& doc, shell::VariableGuard& snap) {
  host::ResumeNext step;
  step([&] { doc.Layers().Add("支柱层"); });
  step([&] { doc.Layers().Add("门墩层")->SetLayerOn(false); });
  // Running object snaps would pull the typed points of dd elsewhere.
  snap.Set("osmode", std::int32_t{0});
}

void SolidTurn(host::Document& doc, const host::EntityPtr& solid) {
  host::ResumeNext step;
  step([&] { solid->SetColor(1); });
  ZoomToEntity(*solid, 20);
  const auto answer = AskSolid(doc);
  const auto c = step.value([&] { return solid->Coordinates(); });
  step([&] { solid->SetLayer("tempobj"); });
  // An Esc at the question decides nothing: the solid stays red, set aside.
  if (!answer || !c || c->size() < 12) return;

  // Corners c1..c4 as x, y, z; c2 and c3 are diagonally opposite.
  const host::Point3 c1{(*c)[0], (*c)[1], 0}, c2{(*c)[3], (*c)[4], 0}, c3{(*c)[6], (*c)[7], 0};
  const host::Point3 centre{(c2.x + c3.x) / 2, (c2.y + c3.y) / 2, 0};
  const auto radians = step.value([&] { return doc.Utility().AngleFromXAxis(c1, c2); });
  if (*answer == "B") {
    AddFlagLine(doc, centre.x, centre.y);
    return;
  }
  const char* code = *answer == "Z" ? kSquarePillar : *answer == "M" ? kDoorPier : nullptr;
  if (!code || !radians) return;
  DrawSymbol(doc, cass::DdAtAngle(code, centre, pillar::SolidAngleDegrees(*radians)));
}

}  // namespace

// Pillars and door piers digitised as filled solids become their symbols;
// the solids stay, red, on the set-aside layer.
void SolidsToPillars() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  const host::Entities solids = SelectOnScreen("text", Filter(0, std::string("solid")));
  shell::VariableGuard snap(doc);
  PrepareSolidLayers(*doc, snap);
  for (const auto& solid : solids) SolidTurn(*doc, solid);
}

// A pillar drawn as a short line becomes the square pillar along it.
void PolylinesToPillars() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  host::ResumeNext step;
  for (const auto& pl : SelectOnScreen("text", Filter(0, std::string("lwPOLYLINE")))) {
    const auto c = step.value([&] { return pl->Coordinates(); });
    if (!c || c->size() < 4) continue;
    const host::Point3 second{(*c)[2], (*c)[3], 0};
    const host::Point3 mid{((*c)[0] + second.x) / 2, ((*c)[1] + second.y) / 2, 0};
    ReplaceBySymbol(*doc, pl, cass::DdAtToward(kSquarePillar, mid, second));
  }
}

// A round pillar drawn as a circle becomes its symbol at the centre.
void CirclesToPillars() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  host::ResumeNext step;
  for (const auto& circle : SelectOnScreen("text", Filter(0, std::string("circle")))) {
    const auto centre = step.value([&] { return circle->Center(); });
    if (!centre) continue;
    ReplaceBySymbol(*doc, circle, cass::DdAt(kRoundPillar, *centre));
  }
}

}  // namespace dravik::settlement
