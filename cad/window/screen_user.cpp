#include "cad/window/screen_user.h"

#include <QEventLoop>
#include <QThread>
#include <algorithm>

#include "cad/command_line/command_line.h"
#include "cad/host/host_selection.h"
#include "cad/window/command_line_widget.h"
#include "cad/window/drawing_view.h"
#include "platform/busy_cursor.h"
#include "platform/services.h"
#include "shell/host/error.h"

namespace dravik::cad {

namespace {

DrawingView::Mode ModeOf(PromptKind kind) {
  switch (kind) {
    case PromptKind::Point:
    case PromptKind::Distance:
      return DrawingView::Mode::Point;
    case PromptKind::Corner:
      return DrawingView::Mode::Corner;
    case PromptKind::Entity:
      return DrawingView::Mode::Entity;
    case PromptKind::Selection:
      return DrawingView::Mode::Selection;
    default:
      return DrawingView::Mode::Text;
  }
}

std::string Trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// "找到 2 个" for a first find, "找到 1 个，总计 3 个" after that.
std::string FoundText(std::size_t found, std::size_t total, bool remove) {
  std::string t = std::string(remove ? "删除 " : "找到 ") + std::to_string(found) + " 个";
  if (total != found || remove) t += "，总计 " + std::to_string(total) + " 个";
  return t;
}

}  // namespace

ScreenUser::ScreenUser(DrawingView& view, CommandLineWidget& commandLine, QObject* parent)
    : QObject(parent), view_(view), commandLine_(commandLine) {
  connect(&commandLine_, &CommandLineWidget::submitted, this, &ScreenUser::Submitted);
  connect(&commandLine_, &CommandLineWidget::escapePressed, this, &ScreenUser::Escape);
  connect(&commandLine_, &CommandLineWidget::undoRequested, this, &ScreenUser::Undo);
  connect(&commandLine_, &CommandLineWidget::deleteRequested, this, &ScreenUser::EraseGrips);
  connect(&view_, &DrawingView::pointPicked, this, &ScreenUser::PointPicked);
  connect(&view_, &DrawingView::entityClicked, this, &ScreenUser::EntityClicked);
  connect(&view_, &DrawingView::windowPicked, this, &ScreenUser::WindowPicked);
  connect(&view_, &DrawingView::enterRequested, this, &ScreenUser::EnterRequested);
}

ScreenUser::~ScreenUser() { CancelPrompt(); }

DocStatePtr ScreenUser::Doc() const {
  const DocStatePtr& d = view_.Document();
  return d && !d->closed ? d : nullptr;
}

Answer ScreenUser::Ask(PromptKind kind, const std::string& prompt) {
  if (loop_) {
    // Another command's prompt is waiting: this one does not start.
    Print("*命令正在执行，不能再开始另一个命令*");
    return Answer::EscKey();
  }
  if (beforePrompt_) beforePrompt_();
  kind_ = kind;
  prompt_ = prompt;
  answer_.reset();
  pending_.clear();
  commandLine_.SetPrompt(QString::fromStdString(prompt));
  commandLine_.SetBlanksAllowed(kind == PromptKind::String);
  commandLine_.Input()->setFocus();
  view_.SetMode(ModeOf(kind));
  view_.SetCornerBase(kind == PromptKind::Corner ? lastPoint_ : std::nullopt);
  view_.Refresh();

  QEventLoop loop;
  loop_ = &loop;
  emit promptShown(static_cast<int>(kind), QString::fromStdString(prompt));
  // The command waits in this loop: the view may paint on its workers.
  view_.SetPromptLoopLevel(QThread::currentThread()->loopLevel() + 1);
  if (!answer_) {
    // The user picks or types now: no busy cursor over the drawing.
    const platform::UserTurn turn;
    loop.exec();
  }
  view_.SetPromptLoopLevel(0);
  // The command goes on and may change the drawing.
  PauseDrawingReaders();
  loop_ = nullptr;

  view_.SetMode(DrawingView::Mode::Idle);
  view_.SetPending({});
  commandLine_.SetPrompt(QStringLiteral("命令:"));
  commandLine_.SetBlanksAllowed(false);
  Answer a = answer_.value_or(Answer::EscKey());
  answer_.reset();
  // The window catches up with what the prompt showed.  It is inside the
  // command here, which goes on to change the drawing without pausing
  // anything (ERASE after its selection): a reader the catching up started
  // anyway is stopped before the command goes on.
  resuming_ = true;
  emit drawingMayHaveChanged();
  resuming_ = false;
  PauseDrawingReaders();
  return a;
}

void ScreenUser::Print(const std::string& text) {
  // Prompts often begin with CR LF to stand on a line of their own: every
  // history entry does.
  std::string line;
  for (char c : text)
    if (c != '\r') line += c;
  line.erase(0, line.find_first_not_of('\n'));
  while (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty()) commandLine_.AppendHistory(QString::fromStdString(line));
}

void ScreenUser::CancelPrompt() {
  if (loop_ && !answer_) Answered(Answer::EscKey());
}

void ScreenUser::Answered(Answer a, const std::string& echo) {
  if (!loop_ || answer_) return;
  Print(prompt_ + echo);
  answer_ = std::move(a);
  loop_->quit();
}

// --- typed answers and commands ---------------------------------------------------

void ScreenUser::Submitted(const QString& qtext) {
  const std::string text = qtext.toStdString();
  if (!loop_) {
    RunCommand(text);
    return;
  }
  if (kind_ != PromptKind::Selection) {
    // A typed point is the base of a following corner's rubber box too.
    if (Point3 p; (kind_ == PromptKind::Point || kind_ == PromptKind::Corner) && ParsePointText(text, p))
      lastPoint_ = p.xy();
    Answered(text.empty() ? Answer::EnterKey() : Answer::Typed(text), text);
    return;
  }
  // A selection: Enter ends it with what was picked; words typed before
  // anything was picked go to the prompt as they are.
  if (text.empty()) {
    EnterRequested();
    return;
  }
  if (pending_.empty()) {
    Answered(Answer::Typed(text), text);
    return;
  }
  DocStatePtr doc = Doc();
  const std::string word = upperAscii(Trimmed(text));
  std::vector<Handle> found;
  if (doc && (word == "P" || word == "PREVIOUS")) {
    for (Handle h : doc->previousSelection)
      if (Entity* e = doc->db().entityByHandle(h); e && selection::Selectable(*e, *doc)) found.push_back(h);
  } else if (doc && word == "ALL") {
    for (Entity& e : doc->db().modelSpace())
      if (selection::Selectable(e, *doc)) found.push_back(e.handle);
  } else if (doc && (word == "L" || word == "LAST")) {
    const auto& ms = doc->db().modelSpace();
    for (std::size_t i = ms.size(); i-- > 0;)
      if (selection::Selectable(ms[i], *doc)) {
        found.push_back(ms[i].handle);
        break;
      }
  } else {
    Print("*无效选择*");
    return;
  }
  Print(prompt_ + text);
  AddToPending(found, false);
}

void ScreenUser::RunCommand(const std::string& text) {
  auto session = session_.lock();
  DocStatePtr doc = Doc();
  if (busy_ || !session || !doc) return;
  // The command line echoes command names itself; a LISP expression is
  // shown as typed.
  if (!text.empty() && text[0] == '(') Print("命令: " + text);
  CommandLine* cl = session->GetCommandLine();
  if (!cl) {
    Print("命令行不可用");
    return;
  }
  busy_ = true;
  try {
    cl->ExecuteTyped(doc, text + "\r");
  } catch (const host::HostError& e) {
    Print(e.what());
  } catch (const std::exception& e) {
    Print(e.what());
  }
  busy_ = false;
  emit drawingMayHaveChanged();
}

void ScreenUser::Undo() {
  if (loop_ || busy_) {
    Print("*命令正在执行，请先结束命令*");
    return;
  }
  RunCommand("_u");
}

void ScreenUser::EraseGrips() {
  DocStatePtr doc = Doc();
  if (loop_ || busy_ || !doc) return;
  // Grips of entities gone or locked since are no selection: ERASE would
  // ask for one.
  std::erase_if(doc->pickfirst, [&](Handle h) {
    Entity* e = doc->db().entityByHandle(h);
    return !e || !selection::Selectable(*e, *doc);
  });
  if (doc->pickfirst.empty()) {
    view_.Refresh();
    return;
  }
  RunCommand("_erase");
}

void ScreenUser::Escape() {
  if (platform::HasCurrent() && platform::Current().keys) {
    // Esc stays "pressed since the last poll" for the commands that poll it.
    platform::Current().keys->NotePress(platform::kVkEscape);
    platform::Current().keys->NoteRelease(platform::kVkEscape);
  }
  if (loop_) {
    Answered(Answer::EscKey(), "*取消*");
    return;
  }
  if (DocStatePtr doc = Doc(); doc && !doc->pickfirst.empty()) {
    doc->pickfirst.clear();
    view_.Refresh();
  }
}

// --- picks ---------------------------------------------------------------------------

void ScreenUser::PointPicked(double x, double y) {
  if (!loop_) return;
  lastPoint_ = Point2{x, y};
  Answered(Answer::AtPoint({x, y, 0}));
}

void ScreenUser::EntityClicked(double x, double y, bool remove) {
  DocStatePtr doc = Doc();
  if (!doc) return;
  // At a selection prompt the filter of the selection chooses among what
  // lies under the pick box.
  const bool selecting = loop_ && kind_ == PromptKind::Selection;
  Entity* e = selection::AtPoint(*doc, {x, y}, selecting ? selection::PromptFilter(*doc) : host::SelectionFilter{});
  if (loop_ && kind_ == PromptKind::Entity) {
    if (e)
      Answered(Answer::Pick(handleToHex(e->handle), {x, y, 0}));
    else
      Answered(Answer::PickAt({x, y, 0}));
    return;
  }
  if (loop_ && kind_ != PromptKind::Selection) return;
  if (e) AddToPending({e->handle}, remove);
}

void ScreenUser::WindowPicked(double x1, double y1, double x2, double y2) {
  DocStatePtr doc = Doc();
  if (!doc || (loop_ && kind_ != PromptKind::Selection)) return;
  // Right to left is a crossing.
  const auto shape = x2 < x1 ? selection::Shape::Crossing : selection::Shape::Window;
  const double xa = std::min(x1, x2), xb = std::max(x1, x2), ya = std::min(y1, y2), yb = std::max(y1, y2);
  std::vector<Handle> found;
  for (Entity* e : selection::ByShape(*doc, shape, {{xa, ya}, {xb, ya}, {xb, yb}, {xa, yb}}))
    found.push_back(e->handle);
  AddToPending(found, false);
}

std::vector<Handle>& ScreenUser::GripsOrPending() { return loop_ ? pending_ : Doc()->pickfirst; }

void ScreenUser::AddToPending(const std::vector<Handle>& found, bool remove) {
  std::vector<Handle>& set = GripsOrPending();
  std::size_t changed = 0;
  for (Handle h : found) {
    auto it = std::find(set.begin(), set.end(), h);
    if (remove && it != set.end()) {
      set.erase(it);
      ++changed;
    } else if (!remove && it == set.end()) {
      set.push_back(h);
      ++changed;
    }
  }
  if (loop_) {
    Print(FoundText(changed, set.size(), remove));
    view_.SetPending(pending_);
  } else {
    view_.Refresh();
  }
}

void ScreenUser::EnterRequested() {
  if (!loop_) return;
  if (kind_ == PromptKind::Selection && !pending_.empty()) {
    std::vector<std::string> handles;
    for (Handle h : pending_) handles.push_back(handleToHex(h));
    Answered(Answer::HandleSel(std::move(handles)));
    return;
  }
  Answered(Answer::EnterKey());
}

}  // namespace dravik::cad
