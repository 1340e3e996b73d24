#include "editing/selection_commands.h"

#include "editing/editing_steps.h"
#include "platform/basic_text.h"
#include "shell/command_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_pickfirst.h"

namespace dravik::editing {

namespace basic = platform::basic;

namespace {

constexpr const char* kDone = "已完成选择!";

// On-screen selection of one entity type into "text", then the closing
// prompt: the selection stays in the set, ungripped.
void SelectTypeIntoText(const char* types) {
  auto doc = ConnectedDocumentOrNotice(kNoVisibleConnect);
  if (!doc) return;
  SelectOnScreenSet("text", Filter(0, std::string(types)));
  Prompt(doc, kDone);
}

}  // namespace

// ---------------------------------------------------------------------------
// 编  码
// ---------------------------------------------------------------------------

void SelectByCode() {
  auto doc = ConnectedDocumentOrNotice(kFullConnect);
  if (!doc) return;
  host::ResumeNext step;
  // Typed as it stands, blanks kept; only the emptiness test trims.
  std::string code =
      step.value([&] { return doc->Utility().GetString(true, "输入属性编码(回车选择实体):"); }).value_or("");
  if (basic::Trim(code).empty()) {
    // The picked entity's feature code, read as every command reads it:
    // from its "SOUTH" record when it carries both that and an old one.
    if (const auto picked = PickEntity(doc, "选择实体"))
      if (const auto own = shell::FeatureCode(picked)) code = *own;
  }
  if (const auto command = shell::MssxCommand(code)) Send(doc, *command);
}

// ---------------------------------------------------------------------------
// 多段线, 直  线, 图  块, 单  点
// ---------------------------------------------------------------------------

void SelectPolylines() { SelectTypeIntoText("polyline,lwpolyline"); }
void SelectLines() { SelectTypeIntoText("line"); }
void SelectBlocks() { SelectTypeIntoText("insert"); }
void SelectPoints() { SelectTypeIntoText("point"); }

// ---------------------------------------------------------------------------
// 文  字, 填  充
// ---------------------------------------------------------------------------

void SelectTexts() {
  auto doc = ConnectedDocumentOrNotice(kNoVisibleConnect);
  if (!doc) return;
  auto set = SelectOnScreenSet("text", Filter(0, std::string("text")));
  shell::MaiMod::PickfirstHandoff(doc, set);
  Prompt(doc, kDone);
}

void SelectHatches() {
  auto doc = ConnectedDocumentOrNotice(kQuietConnect);
  if (!doc) return;
  auto set = SelectOnScreenSet("text", Filter(0, std::string("hatch")));
  shell::MaiMod::PickfirstHandoff(doc, set);
}

// ---------------------------------------------------------------------------
// 颜  色
// ---------------------------------------------------------------------------

void SelectByColor() {
  auto doc = ConnectedDocumentOrNotice(kQuietConnect);
  if (!doc) return;
  const auto picked = PickEntity(doc, "选择实体颜色后选择实体:");
  if (!picked) return;  // a missed pick ends the command
  host::ResumeNext step;
  const auto color = step.value([&] { return picked->Color(); });
  if (!color) return;
  // The colour number as text: 256 ByLayer, 0 ByBlock.
  auto set = SelectOnScreenSet("text", Filter(62, basic::CStr(*color)));
  shell::MaiMod::PickfirstHandoff(doc, set);
}

// ---------------------------------------------------------------------------
// 图  层
// ---------------------------------------------------------------------------

std::string LayerReport(std::string_view layer, int count) {
  return "[" + std::string(layer) + "]选择指定图层中的实体已完成！" + std::to_string(count) + "个";
}

void SelectByLayer() {
  auto doc = ConnectedDocumentOrNotice(kFullConnect);
  if (!doc) return;
  host::ResumeNext step;
  const std::string layer = PickedLayer(doc, "选择图层:").value_or("");
  // The layer name matches only itself: characters such as "." or "#" in a
  // name are no wildcards here.
  auto set = SelectAllSet("text", Filter(8, shell::FilterLiteral(layer)));
  shell::MaiMod::PickfirstHandoff(doc, set);
  const int n = set ? step.value([&] { return set->Count(); }).value_or(0) : 0;
  Prompt(doc, LayerReport(layer, n));
}

// ---------------------------------------------------------------------------
// 按字符串
// ---------------------------------------------------------------------------

void SelectParcelsByString() {
  auto doc = ConnectedDocumentOrNotice(kNoVisibleConnect);
  if (!doc) return;
  host::ResumeNext step;
  const std::string s = step.value([&] { return doc->Utility().GetString(true, "包含字符串:"); }).value_or("");
  if (basic::Trim(s).empty()) return;
  // The typed text keeps its wildcard meaning: "*" in it matches anything.
  const host::SelectionFilter filter =
      shell::MaiMod::BuildFilter({std::int32_t{0}, std::string("LWPOLYLINE"), std::int32_t{8},
                                  std::string("独有宗地*,共有宗地*"), std::int32_t{1000}, "*" + s + "*"});
  auto set = SelectOnScreenSet("SS1", filter);
  for (const auto& e : Items(set)) step([&] { e->SetColor(1); });
}

}  // namespace dravik::editing
