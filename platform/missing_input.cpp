#include "platform/missing_input.h"

#include <mutex>
#include <utility>

namespace dravik::platform {

namespace {

struct Listening {
  std::mutex mutex;
  MissingInputListener listener;
};

Listening& Current() {
  static Listening current;
  return current;
}

}  // namespace

MissingInputListener ListenForMissingInputs(MissingInputListener listener) {
  std::lock_guard lock(Current().mutex);
  return std::exchange(Current().listener, std::move(listener));
}

void NoteMissingInput(const std::string& what) {
  MissingInputListener listener;
  {
    std::lock_guard lock(Current().mutex);
    listener = Current().listener;
  }
  // Called outside the lock: the listener may itself note or listen.
  if (listener) listener(what);
}

}  // namespace dravik::platform
