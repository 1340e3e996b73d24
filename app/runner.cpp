#include "app/runner.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <set>

#include "app/registration.h"
#include "app/runner_steps.h"
#include "app/session_names.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "cad/host/scripted_session.h"
#include "platform/basic_text.h"
#include "platform/clock.h"
#include "platform/missing_input.h"
#include "platform/paths.h"
#include "platform/run_stop.h"
#include "platform/scripted.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/commands.h"
#include "shell/host/connect.h"
#include "shell/settings.h"
#include "shell/widgets.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;
using cad::SessionStep;
using Kind = SessionStep::Kind;

using shell::Q;
std::string S(const QString& s) { return s.toStdString(); }
std::string Quoted(const QString& s) { return "\"" + platform::TranscriptText(S(s)) + "\""; }
// A name from the session as the transcript shows it: a control character
// in it (a NUL) escaped, so that a name that is not what it looks like
// never prints as one that is.
std::string Shown(const std::string& name) { return platform::TranscriptText(name); }
// A value as a session line would write it: quoted when blanks at its ends
// or emptiness would otherwise not show.
std::string AsWritten(const std::string& v) {
  const bool quote = v.empty() || v.front() == ' ' || v.back() == ' ' || v.front() == '"';
  return quote ? Quoted(Q(v)) : platform::TranscriptText(v);
}

platform::Answer BoxAnswer(const std::string& a) {
  if (a == "cancel") return platform::Answer::Cancel;
  if (a == "yes") return platform::Answer::Yes;
  if (a == "no") return platform::Answer::No;
  return platform::Answer::Ok;
}

std::optional<int> RowIndex(const std::string& value) {
  int n = -1;
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || ec != std::errc() || p != value.data() + value.size() || n < 0) return std::nullopt;
  return n;
}

// A number of an answer as a session line writes it: the shortest form that
// reads back the same, without an exponent (coordinates of a survey sheet).
std::string NumberText(double d) {
  char text[400];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed);
  return ec == std::errc() ? std::string(text, end) : std::to_string(d);
}

std::string PointText(const host::Point3& p) {
  return NumberText(p.x) + " " + NumberText(p.y) + (p.z != 0 ? " " + NumberText(p.z) : "");
}

// An answer to a prompt as the session line that gave it.
std::string AnswerText(const cad::Answer& a) {
  using K = cad::Answer::Kind;
  switch (a.kind) {
    case K::Point:
      return "point " + PointText(a.point);
    case K::Entity:
      return "pick " + Shown(a.text) +
             (a.point.x != 0 || a.point.y != 0 || a.point.z != 0 ? " " + PointText(a.point) : "");
    case K::EntityAt:
      return "pick-at " + PointText(a.point);
    case K::Text:
      return "text " + AsWritten(a.text);
    case K::Enter:
      return "enter";
    case K::Esc:
      return "esc";
    case K::Window:
      return "window " + PointText({a.point.x, a.point.y, 0}) + " " + PointText({a.point2.x, a.point2.y, 0});
    case K::Crossing:
      return "crossing " + PointText({a.point.x, a.point.y, 0}) + " " + PointText({a.point2.x, a.point2.y, 0});
    case K::Handles: {
      std::string out = "handles";
      for (const auto& h : a.handles) out += " " + Shown(h);
      return out;
    }
  }
  return {};
}

