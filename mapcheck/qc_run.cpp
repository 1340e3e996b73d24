#include "mapcheck/qc_run.h"

#include "mapcheck/mapcheck_steps.h"
#include "mapcheck/window_link.h"
#include "platform/basic_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::mapcheck {

namespace basic = platform::basic;

// clang-format off
const std::array<LayerMove, 8> kLayerMoves = {{
    {"lab,lae,laf,lafi,lafn,lal,lawi,lay,lan", "jmd", "正在处理图层......"},
    {"lar,lat", "dlss", "处理DLSS层"},
    {"lad,lak", "dmtz", "处理DMTZ层"},
    {"ladl,lahp", "zbtz", "处理ZBTZ层"},
    {"las", "sxss", "处理SXSS层"},
    {"lacp", "kzd", "处理KZD层"},
    {"laheight", "gcd", "处理GCD层"},
    {"laj", "jzd", "处理JZD层"},
}};

const std::array<LinetypeCode, 6> kLinetypeCodes = {{
    {"10421", "204201", "处理陡坎线无属性状态..."},
    {"10422", "204202", "处理加固坎无属性状态..."},
    {"444", "144400", "处理栏杆无属性状态..."},
    {"445", "144500", "处理篱笆无属性状态..."},
    {"447", "144700", "处理铁丝网无属性状态..."},
    {"8352", "183501", "处理干沟无属性状态..."},
}};
// clang-format on

namespace {

constexpr double kVegetationBoundaryCodes[] = {211300, 211100, 211200, 211400, 212100, 212500,
                                               213100, 213201, 213500, 214100, 213901, 172001};

constexpr const char* kNameEndings[] = {"厂", "村", "司", "会", "场"};

}  // namespace

NameTextRule ClassifyNameText(std::string_view text) {
  const std::string t = basic::Trim(text);
  const long n = basic::Len(t);
  if (n == 0) return NameTextRule::Leave;
  const std::string last = basic::Right(t, 1);
  if (n >= 3)
    for (const char* ending : kNameEndings)
      if (last == ending) return NameTextRule::SetSize;
  if (n < 4 || t == "土地已平整") return NameTextRule::Leave;
  // Every character outside ASCII qualifies; of ASCII only the codes below
  // 47 (punctuation such as "." and ")"), not letters, digits or "/".
  const auto first = static_cast<unsigned char>(last[0]);
  return (first >= 0x80 || first < 47) ? NameTextRule::Ask : NameTextRule::Leave;
}

bool IsVegetationBoundaryCode(std::string_view code) {
  const auto value = basic::ParseNumber(code);
  if (!value) return false;
  for (double c : kVegetationBoundaryCodes)
    if (*value == c) return true;
  return false;
}

AssistDirection AssistDirectionFor(std::string_view answer) {
  if (answer == "1") return {"Zbtz,gxyz", "ASSIST"};
  if (answer == "2") return {"Assist", "ZBTZ"};
  return {};
}

std::string ContourCode(int color) { return color == 3 ? "201102" : "201101"; }

// ---------------------------------------------------------------------------
// assistfz
// ---------------------------------------------------------------------------

bool assistfz() {
  if (!host::ConnectPreamble({.makeVisible = false})) return false;
  // From here every failing step is skipped and the step goes on.
  auto doc = ActiveDocument();
  if (!doc) return true;
  host::ResumeNext step;
  Prompt(doc, "[植被填充层处理]\r\n");
  const std::string answer =
      step.value([&] { return doc->Utility().GetString(true, "<1>.将植被边界线放入Assist图层<2>.还原:"); })
          .value_or("");
  const AssistDirection direction = AssistDirectionFor(answer);

  host::Entities lines;
  if (direction.layers.empty()) {
    shell::MaiMod::NewSelectionSet("text");  // no layer matches: nothing is taken
  } else {
    host::ShowCadWindow({.makeVisible = false, .maximise = false});
    lines = SelectAll("text", Filter(8, direction.layers, 0, std::string("LWPOLYLINE")));
  }

  LoopProgress progress(static_cast<int>(lines.size()));
  for (const auto& line : lines) {
    const auto code = FeatureCode(line);
    if (code && IsVegetationBoundaryCode(*code))
      step([&] {
        line->SetLayer(direction.target);
        line->Update();
      });
    progress.Step();
  }
  Prompt(doc, "OK！finish。");
  return true;
}

// ---------------------------------------------------------------------------
// mapsxws
// ---------------------------------------------------------------------------

