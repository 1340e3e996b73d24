#include "shell/maimod_keys.h"

#include "platform/services.h"

namespace dravik::shell::MaiMod {

bool KeyIsDown(int virtualKey) {
  try {
    if (!platform::HasCurrent()) return false;
    auto& keys = platform::Current().keys;
    return keys && keys->IsDown(virtualKey);
  } catch (...) {
    return false;
  }
}

bool EscAbort() { return KeyIsDown(platform::kVkEscape); }

}  // namespace dravik::shell::MaiMod