// Popup menus and modal windows a command opens past the dialog registry
// would wait for a mouse that never comes: they are closed as soon as
// they show, and the transcript says so.
class WindowCloser : public QObject {
 public:
  explicit WindowCloser(platform::Transcript& transcript) : transcript_(transcript) {
    if (qApp) qApp->installEventFilter(this);
  }
  ~WindowCloser() override {
    if (qApp) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      transcript_.Add("[Menu] " + S(menu->objectName()) +
                      " -> (closed: no item chosen; run an item with a command line)");
      QTimer::singleShot(0, menu, [m = QPointer<QMenu>(menu)] {
        if (m) m->close();
      });
    } else if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal() && !Registered(dialog)) {
      transcript_.Add("[Dialog] " + S(dialog->objectName()) + " -> (closed: Cancel)");
      QTimer::singleShot(0, dialog, [d = QPointer<QDialog>(dialog)] {
        if (d) d->reject();
      });
    }
    return false;
  }

 private:
  // A dialog of the registry is driven by the session's steps, not closed.
  static bool Registered(const QWidget* w) {
    return shell::DialogRegistry::Instance().Loaded(w->objectName().toStdString()) == w;
  }

  platform::Transcript& transcript_;
};

class Runner;

// What the runner does with each kind of step, one entry a kind (the table
// is below the runner): how the step runs, how the run's messages name it
// (the place of a failure or of a question left unanswered: "命令 X 3"),
// its heading in the transcript, and whether it acts on a modal dialog
// FORM shown before it, so that the dialog stays while it runs.  A new
// step is an entry here and one in the reader's table of step words
// (cad/host/scripted_session.cpp).
struct StepRun {
  Kind kind;
  void (*run)(Runner& runner, const SessionStep& s);
  std::string (*describe)(const SessionStep& s);
  std::string (*heading)(const SessionStep& s);
  bool (*actsOn)(const SessionStep& s, const std::string& form);
};
const StepRun& RunOf(Kind kind);

class Runner {
 public:
  Runner(SessionSteps& steps, cad::CadSession& session, platform::ScriptedPlatform& ui, SessionUser& user,
         bool drivesKept, Output& out)
      : steps_(steps), session_(session), ui_(ui), user_(user), drivesKept_(drivesKept), out_(out) {
    user_.onUnanswered = [this](const std::string& what) { NoteUnanswered(what); };
    ui_.transcript.onUnanswered = [this](const std::string& what) { NoteUnanswered(what); };
    // A file a step could not write fails the step, whatever the command
    // made of it (a report it only told of in a box); the workbook's
    // failures are the spreadsheet's to tell.
    previousListener_ = platform::ListenForWriteFailures([this](const fs::path& file, const std::string& why) {
      if (file != ui_.spreadsheet.workbookFile) unwritten_.push_back(why);
    });
    // A command that stopped for want of an input (CASS's work.def) did not
    // run, whatever its box made of it: the step fails.
    previousMissingListener_ =
        platform::ListenForMissingInputs([this](const std::string& what) { missing_.push_back(what); });
  }
  ~Runner() {
    user_.onUnanswered = nullptr;
    ui_.transcript.onUnanswered = nullptr;
    platform::ListenForWriteFailures(std::move(previousListener_));
    platform::ListenForMissingInputs(std::move(previousMissingListener_));
  }

  // Whether a question found no answer left while the steps ran.
  bool RanOutOfAnswers() const { return !unanswered_.empty(); }

  // Runs every step in file order; false when one of them failed.
  bool RunAll() {
    auto& dialogs = shell::DialogRegistry::Instance();
    auto previous = dialogs.SetModalDriver([this](const std::string& form, QWidget* w) { DriveModal(form, w); });
    struct Restore {
      shell::DialogRegistry& dialogs;
      shell::ModalDriver previous;
      ~Restore() { dialogs.SetModalDriver(std::move(previous)); }
    } restore{dialogs, std::move(previous)};
    TellAdded();  // the drawings as they open are where counting starts
    while (steps_.Peek()) {
      SessionStep s = steps_.Take();
      RunStep(s);
      Settle();
    }
    CloseDialogs();
    ListUnanswered();
    return !failed_;
  }

  // ---- what the steps do (the table of steps runs these) --------------------

  // A command by its registered name, else the button it names.
  void RunCommand(const SessionStep& s) {
    if (!shell::CommandRegistry::Instance().Run(s.name, s.index)) ClickButton(s);
  }
  void WriteSetting(const SessionStep& s) { ui_.settings.Write(s.name, s.value); }

