// docs/commands.md, the catalogue of every command a session can name, is
// made here from the program itself: the command registry, the menu host's
// menus, the toolbar and the dialogs as they load, and what each command
// asks when a session gives it no answer (a run of its own for each).  The
// test fails when the file differs from what the program is now; run it
// with DRAVIK_UPDATE_DOCS=1 to write the file anew.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "app/registration.h"
#include "app/runner.h"
#include "app/runner_testutil.h"
#include "app/session_names.h"
#include "platform/scripted.h"
#include "shell/commands.h"
#include "shell/menu_host.h"
#include "shell/toolbar.h"
#include "testsupport/files.h"
#include "testsupport/reproducible_date.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;
using testing::RunnerTest;

std::string S(const QString& s) { return s.toStdString(); }

// One line of a caption: line breaks and runs of blanks as one blank.
std::string OneLine(const QString& text) { return S(text.simplified()); }

// "Text1_0" as a session writes it: "Text1(0)".
std::string SessionControl(const std::string& objectName) {
  const auto us = objectName.rfind('_');
  if (us == std::string::npos || us + 1 == objectName.size() ||
      objectName.find_first_not_of("0123456789", us + 1) != std::string::npos)
    return objectName;
  return objectName.substr(0, us) + "(" + objectName.substr(us + 1) + ")";
}

// "Text1_0" as a command line names it: "Text1 0".
std::string CommandControl(const std::string& objectName) {
  const std::string s = SessionControl(objectName);
  const auto open = s.find('(');
  return open == std::string::npos ? s : s.substr(0, open) + " " + s.substr(open + 1, s.size() - open - 2);
}

struct Control {
  std::string name;   // as a session writes it
  std::string kind;   // in the users' words
  std::string text;   // its caption or text
  std::string label;  // the label beside it, for a box
};

std::string KindOf(const QWidget* w) {
  if (qobject_cast<const QRadioButton*>(w)) return "选项按钮";
  if (qobject_cast<const QCheckBox*>(w)) return "复选框";
  if (qobject_cast<const QAbstractButton*>(w)) return "按钮";
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
    return "文字框";
  if (qobject_cast<const QComboBox*>(w)) return "组合框";
  if (qobject_cast<const QListWidget*>(w)) return "列表框";
  if (qobject_cast<const QLabel*>(w)) return "标签";
  if (qobject_cast<const QGroupBox*>(w)) return "框架";
  return {};
}

std::string TextOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return OneLine(b->text());
  if (auto* t = qobject_cast<const QLineEdit*>(w)) return OneLine(t->text());
  if (auto* l = qobject_cast<const QLabel*>(w)) return OneLine(l->text());
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return OneLine(g->title());
  if (auto* c = qobject_cast<const QComboBox*>(w)) return OneLine(c->currentText());
  return {};
}

// The controls of a loaded form a session can name, in the order of their
// names; a box gets the label that stands at its left on its row (the
// nearest), as a person reads the form.
std::vector<Control> ControlsOf(QWidget* form) {
  // Controls a layout places stand where they will only once it has run.
  form->setAttribute(Qt::WA_DontShowOnScreen);
  form->show();
  for (QLayout* l : form->findChildren<QLayout*>()) l->activate();
  std::vector<std::pair<QRect, std::string>> labels;
  for (QLabel* l : form->findChildren<QLabel*>())
    if (!l->objectName().isEmpty() && !OneLine(l->text()).empty())
      labels.emplace_back(QRect(l->mapTo(form, QPoint(0, 0)), l->size()), OneLine(l->text()));
  std::vector<Control> out;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    const std::string name = S(w->objectName());
    const std::string kind = KindOf(w);
    if (name.empty() || name.rfind("qt_", 0) == 0 || kind.empty()) continue;
    Control c{SessionControl(name), kind, TextOf(w), {}};
    if (kind == "文字框" || kind == "组合框" || kind == "列表框") {
      const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
      int best = -1;
      for (const auto& [at, text] : labels) {
        const bool sameRow = at.center().y() >= r.top() - 4 && at.center().y() <= r.bottom() + 4;
        if (sameRow && at.right() <= r.left() + 4 && at.right() > best) {
          best = at.right();
          c.label = text;
        }
      }
    }
    out.push_back(std::move(c));
  }
  // "Text1(2)" before "Text1(10)".
  const auto key = [](const std::string& name) {
    const auto open = name.find('(');
    return open == std::string::npos ? std::make_pair(name, -1)
                                     : std::make_pair(name.substr(0, open), std::stoi(name.substr(open + 1)));
  };
  std::sort(out.begin(), out.end(), [&](const Control& a, const Control& b) { return key(a.name) < key(b.name); });
  return out;
}

