#!/bin/bash
# A desktop keyring for a test: run inside dbus-run-session, it starts
# gnome-keyring's Secret Service on that private bus, unlocked, in a home
# folder of its own, prints the bus address once the service answers, and
# ends the keyring and removes its folder when its input closes (when the
# test program has ended).
home=$(mktemp -d)
export HOME="$home" XDG_RUNTIME_DIR="$home"
printf 'test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
  sleep 0.1
done
echo "$DBUS_SESSION_BUS_ADDRESS"
cat >/dev/null
kill "$keyring"
wait "$keyring" 2>/dev/null
rm -rf "$home"
