#include "editing/wipeouts.h"

#include "editing/editing_steps.h"
#include "platform/basic_text.h"
#include "shell/command_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"

namespace dravik::editing {

namespace basic = platform::basic;

namespace {

std::vector<double> Corners(const Box& b) {
  return {b.min.x, b.min.y, 0, b.max.x, b.min.y, 0, b.max.x, b.max.y, 0, b.min.x, b.max.y, 0};
}

std::string CornerEntry(double x, double y) { return basic::CStr(x) + "," + basic::CStr(y) + "\r"; }

// The text's box grown by the margin on every side: a closed rectangle
// through the box's corners, offset outwards, and the copy's box.  The
// temporary rectangle and its copy are deleted again.  A box without width
// or height makes no copy; its growth is then taken directly.
Box WipeoutBox(const host::BlockPtr& ms, const Box& text) {
  const Box grown{{text.min.x - kWipeoutMargin, text.min.y - kWipeoutMargin, 0},
                  {text.max.x + kWipeoutMargin, text.max.y + kWipeoutMargin, 0}};
  host::ResumeNext step;
  auto rect = step.value([&] { return ms->AddPolyline(Corners(text)); });
  if (!rect || !*rect) return grown;
  step([&] { (*rect)->SetClosed(true); });
  step([&] { (*rect)->Update(); });
  // Only the copies the offset made are taken, never another entity.
  const host::Entities copies = step.value([&] { return (*rect)->Offset(kWipeoutMargin); }).value_or(host::Entities{});
  step([&] { (*rect)->Delete(); });
  std::optional<Box> copyBox;
  for (const auto& copy : copies) {
    if (!copyBox) copyBox = BoundingBox(copy);
    step([&] { copy->Delete(); });
  }
  return copyBox ? *copyBox : grown;
}

}  // namespace

std::string WipeoutCommand(const host::Point3& lower, const host::Point3& upper) {
  return "wipeout\r" + CornerEntry(lower.x, lower.y) + CornerEntry(upper.x, lower.y) + CornerEntry(upper.x, upper.y) +
         CornerEntry(lower.x, upper.y) + "\r";
}

double NoteScale(double userr1) {
  const double k = userr1 / 500;
  return k == 0 ? 1 : k;
}

// ---------------------------------------------------------------------------
// 文字遮盖[多个]
// ---------------------------------------------------------------------------

void WipeoutBehindTexts() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  auto set = SelectOnScreenSet("SS1", shell::MaiMod::BuildFilter({std::int32_t{0}, std::string("text")}));
  Send(doc, "wipeout\rf\roff\r");
  host::ResumeNext step;
  auto ms = step.value([&] { return doc->ModelSpace(); });
  if (ms) {
    for (const auto& text : Items(set)) {
      const auto box = BoundingBox(text);
      if (!box) continue;
      shell::ZoomAbout(box->min, 10);
      const Box wipe = WipeoutBox(*ms, *box);
      Send(doc, WipeoutCommand(wipe.min, wipe.max));
    }
  }
  // The selected texts, the previous selection, in front of the wipeouts.
  // (The texts are not erased and brought back by undo to put them on top:
  // a text must never depend on undo to survive.)
  Send(doc, "DRAWorder\rP\r\rF\r");
  Prompt(doc, "程序已完成！");
}

// ---------------------------------------------------------------------------
// 删除个别消隐, 删除全部消隐
// ---------------------------------------------------------------------------

void ErasePickedWipeouts() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  Send(doc, "wipeout\rf\ron\r");
  auto set = SelectOnScreenSet("SS1");
  host::ResumeNext step;
  if (set) step([&] { set->Erase(); });
  Send(doc, "wipeout\rf\roff\r");
  Prompt(doc, "删除消隐成功！");
}

void EraseAllWipeouts() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  auto set = SelectAllSet("SS1", shell::MaiMod::BuildFilter({std::int32_t{0}, std::string("WIPEOUT")}));
  host::ResumeNext step;
  if (set) step([&] { set->Erase(); });
  Prompt(doc, "删除所有消隐成功！");
}

// ---------------------------------------------------------------------------
// 手工处理注记
// ---------------------------------------------------------------------------

void MoveCrowdedNotes() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  host::ResumeNext step;
  const std::string layer = basic::Trim(PickedLayer(doc, "请选择注记所在图层:").value_or(""));
  // The layer name matches only itself in the filter.
  auto texts = SelectOnScreenSet("text", shell::MaiMod::BuildFilter({std::int32_t{0}, std::string("TEXT"),
                                                                     std::int32_t{8}, shell::FilterLiteral(layer)}));
  auto around = shell::MaiMod::NewSelectionSet("text1");
  const double k = NoteScale(step.value([&] { return host::VarToDouble(doc->GetVariable("userr1")); }).value_or(0.0));
  for (const auto& text : Items(texts)) {
    if (shell::MaiMod::EscAbort()) return;  // moves already made stay
    if (around) step([&] { around->Clear(); });
    const auto box = BoundingBox(text);
    if (!box || !around) continue;
    shell::ZoomAbout(box->min, 20 * k);
    // Everything of any kind and layer in or across the box, the text itself included.
    step([&] { around->SelectByPolygon(host::SelectMode::CrossingPolygon, Corners(*box)); });
    if (step.value([&] { return around->Count(); }).value_or(0) < 2) continue;
    if (const auto name = step.value([&] { return shell::MaiMod::HandentExpr(text); }))
      Send(doc, "move\r" + *name + "\r\r");
  }
  Prompt(doc, "程序已完成！");
}

}  // namespace dravik::editing