struct Place {
  std::string group;    // the section it is listed in
  std::string caption;  // as the user sees it
  std::string where;    // where it sits
};

class CommandCatalogue : public RunnerTest {
 protected:
  // What the command asks, in order, when every question is left
  // unanswered: the question lines of its transcript.
  std::vector<std::string> Asks(const std::string& commandLine) {
    Run("command " + commandLine + "\n", {.drives = (dir / "drives").string()});
    const std::string drives = (dir / "drives").string();
    std::vector<std::string> asks;
    std::istringstream in(Out());
    bool inStep = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("== ", 0) == 0) inStep = true;
      if (line.rfind("(没有回答而取消的询问", 0) == 0) break;
      if (!inStep) continue;
      static const char* const kQuestions[] = {
          "? ",        "[MsgBox] ", "[InputBox] ", "[OpenDialog] ", "[SaveDialog] ", "[FolderBrowser] ",
          "[Dialog] ", "[Menu] "};
      bool question = false;
      for (const char* q : kQuestions) question = question || line.rfind(q, 0) == 0;
      if (!question || line.ends_with("-> closed")) continue;
      // The answer the run gave is not part of the question.
      if (const auto answer = line.rfind(" -> "); answer != std::string::npos && line.rfind("? ", 0) != 0)
        line.resize(answer);
      for (std::size_t at; (at = line.find(drives)) != std::string::npos;) line.replace(at, drives.size(), "DIR");
      asks.push_back(line);
    }
    return asks;
  }
};

