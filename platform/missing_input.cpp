#include "platform/missing_input.h"

#include <mutex>
#include <utility>

#include "platform/services.h"

namespace dravik::platform {

namespace {

struct Listening {
  std::mutex mutex;
  MissingInputListener listener;
};

Listening& TheListening() {
  static Listening current;
  return current;
}

}  // namespace

MissingInputListener ListenForMissingInputs(MissingInputListener listener) {
  std::lock_guard lock(TheListening().mutex);
  return std::exchange(TheListening().listener, std::move(listener));
}

void NoteMissingInput(const std::string& what) {
  MissingInputListener listener;
  {
    std::lock_guard lock(TheListening().mutex);
    listener = TheListening().listener;
  }
  // Called outside the lock: the listener may itself note or listen.
  if (listener) listener(what);
}

namespace {

std::string Where(const std::string& windowsPath, const std::string& why) {
  return windowsPath + "（" + (why.empty() ? "本机路径：" + NativePath(windowsPath).string() : why) + "）";
}

}  // namespace

void NoteMissingFile(const std::string& windowsPath, const std::string& why) {
  NoteMissingInput("文件 " + Where(windowsPath, why));
}

void NoteMissingFolder(const std::string& windowsPath) { NoteMissingInput("文件夹 " + Where(windowsPath, {})); }

}  // namespace dravik::platform