 private:
  // ---- steps ----------------------------------------------------------------

  void RunStep(SessionStep& s) {
    // A modal dialog runs the steps that act on it inside the step that
    // showed it: each is the current one while it runs.
    const SessionStep* outer = std::exchange(current_, &s);
    struct Back {
      const SessionStep*& current;
      const SessionStep* outer;
      ~Back() { current = outer; }
    } back{current_, outer};
    // What the step that showed a modal dialog added before it is its own.
    TellAdded();
    const StepRun& step = RunOf(s.kind);
    out_.Line(step.heading(s));
    Queue(s);
    const std::string what = step.describe(s);
    platform::SetStopPlace("第 " + std::to_string(s.line) + " 行 " + what);
    try {
      step.run(*this, s);
    } catch (const std::bad_alloc&) {
      Fail(s, what + " 异常结束: 内存不足");
    } catch (const std::exception& e) {
      Fail(s, what + " 异常结束: " + e.what());
    } catch (...) {
      Fail(s, what + " 异常结束");
    }
    // A workbook that could not be written fails the step, though the
    // command told the user in its own box and ended quietly.
    for (const auto& failures = ui_.spreadsheet.failures; sheetFailuresSeen_ < failures.size(); ++sheetFailuresSeen_)
      Fail(s, what + " 表格未写入: " + failures[sheetFailuresSeen_]);
    for (; unwrittenSeen_ < unwritten_.size(); ++unwrittenSeen_)
      Fail(s, what + " 文件未写入: " + unwritten_[unwrittenSeen_]);
    for (; missingSeen_ < missing_.size(); ++missingSeen_) Fail(s, what + " 无法运行，缺少" + missing_[missingSeen_]);
    // Closed dialogs go now, so that the next step loads them afresh.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NoteReports();
    TellAdded();
    TellSheets();
  }

  // The step's answers move to those who take them: a long list is held once.
  void Queue(SessionStep& s) {
    user_.Queue(std::move(s.cadAnswers));
    for (const auto& a : s.boxAnswers) ui_.boxes.Queue(BoxAnswer(a));
    for (const auto& a : s.inputAnswers) {
      if (a)
        ui_.inputs.Type(*a);
      else
        ui_.inputs.Cancel();
    }
    for (const auto& a : s.openAnswers) {
      if (a.empty())
        ui_.files.QueueOpenCancel();
      else
        ui_.files.QueueOpen(a);
    }
    for (const auto& a : s.saveAnswers) {
      if (a)
        ui_.files.QueueSave(*a);
      else
        ui_.files.QueueSaveCancel();
    }
    for (const auto& a : s.folderAnswers) {
      if (a)
        ui_.files.QueueFolder(*a);
      else
        ui_.files.QueueFolderCancel();
    }
    // Polls count from the start of this step.
    for (int n : s.escAtPolls) ui_.keys.PressEscAtPoll(ui_.keys.polls() + n);
    ui_.spreadsheet.noProgramRequests = s.noSpreadsheet;
  }

  // Answers a step did not take belong to it alone, not to the next one.
  void Settle() {
    const std::size_t left =
        user_.Pending() + ui_.Pending() + static_cast<std::size_t>(ui_.spreadsheet.noProgramRequests);
    if (left > 0) out_.Line("(剩余 " + std::to_string(left) + " 个未用的回答)");
    user_.DropPending();
    ui_.DropPending();
    ui_.spreadsheet.noProgramRequests = 0;
  }

  // The message may quote the session (a control's name) or a command's
  // text: one line, control characters shown.
  void Fail(const SessionStep& s, const std::string& message) {
    failed_ = true;
    const std::string shown = platform::TranscriptText(message);
    out_.Line("(" + shown + ")");
    out_.Error("第 " + std::to_string(s.line) + " 行: " + shown);
  }

