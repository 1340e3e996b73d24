#include "settlement/house_walk.h"

#include <array>

#include "platform/basic_text.h"
#include "settlement/cass_commands.h"
#include "settlement/house_steps.h"
#include "shell/host/error.h"

namespace dravik::settlement {

namespace basic = platform::basic;

namespace {

// Layers of the walks; the CAD compares layer names without case, so "LAP"
// made at the start and "lap" written later are one layer.
constexpr const char* kLapLayer = "lap";
constexpr const char* kFinishedLayer = "Z_jmd";
constexpr const char* kWallLayer = "WQ";
constexpr const char* kSetAsideLayer = "Tempobj";
constexpr const char* kContinuous = "CONTINUOUS";
constexpr const char* kHighlightLinetype = "X5";
constexpr double kHighlightWidth = 0.05;

// The coded answers of the house-by-house processing: each gives the
// outline a code, a layer and a colour, with width 0 and a linetype.
struct CodedAnswer {
  char answer;
  const char* code;
  const char* linetype;
  const char* layer;
  int color;
};
constexpr std::array<CodedAnswer, 9> kCodedAnswers{{
    {'J', "141200", kContinuous, kFinishedLayer, 7},
    {'Y', "140001", kHighlightLinetype, kFinishedLayer, 7},
    {'T', "141101", kContinuous, kFinishedLayer, 7},
    {'H', "141101", kContinuous, kFinishedLayer, 7},
    {'Z', "141101", kContinuous, kFinishedLayer, 7},
    {'W', "144301", kContinuous, kWallLayer, 3},
    {'B', "141300", kContinuous, kFinishedLayer, 7},
    {'P', "141500", kContinuous, kFinishedLayer, 7},
    {'K', "141400", kContinuous, kFinishedLayer, 7},
}};

void Close(host::Entity& outline) {
  host::ResumeNext step;
  step([&] { outline.SetClosed(true); });
  step([&] { outline.SetConstantWidth(0); });
  step([&] { outline.SetLinetype(kContinuous); });
}

void MoveToLap(host::Entity& outline) {
  host::ResumeNext step;
  step([&] { outline.SetLayer(kLapLayer); });
  step([&] { outline.SetConstantWidth(0); });
  step([&] { outline.SetLinetype(kContinuous); });
}

void Code(host::Entity& outline, const std::string& code, const char* linetype) {
  host::ResumeNext step;
  step([&] { outline.SetConstantWidth(0); });
  step([&] { outline.SetLinetype(linetype); });
  SetFeatureCode(outline, code);
}

void RestoreLinetype(host::Entity& outline, const walk::Saved& saved) {
  host::ResumeNext step;
  if (saved.linetype) step([&] { outline.SetLinetype(*saved.linetype); });
}

void FlagAt(host::Document& doc, const std::optional<host::Point3>& firstVertex) {
  if (firstVertex) AddFlagLine(doc, firstVertex->x, firstVertex->y);
}

// The highlight of the outline in hand: red, width 0.05 and, after the
// zoom, linetype "X5" (left as it was when the drawing lacks "X5").
void Highlight(host::Entity& outline) {
  host::ResumeNext step;
  step([&] { outline.SetColor(1); });
  step([&] { outline.SetConstantWidth(kHighlightWidth); });
}
void HighlightLinetype(host::Entity& outline) {
  host::ResumeNext step;
  step([&] { outline.SetLinetype(kHighlightLinetype); });
}

// Asks the outline question; an empty answer is "N".  A cancelled question
// stops the walk as "O" does: the user pressed Esc to get out.
std::string AskOutline(host::Document& doc, const char* question) {
  const auto answer = Ask(doc, question);
  if (!answer) return "O";
  return answer->empty() ? "N" : *answer;
}

}  // namespace

namespace walk {

bool IsReviewedHouseCode(std::string_view code) {
  for (const char* c : {"141101", "141111", "141121", "141500", "141200", "141300", "141161", "141400"})
    if (code == c) return true;
  return false;
}

std::string ProgressText(int n) { return "正在处理第" + std::to_string(n) + "个"; }
std::string EndText(int n) { return "\r已完成,共处理" + std::to_string(n) + "个"; }

bool IsStop(std::string_view a) { return a == "O" || a == "o" || a == "x" || a == "X"; }

bool AskMarking(host::Document& doc) {
  const auto answer = Ask(doc, kMarkingQuestion);
  return answer && basic::UCase(*answer) == "Y";
}

void AskDeletion(host::Document& doc, const host::EntityPtr& outline) {
  host::ResumeNext step;
  const auto answer = Ask(doc, kDeletionQuestion);
  // Only Enter (the default "确认") deletes.  Any other answer, and a
  // cancelled question, shows the outline again: an outline left hidden
  // would be lost from sight without having been deleted.
  const bool confirmed = answer && answer->empty();
  if (!confirmed) step([&] { outline->SetVisible(true); });
  step([&] { outline->SetLinetype(kContinuous); });
  if (confirmed) step([&] { outline->Delete(); });
}

void ManualMode(host::Document& doc) {
  host::ResumeNext step;
  for (;;) {
    const auto answer = Ask(doc, kManualQuestion);
    if (!answer) return;
    const std::string typed = basic::Trim(*answer);
    if (typed == "x" || typed == "X") return;
    // The user types CAD commands here on purpose: the text goes to the
    // command line as typed (no blanks can be in it), Enter alone repeats.
    step([&] { doc.SendCommand(typed + "\r"); });
  }
}

namespace {

// The answers both walks share: C closes, D hides and asks, M goes manual.
// False for any other answer.
bool ApplySharedAnswer(host::Document& doc, const host::EntityPtr& outline, const std::string& answer) {
  host::ResumeNext step;
  if (answer == "C") {
    Close(*outline);
  } else if (answer == "D") {
    step([&] { outline->SetVisible(false); });
    AskDeletion(doc, outline);
  } else if (answer == "M") {
    ManualMode(doc);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void ApplyHouseAnswer(host::Document& doc, const host::EntityPtr& outline, const std::string& answer,
                      const Saved& saved, const std::optional<host::Point3>& firstVertex, bool marking) {
  host::ResumeNext step;
  if (ApplySharedAnswer(doc, outline, answer)) return;
  if (answer == "N") {
    if (saved.color) step([&] { outline->SetColor(*saved.color); });
    RestoreLinetype(*outline, saved);
    if (saved.width) step([&] { outline->SetConstantWidth(*saved.width); });
    if (marking) return FlagAt(doc, firstVertex);
    step([&] { outline->SetLayer(kSetAsideLayer); });
    step([&] { outline->SetColor(4); });
    return;
  }
  if (answer == "F") {
    MoveToLap(*outline);
    step([&] { outline->SetColor(host::kColorByLayer); });
    return;
  }
  if (answer.size() != 1) return;
  for (const CodedAnswer& c : kCodedAnswers) {
    if (answer[0] != c.answer) continue;
    Code(*outline, c.code, c.linetype);
    step([&] { outline->SetLayer(c.layer); });
    step([&] { outline->SetColor(c.color); });
    return;
  }
  // Any other answer leaves the highlight on.
}

void ApplyReviewAnswer(host::Document& doc, const host::EntityPtr& outline, const std::string& answer,
                       const Saved& saved, const std::optional<host::Point3>& firstVertex) {
  if (ApplySharedAnswer(doc, outline, answer)) return;
  if (answer == "N") {
    FlagAt(doc, firstVertex);
    return RestoreLinetype(*outline, saved);
  }
  if (answer == "F") return MoveToLap(*outline);
  if (answer == "P") return Code(*outline, "141200-1", kContinuous);
  if (answer == "Y") return Code(*outline, "140001", kHighlightLinetype);
}

}  // namespace walk

// ---------------------------------------------------------------------------
// 逐个处理
// ---------------------------------------------------------------------------

namespace {

void AddWalkLayers(host::Document& doc) {
  host::ResumeNext step;
  step([&] { doc.Layers().Add("LAP"); });
  step([&] { doc.Layers().Add("Z_JMD"); });
  step([&] { doc.Layers().Add("WQ")->SetLayerOn(true); });
  step([&] { doc.Layers().Add("Tempobj")->SetLayerOn(true); });
}

// One outline's turn in the house-by-house processing.
walk::Next HouseTurn(host::Document& doc, const host::EntityPtr& outline, int n, bool marking) {
  host::ResumeNext step;
  const auto firstVertex = FirstVertex(*outline);
  Prompt(doc, walk::ProgressText(n));

  walk::Saved saved;
  saved.color = step.value([&] { return outline->Color(); });
  saved.width = step.value([&] { return outline->ConstantWidth(); });
  Highlight(*outline);
  ZoomToEntity(*outline, 20);
  saved.linetype = step.value([&] { return outline->Linetype(); });
  HighlightLinetype(*outline);

  const std::string answer = AskOutline(doc, walk::kHouseQuestion);
  if (walk::IsStop(answer)) {
    RestoreLinetype(*outline, saved);
    return walk::Next::Stop;
  }
  walk::ApplyHouseAnswer(doc, outline, basic::UCase(answer), saved, firstVertex, marking);
  return walk::Next::Go;
}

}  // namespace

// Houses as digitised are brought into order one by one: each outline gets
// its fate from one answer while it is in view.
void HouseByHouse() {
  // Start: connect, balconies to "lay", the user's outlines, the layers.
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  {
    host::ResumeNext step;
    step([&] { doc->SendCommand(cass::kBalconiesToLay); });
  }
  const host::Entities outlines = SelectOnScreen("text", OutlineFilter("JMD,laf"));
  AddWalkLayers(*doc);
  int n = 0;
  const bool marking = walk::AskMarking(*doc);

  // The walk, in selection order, until the last outline or a stop.
  for (const auto& outline : outlines)
    if (HouseTurn(*doc, outline, n++, marking) == walk::Next::Stop) break;

  // End.
  Prompt(*doc, walk::EndText(n));
}

// ---------------------------------------------------------------------------
// 居民地数据检查
// ---------------------------------------------------------------------------

namespace {

// One coded outline in the review: it turns white; when open, its turn.
std::optional<walk::Next> ReviewTurn(host::Document& doc, const host::EntityPtr& outline, int n) {
  host::ResumeNext step;
  const auto firstVertex = FirstVertex(*outline);
  step([&] { outline->SetColor(7); });
  step([&] { outline->Update(); });
  // A closed outline stays white; one whose flag cannot be read is not
  // reviewed either.
  const auto closed = step.value([&] { return outline->Closed(); });
  if (!closed || *closed) return std::nullopt;

  Prompt(doc, walk::ProgressText(n));
  Highlight(*outline);
  // A fixed 40 by 40 window about the first vertex.
  if (firstVertex) ZoomWindow(*firstVertex, *firstVertex, 20);
  walk::Saved saved;
  saved.linetype = step.value([&] { return outline->Linetype(); });
  HighlightLinetype(*outline);

  const std::string answer = AskOutline(doc, walk::kReviewQuestion);
  if (walk::IsStop(answer)) {
    RestoreLinetype(*outline, saved);
    return walk::Next::Stop;
  }
  walk::ApplyReviewAnswer(doc, outline, basic::UCase(answer), saved, firstVertex);
  return walk::Next::Go;
}

}  // namespace

// Outlines coded as houses are shown white; the open ones among them are
// the faults the review brings to the user one by one.
void SettlementDataReview() {
  // Start.
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  const host::Entities outlines = SelectOnScreen("text", OutlineFilter("JMD,laf"));
  {
    host::ResumeNext step;
    step([&] { doc->Layers().Add("LAP"); });
  }
  int n = 0;
  Prompt(*doc, "处理中...");

  // The walk over the coded outlines.
  for (const auto& outline : outlines) {
    const auto code = FeatureCode(*outline);
    if (!code || !walk::IsReviewedHouseCode(*code)) continue;
    const auto next = ReviewTurn(*doc, outline, n);
    if (!next) continue;
    ++n;
    if (*next == walk::Next::Stop) break;
  }

  // End.
  Prompt(*doc, walk::EndText(n));
}

}  // namespace dravik::settlement
