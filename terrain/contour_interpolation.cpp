#include "terrain/contour_interpolation.h"

#include <optional>

#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "terrain/elevation.h"
#include "terrain/terrain_steps.h"

namespace dravik::terrain {

InterpolationScale ScaleForAnswer(const std::string& answer) {
  if (answer == "2" || answer == "b") return {2, 1};
  if (answer == "3" || answer == "c") return {4, 2};
  return {1, 0.5};
}

namespace {

// A point question; nullopt when it was cancelled (Esc or Enter).
std::optional<host::Point3> AskPoint(const host::DocumentPtr& doc, const std::string& prompt) {
  host::ResumeNext step;
  return step.value([&] { return doc->Utility().GetPoint(std::nullopt, prompt); });
}

host::EntityPtr MakeAnnotation(const host::DocumentPtr& doc, const host::Point3& p, double height) {
  host::ResumeNext step;
  auto text = step.value([&] { return doc->ModelSpace()->AddText(AnnotationText(p.z), p, height); }).value_or(nullptr);
  if (!text) return nullptr;
  step([&] { text->SetLayer("gcd"); });
  step([&] { text->SetAlignment(host::Alignment::MiddleLeft); });
  step([&] { text->SetTextAlignmentPoint({p.x + kAnnotationOffset, p.y, p.z}); });
  step([&] { text->SetScaleFactor(0.8); });
  step([&] { text->Update(); });
  SetFeatureCode(text, kElevationAnnotationCode);
  step([&] { text->Update(); });
  return text;
}

host::EntityPtr MakePoint(const host::DocumentPtr& doc, const host::Point3& p, double scale) {
  host::ResumeNext step;
  auto point = step.value([&] { return doc->ModelSpace()->InsertBlock(p, kElevationPointBlock, scale, scale, 1, 0); })
                   .value_or(nullptr);
  if (!point) return nullptr;
  step([&] { point->SetLayer("gcd"); });
  SetFeatureCode(point, kElevationPointCode);
  return point;
}

}  // namespace

host::EntityPtr MakeSpotHeight(const host::DocumentPtr& doc, const host::Point3& p, const InterpolationScale& scale) {
  auto annotation = MakeAnnotation(doc, p, scale.textHeight);
  auto point = MakePoint(doc, p, scale.blockScale);
  if (point) return point;
  host::ResumeNext step;
  if (annotation) step([&] { annotation->Delete(); });
  Prompt(doc, "图块gc200不存在，高程点没有生成！");
  return nullptr;
}

void InterpolateBetweenContours() {
  if (!host::ConnectPreamble({.showBox = true, .makeVisible = false})) return;
  auto doc = ActiveDocument();
  if (!doc) return;
  host::ResumeNext step;
  // A cancelled question counts as the empty answer: 1:500.
  const std::string answer =
      step.value(
              [&] { return doc->Utility().GetString(true, "输入绘图比例尺: (<1> 1:500 /<2> 1:1000 / <3> 1:2000):"); })
          .value_or("");
  // Nearest snap while the contours are picked; the user's snap comes back.
  shell::VariableGuard snap(doc);
  snap.Set("OSMODE", std::int32_t{512});
  const InterpolationScale scale = ScaleForAnswer(answer);
  for (;;) {
    const auto first = AskPoint(doc, "选择等高线:");
    if (!first) return;
    const auto second = AskPoint(doc, "选择相邻等高线:");
    if (!second) return;
    auto line = step.value([&] { return doc->ModelSpace()->AddLine(*first, *second); }).value_or(nullptr);
    const auto at = AskPoint(doc, "在线段间点一下:");
    if (line) step([&] { line->Delete(); });
    if (!at) return;
    MakeSpotHeight(doc, *at, scale);
  }
}

}  // namespace dravik::terrain
