#!/usr/bin/env bash
# Measures the real program as a user meets it: on its own Xvfb (1920x1080x24, no window
# manager) it opens a generated five-minute 44.1 kHz stereo WAV through the Apri dialog, presses
# Play and, over SECONDS of play at the window's starting size and again at full screen, reports
# the share of one core taken by Corvane and by the X server, and the silent gaps in the sound
# that SDL's disk driver captured. ffplay plays the same file on the same server, one after the
# other, as the peer.
#
#   usage: bench/desktop/measure.sh [BUILD_DIR] [SECONDS] [options]
#     BUILD_DIR        a build holding src/app/corvane (default: build)
#     SECONDS          length of each measured window (default: 20)
#     --quiet          nothing else running
#     --load           a parallel build of a scratch copy (cmake --build -j 6 --clean-first, in a
#                      loop) from just before each window until its end
#     --churn          every second, open the Apri dialog and cancel it with Escape, and resize
#                      the window (ffplay: resize only)
#                      (no condition given: all three, in this order)
#     --no-peer        leave ffplay out
#     --shot PATH      PNG of Corvane's window after pressing Pausa, at the starting size, in the
#                      first condition (for before/after pictures of the scope)
#     --wave FILE      play this WAV (44.1 kHz stereo 16-bit) instead of a generated one
#     --scale F        run Corvane at QT_SCALE_FACTOR=F (1.5, 2): its starting size and the
#                      points it is clicked at grow by F; ffplay is left as it is
#     --load-dir DIR   the scratch build directory (default: /tmp/corvane-load-build), configured
#                      from this checkout on first use
#
# Columns: CPU % is utime+stime over wall time, 100 = one core; "gaps" are runs of at least 64
# all-zero frames after the first sound; "stream" is captured audio seconds per wall second.
# The disk driver sleeps a whole number of milliseconds per device buffer, so the stream runs
# faster than real time with small buffers: compare it between conditions, not with 1.
#
# It asserts nothing. On a shared machine run it under the build lock:
#   flock /tmp/corvane-build.lock bench/desktop/measure.sh build 20 --quiet
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=processes.sh
. "$here/processes.sh"

build=""
seconds=""
conditions=()
peer=1
shot=""
scale=1
wave=""
load_dir=/tmp/corvane-load-build
while (($#)); do
  case $1 in
    --quiet | --load | --churn) conditions+=("${1#--}") ;;
    --no-peer) peer=0 ;;
    --shot) shot=${2:?--shot needs a path}; shift ;;
    --scale) scale=${2:?--scale needs a factor}; shift ;;
    --wave) wave=${2:?--wave needs a file}; shift ;;
    --load-dir) load_dir=${2:?--load-dir needs a directory}; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "measure.sh: unknown option $1" >&2; exit 2 ;;
    *)
      if [[ -z $build ]]; then build=$1
      elif [[ -z $seconds ]]; then seconds=$1
      else echo "measure.sh: too many arguments" >&2; exit 2
      fi ;;
  esac
  shift
