#include "settlement/structure_texts.h"

#include <optional>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "settlement/house_steps.h"
#include "settlement/house_walk.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"

namespace dravik::settlement {

namespace basic = platform::basic;

namespace texts {

std::string LeadingCharacter(std::string_view text) { return basic::Left(basic::Trim(text), 1); }

}  // namespace texts

namespace {

void Interrupted() { platform::MsgBox(texts::kInterrupted, platform::Icon::Critical, platform::Buttons::Ok, "提示"); }

bool IsStructureCharacter(const std::string& c) { return c == "砼" || c == "混" || c == "砖"; }

std::string LeadingCharacterOf(const host::Entity& text) {
  host::ResumeNext step;
  return texts::LeadingCharacter(step.value([&] { return text.TextString(); }).value_or(""));
}

// The yellow circle on layer "0" that marks the text in question.
host::EntityPtr AddMarkerCircle(host::Document& doc, const host::Entity& text) {
  host::ResumeNext step;
  const auto at = step.value([&] { return text.InsertionPoint(); });
  if (!at) return nullptr;
  auto circle = step.value([&] { return doc.ModelSpace()->AddCircle({at->x, at->y, 0}, 0.15); });
  if (!circle || !*circle) return nullptr;
  step([&] { (*circle)->SetColor(2); });
  step([&] { (*circle)->SetLayer("0"); });
  step([&] { (*circle)->Update(); });
  return *circle;
}

enum class Wanted { Yes, No, Cancelled };

// Enter, "Y" or "y" is yes, "N" or "n" no; any other answer is asked again
// (the question offers only these two).
Wanted AskWanted(host::Document& doc) {
  for (;;) {
    const auto answer = Ask(doc, texts::kWantedQuestion);
    if (!answer) return Wanted::Cancelled;
    if (answer->empty() || *answer == "Y" || *answer == "y") return Wanted::Yes;
    if (*answer == "N" || *answer == "n") return Wanted::No;
  }
}

// One structure text's question; false when the user cancelled it, which
// ends the command with the text as it was.
bool ConfirmOne(host::Document& doc, const host::EntityPtr& text) {
  host::ResumeNext step;
  const host::EntityPtr circle = AddMarkerCircle(doc, *text);
  const auto box = ZoomToEntity(*text, 20);
  const auto kept = step.value([&] { return text->Color(); });
  step([&] { text->SetColor(1); });

  const Wanted wanted = AskWanted(doc);
  if (wanted == Wanted::Yes) {
    step([&] { text->SetLayer("Z_jmd"); });
    step([&] { text->SetColor(7); });
  } else if (kept) {
    step([&] { text->SetColor(*kept); });
  }
  if (wanted == Wanted::No && box) AddFlagLine(doc, box->min.x, box->min.y);
  if (circle) step([&] { circle->Delete(); });
  return wanted != Wanted::Cancelled;
}

}  // namespace

// Structure texts found on the settlement layer are confirmed one by one:
// the wanted ones join their houses on the finished-house layer.
void ConfirmStructureTexts() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  const host::Entities picked = SelectOnScreen("text", Filter(0, std::string("Text"), 8, std::string("JMD")));
  int count = 0;

  for (const auto& text : picked) {
    if (shell::MaiMod::EscAbort()) return Interrupted();
    if (!IsStructureCharacter(LeadingCharacterOf(*text))) continue;
    if (!ConfirmOne(*doc, text)) return Interrupted();
    ++count;
  }

  Prompt(*doc, walk::EndText(count));
}

// Texts beginning with "建" mark houses still to be coded "141300"; each is
// shown and flagged so that none is missed.
void FindBuildingCharacter() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  const host::Entities picked = SelectOnScreen("text", Filter(0, std::string("Text")));
  int count = 0;

  for (const auto& text : picked) {
    if (shell::MaiMod::EscAbort()) return Interrupted();
    if (LeadingCharacterOf(*text) != "建") continue;
    const auto box = ZoomToEntity(*text, 20);
    if (box) AddFlagLine(*doc, box->min.x, box->min.y);
    ++count;
  }

  Prompt(*doc, walk::EndText(count));
}

}  // namespace dravik::settlement
