// The real Qt services, driven on the offscreen platform: the windows are
// found and answered by a timer as a user would answer them.
#include "platform/qt_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/busy_cursor.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"
#include "testsupport/files.h"
#include "testsupport/qt_app.h"

namespace dravik::platform {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new GuardedApplication(argc, argv);
  }();
  return *app;
}

// Runs act on the modal window once it is shown.
void WhenModalShown(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start(10);
}

QAbstractButton* ButtonWithText(QWidget* w, const QString& text) {
  for (auto* b : w->findChildren<QAbstractButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(QtMessageBoxes, TitleTextIconButtonsAndTheAnswer) {
  App();
  QString title, text, buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenModalShown([&](QWidget* w) {
    auto* mb = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(mb, nullptr);
    title = mb->windowTitle();
    text = mb->text();
    icon = mb->icon();
    for (auto* b : mb->buttons()) buttons += b->text() + "|";
    ButtonWithText(mb, QStringLiteral("否(&N)"))->click();
  });
  QtMessageBoxes boxes;
  const Answer a =
      boxes.Show({"你将要通过作者邮箱向作者留言。\r\n是否确定？", "提示", Icon::Exclamation, Buttons::YesNo});
  EXPECT_EQ(a, Answer::No);
  EXPECT_EQ(title, QStringLiteral("提示"));
  EXPECT_TRUE(text.contains(QStringLiteral("是否确定？")));
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_TRUE(buttons.contains(QStringLiteral("是(&Y)")) && buttons.contains(QStringLiteral("否(&N)")));
}

TEST(QtMessageBoxes, AnUntitledBoxIsTitledDravik) {
  App();
  QString title;
  WhenModalShown([&](QWidget* w) {
    title = w->windowTitle();
    ButtonWithText(w, QStringLiteral("确定"))->click();
  });
  EXPECT_EQ(QtMessageBoxes().Show({"程序已完成！", "", Icon::None, Buttons::Ok}), Answer::Ok);
  EXPECT_EQ(title, QStringLiteral("Dravik"));
}

// Ctrl+C copies the box whole, as a user passes on a result or an error.
TEST(QtMessageBoxes, CopyTakesTitleTextAndButtons) {
  App();
  WhenModalShown([&](QWidget* w) {
    auto* copy = w->findChild<QShortcut*>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->key(), QKeySequence(QKeySequence::Copy));
    emit copy->activated();
    ButtonWithText(w, QStringLiteral("确定"))->click();
  });
  QtMessageBoxes().Show({"高差计算结果为:9.129米", "计算结果", Icon::Exclamation, Buttons::Ok});
  const QString rule = QStringLiteral("---------------------------\n");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), rule + QStringLiteral("计算结果\n") + rule +
                                                      QStringLiteral("高差计算结果为:9.129米\n") + rule +
                                                      QStringLiteral("确定\n") + rule);
}

// A busy command shows the busy cursor, but never over a box the user must
// answer; a command the user starts from the box shows it again.
TEST(BusyCursor, GoesWhileTheUserHasTheTurnAndComesBackAfter) {
  App();
  auto shape = [] {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::BitmapCursor;  // none: the windows' own
  };
  std::vector<Qt::CursorShape> seen;
  {
    const BusyCursor busy;
    seen.push_back(shape());
    WhenModalShown([&](QWidget* w) {
      seen.push_back(shape());
      {
        const BusyCursor inner;
        seen.push_back(shape());
      }
      seen.push_back(shape());
      ButtonWithText(w, QStringLiteral("确定"))->click();
    });
    QtMessageBoxes().Show({"文本", "提示", Icon::None, Buttons::Ok});
    seen.push_back(shape());
    try {
      const BusyCursor failing;
      throw std::runtime_error("a failing step");
    } catch (const std::runtime_error&) {}
    seen.push_back(shape());
  }
  seen.push_back(shape());
  EXPECT_EQ(seen, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::BitmapCursor, Qt::WaitCursor, Qt::BitmapCursor,
                                                Qt::WaitCursor, Qt::WaitCursor, Qt::BitmapCursor}));
  EXPECT_FALSE(BusyCursorShown());
}

