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
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
        mkdir -p -m 700 "$dir/run"
        export XDG_RUNTIME_DIR="$dir/run"
    fi
fi
"$@"
