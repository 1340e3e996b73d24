#include "platform/key_state.h"

namespace dravik::platform {

bool KeyLatch::IsDown(int vk) {
  if (vk < 0 || vk >= kKeys) return false;
  const bool result = down_[vk] || pressed_[vk];
  pressed_[vk] = false;
  return result;
}

void KeyLatch::NotePress(int vk) {
  if (vk < 0 || vk >= kKeys) return;
  down_[vk] = true;
  pressed_[vk] = true;
}

void KeyLatch::NoteRelease(int vk) {
  if (vk >= 0 && vk < kKeys) down_[vk] = false;
}

}  // namespace dravik::platform
