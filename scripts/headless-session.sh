#!/usr/bin/env bash
# Runs CMD... inside a private desktop session: Xvfb, a session bus, a window
# manager with compositing and a tray, an unlocked keyring and a PulseAudio
# server with a null sink and a virtual microphone. Everything lives in a
# fresh folder and every process is ended by its pid when CMD ends.
#
# ORVO_DESKTOP chooses the desktop: "openbox" (the default: Xvfb, openbox,
# xcompmgr) or "mutter" (GNOME's compositor as a headless Wayland server with
# XWayland, the desktop most users have). CMD sees the choice in ORVO_DESKTOP.
set -u
desktop=${ORVO_DESKTOP:-openbox}
case "$desktop" in
openbox | mutter) ;;
*) echo "headless-session: ORVO_DESKTOP must be openbox or mutter, not '$desktop'" >&2; exit 2 ;;
esac
if [ $# -eq 0 ]; then
    echo "usage: $0 CMD..." >&2
    exit 2
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/orvo-session.XXXXXX")
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null
    done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        for _ in $(seq 50); do kill -0 "${pids[$i]}" 2>/dev/null || break; sleep 0.05; done
        kill -9 "${pids[$i]}" 2>/dev/null
    done
    [ -n "${ORVO_KEEP_SESSION:-}" ] || rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "headless-session: $*" >&2; exit 1; }
wait_for() { # seconds command...
    local n=$(( $1 * 20 )); shift
    for _ in $(seq "$n"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
    return 1
}

mkdir -p "$root"/{home,config,data,cache,tmp,logs} && mkdir -m 700 "$root/run"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run" TMPDIR="$root/tmp"
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM WAYLAND_DISPLAY DISPLAY XAUTHORITY PULSE_SERVER

# Private session bus.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$root/busfile" \
    >"$root/logs/dbus.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$root/busfile" || fail "dbus-daemon did not start"
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$root/busfile")"

if [ "$desktop" = openbox ]; then
    # X server on a display number of its own choosing.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/displayfile" \
        >"$root/logs/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$root/displayfile" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$root/displayfile")"
    wait_for 10 xdpyinfo || fail "X display $DISPLAY does not answer"
    openbox --sm-disable >"$root/logs/openbox.log" 2>&1 &
    pids+=($!)
    xcompmgr >"$root/logs/xcompmgr.log" 2>&1 &
    pids+=($!)
else
    # mutter picks a free X display for XWayland and writes its authority
    # file into the runtime folder; X clients need both.
    mutter --headless --wayland --virtual-monitor 1280x800 --wayland-display=orvo-wayland \
        >"$root/logs/mutter.log" 2>&1 &
    pids+=($!)
    x_display() { sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$root/logs/mutter.log" | head -n1; }
    has_x_display() { [ -n "$(x_display)" ]; }
    wait_for 15 has_x_display || fail "mutter did not start XWayland"
    export DISPLAY="$(x_display)" WAYLAND_DISPLAY=orvo-wayland
    wait_for 10 compgen -G "$root/run/.mutter-Xwaylandauth.*" || fail "mutter wrote no X authority"
    export XAUTHORITY="$(compgen -G "$root/run/.mutter-Xwaylandauth.*" | head -n1)"
    wait_for 15 xdpyinfo || fail "XWayland display $DISPLAY does not answer"
fi
trayer --edge bottom --align right >"$root/logs/trayer.log" 2>&1 &
pids+=($!)

# Keyring: a fresh one with a non-empty password, so it is created unlocked.
printf '%s' "orvo-session-$$" | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$root/logs/keyring.log" 2>&1 &
pids+=($!)
has_secrets() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q 'boolean true'
}
wait_for 10 has_secrets || fail "keyring did not appear on the bus"

# Sound server: a null sink and a remapped source that Qt sees as a microphone.
mkdir -p "$root/run/pulse" "$root/pulse"
cat >"$root/pulse/default.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$root/run/pulse/native
load-module module-null-sink sink_name=nullsink rate=44100
load-module module-remap-source master=nullsink.monitor source_name=virtmic
set-default-sink nullsink
set-default-source virtmic
PA
pulseaudio -n -F "$root/pulse/default.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --disable-shm=yes >"$root/logs/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER="unix:$root/run/pulse/native"
wait_for 10 pactl info || fail "PulseAudio did not start"
# Keeps the null sink in short blocks; without it short recordings come out empty.
pacat --playback --latency-msec=20 --device=nullsink --raw /dev/zero >/dev/null 2>&1 &
pids+=($!)

wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || fail "window manager did not start"
# Without its window the tray is not there yet, and tray icons would not be shown.
wait_for 10 xdotool search --class trayer || fail "trayer did not start"

export ORVO_SESSION="$root" ORVO_DESKTOP="$desktop"
"$@"
rc=$?
exit $rc
