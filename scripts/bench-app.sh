#!/usr/bin/env bash
# Measures the running application against a bare 60 fps window in a
# private headless desktop: CPU over 20 s after the walk-in (also without the
# input region that follows the figure), resident memory with the wave
# closed, and the time from start to the companion's first frame. Not a
# test; prints figures.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${ORVO_SESSION:-}" ]; then
    exec "$here/scripts/headless-session.sh" env ORVO_SESSION=1 "$0" "$@"
fi
orvo="$here/build/bin/orvo"
[ -x "$orvo" ] || { echo "bench-app: build first (make build)" >&2; exit 1; }
seconds=${BENCH_SECONDS:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/orvo-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake -S "$here/scripts/bench" -B "$work/floor" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$work/floor" >/dev/null || { echo "bench-app: floor tool did not build" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# measure NAME PID: prints CPU % of one core over $seconds and resident MB.
measure() {
    local name=$1 pid=$2 a b
    a=$(cpu_ticks "$pid")
    sleep "$seconds"
    b=$(cpu_ticks "$pid")
    awk -v n="$name" -v d=$((b - a)) -v t="$ticks" -v s="$seconds" -v r="$(rss_kb "$pid")" \
        'BEGIN { printf "%-34s cpu %6.2f %%   rss %6.1f MB\n", n, 100 * d / (t * s), r / 1024 }'
    awk -v d=$((b - a)) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.4f\n", 100 * d / (t * s) }' >"$work/$name.cpu"
    echo $(( $(rss_kb "$pid") / 1024 )) >"$work/$name.rss"
}

# start_orvo NAME [VAR=VALUE...]: starts the application, waits for its
# first frame and the walk-in, and leaves its pid in $pid.
start_orvo() {
    local name=$1; shift
    local home="$work/home-$name"
    mkdir -p "$home"
    local start; start=$(date +%s%3N)
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        ORVO_NO_OPENING=1 ORVO_TRACE_FIRST_FRAME=1 "$@" "$orvo" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    for _ in $(seq 200); do grep -q "first frame" "$work/$name.out" && break; sleep 0.025; done
    local frame; frame=$(awk '/first frame/ {print $4}' "$work/$name.out")
    echo "$name: first frame $((frame - start)) ms after start" | tee "$work/$name.first"
    echo $((frame - start)) >"$work/$name.ms"
    sleep 3 # the walk-in lasts at most 2.6 s
}

stop() { kill "$1"; wait "$1" 2>/dev/null; }

"$work/floor/floor" &
floor=$!
sleep 2
measure "floor (bare 60 fps window)" "$floor"
stop "$floor"

start_orvo animated
measure "orvo, animated companion" "$pid"
stop "$pid"

# The input region's cost, in turns with and without it, since the machine
# is shared and single measurements are noisy.
pairs=${BENCH_PAIRS:-3}
for i in $(seq "$pairs"); do
    start_orvo "unshaped$i" ORVO_NO_INPUT_SHAPE=1
    measure "no input region $i" "$pid"
    stop "$pid"
    start_orvo "shaped$i"
    measure "input region $i" "$pid"
    stop "$pid"
done

start_orvo still ORVO_FORCE_REDUCE_MOTION=1
measure "orvo, still companion" "$pid"
stop "$pid"

floor_cpu=$(cat "$work/floor (bare 60 fps window).cpu")
anim_cpu=$(cat "$work/orvo, animated companion.cpu")
awk -v f="$floor_cpu" -v a="$anim_cpu" -v s="$(cat "$work/orvo, still companion.cpu")" \
    -v r="$(cat "$work/orvo, animated companion.rss")" -v m="$(cat "$work/animated.ms")" \
    -v u="$(cat "$work"/no\ input\ region\ *.cpu | awk '{s += $1} END {print s}')" \
    -v k="$(cat "$work"/input\ region\ *.cpu | awk '{s += $1} END {print s}')" 'BEGIN {
    printf "\nanimated / floor: %.2f (goal <= 1.2)\n", (f > 0 ? a / f : 0)
    printf "input region kept / none: %.3f (goal <= 1.05)\n", (u > 0 ? k / u : 0)
    printf "still companion: %.2f %% of a core (goal near 0)\n", s
    printf "resident, wave closed: %d MB (goal <= 60)\n", r
    printf "first frame: %d ms (goal <= 300)\n", m
}'
