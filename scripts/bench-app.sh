#!/usr/bin/env bash
# Measures the running application against bare 60 fps windows in a
# private headless desktop: CPU over 20 s after the walk-in (also without the
# input region that follows the figure, and with the deva wave's What's up
# open, and with a meditation running on the enlarged wave), resident memory
# with the wave closed, and the time from start to the companion's first
# frame, also with a wins log of 10 000 entries. BENCH_ONLY=meditation runs
# the meditation pair alone; BENCH_ONLY=companion only the companion and
# What's up against their floors, in BENCH_PAIRS rounds, and with
# BENCH_BASELINE=<another build's orvo> that build in turns with this one;
# BENCH_ONLY=solo the same for the solo corner clock against its floor.
# Not a test; prints figures.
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

# orvo_home NAME: the private home of a run, in env's VAR=VALUE form.
orvo_home() {
    local home="$work/home-$1"
    echo HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
}

# orvo_env NAME: the same for a run without the opening.
orvo_env() {
    echo "$(orvo_home "$1")" ORVO_NO_OPENING=1
}

# start_orvo NAME [VAR=VALUE...]: starts the application, waits for its
# first frame and the walk-in, and leaves its pid in $pid.
start_orvo() {
    local name=$1; shift
    mkdir -p "$work/home-$name"
    local start; start=$(date +%s%3N)
    # The trace file exists before the wait below first looks at it.
    : >"$work/$name.out"
    # shellcheck disable=SC2046
    env $(orvo_env "$name") ORVO_TRACE_FIRST_FRAME=1 "$@" "$orvo" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    for _ in $(seq 200); do grep -q "first frame" "$work/$name.out" && break; sleep 0.025; done
    local frame; frame=$(awk '/first frame/ {print $4}' "$work/$name.out")
    if [ -n "$frame" ]; then
        echo "$name: first frame $((frame - start)) ms after start" | tee "$work/$name.first"
        echo $((frame - start)) >"$work/$name.ms"
    else
        # Runs that open on another panel draw no companion to trace.
        echo "$name: no first frame of the companion traced"
    fi
    sleep 3 # the walk-in lasts at most 2.6 s
}

stop() { kill "$1"; wait "$1" 2>/dev/null; }

# window_at PID W H: "X Y" of the visible window of that process and size.
window_at() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" "" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        # shellcheck disable=SC2153
        if [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = "$3" ]; then echo "$X $Y"; return 0; fi
    done
    return 1
}

# The running meditation against a bare 60 fps window of the enlarged wave's
# size (the visible frame inset 8), measured in turns: the companion is
# double-clicked, then "Medytacja" and "Zacznij medytację" at their places on
# the 540 x 720 wave.
meditation_pairs() {
    local wx wy ww wh ew eh i hx hy at px py
    read -r wx wy ww wh _ <<<"$(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')"
    ew=$((ww - 16)) eh=$((wh - 16))
    for i in $(seq "${BENCH_PAIRS:-3}"); do
        "$work/floor/floor" "$ew" "$eh" &
        floor=$!
        sleep 2
        measure "floor, enlarged wave $i" "$floor"
        stop "$floor"
        start_orvo "meditation$i"
        hx=$((wx + ww - 182 - 40 + 91)) hy=$((wy + wh - 40 - 238 + 140))
        xdotool mousemove "$hx" "$hy" click --repeat 2 --delay 80 1
        for _ in $(seq 40); do at=$(window_at "$pid" 540 720) && break; sleep 0.25; done
        read -r px py <<<"$at"
        sleep 1.5
        xdotool mousemove $((px + 270)) $((py + 385)) click 1
        sleep 1.5
        xdotool mousemove $((px + 270)) $((py + 670)) click 1
        sleep 10 # the enlargement and the 8-second preparation
        if window_at "$pid" "$ew" "$eh" >/dev/null; then
            measure "orvo, meditation running $i" "$pid"
        else
            echo "bench-app: the meditation did not start" >&2
        fi
        stop "$pid"
    done
    awk -v f="$(cat "$work"/floor,\ enlarged\ wave\ *.cpu | awk '{s += $1} END {print s}')" \
        -v m="$(cat "$work"/orvo,\ meditation\ running\ *.cpu 2>/dev/null | awk '{s += $1} END {print s}')" \
        'BEGIN { printf "\nmeditation running / enlarged floor: %.2f (goal <= 1.5)\n", (f > 0 ? m / f : 0) }'
}

