#include "platform/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <vector>

namespace dravik::platform {

namespace {

// The guards alive, innermost last, each with whether it is a busy one.
struct Guard {
  const void* self;
  bool busy;
};
std::vector<Guard>& Guards() {
  static std::vector<Guard> guards;
  return guards;
}
bool g_shown = false;

// One override cursor of ours at most, there while the innermost guard is
// a busy one.
void Apply() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const bool busy = !Guards().empty() && Guards().back().busy;
  if (busy == g_shown) return;
  g_shown = busy;
  if (busy)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::restoreOverrideCursor();
}

void Push(const void* self, bool busy) {
  Guards().push_back({self, busy});
  Apply();
}

void Pop(const void* self) {
  std::erase_if(Guards(), [self](const Guard& g) { return g.self == self; });
  Apply();
}

}  // namespace

BusyCursor::BusyCursor() { Push(this, true); }
BusyCursor::~BusyCursor() { Pop(this); }

UserTurn::UserTurn() { Push(this, false); }
UserTurn::~UserTurn() { Pop(this); }

bool BusyCursorShown() { return g_shown; }

}  // namespace dravik::platform
