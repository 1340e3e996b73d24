#include "annotation/fixed_labels.h"

#include "annotation/annotation_steps.h"
#include "platform/basic_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::annotation {

const std::array<FixedLabel, kFixedLabelCount>& FixedLabelTable() {
  // clang-format off
  static const std::array<FixedLabel, kFixedLabelCount> table = {{
      {"门牌",       "请入门牌:", 0.8, 3,            "141101-2", "属性赋于141101-2,请旋转文字。", false},
      {"飘楼",       "请入飘楼:", 1.0, std::nullopt, "141101-3", "属性赋于141101-3",              false},
      {"荔",         nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
      {"荔（幼）",   nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         true},
      {"龙眼",       nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
      {"龙眼（幼）", nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         true},
      {"芒",         nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
      {"松",         nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
      {"杉",         nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
      {"桉",         nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
      {"桔",         nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
      {"水浮莲",     nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
      {"地砖",       nullptr,     1.5, std::nullopt, nullptr,    nullptr,                         false},
  }};
  // clang-format on
  return table;
}

double LabelScaleFactor(double userr1) { return (userr1 == 0 ? 500 : userr1) / 500; }

std::string NumberText(double value) { return platform::basic::CStr(value); }

namespace {

// The connect step without its visibility step and without its box: a
// missing CAD ends the click silently.
host::DocumentPtr ConnectQuietly() {
  host::ConnectForm form;
  form.showBox = false;
  form.makeVisible = false;
  host::ConnectPreamble(form);
  if (!host::AcadApp()) host::Raise(host::kNoApplication, "AutoCAD");
  return host::AcadApp()->ActiveDocument();
}

// "HZ" added (or found) and made the drawing's active text style: the
// style of every new text, so of the label too.
void ActivateLabelStyle(const host::DocumentPtr& doc) {
  const host::TextStylePtr style = doc->TextStyles().Add(kLabelStyle);
  doc->SetVariable("TEXTSTYLE", style->Name());
}

}  // namespace

void PlaceFixedLabel(int index) {
  if (index < 0 || index >= kFixedLabelCount) return;
  const FixedLabel& row = FixedLabelTable()[index];

  // --- connect, scale, style: before any question ---
  const host::DocumentPtr doc = ConnectQuietly();
  const double k = LabelScaleFactor(host::VarToDouble(doc->GetVariable("userr1")));
  ActivateLabelStyle(doc);

  // --- the number (house numbers, overhangs), then the position ---
  host::Utility& util = doc->Utility();
  const std::string string =
      row.asks ? NumberText(util.GetReal(std::string("\r\n") + row.asks)) : std::string(row.caption);
  const host::Point3 p = util.GetPoint(std::nullopt, "\r\n注记的位置:");

  // --- the text, middle-centred at the point on z = 0 ---
  const host::EntityPtr text = doc->ModelSpace()->AddText(string, p, row.heightFactor * k);
  if (row.color) text->SetColor(*row.color);
  text->SetAlignment(host::Alignment::MiddleCenter);
  text->SetTextAlignmentPoint({p.x, p.y, 0});
  if (row.featureCode) {
    shell::SetFeatureCode(text, row.featureCode);
    doc->Utility().Prompt(row.message);
  }
  text->SetLayer(kLabelLayer);
  text->Update();
}

}  // namespace dravik::annotation