if [ "${BENCH_ONLY:-}" = meditation ]; then
    meditation_pairs
    exit 0
fi

# ratio NAME FLOOR...: NAME's CPU over the sum of the floors', over every round.
ratio() {
    local name=$1 f=0 a x; shift
    for x in "$@"; do f=$(awk -v s="$f" -v x="$(cat "$work/$x.cpu")" 'BEGIN { print s + x }'); done
    a=$(cat "$work/$name.cpu")
    awk -v a="$a" -v f="$f" 'BEGIN { printf "%.2f", (f > 0 ? a / f : 0) }'
}

# with_baseline: sets the caller's builds and names to this build and, with
# BENCH_BASELINE, that one.
with_baseline() {
    builds=("$orvo") names=(this)
    if [ -n "${BENCH_BASELINE:-}" ]; then
        builds+=("$BENCH_BASELINE")
        names+=(baseline)
    fi
}

# The companion and What's up against their floors, round by round, since
# the machine is shared; with a baseline build, the two in turns.
companion_rounds() {
    local i build builds names
    with_baseline
    for i in $(seq "${BENCH_PAIRS:-3}"); do
        "$work/floor/floor" &
        floor=$!
        sleep 2
        measure "floor $i" "$floor"
        stop "$floor"
        "$work/floor/floor" 540 720 &
        floor=$!
        sleep 2
        measure "floor 540 x 720 $i" "$floor"
        stop "$floor"
        for build in "${!builds[@]}"; do
            orvo=${builds[$build]}
            start_orvo "animated-${names[$build]}-$i"
            measure "animated ${names[$build]} $i" "$pid"
            stop "$pid"
            start_orvo "whatsup-${names[$build]}-$i"
            # shellcheck disable=SC2046
            env $(orvo_env "whatsup-${names[$build]}-$i") "$orvo" >/dev/null 2>&1
            sleep 2
            measure "whatsup ${names[$build]} $i" "$pid"
            stop "$pid"
        done
        orvo=${builds[0]}
    done
    echo
    for i in $(seq "${BENCH_PAIRS:-3}"); do
        for build in "${names[@]}"; do
            echo "round $i, $build: animated / floor $(ratio "animated $build $i" "floor $i")" \
                "(goal <= 1.2); What's up / both floors" \
                "$(ratio "whatsup $build $i" "floor $i" "floor 540 x 720 $i") (goal <= 1.3)"
        done
    done
}

if [ "${BENCH_ONLY:-}" = companion ]; then
    companion_rounds
    exit 0
fi

# The solo corner clock alone on the screen against a bare window of its size
# repainted as often as its wave (34 ms: no faster than 30 frames a second),
# round by round; with a baseline build, the two in turns.
solo_rounds() {
    local i build builds names
    with_baseline
    for i in $(seq "${BENCH_PAIRS:-3}"); do
        "$work/floor/floor" 336 134 34 &
        floor=$!
        sleep 2
        measure "floor 336 x 134 $i" "$floor"
        stop "$floor"
        for build in "${!builds[@]}"; do
            orvo=${builds[$build]}
            start_orvo "clock-${names[$build]}-$i" ORVO_BENCH_SOLO_CLOCK=1
            measure "solo clock ${names[$build]} $i" "$pid"
            stop "$pid"
        done
        orvo=${builds[0]}
    done
    echo
    for i in $(seq "${BENCH_PAIRS:-3}"); do
        for build in "${names[@]}"; do
            echo "round $i, $build: solo clock / its floor" \
                "$(ratio "solo clock $build $i" "floor 336 x 134 $i") (goal <= 1.3)"
        done
    done
}

