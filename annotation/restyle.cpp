#include "annotation/restyle.h"

#include <cmath>

#include "annotation/annotation_steps.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"

namespace dravik::annotation {

const std::array<AnnotationClassStyle, kStyleClassCount>& AnnotationClassStyles() {
  // clang-format off
  static const std::array<AnnotationClassStyle, kStyleClassCount> table = {{
      {"县级政府驻地'开发区",           1,  240, 2175, 1.6,  1,   "等线体", 0,   4, std::nullopt},
      {"镇'国有农场'林场'养殖场",       1, 2400, 2655, 1.5,  1,   "等线体", 0,   4, std::nullopt},
      {"行政村",                         1, 5130,  855, 1.25, 1,   "等线体", 0,   4, std::nullopt},
      {"村庄",                           1, 6480,  735, 1.5,  1,   "仿宋体", 0,   4, std::nullopt},
      {"政府机关",                       2,  240, 1095, 1.5,  1,   "宋体",   0,   4, std::nullopt},
      {"企'事业'工矿'农场",             2, 2400, 2175, 1.25, 1,   "宋体",   0,   4, std::nullopt},
      {"高层建筑'居住小区'公共设施",    2, 4920, 2655, 1.3,  1,   "宋体",   0,   4, std::nullopt},
      {"江'河'运河'渠'湖'水库等",       3,  240, 2415, 1.25, 1,   "宋体",   -15, 4, std::nullopt},
      {"山名'山梁'高地",                3, 3000, 1575, 1.25, 0.8, "等线体", 0,   4, std::nullopt},
      {"铁路'高速公路'国道'快速路",     3, 4920, 2655, 1.5,  1,   "等线体", 0,   4, std::nullopt},
      {"省'县'乡公路'主干道'轻轨",      4,  240, 2655, 1.25, 1,   "等线体", 0,   4, std::nullopt},
      {"次干道'步行街",                 4, 3000, 1575, 1.5,  1,   "HZ",     0,   4, std::nullopt},
      {"支道'内部路",                   4, 4920, 1335, 1.3,  1,   "HZ",     0,   4, std::nullopt},
      {"桥梁名称",                       4, 6480, 1095, 1.3,  1,   "HZ",     0,   4, std::nullopt},
      {"高速'国道编号",                 5,  240, 1575, 1.75, 1,   "等线体", 0,   std::nullopt, 1.5},
      {"省道编号",                       5, 1800, 1095, 1.3,  1,   "等线体", 0,   std::nullopt, 1.3},
      {"专用'县'乡及其他公路",          5, 3000, 2175, 1.2,  1,   "等线体", 0,   std::nullopt, 1.0},
  }};
  // clang-format on
  return table;
}

bool RequiredStyleMissing(const std::vector<std::string>& styleNames) {
  for (const char* required : kRequiredTextStyles) {
    bool found = false;
    for (const auto& name : styleNames) found = found || name == required;
    if (!found) return true;
  }
  return false;
}

double SlantRadians(double degrees) { return degrees * 3.1415926 / 180; }

std::string RoadGradeText(std::optional<double> grade) {
  static const char* const kCircled[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨"};
  if (!grade) return {};
  for (int g = 1; g <= 9; ++g)
    if (*grade == g) return kCircled[g - 1];
  return {};
}

namespace {

// The names of the drawing's text styles, by index; a name that cannot be
// read is left out.
std::vector<std::string> TextStyleNames(const host::DocumentPtr& doc) {
  host::ResumeNext step;
  std::vector<std::string> names;
  const int n = step.value([&] { return doc->TextStyles().Count(); }).value_or(0);
  for (int i = 0; i < n; ++i)
    if (auto name = step.value([&] { return doc->TextStyles().Item(i)->Name(); })) names.push_back(*name);
  return names;
}

// Sends the CASS environment command when a required style is missing; it
// is not waited for and the styles are not looked at again.
void EnsureCassStyles(const host::DocumentPtr& doc) {
  if (!RequiredStyleMissing(TextStyleNames(doc))) return;
  host::ResumeNext step;
  step([&] { doc->SendCommand(kCassEnvironmentCommand); });
}

// One text restyled; each property skipped on its own when refused (a
// style still missing leaves the old style with the new size).
void ApplyStyle(const host::EntityPtr& text, const AnnotationClassStyle& row) {
  host::ResumeNext step;
  step([&] { text->SetHeight(row.height); });
  step([&] { text->SetScaleFactor(row.widthFactor); });
  step([&] { text->SetStyleName(row.style); });
  step([&] { text->SetObliqueAngle(SlantRadians(row.slantDegrees)); });
  if (row.color) step([&] { text->SetColor(*row.color); });
  step([&] { text->Update(); });
}

}  // namespace

void RoadGradeSymbol(const host::DocumentPtr& doc, double symbolHeight) {
  host::ResumeNext step;
  const auto grade = step.value([&] { return doc->Utility().GetReal("\r\n公路等级:"); });
  const auto at = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "\r\n注记的位置:"); });
  const std::string symbol = RoadGradeText(grade);
  // No position, or a grade without a circled digit: nothing to place (an
  // empty text would only be an invisible entity left in the map).
  if (!at || symbol.empty()) return;
  auto text = step.value([&] { return doc->ModelSpace()->AddText(symbol, *at, symbolHeight); });
  if (!text || !*text) return;
  const host::EntityPtr t = *text;
  step([&] { t->SetAlignment(host::Alignment::MiddleCenter); });
  step([&] { t->SetTextAlignmentPoint({at->x, at->y, 0}); });
  step([&] { t->SetScaleFactor(1); });
  step([&] { t->SetStyleName("等线体"); });
}

void RestyleAnnotationByClass(std::optional<int> option) {
  // --- connect ---
  auto doc = ConnectedDocument();
  if (!doc) return;

  // --- the CASS text styles, before the selection ---
  EnsureCassStyles(doc);

  // --- the user picks single-line texts ---
  const host::SelectionSetPtr set = SelectOnScreenSet(kTextSet, Filter(0, std::string("text")));
  if (CountOf(set) == 0) {
    // The set stays in the drawing on this path.
    Prompt(doc, "没有选择的文字");
    return;
  }

  // --- the selected class, if any ---
  if (option && *option >= 0 && *option < kStyleClassCount) {
    const AnnotationClassStyle& row = AnnotationClassStyles()[*option];
    const host::Entities texts = Items(set);
    shell::LoopProgress progress(texts.size());
    for (const auto& text : texts) {
      ApplyStyle(text, row);
      progress.Step();
    }
    if (row.gradeSymbolHeight) RoadGradeSymbol(doc, *row.gradeSymbolHeight);
    Prompt(doc, "共处理完成");
  }

  host::ResumeNext step;
  step([&] { set->Delete(); });
}

}  // namespace dravik::annotation
