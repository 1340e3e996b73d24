#include "annotation/settlement_review.h"

#include "annotation/annotation_steps.h"
#include "platform/basic_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"

namespace dravik::annotation {

namespace basic = platform::basic;

std::string NormaliseReviewAnswer(const std::string& typed) {
  if (basic::Trim(typed).empty()) return "N";
  return basic::UCase(typed);
}

std::optional<std::string> HandOverLayer(const std::string& layer) {
  const std::string name = basic::UCase(basic::Trim(layer));
  if (name == "JMD") return "居注";
  if (name == "YZH") return "阳注";
  return std::nullopt;
}

namespace {

// The text goes to its annotation layer; a text on any other layer stays.
void HandOver(const host::EntityPtr& text) {
  host::ResumeNext step;
  const auto layer = step.value([&] { return text->Layer(); });
  if (!layer) return;
  if (const auto to = HandOverLayer(*layer)) step([&] { text->SetLayer(*to); });
}

// AutoCAD's MOVE started on the one text; it asks the user for the base
// point and the second point itself.
void StartMove(const host::DocumentPtr& doc, const host::EntityPtr& text) {
  host::ResumeNext step;
  step([&] { doc->SendCommand("move\r" + shell::MaiMod::HandentExpr(text) + "\r\r"); });
}

// The text shown to the user: blue, zoomed to, marked at the lower-left
// corner of its bounding box (z = 0).  Returns the marker (nullptr when it
// could not be made).
host::EntityPtr ShowText(const host::DocumentPtr& doc, const host::EntityPtr& text, host::Point3& corner) {
  host::ResumeNext step;
  host::Point3 lower, upper;
  if (step([&] { text->GetBoundingBox(lower, upper); })) corner = {lower.x, lower.y, 0};
  step([&] { text->SetColor(kReviewColor); });
  shell::ZoomAbout(corner, kReviewZoomHalf);
  auto marker = step.value([&] { return doc->ModelSpace()->AddCircle(corner, kMarkerRadius); });
  if (!marker || !*marker) return nullptr;
  step([&] { (*marker)->SetColor(kMarkerColor); });
  return *marker;
}

void Erase(const host::EntityPtr& entity) {
  if (!entity) return;
  host::ResumeNext step;
  step([&] { entity->Delete(); });
}

}  // namespace

void ReviewSettlementAnnotation() {
  // --- connect ---
  auto doc = ConnectedDocument();
  if (!doc) return;

  // --- the user picks texts on "jmd" and "yzh" ---
  const host::Entities texts =
      Items(SelectOnScreenSet(kTextSet, Filter(0, std::string("Text"), 8, std::string("jmd,yzh"))));

  // --- the two annotation layers exist from here on ---
  host::ResumeNext step;
  step([&] { doc->Layers().Add("居注"); });
  step([&] { doc->Layers().Add("阳注"); });

  // --- one text at a time ---
  host::Point3 corner;
  for (const auto& text : texts) {
    if (shell::MaiMod::EscAbort()) return;
    const host::EntityPtr marker = ShowText(doc, text, corner);
    const auto typed = step.value([&] { return doc->Utility().GetString(false, kReviewQuestion); });
    if (!typed) {
      // The question was cancelled: the text has no answer and is left as
      // it is; the review ends as the Esc poll ends it.
      Erase(marker);
      return;
    }
    const std::string answer = NormaliseReviewAnswer(*typed);
    if (answer == "D") {
      Erase(text);
      Erase(marker);
    } else if (answer == "M") {
      StartMove(doc, text);
      HandOver(text);
      Erase(marker);
    } else if (answer == "N") {
      HandOver(text);
      Erase(marker);
    } else if (answer == "Q") {
      Erase(marker);
      return;
    }
    // Any other answer leaves the text and its marker as they are.
  }
}

}  // namespace dravik::annotation