  // A question that found no answer left, at the step running now.
  void NoteUnanswered(const std::string& what) {
    std::string place = "第 " + std::to_string(current_ ? current_->line : 0) + " 行";
    if (current_) place += " " + RunOf(current_->kind).describe(*current_);
    unanswered_.push_back(place + ": " + platform::TranscriptText(what));
  }

  // The places where the session ran out of answers, last in the transcript
  // and on standard error, so that a script finds them.
  void ListUnanswered() {
    if (unanswered_.empty()) return;
    out_.Line("(没有回答而取消的询问 " + std::to_string(unanswered_.size()) + " 处:)");
    for (const auto& place : unanswered_) {
      out_.Line("  " + place);
      out_.Error("没有回答: " + place);
    }
  }

  // ---- what a step left: entities added, sheets written ---------------------

  // How a drawing is named in the transcript: its file as the run was
  // given it, or the name of a drawing never saved.
  static std::string DrawingName(const cad::DocState& doc) {
    return Shown(doc.fullName.empty() ? doc.name : doc.fullName);
  }

  // The entities each open drawing's model space gained since it was last
  // told, by layer and type, one line a drawing: the marks a check drew
  // (its flag lines) are counted here, whatever the check prints.  A
  // drawing opened meanwhile starts being counted from here: what it was
  // opened with was not added.  As the undo log finds what automation
  // calls added: handles only grow and a new entity is appended, so the
  // entities added since lie at the end of model space, from the handle
  // the drawing would have given next on (an erased entity that U brings
  // back within the same step comes back last with its old handle and ends
  // the count there; U is typed as a step of its own).  It costs what was
  // added, never the drawing's size.
  void TellAdded() {
    std::vector<std::pair<std::weak_ptr<cad::DocState>, cad::Handle>> next;
    for (const cad::DocStatePtr& doc : session_.States()) {  // the open drawings
      const cad::Drawing& db = doc->db();
      next.emplace_back(doc, db.nextHandle());
      const auto told =
          std::find_if(seeds_.begin(), seeds_.end(), [&](const auto& s) { return s.first.lock() == doc; });
      if (told == seeds_.end()) continue;
      std::map<std::pair<std::string, std::string>, int> added;  // (layer, type) -> count
      int total = 0;
      db.modelSpace().visitNewest([&](const cad::Entity& e) {
        if (e.handle < told->second) return false;
        if (!e.erased()) {
          ++added[{e.layer.str(), std::string(e.dxfType())}];
          ++total;
        }
        return true;
      });
      if (total == 0) continue;
      std::string line = "(图形 " + DrawingName(*doc) + " 新增实体 " + std::to_string(total) + " 个:";
      const char* separator = " ";
      for (const auto& [what, n] : added) {
        line += separator + ("图层 " + Shown(what.first) + " 的 " + what.second + " " + std::to_string(n) + " 个");
        separator = "，";
      }
      out_.Line(line + ")");
    }
    seeds_ = std::move(next);
  }

  // Each sheet the step wrote into the workbook, with the drawing it was
  // written from (the active one), so that the morning can tie the sheets,
  // named by the time, to their drawings; a sheet's name holds no ":".
  void TellSheets() {
    const auto& written = ui_.spreadsheet.sheetsWritten;
    const cad::DocStatePtr active = session_.ActiveState();
    const std::string drawing = active ? "图形 " + DrawingName(*active) : std::string("没有打开的图形");
    for (; sheetsSeen_ < written.size(); ++sheetsSeen_)
      out_.Line("(工作表 " + Shown(written[sheetsSeen_]) + ": " + drawing + ")");
  }

  // A report shown in the viewer: where it stays on this machine.
  void NoteReports() {
    for (; reportsSeen_ < ui_.launcher.texts.size(); ++reportsSeen_) {
      const auto& shown = ui_.launcher.texts[reportsSeen_];
      out_.Line("(报告 " + ui_.paths.ToWindows(shown.file) + ": " + shown.file.string() +
                (drivesKept_ ? "" : kDeletedAtEnd) + ")");
    }
  }