if [ "${BENCH_ONLY:-}" = solo ]; then
    solo_rounds
    exit 0
fi

# start_opening NAME [VAR=VALUE...]: starts the application with its
# opening and waits until the question has come; leaves its pid in $pid.
start_opening() {
    local name=$1; shift
    mkdir -p "$work/home-$name"
    # shellcheck disable=SC2046
    env $(orvo_home "$name") "$@" "$orvo" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    sleep 4 # the question comes 2.8 s after the start
}

# window_at W H: the screen position (x y) of the one mapped window of that size.
window_at() {
    xwininfo -root -tree | awk -v s="$1x$2" '$0 ~ " " s "\\+" {
        n = split($NF, p, "+"); print p[2], p[3]; exit }'
}

# click_in W H X Y: clicks at (X, Y) in the window of that size.
click_in() {
    local at; at=$(window_at "$1" "$2")
    [ -n "$at" ] || { echo "bench-app: no $1 x $2 window" >&2; return 1; }
    set -- $at "$3" "$4"
    xdotool mousemove $(($1 + $3)) $(($2 + $4)) click 1
}

# wins_log NAME COUNT: a wins log of COUNT entries in that run's home.
wins_log() {
    local dir="$work/home-$1/data/Orvolane"
    mkdir -p "$dir"
    awk -v n="$2" 'BEGIN {
        srand(1)
        printf "["
        for (i = 0; i < n; i++) {
            s = 1704096000 + i * 3700
            printf "%s\n  {\n    \"agent\" : 0,\n    \"done\" : true,\n", (i ? "," : "")
            printf "    \"finished\" : \"%s\",\n", strftime("%Y-%m-%dT%H:%M:%SZ", s, 1)
            printf "    \"id\" : \"%08X-%04X-4%03X-8%03X-%06X%06X\",\n", rand() * 4294967295, rand() * 65535,
                rand() * 4095, rand() * 4095, rand() * 16777215, rand() * 16777215
            if (i % 3 == 0) printf "    \"note\" : \"Notatka do zadania %d\",\n", i
            printf "    \"planned\" : 1800,\n    \"task\" : \"Zadanie numer %d\",\n", i % 300
            printf "    \"worked\" : %d\n  }", 1500 + i % 97
        }
        printf "\n]"
    }' >"$dir/done-tasks.json"
}

"$work/floor/floor" &
floor=$!
sleep 2
measure "floor (bare 60 fps window)" "$floor"
stop "$floor"

"$work/floor/floor" 540 720 &
floor=$!
sleep 2
measure "floor, 540 x 720" "$floor"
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

# A second launch hands over to the first, which reopens the deva wave on
# What's up; the companion keeps moving beside it.
start_orvo whatsup
# shellcheck disable=SC2046
env $(orvo_env whatsup) "$orvo" >/dev/null 2>&1
sleep 2
measure "orvo, What's up open" "$pid"
stop "$pid"

# The opening, each against a bare window of its own panel's size: the sea
# awaiting its answer, the orb resting on the desktop, the street's question
# after an orb click, and the still sea of reduced motion.
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
"$work/floor/floor" "$sw" "$((sh - 1))" &
floor=$!
sleep 2
measure "floor, the sea's size" "$floor"
stop "$floor"
"$work/floor/floor" 150 150 &
floor=$!
sleep 2
measure "floor, 150 x 150" "$floor"
stop "$floor"

start_opening sea
measure "opening, sea asking" "$pid"
# "Nie" (the right-hand card of the 360 x 262 question), then the rider rides off.
click_in 360 262 255 178
sleep 4
measure "opening, resting orb" "$pid"
click_in 150 150 75 75
sleep 2.5
measure "opening, street question" "$pid"
stop "$pid"

start_opening still ORVO_FORCE_REDUCE_MOTION=1
measure "opening, still sea" "$pid"
stop "$pid"