done
build=${build:-build}
seconds=${seconds:-20}
((${#conditions[@]})) || conditions=(quiet load churn)
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "measure.sh: SECONDS must be a whole number" >&2; exit 2; }
[[ $scale =~ ^[1-9][0-9]*(\.[0-9]+)?$ ]] || { echo "measure.sh: --scale takes a factor such as 2 or 1.5" >&2; exit 2; }

corvane=$build/src/app/corvane
[[ -x $corvane ]] || { echo "measure.sh: no program at $corvane" >&2; exit 1; }
tools=(Xvfb xdotool python3)
[[ -z $wave ]] && tools+=(sox)
((peer)) && tools+=(ffplay)
[[ -n $shot ]] && tools+=(import)
[[ " ${conditions[*]} " == *" load "* ]] && tools+=(cmake)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "measure.sh: $tool is missing" >&2; exit 1; }
done

hz=$(getconf CLK_TCK)
start_size=704x391
scaled() { awk -v s="$scale" -v v="$1" 'BEGIN { printf "%d", v * s }'; }
corvane_start_size=$(scaled 704)x$(scaled 391)  # the window's starting size, in screen pixels
full_size=1920x1080

tmp=$(mktemp -d /tmp/corvane-desktop-XXXXXX)
xvfb_pid="" player_pid="" churn_pid="" load_pgid=""

stop_load() {
  [[ -n $load_pgid ]] || return 0
  kill -TERM -- "-$load_pgid" 2>/dev/null || true
  wait "$load_pgid" 2>/dev/null || true
  load_pgid=""
}

stop_churn() {
  [[ -n $churn_pid ]] || return 0
  touch "$tmp/churn.stop"
  wait "$churn_pid" 2>/dev/null || true
  churn_pid=""
}

cleanup() {
  set +e
  [[ -n $churn_pid ]] && touch "$tmp/churn.stop" && kill "$churn_pid" 2>/dev/null
  stop_load
  stop_pid "$player_pid"
  stop_pid "$xvfb_pid"
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# One binary for the whole run, whatever a build does to the build directory meanwhile.
cp "$corvane" "$tmp/corvane"
corvane=$tmp/corvane

die() {
  echo "measure.sh: $*" >&2
  exit 1
}


# --- the test file -------------------------------------------------------------------------
if [[ -z $wave ]]; then
  wave=$tmp/tones.wav
  # Two tones, one a channel, never silent together for more than a frame.
  sox -n -r 44100 -c 2 -b 16 "$wave" synth 300 sine 220 sine 330
  [[ $(head -c 40 "$wave" | tail -c 4) == data ]] || die "sox wrote a header other than 44 bytes"
fi
wave=$(realpath "$wave")
rate=$(od -An -tu4 -j24 -N4 "$wave" | tr -d ' ')
cat "$wave" >/dev/null  # from the page cache from here on

# --- the X server ----------------------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 ${full_size}x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 10 test -s "$tmp/display" || die "Xvfb did not start (see its log: $(cat "$tmp/xvfb.log"))"
export DISPLAY=:$(head -1 "$tmp/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME

# --- the scratch build for the load condition -----------------------------------------------
if [[ " ${conditions[*]} " == *" load "* && ! -f $load_dir/CMakeCache.txt ]]; then
  echo "configuring the scratch build in $load_dir" >&2
  cmake -S "$repo" -B "$load_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$tmp/configure.log" 2>&1 ||
    die "configuring $load_dir failed (see $tmp/configure.log)"
fi

start_load() {
  # Its own session, so that the whole build goes with one kill of its process group.
  setsid bash -c 'while :; do cmake --build "$1" -j 6 --clean-first >/dev/null 2>&1 || sleep 1; done' \
    _ "$load_dir" </dev/null &
  load_pgid=$!
}

# --- windows and input -----------------------------------------------------------------------
ticks() {  # utime + stime of a process, in clock ticks
  local stat
  read -r stat <"/proc/$1/stat"
  local fields=(${stat##*) })  # after the command name, which may hold spaces
  echo $((fields[11] + fields[12]))
}

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

find_window() {  # the visible window titled exactly $1, if any
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1
}

other_windows() {  # visible windows of process $1 other than $2
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -vx "$2" || true
}

click() {  # window, x, y in its client area, in Corvane's pixels before --scale
  xdotool mousemove --window "$1" "$(scaled "$2")" "$(scaled "$3")" click 1
}

focused_is() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
no_dialog() { [[ -z $(other_windows "$player_pid" "$1") ]]; }

# Clicks Apri and waits for its dialog to show and to take the keyboard. Prints its id.
open_dialog() {
  local main=$1 dialog=""
  click "$main" 48 24
  wait_for 10 eval 'dialog=$(other_windows "$player_pid" "$main" | head -1); [[ -n $dialog ]]' ||
    return 1
  # Qt asks for the focus itself once the dialog is mapped; with no window manager to do it,
  # help only if that has not happened.
  wait_for 2 focused_is "$dialog" || xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  echo "$dialog"
}

place() {  # window, size as WxH, at the top-left corner
  xdotool windowmove "$1" 0 0 windowsize "$1" "${2%x*}" "${2#*x}"
}

stream_started() {  # the capture has grown past its first device buffers
  (($(size_of "$1") > 65536))
}

churn_loop() {  # who, window, size
  local who=$1 window=$2 size=$3 tick=0 next
  local width=${size%x*} height=${size#*x}
  rm -f "$tmp/churn.stop" "$tmp/churn.log"
  next=$SECONDS
  while [[ ! -e $tmp/churn.stop ]]; do
    if [[ $who == corvane ]]; then
      if open_dialog "$window" >/dev/null; then
        xdotool key Escape
        wait_for 5 no_dialog "$window" && echo -n c >>"$tmp/churn.log" || echo -n o >>"$tmp/churn.log"
      else
        echo -n n >>"$tmp/churn.log"
      fi
    fi
    echo -n r >>"$tmp/churn.log"
    if ((tick++ % 2)); then
      place "$window" "$size"
    else
      place "$window" "$((width - 64))x$((height - 64))"
    fi
    next=$((next + 1))
    while ((SECONDS < next)) && [[ ! -e $tmp/churn.stop ]]; do sleep 0.05; done
  done
  place "$window" "$size"
}

# --- one measured window ---------------------------------------------------------------------
results=$tmp/results
: >"$results"

# condition, who, window, size label, capture file
measure() {
  local condition=$1 who=$2 window=$3 size=$4 capture=$5
  case $condition in
    load) start_load; sleep 3 ;;  # let the compilers get going
    churn) churn_loop "$who" "$window" "$size" & churn_pid=$!; sleep 1 ;;
    *) sleep 1 ;;
  esac

  local t0=$EPOCHREALTIME p0 x0 b0 t1 p1 x1 b1
  p0=$(ticks "$player_pid"); x0=$(ticks "$xvfb_pid"); b0=$(size_of "$capture")
  sleep "$seconds"
  t1=$EPOCHREALTIME
  p1=$(ticks "$player_pid"); x1=$(ticks "$xvfb_pid"); b1=$(size_of "$capture")

  local note=""
  if [[ $condition == load ]]; then
    note=" (load: $(pgrep -c -g "$load_pgid" || true) processes in the build at the end)"
  fi
  stop_load
  stop_churn
  local gaps
  gaps=$(python3 "$here/gaps.py" "$capture" "$b0" "$b1")
  awk -v c="$condition" -v w="$who" -v s="$size" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
      -v dp=$((p1 - p0)) -v dx=$((x1 - x0)) -v db=$((b1 - b0)) -v rate="$rate" -v gaps="$gaps" \
      'BEGIN {
         wall = t1 - t0; split(gaps, g, " ")
         printf "%s %s %s %.1f %.1f %s %s %.3f\n", c, w, s, 100 * dp / hz / wall,
                100 * dx / hz / wall, g[1], g[2], db / 4 / rate / wall
       }' >>"$results"
  if [[ $condition == churn ]]; then
    # r: a resize; c: a dialog opened and cancelled; o: one left open; n: none showed.
    note=" (churn: $(cat "$tmp/churn.log" 2>/dev/null))"
  fi
  echo "  $condition $who $size: $(tail -1 "$results" | cut -d' ' -f4-)$note" >&2
}

# --- the two players -------------------------------------------------------------------------
shot_taken=0

run_corvane() {
  local condition=$1 capture=$tmp/corvane-$1.raw
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$capture \
    "$corvane" >"$tmp/corvane-$condition.log" 2>&1 &
  player_pid=$!
  local main=""
  wait_for 20 eval 'main=$(find_window Corvane); [[ -n $main ]]' || die "Corvane's window did not show"

  local dialog
  dialog=$(open_dialog "$main") || die "the Apri dialog did not show"
  xdotool type --delay 5 "$wave"
  xdotool key Return
  wait_for 10 no_dialog "$main" || die "the Apri dialog did not close on Return"
  click "$main" 360 24  # Play
  wait_for 10 stream_started "$capture" || die "Corvane's sound did not start"

  place "$main" "$corvane_start_size"
  measure "$condition" corvane "$main" "$corvane_start_size" "$capture"
  if [[ -n $shot ]] && ((!shot_taken)); then
    click "$main" 456 24  # Pausa
    sleep 0.5
    import -window "$main" "$shot"
    shot_taken=1
    click "$main" 360 24
  fi
  place "$main" "$full_size"
  measure "$condition" corvane "$main" "$full_size" "$capture"

  stop_pid "$player_pid"
  player_pid=""
}

run_peer() {
  local condition=$1 capture=$tmp/ffplay-$1.raw title=ffplay-peer
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$capture \
    ffplay -nostats -loglevel error -showmode 1 -x "${start_size%x*}" -y "${start_size#*x}" \
    -loop 0 -window_title "$title" "$wave" >"$tmp/ffplay-$condition.log" 2>&1 </dev/null &
  player_pid=$!
  local window=""
  wait_for 20 eval 'window=$(find_window "$title"); [[ -n $window ]]' || die "ffplay's window did not show"
  wait_for 10 stream_started "$capture" || die "ffplay's sound did not start"

  place "$window" "$start_size"
  measure "$condition" ffplay "$window" "$start_size" "$capture"
  place "$window" "$full_size"
  measure "$condition" ffplay "$window" "$full_size" "$capture"

  stop_pid "$player_pid"
  player_pid=""
}

echo "display $DISPLAY, $seconds s a window, conditions: ${conditions[*]}" >&2
for condition in "${conditions[@]}"; do
  run_corvane "$condition"
  ((peer)) && run_peer "$condition"
done

# --- the table -------------------------------------------------------------------------------
echo
awk -v peer="$peer" '
  { key = $1 " " $3; if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    row[key, $2] = sprintf("%9s %6s %5s %7s %7s", $4, $5, $6, $7, $8) }
  END {
    head = sprintf("%9s %6s %5s %7s %7s", "player %", "X %", "gaps", "frames", "stream")
    printf "%-10s %-10s | %-38s", "", "", "Corvane"
    if (peer) printf " | %s", "ffplay"
    printf "\n%-10s %-10s | %s", "condition", "size", head
    if (peer) printf " | %s", head
    printf "\n"
    for (i = 1; i <= n; i++) {
      split(order[i], k, " ")
      printf "%-10s %-10s | %s", k[1], k[2], row[order[i], "corvane"]
      if (peer) printf " | %s", row[order[i], "ffplay"]
      printf "\n"
    }
  }' "$results"