  // ---- modal dialogs ---------------------------------------------------------

  // The steps after the one that showed a modal dialog act on it while they
  // name it (its controls, its commands "FORM_…", settings); the first other
  // step, or the dialog closing itself, ends it.
  void DriveModal(const std::string& form, QWidget* dialog) {
    QPointer<QWidget> guard(dialog);
    ui_.transcript.Add("[Dialog] " + form + " (modal)");
    while (steps_.Peek() && guard && guard->isVisible() && RunOf(steps_.Peek()->kind).actsOn(*steps_.Peek(), form)) {
      Settle();
      SessionStep s = steps_.Take();
      RunStep(s);
    }
    if (guard && guard->isVisible()) ui_.transcript.Add("[Dialog] " + form + " -> closed");
  }

  void CloseDialogs() {
    auto& dialogs = shell::DialogRegistry::Instance();
    for (const auto& name : dialogs.Names())
      if (QWidget* w = dialogs.Loaded(name)) {
        w->close();
        delete w;
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // ---- controls --------------------------------------------------------------

  // A command line naming a button (or menu item) of a dialog that has no
  // command of its own registered: the button is clicked, as the user would.
  // A label is clicked with the left mouse button, so that whatever the
  // window runs on a press of it (a menu it pops up, a sheet it draws) runs.
  void ClickButton(const SessionStep& s) {
    const auto button = ButtonOf(s.name);
    if (!button) throw std::runtime_error("未知命令 " + Shown(s.name));
    SessionStep target = s;
    target.name = button->first;
    target.control = button->second;
    QObject* c = FindControl(target);
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      if (!b->isEnabled()) Refuse(target, "不可用");
      ui_.transcript.Add("[Click] " + target.Target());
      b->click();
    } else if (auto* a = qobject_cast<QAction*>(c)) {
      if (!a->isEnabled()) Refuse(target, "不可用");
      ui_.transcript.Add("[Click] " + target.Target());
      a->trigger();
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
      if (!l->isEnabled()) Refuse(target, "不可用");
      ui_.transcript.Add("[Click] " + target.Target());
      PressAndRelease(l);
    } else {
      throw std::runtime_error(target.Target() + " 不是按钮");
    }
  }

  // The left button pressed and released on the middle of a widget, through
  // the widget's event filters as a real press goes.
  static void PressAndRelease(QWidget* w) {
    QPointer<QWidget> guard(w);
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    if (!guard) return;  // the press closed the window
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
  }

  // The control a step names: item i of an array is the object "CONTROL_i"
  // of the form (the naming every window follows).
  QObject* FindControl(const SessionStep& s) {
    QWidget* form = shell::DialogRegistry::Instance().Form(s.name);
    if (!form) throw std::runtime_error("窗体 " + s.name + " 无法载入");
    if (QObject* c = ControlOf(form, s)) return c;
    throw std::runtime_error("窗体 " + s.name + " 没有控件 " + Shown(ControlName(s)));
  }

  QWidget* FindWidget(const SessionStep& s) {
    auto* w = qobject_cast<QWidget*>(FindControl(s));
    if (!w) throw std::runtime_error(s.Target() + " 是菜单项: 用 command " + s.name + "_" + s.control + " 运行");
    return w;
  }

  void Refuse(const SessionStep& s, const std::string& why) {
    ui_.transcript.Add("[Set] " + s.Target() + " -> refused: " + why);
    throw std::runtime_error(s.Target() + " " + why);
  }

 public:
  // The table of steps runs these.
  void SetControl(const SessionStep& s) {
    QWidget* c = FindWidget(s);
    if (!c->isEnabled()) Refuse(s, "不可用");
    const QString value = Q(s.value);
    auto row = [&](int count) {
      const auto i = RowIndex(s.value);
      if (!i || *i >= count) Refuse(s, "没有第 " + s.value + " 行 (共 " + std::to_string(count) + " 行)");
      return *i;
    };
    if (auto* t = qobject_cast<QLineEdit*>(c)) {
      if (t->isReadOnly()) Refuse(s, "只读");
      t->setText(value);
    } else if (auto* t = qobject_cast<QTextEdit*>(c)) {
      if (t->isReadOnly()) Refuse(s, "只读");
      t->setPlainText(value);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(c)) {
      if (t->isReadOnly()) Refuse(s, "只读");
      t->setPlainText(value);
    } else if (auto* b = qobject_cast<QRadioButton*>(c)) {
      if (s.value != "1") Refuse(s, "选项按钮只能设为 1");
      if (!b->isChecked()) b->click();
    } else if (auto* b = qobject_cast<QCheckBox*>(c)) {
      if (s.value != "0" && s.value != "1") Refuse(s, "复选框只能设为 0 或 1");
      if (b->isChecked() != (s.value == "1")) b->click();
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
      const int i = row(combo->count());
      combo->setCurrentIndex(i);
      emit combo->activated(i);
    } else if (auto* list = qobject_cast<QListWidget*>(c)) {
      const int i = row(list->count());
      list->setCurrentRow(i);
      emit list->itemClicked(list->item(i));
    } else if (qobject_cast<QAbstractButton*>(c)) {
      Refuse(s, "是按钮: 用 command " + s.name + "_" + s.control + " 运行");
    } else {
      Refuse(s, "不能设定");
    }
    ui_.transcript.Add("[Set] " + s.Target() + " = " + AsWritten(s.value));
  }

  void ShowControl(const SessionStep& s) {
    QWidget* c = FindWidget(s);
    std::string line = "[Show] " + s.Target();
    std::vector<QString> rows;
    auto editable = [&](bool readOnly) { line += readOnly ? " | 只读" : " | 可写"; };
    if (auto* t = qobject_cast<QLineEdit*>(c)) {
      line += " | 文字 " + Quoted(t->text());
      editable(t->isReadOnly());
    } else if (auto* t = qobject_cast<QTextEdit*>(c)) {
      line += " | 文字 " + Quoted(t->toPlainText());
      editable(t->isReadOnly());
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(c)) {
      line += " | 文字 " + Quoted(t->toPlainText());
      editable(t->isReadOnly());
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      line += " | 标题 " + Quoted(b->text());
      if (b->isCheckable()) line += std::string(" | 选中 ") + (b->isChecked() ? "1" : "0");
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
      line += " | 文字 " + Quoted(combo->currentText()) + " | 当前行 " + std::to_string(combo->currentIndex());
      for (int i = 0; i < combo->count(); ++i) rows.push_back(combo->itemText(i));
    } else if (auto* list = qobject_cast<QListWidget*>(c)) {
      line += " | 当前行 " + std::to_string(list->currentRow());
      for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text());
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
      line += " | 标题 " + Quoted(l->text());
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
      line += " | 标题 " + Quoted(g->title());
    } else {
      line += " | 标题 " + Quoted(c->windowTitle());
    }
    line += c->isEnabled() ? " | 可用" : " | 不可用";
    if (!rows.empty() || qobject_cast<QComboBox*>(c) || qobject_cast<QListWidget*>(c))
      line += " | " + std::to_string(rows.size()) + " 行";
    ui_.transcript.Add(line);
    for (std::size_t i = 0; i < rows.size(); ++i)
      ui_.transcript.Add("  " + std::to_string(i) + ": " + platform::TranscriptText(S(rows[i])));
  }

