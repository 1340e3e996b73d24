// Key polling of long loops: the Esc key stops them (EscAbort).
#pragma once

namespace dravik::shell::MaiMod {

// True when the key is down now or was pressed since the previous query of
// its state (system-wide, whichever window has the focus).  Never fails:
// without key services it reads false.
bool KeyIsDown(int virtualKey);

// One poll of the Esc key (27) by a long loop.
bool EscAbort();

}  // namespace dravik::shell::MaiMod