TEST_F(CommandCatalogue, DocsListEveryCommandAsTheProgramHasIt) {
  const testsupport::ReproducibleDate date;
  RegisterAllCommands();
  auto& commands = shell::CommandRegistry::Instance();
  auto& dialogs = shell::DialogRegistry::Instance();
  const std::vector<std::string> lines = testing::RegisteredCommandLines();

  std::map<std::string, Place> places;                      // by command name (without index)
  std::vector<std::string> order;                           // groups in the order they are listed
  std::map<std::string, std::vector<std::string>> grouped;  // group -> command lines
  auto place = [&](const std::string& line, Place p) {
    if (std::find(order.begin(), order.end(), p.group) == order.end()) order.push_back(p.group);
    grouped[p.group].push_back(line);
    places.emplace(line, std::move(p));
  };

  platform::ScriptedPlatform ui;  // the forms and menus may read settings as they load
  ui.CancelUnanswered();

  // The menu host's menus, in their order, items as they stand, the recent
  // folders as a new installation has them (none).
  auto& fck = shell::FCK::Instance();
  std::array<std::string, 3> recent;
  for (int k = 1; k <= 3; ++k) {
    recent[k - 1] = fck.RecentFolderCaption(k);
    fck.SetRecentFolderCaption(k, "");
  }
  struct Restore {
    shell::FCK& fck;
    std::array<std::string, 3>& recent;
    ~Restore() {
      for (int k = 1; k <= 3; ++k) fck.SetRecentFolderCaption(k, recent[k - 1]);
    }
  } restore{fck, recent};
  std::set<std::string> placed;
  for (const auto& menuName : shell::FCK::MenuNames()) {
    QMenu* menu = fck.Menu(menuName);
    if (!menu) continue;
    const std::string group = "菜单 " + OneLine(menu->title()) + " (" + menuName + ")";
    std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* m, const std::string& path) {
      for (QAction* a : m->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
          walk(a->menu(), path + " › " + OneLine(a->menu()->title()));
          continue;
        }
        const std::string name = S(a->objectName());
        const QVariant index = a->property("index");
        const std::string line =
            name + (index.isValid() && index.toInt() >= 0 ? " " + std::to_string(index.toInt()) : "");
        if (!commands.Has(name) || placed.count(line)) continue;
        placed.insert(line);
        // The recent-folder items are captioned by the folders a person chose.
        const std::string caption = OneLine(a->text());
        place(line, {group, caption, path + " › " + (caption.empty() ? "(最近用过的文件夹)" : caption)});
      }
    };
    walk(menu, "菜单 " + OneLine(menu->title()));
  }

  // The toolbar's own controls.
  {
    shell::MaiFrm toolbar;
    for (const auto& line : lines) {
      const std::string name = line.substr(0, line.find(' '));
      if (placed.count(line) || name.rfind("MaiFrm_", 0) != 0) continue;
      std::string control = name.substr(7);
      std::string event;
      if (const auto us = control.find('_'); us != std::string::npos) {
        event = control.substr(us + 1);
        control.resize(us);
      }
      QWidget* w = toolbar.findChild<QWidget*>(QString::fromStdString(control));
      std::string caption = w ? OneLine(w->toolTip()) : "";
      if (w && caption.empty()) caption = TextOf(w);
      std::string where = "工具条 " + control;
      if (event == "MouseDown") {
        const std::string button = line.substr(line.find(' ') + 1);
        where += button == "1" ? " (左键按下)" : button == "2" ? " (右键按下)" : " (中键按下)";
      } else if (!event.empty()) {
        where += " (" + event + ")";
      } else if (!w) {
        where = "工具条 (没有可见的控件)";
      }
      placed.insert(line);
      place(line, {"工具条 (MaiFrm)", caption, where});
    }
  }

  // Each dialog: its controls, its commands and the buttons the runner clicks.
  std::map<std::string, std::vector<Control>> formControls;
  std::map<std::string, std::string> formTitles;
  for (const auto& form : dialogs.Names()) {
    if (form.rfind("test_", 0) == 0) continue;  // registered by other tests of this program
    QWidget* w = dialogs.Form(form);
    if (!w) continue;
    formTitles[form] = OneLine(w->windowTitle());
    formControls[form] = ControlsOf(w);
    const std::string group = "对话框 " + form;
    if (std::find(order.begin(), order.end(), group) == order.end()) order.push_back(group);
    for (const auto& line : lines) {
      const std::string name = line.substr(0, line.find(' '));
      const auto button = ButtonOf(name);
      if (placed.count(line) || !button || button->first != form) continue;
      // "Command7", "Text1_KeyPress", "Text15_1_KeyPress", or a procedure
      // no control runs ("autocad_zj_zjhb").
      std::string control = button->second, event;
      const std::string item = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
      auto find = [&](const std::string& name) -> QObject* {
        if (QObject* o = w->findChild<QObject*>(QString::fromStdString(name))) return o;
        return item.empty() ? nullptr : w->findChild<QObject*>(QString::fromStdString(name + "_" + item));
      };
      QObject* c = find(control);
      if (const auto us = control.rfind('_'); !c && us != std::string::npos) {
        if ((c = find(control.substr(0, us)))) {
          event = control.substr(us + 1);
          control.resize(us);
        }
      }
      std::string caption, where;
      if (auto* cw = qobject_cast<QWidget*>(c)) {
        caption = TextOf(cw);
        if (caption.empty()) caption = OneLine(cw->toolTip());
        where = "对话框 " + form + " 的" + KindOf(cw) + " " + SessionControl(S(cw->objectName())) +
                (event.empty() ? "" : " (" + event + ")");
      } else if (auto* a = qobject_cast<QAction*>(c)) {
        caption = OneLine(a->text());
        where = "对话框 " + form + " 的菜单项 " + S(a->objectName());
      } else {
        where = "对话框 " + form + " 的过程 " + control + " (没有控件)";
      }
      placed.insert(line);
      place(line, {group, caption, where});
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      const std::string name = S(b->objectName());
      // Option buttons and check boxes are set, not clicked; a disabled
      // button takes no click from a session either.
      if (name.empty() || name.rfind("qt_", 0) == 0 || qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b) ||
          !b->isEnabled())
        continue;
      const std::string line = form + "_" + CommandControl(name);
      if (placed.count(line) || commands.Has(form + "_" + name.substr(0, name.rfind('_')))) continue;
      placed.insert(line);
      place(line, {group, TextOf(b), "对话框 " + form + " 的按钮 " + SessionControl(name) + " (点击)"});
    }
    w->close();
    delete w;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The rest: commands no menu, toolbar or dialog shows.
  for (const auto& line : lines)
    if (!placed.count(line)) place(line, {"其他命令 (只能按名称运行)", "", "没有控件"});

  std::ostringstream doc;
  doc << "# 命令一览 (catalogue of commands)\n\n"
         "Every command name `dravik --run` accepts in a `command` line (docs/headless-runner.md),\n"
         "grouped as the toolbar's menus, the toolbar and the dialogs hold them, with the\n"
         "caption a user sees, where it sits, and what it asks, in order, when the session\n"
         "gives it no answer (each question then cancelled, as a user's Esc or Cancel would;\n"
         "with answers a command goes on to the questions after).  A dialog's section lists\n"
         "its controls for `set` and `show` lines, each box with the label beside it.\n\n"
         "This file is made by the program: `app/commands_doc_test.cpp` fails when it\n"
         "differs from the program, and rewrites it when run with `DRAVIK_UPDATE_DOCS=1`:\n\n"
         "    DRAVIK_UPDATE_DOCS=1 build/app/app_tests --gtest_filter='CommandCatalogue.*'\n\n"
         "Names are found without regard to case.  A `_MouseDown` command takes the mouse\n"
         "button (1 left, 2 right, 4 middle), a `_KeyPress` command the character code.\n";
  for (const auto& group : order) {
    doc << "\n## " << group;
    if (group.rfind("对话框 ", 0) == 0) {
      const std::string form = group.substr(std::string("对话框 ").size());
      if (!formTitles[form].empty()) doc << " \"" << formTitles[form] << "\"";
      doc << "\n\nControls (`set`/`show " << form << ".CONTROL`):\n\n";
      for (const auto& c : formControls[form]) {
        doc << "- `" << c.name << "` " << c.kind;
        if (!c.text.empty()) doc << " \"" << c.text << "\"";
        if (!c.label.empty()) doc << ", labelled \"" << c.label << "\"";
        doc << "\n";
      }
    } else {
      doc << "\n";
    }
    for (const auto& line : grouped[group]) {
      const Place& p = places.at(line);
      doc << "\n### `" << line << "`";
      if (!p.caption.empty()) doc << " " << p.caption;
      doc << "\n\n" << p.where << ".\n";
      const auto asks = Asks(line);
      if (asks.empty())
        doc << "Asks nothing.\n";
      else {
        doc << "Asks:\n\n";
        for (const auto& a : asks) doc << "    " << a << "\n";
      }
    }
  }

  const fs::path file = fs::path(DRAVIK_SOURCE_DIR) / "docs" / "commands.md";
  const std::string made = doc.str();
  if (const char* update = std::getenv("DRAVIK_UPDATE_DOCS"); update && *update == '1')
    testsupport::WriteBytes(file, made);
  const std::string kept = fs::exists(file) ? testsupport::ReadBytes(file) : "";
  if (kept != made) {
    const fs::path fresh = fs::current_path() / "commands.md";
    testsupport::WriteBytes(fresh, made);
    ADD_FAILURE() << "docs/commands.md is not the program's catalogue; the catalogue as it is now: " << fresh
                  << " (DRAVIK_UPDATE_DOCS=1 writes it into docs/)";
  }
  // Every command the runner accepts is in it.
  for (const auto& line : lines) EXPECT_NE(kept.find("\n### `" + line + "`"), std::string::npos) << line;
}

}  // namespace
}  // namespace dravik::app
