// The key state that long loops poll to let the user stop them with Esc.
//
// A key reads as down when it is held now or was pressed since the previous
// poll, the way the platform's asynchronous key state reports it.  The
// application's own windows feed it (the real implementation watches every
// key event of the program); the scripted user of the tests feeds it
// through NotePress.
#pragma once

namespace dravik::platform {

inline constexpr int kVkEscape = 27;

class KeyState {
 public:
  virtual ~KeyState() = default;
  // Down now, or pressed since the previous poll of that key.  Never waits.
  virtual bool IsDown(int virtualKey) = 0;
  // Key events from the program's windows.
  virtual void NotePress(int virtualKey) = 0;
  virtual void NoteRelease(int virtualKey) = 0;
};

// The plain bookkeeping of down and pressed-since-last-poll, for any source.
class KeyLatch : public KeyState {
 public:
  bool IsDown(int virtualKey) override;
  void NotePress(int virtualKey) override;
  void NoteRelease(int virtualKey) override;

 private:
  static constexpr int kKeys = 256;
  bool down_[kKeys] = {};
  bool pressed_[kKeys] = {};
};

}  // namespace dravik::platform
