// The desktop's message bus, where the environment names none.  Qt's
// accessibility bridge asks for the session bus as the first label of a
// window is made; with no bus named (no DBUS_SESSION_BUS_ADDRESS, no socket
// at $XDG_RUNTIME_DIR/bus) the D-Bus library forks the program to run
// dbus-launch, which starts a bus for it alone.  Nothing is reachable on
// such a bus, and the fork costs the program dearly: it marks every page
// of the program copy-on-write, so each page the drawing being read writes
// again afterwards takes a fault of its own (about 40 ms of a sheet's
// launch on a virtual machine).
#pragma once

namespace dravik::platform {

// Where the environment names no session bus and none is at its usual
// place, names the address that is never connected to ("disabled:"), so
// that asking for the bus fails at once.  A bus named or found is left as
// it is.  Call first thing, before any other thread starts (it sets the
// environment).  Returns whether it named the address.
bool LaunchNoSessionBus();

}  // namespace dravik::platform