wins_log wins 10000
start_orvo wins
stop "$pid"

# The solo corner clock alone on the screen against a bare window of its size
# repainted as often as its wave (34 ms: no faster than 30 frames a second).
"$work/floor/floor" 336 134 34 &
floor=$!
sleep 2
measure "floor, 336 x 134 at 30 fps" "$floor"
stop "$floor"
start_orvo clock ORVO_BENCH_SOLO_CLOCK=1
measure "orvo, solo clock running" "$pid"
stop "$pid"
start_orvo clockstill ORVO_BENCH_SOLO_CLOCK=1 ORVO_FORCE_REDUCE_MOTION=1
measure "orvo, solo clock, reduced motion" "$pid"
stop "$pid"
meditation_pairs

floor_cpu=$(cat "$work/floor (bare 60 fps window).cpu")
anim_cpu=$(cat "$work/orvo, animated companion.cpu")
awk -v f="$floor_cpu" -v a="$anim_cpu" -v s="$(cat "$work/orvo, still companion.cpu")" \
    -v r="$(cat "$work/orvo, animated companion.rss")" -v m="$(cat "$work/animated.ms")" \
    -v u="$(cat "$work"/no\ input\ region\ *.cpu | awk '{s += $1} END {print s}')" \
    -v k="$(cat "$work"/input\ region\ *.cpu | awk '{s += $1} END {print s}')" \
    -v g="$(cat "$work/floor, 540 x 720.cpu")" -v w="$(cat "$work/orvo, What's up open.cpu")" \
    -v l="$(cat "$work/wins.ms")" \
    -v kf="$(cat "$work/floor, 336 x 134 at 30 fps.cpu")" -v kc="$(cat "$work/orvo, solo clock running.cpu")" \
    -v ks="$(cat "$work/orvo, solo clock, reduced motion.cpu")" \
    -v sf="$(cat "$work/floor, the sea's size.cpu")" -v of="$(cat "$work/floor, 150 x 150.cpu")" \
    -v sa="$(cat "$work/opening, sea asking.cpu")" -v sq="$(cat "$work/opening, street question.cpu")" \
    -v ro="$(cat "$work/opening, resting orb.cpu")" -v ss="$(cat "$work/opening, still sea.cpu")" \
    -v rr="$(cat "$work/opening, resting orb.rss")" -v sr="$(cat "$work/opening, still sea.rss")" 'BEGIN {
    printf "\nanimated / floor: %.2f (goal <= 1.2)\n", (f > 0 ? a / f : 0)
    printf "input region kept / none: %.3f (goal <= 1.05)\n", (u > 0 ? k / u : 0)
    printf "still companion: %.2f %% of a core (goal near 0)\n", s
    printf "What'"'"'s up over the moving wave / (540 x 720 + companion floors): %.2f (goals <= 1.3 and <= 1.5)\n", \
        (f + g > 0 ? w / (f + g) : 0)
    printf "resident, wave closed: %d MB (goal <= 60)\n", r
    printf "first frame: %d ms (goal <= 300)\n", m
    printf "first frame with 10 000 wins / with none: %.2f (goal <= 1.3)\n", (m > 0 ? l / m : 0)
    printf "solo clock / its floor: %.2f (goal <= 1.3)\n", (kf > 0 ? kc / kf : 0)
    printf "solo clock, reduced motion: %.2f %% of a core (goal near 0)\n", ks
    printf "sea asking / the sea'"'"'s floor: %.2f (goal <= 5)\n", (sf > 0 ? sa / sf : 0)
    printf "street question / the sea'"'"'s floor: %.2f (goal <= 5)\n", (sf > 0 ? sq / sf : 0)
    printf "resting orb / 150 x 150 floor: %.2f (goal <= 1.5)\n", (of > 0 ? ro / of : 0)
    printf "still sea: %.2f %% of a core (goal near 0)\n", ss
    printf "resident, orb resting: %d MB; still sea: %d MB (goal <= 60)\n", rr, sr
}'