 private:
  SessionSteps& steps_;
  cad::CadSession& session_;
  platform::ScriptedPlatform& ui_;
  SessionUser& user_;
  bool drivesKept_;
  Output& out_;
  platform::WriteFailureListener previousListener_;
  std::vector<std::string> unwritten_;  // why each file a step wrote was not written
  std::size_t unwrittenSeen_ = 0;
  platform::MissingInputListener previousMissingListener_;
  std::vector<std::string> missing_;  // what each command that stopped for it was missing
  std::size_t missingSeen_ = 0;
  const SessionStep* current_ = nullptr;
  std::vector<std::string> unanswered_;  // "第 N 行 STEP: WHAT"
  std::size_t reportsSeen_ = 0;
  std::size_t sheetFailuresSeen_ = 0;
  std::size_t sheetsSeen_ = 0;  // sheets written whose drawing the transcript named
  // Each open drawing with the handle it would have given next when the
  // transcript last told what was added to it.
  std::vector<std::pair<std::weak_ptr<cad::DocState>, cad::Handle>> seeds_;
  bool failed_ = false;
};

// What the user types at the CAD's command prompt: a command run as typed
// (it takes the grips first), U among them.
void TypeAtCommandPrompt(const std::string& text) {
  auto session = std::dynamic_pointer_cast<cad::CadSession>(host::GetObject(host::kCadProgId));
  if (!session || !session->GetCommandLine() || !session->ActiveState()) throw std::runtime_error("CAD 没有打开的图形");
  session->GetCommandLine()->ExecuteTyped(session->ActiveState(), text + "\r");
}