// An error escaping a button's handler is shown and the program goes on.
TEST(GuardedApplication, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
  App();
  struct Failing : QObject {
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw std::runtime_error("无法写入文件 /x/Ruzedore.ini");
      return QObject::event(e);
    }
  } failing;
  QString text;
  WhenModalShown([&](QWidget* w) {
    text = qobject_cast<QMessageBox*>(w)->text();
    ButtonWithText(w, QStringLiteral("确定"))->click();
  });
  QEvent e(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &e));
  EXPECT_TRUE(text.contains(QStringLiteral("无法写入文件 /x/Ruzedore.ini"))) << text.toStdString();
}

// A dialog's button waits for a pick on the drawing; the user closes the
// dialog meanwhile.  The dialog must outlive the handler that runs in it,
// and go once the handler is done.
TEST(KeepingApplication, AWindowClosedWhileItsHandlerWaitsGoesAfterTheHandler) {
  App();
  auto* dialog = new QWidget;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* button = new QPushButton(QStringLiteral("输出坐标"), dialog);
  QPointer<QWidget> alive(dialog);
  bool aliveAfterTheWait = false;
  QObject::connect(button, &QPushButton::clicked, [&] {
    QEventLoop pick;
    QTimer::singleShot(0, [&] {
      dialog->close();
      // Deletions the nested loop would carry out now.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      pick.quit();
    });
    pick.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    aliveAfterTheWait = alive && button->text() == QStringLiteral("输出坐标");
  });
  dialog->show();
  // The click as the window system delivers it: through the application.
  const QPointF at = button->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  QApplication::sendEvent(button, &release);
  EXPECT_TRUE(aliveAfterTheWait);
  EXPECT_EQ(KeepingApplication::EventsInHand(dialog), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

// Qt's own windows: the file dialog and a text box's context menu.
TEST(QtTranslations, QtsOwnTextsAreChinese) {
  App();
  ASSERT_TRUE(InstallChineseTranslations());
  for (const auto& [context, english] : std::vector<std::pair<const char*, const char*>>{
           {"QFileDialog", "Look in:"},
           {"QFileDialog", "File &name:"},
           {"QLineEdit", "&Undo"},
           {"QLineEdit", "&Paste"},
           {"QPlatformTheme", "Cancel"},
           // the type column of the file dialogs, which Debian's file lacks
           {"QAbstractFileIconProvider", "Folder"}}) {
    const QString text = QCoreApplication::translate(context, english);
    EXPECT_NE(text, QString::fromUtf8(english)) << context << " " << english;
  }
  // What the file dialog's type column shows for a folder.
  EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
}

TEST(QtInputBoxes, TheTypedTextOrNothingOnCancel) {
  App();
  WhenModalShown([](QWidget* w) {
    auto* dlg = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->textValue(), QStringLiteral("1"));
    dlg->setTextValue(QStringLiteral("3"));
    dlg->accept();
  });
  EXPECT_EQ(QtInputBoxes().Ask({"请输入文件格式:", "选择格式1-3", "1"}), "3");
  WhenModalShown([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(QtInputBoxes().Ask({"半径:", "", ""}), std::nullopt);
}

TEST(QtFileDialogs, PatternsMatchInEitherCase) {
  EXPECT_EQ(QtNameFilter({"All Surported Files", "*.DWG"}), QStringLiteral("All Surported Files (*.DWG *.dwg)"));
  EXPECT_EQ(QtNameFilter({"文本文件 (*.TXT)", "*.TXT"}), QStringLiteral("文本文件 (*.TXT *.txt)"));
  EXPECT_EQ(QtNameFilter({"x", "*.Txt;*.dxf"}), QStringLiteral("x (*.Txt *.TXT *.txt *.dxf *.DXF)"));
}

// The file dialog's size and type columns show their texts whole: a
// 32 MiB drawing's size, a DXF file's type.
TEST(QtFileDialogs, SizeAndTypeColumnsShowTheirTextsWhole) {
  App();
  ASSERT_TRUE(InstallChineseTranslations());  // as the program shows them
  // A desktop font a little larger than the default, as a CJK desktop has.
  const QFont font = QApplication::font();
  QFont larger = font;
  larger.setPixelSize(16);
  QApplication::setFont(larger);
  testsupport::TempDir dir("dravik-file-columns");
  // Qt's dialog keeps its columns in the user's settings: this one starts
  // from Qt's own, and leaves the user's alone.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.str()));
  testsupport::WriteBytes(dir / "大图.dxf", "");
  std::filesystem::resize_file(dir / "大图.dxf", 33554432);
  testsupport::WriteBytes(dir / "b.dxf", "0\nEOF\n");
  std::vector<std::string> cut;
  int rows = 0;
  const char* shot = std::getenv("DRAVIK_FILE_DIALOG_SHOT");
  WhenModalShown([&](QWidget* w) {
    auto* details = w->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    // The folder is read in the background; the columns follow what it
    // brings at the next layout of the view.
    testsupport::WaitFor([&] { return details->model()->rowCount(details->rootIndex()) >= 2; }, 5000);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (shot) w->grab().save(QString::fromUtf8(shot));
    const QModelIndex root = details->rootIndex();
    rows = details->model()->rowCount(root);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < details->model()->columnCount(root); ++c) {
        const QModelIndex cell = details->model()->index(r, c, root);
        const QString text = cell.data().toString();
        // What the view's delegate asks for the cell: text, icon, margins.
        QStyleOptionViewItem option;
        option.initFrom(details->viewport());
        option.font = details->font();
        option.fontMetrics = details->fontMetrics();
        option.decorationSize = details->iconSize();
        const int needed = details->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
        if (needed > details->visualRect(cell).width())
          cut.push_back(text.toStdString() + " " + std::to_string(needed) + " > " +
                        std::to_string(details->visualRect(cell).width()));
      }
    w->close();
  });
  QtFileDialogs().OpenFiles({"打开", {{"DXF", "*.dxf"}}, false, dir.str()});
  QApplication::setFont(font);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

TEST(QtKeyState, EscPressedInAnyWindowIsSeenAtTheNextPollOnly) {
  App();
  QtKeyState keys;
  QWidget window;
  window.show();
  QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_TRUE(keys.IsDown(kVkEscape));   // pressed since the last poll
  EXPECT_FALSE(keys.IsDown(kVkEscape));  // and released
  QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
  QCoreApplication::processEvents();
  EXPECT_FALSE(keys.IsDown(kVkEscape));
}

TEST(DesktopLauncher, TheBuiltInViewerShowsAGbkReport) {
  App();
  testsupport::TempDir dir;
  const auto file = dir / "watch.txt";
  ASSERT_TRUE(WriteTextLines(file, {"西南：   X：2530.457"}));
  DesktopLauncher launcher("", "", "");
  ASSERT_TRUE(launcher.OpenTextFile(file));
  QPlainTextEdit* view = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<QPlainTextEdit*>(w); v && v->windowTitle() == QStringLiteral("watch.txt - 记事本"))
      view = v;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->toPlainText(), QStringLiteral("西南：   X：2530.457\n"));
  view->close();
  EXPECT_FALSE(launcher.OpenTextFile(dir / "missing.txt"));
}

// A report shown again comes up in the viewer that shows it, even
// minimised; another file gets a viewer of its own, offset from the last.
// Every viewer asks to be kept clear of the toolbar and its dialogs.
TEST(DesktopLauncher, AReportShownAgainReusesItsViewer) {
  App();
  testsupport::TempDir dir;
  const auto report = dir / "watch.txt", other = dir / "other.txt";
  ASSERT_TRUE(WriteTextLines(report, {"first"}));
  ASSERT_TRUE(WriteTextLines(other, {"other"}));
  DesktopLauncher launcher("", "", "");
  auto viewers = [] {
    std::vector<QPlainTextEdit*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<QPlainTextEdit*>(w); v && v->isVisible()) out.push_back(v);
    return out;
  };
  ASSERT_TRUE(launcher.OpenTextFile(report));
  ASSERT_EQ(viewers().size(), 1u);
  QPlainTextEdit* first = viewers()[0];
  EXPECT_TRUE(first->property("keepClearOfToolbar").toBool());
  first->showMinimized();
  ASSERT_TRUE(WriteTextLines(report, {"second"}));
  ASSERT_TRUE(launcher.OpenTextFile(report));
  ASSERT_EQ(viewers().size(), 1u);
  EXPECT_EQ(viewers()[0], first);
  EXPECT_FALSE(first->windowState() & Qt::WindowMinimized);
  EXPECT_EQ(first->toPlainText(), QStringLiteral("second\n"));
  ASSERT_TRUE(launcher.OpenTextFile(other));
  const auto both = viewers();
  ASSERT_EQ(both.size(), 2u);
  QPlainTextEdit* second = both[0] == first ? both[1] : both[0];
  EXPECT_EQ(second->pos(), first->pos() + QPoint(24, 24));
  for (QPlainTextEdit* v : both) v->close();
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace dravik::platform
