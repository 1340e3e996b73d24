#include "settlement/balcony_notes.h"

#include <string>

#include "platform/basic_text.h"
#include "settlement/house_steps.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"

namespace dravik::settlement {

namespace basic = platform::basic;

namespace balcony {

bool IsNumberText(std::string_view text) {
  const std::string s = basic::Trim(text);
  for (int n = 1; n <= 11; ++n)
    if (s == std::to_string(n)) return true;
  return false;
}

bool IsStructureText(std::string_view text) {
  const std::string s = basic::Trim(text);
  return s == "砼" || s == "混" || s == "砖";
}

std::vector<double> SearchRectangle(const host::Point3& p) {
  return {p.x - 2.5, p.y - 0.5, 0, p.x - 2.5, p.y + 2, 0, p.x + 1, p.y + 2, 0, p.x + 1, p.y - 0.5, 0};
}

}  // namespace balcony

namespace {

// The texts crossing the number's rectangle, in the fresh set "text1"
// (the number itself is normally one of them).
host::Entities TextsAtLowerLeft(const host::Point3& lowerLeft) {
  auto set = shell::MaiMod::NewSelectionSet("text1");
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] {
        set->SelectByPolygon(host::SelectMode::CrossingPolygon, balcony::SearchRectangle(lowerLeft),
                             Filter(0, std::string("TEXT")));
      }))
    return {};
  return Items(set);
}

bool HoldsStructureText(const host::Entities& texts) {
  host::ResumeNext step;
  for (const auto& t : texts)
    if (balcony::IsStructureText(step.value([&] { return t->TextString(); }).value_or(""))) return true;
  return false;
}

// Sorts one number; false when it belongs on "z_jmd" but could not be
// moved there (the drawing lacks the layer, or it is locked).
bool SortOne(host::Document& doc, const host::EntityPtr& text) {
  host::ResumeNext step;
  const auto s = step.value([&] { return text->TextString(); });
  if (!s || !balcony::IsNumberText(*s)) return true;
  // The zoom comes first: the CAD's polygon selections see what is on screen.
  const auto box = ZoomToEntity(*text, 20);
  if (!box) return true;
  const host::Entities found = TextsAtLowerLeft(box->min);
  if (found.empty()) return true;
  if (found.size() >= 2 && HoldsStructureText(found)) {
    AddFlagLine(doc, box->min.x, box->min.y);
    return step([&] { text->SetLayer("z_jmd"); });
  }
  step([&] { text->SetLayer("LAY"); });
  return true;
}

// The closing line: a number that stayed where it was is said, not hidden
// behind a finished run.
std::string ClosingText(int unmoved) {
  if (unmoved == 0) return "程序已完成！";
  return "程序已完成，但有" + std::to_string(unmoved) +
         "个注记未能移入“z_jmd”图层（图层不存在或已锁定），已用标记线标出！";
}

}  // namespace

void SortBalconyNumbers() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  const host::Entities numbers = SelectOnScreen("text", Filter(0, std::string("TEXT"), 8, std::string("jmd")));
  {
    host::ResumeNext step;
    step([&] { doc->Layers().Add("LAY"); });
  }

  int unmoved = 0;
  for (const auto& text : numbers) {
    if (shell::MaiMod::EscAbort()) return;
    if (!SortOne(*doc, text)) ++unmoved;
  }

  Prompt(*doc, ClosingText(unmoved));
}

}  // namespace dravik::settlement
