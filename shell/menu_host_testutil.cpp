/*
 * Lets a test register recording commands and dialog factories, and choose items in a menu that
 * blocks its caller. A choice is queued first; once the popup's event loop runs, it finds the
 * active popup, takes one caption per level and ends with a key or a mouse click. Registrations
 * are removed again when their owner is destroyed.
 */
#include "shell/menu_host_testutil.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "shell/commands.h"
#include "shell/menu_host.h"
#include "testsupport/qt_app.h"

namespace dravik::shell::testing {

ScopedRegistrations::ScopedRegistrations() {
  testsupport::EnsureQtApp();
  RegisterShellCommands();
}

ScopedRegistrations::~ScopedRegistrations() {
  // The recording commands hold a pointer to this object, so they must not stay registered after
  // it.
  for (const auto& c : commands_) CommandRegistry::Instance().Unregister(c);
  for (const auto& d : dialogs_) DialogRegistry::Instance().Unregister(d);
}

void ScopedRegistrations::Command(const std::string& name) {
  CommandRegistry::Instance().Register(
      name, [this, name](int index) { runs.push_back(index < 0 ? name : name + "#" + std::to_string(index)); });
  commands_.push_back(name);
}

void ScopedRegistrations::Dialog(const std::string& form, std::function<QWidget*()> make) {
  DialogRegistry::Instance().Register(form, std::move(make));
  dialogs_.push_back(form);
}

namespace {

QAction* FindItem(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->text() == caption) return a;
  return nullptr;
}

void Record(QMenu* menu, QStringList* seen) {
  if (!seen) return;
  for (QAction* a : menu->actions()) seen->push_back(a->isSeparator() ? QStringLiteral("-") : a->text());
}

// Polls every 10 ms until a popup is showing; 200 tries make about two seconds, after which it
// gives up silently.
void Step(QStringList path, int button, QStringList* seen, int tries) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu || !menu->isVisible()) {
    if (tries > 0) QTimer::singleShot(10, [=] { Step(path, button, seen, tries - 1); });
    return;
  }
  // Runs again for each sub-menu entered, so seen holds the outer menu's captions first.
  Record(menu, seen);
  if (path.isEmpty()) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(menu, &esc);
    return;
  }
  QAction* item = FindItem(menu, path.front());
  // An unknown caption ends like no choice, leaving the test's own expectations to fail.
  if (!item) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(menu, &esc);
    return;
  }
  path.pop_front();
  // Return and Right act on the active item, so it is set before either key is sent.
  menu->setActiveAction(item);
  if (item->menu()) {
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(menu, &right);
    QMenu* sub = item->menu();
    QTimer::singleShot(10, [=] {
      // The sub-menu is now the active popup.
      Q_UNUSED(sub);
      Step(path, button, seen, 50);
    });
    return;
  }
  if (button == 0) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
    return;
  }
  const QPoint local = menu->actionGeometry(item).center();
  const auto b = static_cast<Qt::MouseButton>(button);
  QMouseEvent press(QEvent::MouseButtonPress, local, menu->mapToGlobal(local), b, b, Qt::NoModifier);
  QApplication::sendEvent(menu, &press);
  // The release reports no buttons held, as Qt does once the last one is up.
  QMouseEvent release(QEvent::MouseButtonRelease, local, menu->mapToGlobal(local), b, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(menu, &release);
}

}  // namespace

// Call before the popup opens; seen must outlive the choice.
void ChooseInNextPopup(QStringList path, int button, QStringList* seen) {
  QTimer::singleShot(0, [=] { Step(path, button, seen, 200); });
  // A choice that went wrong must not leave the test waiting in the menu.
  QTimer::singleShot(5000, [] {
    while (QWidget* w = QApplication::activePopupWidget()) w->close();
  });
}

}  // namespace dravik::shell::testing
