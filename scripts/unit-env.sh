#!/usr/bin/env bash
# Runs one test with a private home, so that no test ever sees the user's
# files, settings or keyring. Outside the headless session the test runs on
# the offscreen platform; inside it (ORVO_SESSION set) it keeps the session's
# display, bus and sound server.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/orvo-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/cache" "$dir/tmp"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
       XDG_CACHE_HOME="$dir/cache" TMPDIR="$dir/tmp"
if [ -z "${ORVO_SESSION:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    # No display, no session bus: nothing can reach the user's desktop or keyring.
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SERVER
fi
# A runtime folder of its own too: instances started by tests that run side by
# side must never find each other's single-instance socket. The session's
# services are reached through their own variables (bus, sound server, X).
# A Wayland display named relative to the old folder keeps its full path.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ] && [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
fi
mkdir -p -m 700 "$dir/run"
export XDG_RUNTIME_DIR="$dir/run"
"$@"