namespace {

// One linetype rule: every entity drawn with that linetype of its own gets
// the code (no screen update).
void CompleteByLinetype(const host::DocumentPtr& doc, const LinetypeCode& rule, bool first) {
  const host::Entities found = SelectAll("text", Filter(6, std::string(rule.linetype)));
  if (first) Prompt(doc, "[地形图属性完善]\r\n");
  Prompt(doc, std::string(rule.prompt) + "\r\n");
  host::ResumeNext step;
  LoopProgress progress(static_cast<int>(found.size()));
  for (const auto& e : found) {
    SetFeatureCode(e, rule.code);
    progress.Step();
  }
}

// The contour rule, last: everything on "dgx" gets a contour code by its
// own colour.
void CompleteContours(const host::DocumentPtr& doc) {
  const host::Entities found = SelectAll("text", Filter(8, std::string("dgx")));
  Prompt(doc, "处理等高线无属性状态...\r\n");
  host::ResumeNext step;
  LoopProgress progress(static_cast<int>(found.size()));
  for (const auto& e : found) {
    step([&] {
      const int color = e->Color();
      SetFeatureCode(e, ContourCode(color));
      e->Update();
    });
    progress.Step();
  }
}

}  // namespace

bool mapsxws() {
  if (!host::ConnectPreamble({.makeVisible = false})) return false;
  auto doc = ActiveDocument();
  if (!doc) return true;
  host::ResumeNext step;
  step([&] { doc->SelectionSets().Item("text")->Delete(); });
  for (std::size_t i = 0; i < kLinetypeCodes.size(); ++i) CompleteByLinetype(doc, kLinetypeCodes[i], i == 0);
  CompleteContours(doc);
  Prompt(doc, "OK！已恢复以上地物所丢失的属性。");
  return true;
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

namespace {

// Moves every entity of the row's layers onto the row's target layer; the
// target layer is not created, so an entity whose target is missing stays.
void MoveRawLayer(const host::DocumentPtr& doc, const LayerMove& row) {
  const host::Entities found = SelectAll("text", Filter(8, std::string(row.layers)));
  Prompt(doc, std::string(row.prompt) + "\r\n");
  host::ResumeNext step;
  LoopProgress progress(static_cast<int>(found.size()));
  for (const auto& e : found) {
    step([&] {
      e->SetLayer(row.target);
      e->Update();
    });
    progress.Step();
  }
}

void EraseSinglePoints(const host::DocumentPtr& doc) {
  Prompt(doc, "删除单点......\r\n");
  const host::Entities points = SelectAll("text", Filter(0, std::string("point")));
  host::ResumeNext step;
  LoopProgress progress(static_cast<int>(points.size()));
  for (const auto& p : points) {
    step([&] { p->Delete(); });
    progress.Step();
  }
}

void PurgeDrawing(const host::DocumentPtr& doc) {
  Prompt(doc, "正在处理图形垃圾(空图层、块)\r\n");
  host::ResumeNext step;
  step([&] { doc->PurgeAll(); });
}

void SetNameTextSize(const host::EntityPtr& text) {
  host::ResumeNext step;
  step([&] {
    text->SetScaleFactor(kNameTextWidth);
    text->SetHeight(kNameTextHeight);
    text->Update();
  });
}

// Village, factory and similar names on "zj": set without asking (rule A)
// or after the user's Y (rule B).
void SizeNameTexts(const host::DocumentPtr& doc) {
  const host::Entities texts = SelectAll("text", Filter(0, std::string("text"), 8, std::string("zj")));
  Prompt(doc, "[处理村名、厂名注记大小]\r\n");
  host::ResumeNext step;
  LoopProgress progress(static_cast<int>(texts.size()));
  for (const auto& text : texts) {
    const auto s = step.value([&] { return text->TextString(); });
    if (s) {
      switch (ClassifyNameText(*s)) {
        case NameTextRule::SetSize:
          Prompt(doc, "处理[厂名/村名]:" + *s + "\r\n");
          SetNameTextSize(text);
          break;
        case NameTextRule::Ask: {
          // A cancelled question is no "Y": the text stays as it is.
          const std::string answer =
              step.value(
                      [&] { return doc->Utility().GetString(false, "是否将[" + *s + "]更改为高1.75、宽1.0Y/N/<N>"); })
                  .value_or("");
          if (basic::UCase(answer) == "Y") SetNameTextSize(text);
          break;
        }
        case NameTextRule::Leave:
          break;
      }
    }
    progress.Step();
  }
}

}  // namespace

void QualityControlRun() {
  // Without a CAD the first step has shown the not-running box; the run
  // ends there instead of showing it twice more.
  if (!assistfz()) return;
  if (!mapsxws()) return;

  // From here on every failing step is skipped and the run goes on.
  auto doc = ConnectedDocument({.makeVisible = false});
  if (!doc) return;
  shell::MaiMod::NewSelectionSet("text");
  host::ShowCadWindow({.makeVisible = false});

  for (const LayerMove& row : kLayerMoves) MoveRawLayer(doc, row);
  EraseSinglePoints(doc);
  PurgeDrawing(doc);
  SizeNameTexts(doc);
  Prompt(doc, "\r操作结束。");
}

}  // namespace dravik::mapcheck
