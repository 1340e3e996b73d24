#include "editing/text_modification.h"

#include <functional>

#include "editing/editing_steps.h"
#include "platform/basic_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::editing {

namespace basic = platform::basic;

namespace {

// How one option ended: its changes made (the count is shown and the
// keyword question comes again), or its answer ended the whole loop.
enum class Outcome { Counted, Silent, EndLoop };

using Texts = host::Entities;

// A number answered at GetReal, kept as a single-precision value; nullopt
// for an empty or cancelled answer and for 0.
std::optional<double> AskSingle(host::Utility& u, const char* prompt) {
  host::ResumeNext step;
  const auto v = step.value([&] { return u.GetReal(prompt); });
  if (!v) return std::nullopt;
  const double single = basic::CSng(*v);
  if (single == 0) return std::nullopt;
  return single;
}

// Degrees typed as text; nullopt when empty, cancelled, not a number, or 0.
std::optional<double> AskDegrees(host::Utility& u, const char* prompt) {
  host::ResumeNext step;
  const auto s = step.value([&] { return u.GetString(false, prompt); });
  if (!s) return std::nullopt;
  const auto v = basic::ParseSingle(*s);
  if (!v || *v == 0) return std::nullopt;
  return *v;
}

// Applies the change to every text in set order; each text a change was
// made on (or tried on) is counted and updated.
int Apply(const Texts& texts, const std::function<bool(const host::EntityPtr&)>& change) {
  host::ResumeNext step;
  int n = 0;
  for (const auto& t : texts) {
    if (!change(t)) continue;
    ++n;
    step([&] { t->Update(); });
  }
  return n;
}

Outcome RunOption(const std::string& keyword, host::Utility& u, const Texts& texts, int& n) {
  host::ResumeNext step;
  if (keyword == "Height" || keyword == "Width") {
    const bool height = keyword == "Height";
    const auto v = AskSingle(u, height ? "输入文字的高度:" : "输入文字的宽度:");
    if (!v) return Outcome::EndLoop;
    // A value the CAD refuses for a text leaves it as it was; it still counts.
    n = Apply(texts, [&](const host::EntityPtr& t) {
      step([&] { height ? t->SetHeight(*v) : t->SetScaleFactor(*v); });
      return true;
    });
    return Outcome::Counted;
  }
  if (keyword == "Style") {
    const std::string style = step.value([&] { return u.GetString(true, "输入转换后字体名:"); }).value_or("");
    if (basic::Trim(style).empty()) return Outcome::EndLoop;
    n = Apply(texts, [&](const host::EntityPtr& t) {
      const auto current = step.value([&] { return t->StyleName(); });
      if (current && *current == style) return false;
      step([&] { t->SetStyleName(style); });
      return true;
    });
    return Outcome::Counted;
  }
  if (keyword == "Rotate" || keyword == "ObliqueAngle") {
    const bool rotate = keyword == "Rotate";
    const auto degrees = AskDegrees(u, rotate ? "字体旋转角度( +为逆/-为顺时针旋转):" : "字体倾斜角度:");
    if (!degrees) return Outcome::EndLoop;
    const double angle = TextAngle(*degrees);
    n = Apply(texts, [&](const host::EntityPtr& t) {
      step([&] { rotate ? t->SetRotation(angle) : t->SetObliqueAngle(angle); });
      return true;
    });
    return Outcome::Counted;
  }
  if (keyword == "Change") {
    // A cancelled question changes nothing and asks for a keyword again.
    const auto from = step.value([&] { return u.GetString(true, "输入要替换的文字:"); });
    if (!from) return Outcome::Silent;
    const auto to = step.value([&] { return u.GetString(true, "输入替换后的文字:"); });
    if (!to) return Outcome::Silent;
    n = Apply(texts, [&](const host::EntityPtr& t) {
      const auto current = step.value([&] { return t->TextString(); });
      if (!current || *current != *from) return false;
      step([&] { t->SetTextString(*to); });
      return true;
    });
    return Outcome::Counted;
  }
  if (keyword == "Insert") {
    for (const auto& t : texts) step([&] { t->SetAlignment(host::Alignment::MiddleCenter); });
    return Outcome::Silent;
  }
  return Outcome::Silent;  // "Exit": the question comes again
}

}  // namespace

double TextAngle(double degrees) { return degrees * 3.1415926 / 180; }

std::string CountMessage(int n) { return "共处理" + std::to_string(n) + "个"; }

void ModifyTexts() {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  auto set = SelectOnScreenSet("SS1", shell::MaiMod::BuildFilter({std::int32_t{0}, std::string("text")}));
  const Texts texts = Items(set);
  if (texts.empty()) {
    Prompt(doc, "没有选择的文字");
    return;
  }
  host::ResumeNext step;
  host::Utility& u = doc->Utility();
  std::string keyword;  // Esc at the question keeps the last one
  for (;;) {
    int n = 0;
    step([&] { u.InitializeUserInput(0, kTextKeywords); });
    step([&] { keyword = u.GetKeyword(kTextKeywordQuestion); });
    if (keyword.empty()) break;
    const Outcome outcome = RunOption(keyword, u, texts, n);
    if (outcome == Outcome::EndLoop) break;
    if (outcome == Outcome::Counted) Prompt(doc, CountMessage(n));
  }
  if (set) step([&] { set->Delete(); });
}

}  // namespace dravik::editing