// A command's name as the run shows it, with the item it names.
std::string CommandShown(const SessionStep& s) {
  return Shown(s.name) + (s.index >= 0 ? " " + std::to_string(s.index) : "");
}

// Which steps act on a modal dialog: those naming its controls, its
// commands "FORM_…", settings (the settings dialog writes them); a step
// dropping files or typing at the CAD ends it.
bool OfForm(const SessionStep& s, const std::string& form) { return s.name == form; }
bool Always(const SessionStep&, const std::string&) { return true; }
bool Never(const SessionStep&, const std::string&) { return false; }

// Every kind of step, as StepRun says.
constexpr StepRun kStepRuns[] = {
    {Kind::Command, [](Runner& r, const SessionStep& s) { r.RunCommand(s); },
     [](const SessionStep& s) { return "命令 " + CommandShown(s); },
     [](const SessionStep& s) { return "== " + CommandShown(s); },
     [](const SessionStep& s, const std::string& form) { return s.name.rfind(form + "_", 0) == 0; }},
    {Kind::Drop,
     [](Runner&, const SessionStep& s) { shell::CommandRegistry::Instance().RunFiles(kDropHandler, s.files); },
     [](const SessionStep&) { return std::string("拖放"); },
     [](const SessionStep& s) {
       std::string line = "== drop";
       for (const auto& f : s.files) line += " " + Shown(f);
       return line;
     },
     Never},
    {Kind::Set, [](Runner& r, const SessionStep& s) { r.SetControl(s); },
     [](const SessionStep& s) { return "set " + Shown(s.Target()); },
     [](const SessionStep& s) { return "== set " + Shown(s.Target()) + " " + AsWritten(s.value); }, OfForm},
    {Kind::Show, [](Runner& r, const SessionStep& s) { r.ShowControl(s); },
     [](const SessionStep& s) { return "show " + Shown(s.Target()); },
     [](const SessionStep& s) { return "== show " + Shown(s.Target()); }, OfForm},
    {Kind::Setting, [](Runner& r, const SessionStep& s) { r.WriteSetting(s); },
     [](const SessionStep& s) { return "setting " + Shown(s.name); },
     [](const SessionStep& s) { return "== setting " + Shown(s.name) + " " + AsWritten(s.value); }, Always},
    {Kind::Type, [](Runner&, const SessionStep& s) { TypeAtCommandPrompt(s.value); },
     [](const SessionStep& s) { return "type " + Shown(s.value); },
     [](const SessionStep& s) { return "== type " + AsWritten(s.value); }, Never},
};

