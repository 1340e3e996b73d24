#include "drawing_tools/reserve_row.h"

#include "drawing_tools/drawing_inspection.h"
#include "drawing_tools/tool_steps.h"
#include "platform/basic_text.h"
#include "shell/command_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_pickfirst.h"

namespace dravik::drawing_tools {

namespace basic = platform::basic;

void GripCircles() {
  auto doc = ConnectedDocument(kConnect);
  if (!doc) return;
  Send(doc, "(vl-load-com)\r");
  auto set = SelectOnScreenSet("text", shell::MaiMod::BuildFilter({0, "circle"}));
  if (!set) return;
  host::ResumeNext step;
  step([&] { shell::MaiMod::SetPickFirst(set); });
  step([&] { set->Clear(); });
  step([&] { set->Delete(); });
}

void TogglePointDisplay() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  host::ResumeNext step;
  const auto mode = step.value([&] { return host::VarToDouble(doc->GetVariable("pdmode")); });
  if (!mode) return;
  if (*mode == 32) {
    Send(doc, "pdmode\r0\r");
    Send(doc, "pdsize\r1\r");
  } else if (*mode == 0) {
    Send(doc, "pdmode\r32\r");
    Send(doc, "pdsize\r4\r");
  }
}

void EraseWorkingHatches() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  auto set = SelectAllSet("text", shell::MaiMod::BuildFilter({0, "hatch", 8, "临时填充,构面层"}));
  host::ResumeNext step;
  if (CountOf(set) > 0) step([&] { set->Erase(); });
  Send(doc, "REDRAW ");
}

void BringLayerToFront() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  const auto layer = PickedLayer(doc, "只显该图层:");
  // The draw order takes the previous selection: only this one.
  if (!layer || CountOf(SelectLayer("text", *layer)) == 0) return;
  Send(doc, "DRAWorder\rP\r\rF\r");
}

void FindTexts() {
  auto doc = ConnectedDocument(kConnect);
  if (!doc) return;
  host::ResumeNext step;
  std::string wanted =
      basic::Trim(step.value([&] { return doc->Utility().GetString(true, "输入文字:[回车选择文字]"); }).value_or(""));
  if (wanted.empty()) {
    if (auto picked = PickEntity(doc, "选择文字:")) {
      if (step.value([&] { return picked->ObjectName(); }).value_or("") == "AcDbText")
        wanted = step.value([&] { return picked->TextString(); }).value_or("");
    }
  }
  // Nothing to look for: every empty text would be flagged.
  if (wanted.empty()) return;
  // Typed or picked, the text is looked for as itself: "1#楼" finds
  // "1#楼" and not "11楼", "A,1" finds "A,1".
  auto set = SelectAllSet("text", shell::MaiMod::BuildFilter({1, shell::FilterLiteral(wanted)}));
  const host::Entities found = Items(set);
  for (const auto& e : found) {
    // Only single-line texts are flagged; the others are passed over.
    if (step.value([&] { return e->ObjectName(); }).value_or("") != "AcDbText") continue;
    if (const auto p = step.value([&] { return e->InsertionPoint(); })) AddFlagLine(doc, p->x, p->y);
  }
  Prompt(doc, "已选择所有!共:" + std::to_string(CountOf(set)) + "个");
}

}  // namespace dravik::drawing_tools
