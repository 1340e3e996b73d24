#include "cad/window/screen_user.h"

#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <utility>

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
  // Lines typed ahead answer first, each as it would have been typed here.
  while (!answer_ && !replaying_.empty()) {
    const std::string line = std::move(replaying_.front());
    replaying_.pop_front();
    Submitted(QString::fromStdString(line));
  }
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

void ScreenUser::Print(std::string_view text) {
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
  shape_.reset();
  Print(prompt_ + echo);
  answer_ = std::move(a);
  loop_->quit();
}

// --- typed answers and commands ---------------------------------------------------

void ScreenUser::Submitted(const QString& qtext) {
  const std::string text = qtext.toStdString();
  if (!loop_) {
    if (holding_ && !Doc()) {
      // Every line, Enter alone too: the Enter that ends a command typed
      // ahead ends it when it runs.
      held_.push_back(text);
      Print("命令: " + text + "（图形打开后执行）");
      return;
    }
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
  if (shape_) {
    ShapeTyped(text);
    return;
  }
  // A selection: only Enter ends it, with what was picked; every word
  // typed adds to it (P, ALL and L too, and the Enter a CAD user types
  // after them ends it).  A LISP expression typed before anything was
  // picked goes to the prompt as it is: the command's answer, as a
  // program's answer would be.
  if (text.empty()) {
    EnterRequested();
    return;
  }
  if (pending_.handles().empty() && !pending_.Removing() && Trimmed(text).starts_with('(')) {
    Answered(Answer::Typed(text), text);
    return;
  }
  DocStatePtr doc = Doc();
  if (!doc) return;
  Print(SelectionPrompt() + text);
  using selection::Word;
  const Word word = selection::WordOf(text);
  switch (word) {
    case Word::Previous:
    case Word::All:
    case Word::Last:
      AddToPending(selection::FoundByWord(*doc, word, selection::PromptFilter(*doc)), false);
      break;
    case Word::Window:
    case Word::Crossing:
    case Word::WindowPolygon:
    case Word::CrossingPolygon:
    case Word::Fence:
      shape_.emplace(word);
      ShowShapePrompt();
      break;
    case Word::Undo:
      if (auto back = pending_.Undo())
        Print(selection::CountText(back->count, pending_.handles().size(), !back->hadRemoved));
      else
        Print("没有可放弃的选择。");
      view_.SetPending(pending_.handles());
      break;
    case Word::Remove:
    case Word::Add:
      pending_.SetRemoving(word == Word::Remove);
      commandLine_.SetPrompt(QString::fromStdString(SelectionPrompt()));
      break;
    case Word::None:
      // A point typed picks what lies under it; anything else asks again.
      if (Point3 p; ParsePointText(text, p)) {
        if (Entity* e = selection::AtPoint(*doc, p.xy(), selection::PromptFilter(*doc)))
          AddToPending({e->handle}, false);
        else
          Print("未选择对象。");
      } else {
        Print("*无效选择*");
      }
      break;
  }
}

std::string ScreenUser::SelectionPrompt() const {
  return pending_.Removing() ? std::string(selection::kRemovePrompt) : prompt_;
}

void ScreenUser::ShowShapePrompt() {
  commandLine_.SetPrompt(QString::fromStdString(shape_->Prompt()));
  const std::optional<Point2> base = shape_->BoxBase();
  view_.SetMode(base ? DrawingView::Mode::Corner : DrawingView::Mode::Point);
  view_.SetCornerBase(base);
}

void ScreenUser::ShapeTyped(const std::string& text) {
  Print(shape_->Prompt() + text);
  if (text.empty()) {
    // Enter ends a polygon or fence of enough points and asks again else.
    if (shape_->MayEnd()) EndShape();
    return;
  }
  if (selection::WordOf(text) == selection::Word::Undo) {
    shape_->Back();
    ShowShapePrompt();
    return;
  }
  if (Point3 p; ParsePointText(text, p))
    ShapePoint(p.xy());
  else
    Print("需要点或选项关键字。");
}

void ScreenUser::ShapePoint(Point2 p) {
  if (shape_->Add(p))
    EndShape();
  else
    ShowShapePrompt();
}

void ScreenUser::EndShape() {
  std::vector<Handle> found;
  if (DocStatePtr doc = Doc()) found = shape_->Found(*doc, selection::PromptFilter(*doc));
  shape_.reset();
  commandLine_.SetPrompt(QString::fromStdString(SelectionPrompt()));
  view_.SetMode(DrawingView::Mode::Selection);
  AddToPending(found, false);
}

void ScreenUser::RunCommand(const std::string& text) {
  auto session = session_.lock();
  DocStatePtr doc = Doc();
  if (busy_ || !session) return;
  if (!doc) {
    // Every drawing closed: the line is answered rather than lost.
    Print("命令: " + text);
    Print("没有打开的图形。");
    return;
  }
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

void ScreenUser::RunHeld() {
  holding_ = false;
  // Line by line, as if typed now: a line at the command prompt starts a
  // command, whose prompts take the lines after it (Ask), and the command
  // prompt takes the line after the one that ended it.
  for (std::string& line : std::exchange(held_, {})) replaying_.push_back(std::move(line));
  while (!replaying_.empty()) {
    const std::string line = std::move(replaying_.front());
    replaying_.pop_front();
    Submitted(QString::fromStdString(line));
  }
}

void ScreenUser::DropHeld() {
  holding_ = false;
  if (std::exchange(held_, {}).empty()) return;
  Print("图形未能打开，打开时输入的命令未执行。");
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
  // Grips of entities gone, or on layers turned off or frozen since, are
  // no selection: ERASE would ask for one.  Those on a locked layer stay
  // and ERASE counts them without erasing them.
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
  if (shape_) {
    Print(shape_->Prompt());
    ShapePoint({x, y});
    return;
  }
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
  AddToPending(selection::FoundByShape(*doc, shape, selection::Corners({x1, y1}, {x2, y2})), false);
}

void ScreenUser::AddToPending(const std::vector<Handle>& found, bool remove) {
  if (!loop_) {
    selection::Merge(Doc()->pickfirst, found, remove);
    view_.Refresh();
    return;
  }
  const std::size_t changed = pending_.Take(found, remove);
  Print(selection::CountText(changed, pending_.handles().size(), remove || pending_.Removing()));
  view_.SetPending(pending_.handles());
}

void ScreenUser::EnterRequested() {
  if (!loop_) return;
  if (shape_) {
    ShapeTyped("");
    return;
  }
  if (kind_ == PromptKind::Selection && !pending_.handles().empty()) {
    std::vector<std::string> handles;
    for (Handle h : pending_.handles()) handles.push_back(handleToHex(h));
    Answered(Answer::HandleSel(std::move(handles)));
    return;
  }
  Answered(Answer::EnterKey());
}

}  // namespace dravik::cad