const StepRun& RunOf(Kind kind) {
  const auto found =
      std::find_if(std::begin(kStepRuns), std::end(kStepRuns), [&](const StepRun& r) { return r.kind == kind; });
  if (found == std::end(kStepRuns))
    throw std::logic_error("步骤种类 " + std::to_string(static_cast<int>(kind)) + " 不在运行表中");
  return *found;
}

}  // namespace

std::string SessionSteps::Check() {
  // Every line first, so that a bad line is told before any unknown name.
  for (cad::SessionReader lines(text_); lines.Next();) {}
  names_.emplace();
  for (cad::SessionReader steps(text_);;) {
    auto s = steps.Next();
    if (!s) break;
    if (std::string unknown = names_->Check(*s); !unknown.empty()) return unknown;
  }
  names_->EndCheck();
  reader_.emplace(text_);
  return {};
}

const SessionStep* SessionSteps::Peek() {
  if (!next_ && reader_) {
    next_ = reader_->Next();
    if (next_) names_->Take(*next_);
  }
  return next_ ? &*next_ : nullptr;
}

SessionStep SessionSteps::Take() {
  Peek();
  SessionStep s = std::move(next_.value());
  next_.reset();
  return s;
}

bool RunSteps(SessionSteps& steps, cad::CadSession& session, platform::ScriptedPlatform& ui, SessionUser& user,
              bool drivesKept, Output& out, bool* unanswered) {
  WindowCloser closer(ui.transcript);
  Runner runner(steps, session, ui, user, drivesKept, out);
  const bool ok = runner.RunAll();
  if (unanswered) *unanswered = runner.RanOutOfAnswers();
  return ok;
}

std::vector<std::string> SaveAllDrawings(cad::CadSession& session, const fs::path& dir, Output& out) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::set<std::string> used;
  std::vector<std::string> failures;
  for (const auto& doc : session.States()) {
    if (!doc || doc->closed) continue;
    const fs::path name = fs::path(doc->name).filename();
    std::string stem = name.stem().string().empty() ? "Drawing" : name.stem().string();
    std::string file = stem + ".dxf";
    for (int k = 2; used.count(file); ++k) file = stem + "-" + std::to_string(k) + ".dxf";
    used.insert(file);
    platform::SetStopPlace("保存 " + (dir / file).string());
    try {
      doc->db().setView(doc->viewCenter, doc->viewHeight);
      cad::writeDxfFile(doc->db(), (dir / file).string());
      out.Line("(图形 " + doc->name + " 已保存: " + (dir / file).string() + ")");
    } catch (const std::exception& e) {
      failures.push_back("保存失败 " + (dir / file).string() + ": " + e.what());
    }
  }
  return failures;
}

cad::Answer SessionUser::Ask(cad::PromptKind kind, const std::string& prompt) {
  if (Pending() == 0) {
    cad::Answer a = ScriptedUser::Ask(kind, prompt);
    if (onUnanswered) onUnanswered("? " + prompt);
    return a;
  }
  // The prompt's line waits for its answer, so that both are one line.
  std::string line;
  auto print = std::exchange(onLine, [&line](const std::string& l) { line = l; });
  cad::Answer a = ScriptedUser::Ask(kind, prompt);
  onLine = std::move(print);
  if (onLine) onLine(line + " -> " + AnswerText(a));
  return a;
}

void Output::Write(std::ostream& to, const std::string& text) {
  // One escaping serves every line: a line already shown escaped has no
  // control character left to escape again.
  std::string whole;
  for (std::size_t at = 0;;) {
    const std::size_t lf = text.find('\n', at);
    whole += platform::TranscriptText(std::string_view(text).substr(at, lf == std::string::npos ? lf : lf - at));
    whole += '\n';
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  to << whole;
  if (flush_) to.flush();
}

}  // namespace dravik::app
