// Every caption of every registered dialog reads whole at the fonts this
// machine has: no label, button, check box, option or frame title whose
// text is wider than its widget, no menu title hidden behind the menu
// bar's "»".  A failing dialog's picture is left in the working folder
// (DRAVIK_CAPTION_SHOTS names a folder for every dialog's picture).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/registration.h"
#include "shell/commands.h"
#include "shell/toolbar.h"
#include "testsupport/cad_session.h"
#include "testsupport/qt_app.h"

namespace dravik::app {
namespace {

// The caption as drawn (a button's "&" marks its mnemonic) and how wide it
// runs at the widget's font: its widest line.
int Advance(const QWidget* w, QString text) {
  text.remove(QRegularExpression("&(?!&)"));
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
  return widest;
}

// Why the widget's caption is cut ("" when it reads whole): its text
// runs wider than the room the widget has for it.
std::string Cut(QWidget* w) {
  QString text;
  int room = 0;
  const QStyle* style = w->style();
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) return "";
    text = label->text();
    room = label->contentsRect().width() - 2 * label->margin();
  } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
    text = box->text();
    room = w->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) -
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
  } else if (auto* option = qobject_cast<QRadioButton*>(w)) {
    text = option->text();
    room = w->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) -
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
  } else if (auto* button = qobject_cast<QPushButton*>(w)) {
    text = button->text();
    room = w->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
  } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
    text = frame->title();
    room = w->width();
  }
  if (text.isEmpty() || Advance(w, text) <= room) return "";
  return w->objectName().toStdString() + " \"" + text.toStdString() + "\" 宽 " + std::to_string(Advance(w, text)) +
         " > " + std::to_string(room);
}

// The captions of the window that do not fit their widgets.
std::vector<std::string> CutCaptions(QWidget* window) {
  std::vector<std::string> cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    const std::string why = Cut(w);
    if (!why.empty()) cut.push_back(why);
  }
  // No caption lies over another, nor under a frame's title.
  auto captioned = [](const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return !button->text().isEmpty();
    return false;
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || !captioned(w)) continue;
    for (QObject* o : w->parentWidget()->children()) {
      auto* other = qobject_cast<QWidget*>(o);
      if (!other || other <= w || !other->isVisibleTo(window) || !captioned(other)) continue;
      if (w->geometry().intersects(other->geometry()))
        cut.push_back(w->objectName().toStdString() + " 与 " + other->objectName().toStdString() + " 重叠");
    }
    if (auto* frame = qobject_cast<QGroupBox*>(w->parentWidget()); frame && !frame->title().isEmpty()) {
      QStyleOptionGroupBox option;
      option.initFrom(frame);
      option.text = frame->title();
      option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
      if (title.intersects(w->geometry()))
        cut.push_back(w->objectName().toStdString() + " 在 " + frame->objectName().toStdString() + " 的标题下");
    }
  }
  if (auto* bar = window->findChild<QMenuBar*>()) {
    auto* more = bar->findChild<QToolButton*>("qt_menubar_ext_button");
    if (more && more->isVisible()) cut.push_back(bar->objectName().toStdString() + ": 菜单藏在 » 后");
  }
  return cut;
}

class DialogCaptionsTest : public testsupport::CadSessionTest {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApp();
    RegisterAllCommands();
  }
};

TEST_F(DialogCaptionsTest, EveryCaptionOfEveryDialogReadsWhole) {
  const char* shots = std::getenv("DRAVIK_CAPTION_SHOTS");
  auto& dialogs = shell::DialogRegistry::Instance();
  for (const std::string& name : dialogs.Names()) {
    QWidget* w = dialogs.Form(name);
    ASSERT_NE(w, nullptr) << name;
    w->show();
    QApplication::processEvents();
    const std::vector<std::string> cut = CutCaptions(w);
    for (const std::string& c : cut) ADD_FAILURE() << name << ": " << c;
    if (shots || !cut.empty())
      w->grab().save(QDir(shots ? shots : ".").filePath(QString::fromStdString(name) + ".png"));
    w->close();
    QApplication::processEvents();
  }
}

// The toolbar, folded and unfolded.
TEST_F(DialogCaptionsTest, TheToolbarsCaptionsReadWhole) {
  const char* shots = std::getenv("DRAVIK_CAPTION_SHOTS");
  shell::MaiFrm toolbar;
  toolbar.Form_Load();
  toolbar.show();
  for (const char* state : {"MaiFrm", "MaiFrm_unfolded"}) {
    QApplication::processEvents();
    const std::vector<std::string> cut = CutCaptions(&toolbar);
    for (const std::string& c : cut) ADD_FAILURE() << state << ": " << c;
    if (shots || !cut.empty()) toolbar.grab().save(QDir(shots ? shots : ".").filePath(QString(state) + ".png"));
    toolbar.Picture13_Click();  // unfolds it
  }
}

}  // namespace
}  // namespace dravik::app
