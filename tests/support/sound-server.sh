#!/usr/bin/env bash
# A private sound server for the tests, as Linux desktops run them: PulseAudio, or PipeWire with
# its session manager (WirePlumber) and its PulseAudio service, each with a null sink at
# 44.1 kHz, 16-bit stereo whose monitor can be recorded. Everything lives in DIR: the runtime
# folder (sockets), a session bus of its own, the logs, and the PIDs of what was started, so
# that nothing of the user's own is touched and each test stops exactly what it started.
#
#   sound-server.sh start pulse|pipewire|pipewire-bare DIR
#        pipewire-bare: PipeWire alone, without its session manager
#   sound-server.sh env DIR            the variables that point a client at it (source it)
#   sound-server.sh kill DIR [PIECE]   the server dies at once (SIGKILL), as in a crash; with
#                                      PIECE (wireplumber, say) only that program does
#   sound-server.sh revive DIR [PIECE] starts again what `kill` ended
#   sound-server.sh suspend DIR 1|0    suspends the null sink, or lets it run again, as
#                                      pasuspender and session managers do
#   sound-server.sh freeze DIR 1|0     the server stops answering (SIGSTOP) with its
#                                      connections open, as a server that hangs, or goes on
#   sound-server.sh record DIR FILE    records the null sink's monitor to FILE (raw s16le
#                                      stereo 44.1 kHz) in the background, until `stop`
#   sound-server.sh stop DIR           ends everything started in DIR
#   sound-server.sh available pulse|pipewire   exit 0 when the programs are installed
set -euo pipefail

readonly rate=44100 sink=corvane_null

die() { echo "sound-server.sh: $*" >&2; exit 1; }

wait_for() {  # wait_for <tenths of a second> <command...>
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

client_env() {
  local dir=$1
  echo "export XDG_RUNTIME_DIR=$dir/run"
  echo "export PULSE_SERVER=unix:$dir/run/pulse/native"
  echo "export PULSE_RUNTIME_PATH=$dir/run/pulse"
  echo "export PIPEWIRE_RUNTIME_DIR=$dir/run"
  echo "export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/run/bus"
}

in_env() {  # in_env DIR command...: runs a command pointed at DIR's server
  local dir=$1
  shift
  (eval "$(client_env "$dir")" && HOME=$dir/home exec "$@")
}

remember() { echo "$1 $2" >>"$3/pids"; }

start_bg() {  # start_bg DIR NAME command...: in DIR's environment, logging to DIR/NAME.log
  local dir=$1 name=$2
  shift 2
  # One subshell that becomes the program, so that the PID kept is the program's own.
  (eval "$(client_env "$dir")" && HOME=$dir/home exec "$@") >"$dir/$name.log" 2>&1 </dev/null &
  remember "$name" $! "$dir"
}

pid_of() { awk -v n="$1" '$1 == n { p = $2 } END { if (p) print p }' "$2/pids" 2>/dev/null; }

start_pulse() {
  local dir=$1
  cat >"$dir/pulse.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/run/pulse/native
load-module module-null-sink sink_name=$sink rate=$rate format=s16le channels=2
set-default-sink $sink
EOF
  # As root it warns that it is meant for one user; a private instance is what is wanted here.
  start_bg "$dir" pulseaudio pulseaudio -n -F "$dir/pulse.pa" --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=false --disallow-module-loading=false "--log-target=file:$dir/pulseaudio.out"
  wait_for 100 in_env "$dir" pactl info || die "PulseAudio did not start (see $dir/pulseaudio.out)"
}

start_pipewire_daemons() {
  local dir=$1 bare=$2
  start_bg "$dir" pipewire pipewire
  wait_for 100 test -S "$dir/run/pipewire-0" || die "PipeWire did not start (see $dir/pipewire.log)"
  ((bare)) && return 0
  start_bg "$dir" wireplumber wireplumber
  start_bg "$dir" pipewire-pulse pipewire-pulse
  wait_for 100 in_env "$dir" pactl info || die "pipewire-pulse did not start"
}

start_pipewire() {
  local dir=$1 bare=$2
  dbus-daemon --session --fork --print-pid=1 "--address=unix:path=$dir/run/bus" >"$dir/dbus.pid"
  remember dbus "$(cat "$dir/dbus.pid")" "$dir"
  start_pipewire_daemons "$dir" "$bare"
  ((bare)) && return 0
  # One graph rate, the file's: nothing is resampled, so the monitor holds what was played.
  wait_for 50 in_env "$dir" pw-metadata -n settings 0 clock.force-rate "$rate" ||
    die "PipeWire's graph rate could not be set"
  # pipewire-pulse answers before it can load modules ("Not supported" for a moment).
  wait_for 50 in_env "$dir" pactl load-module module-null-sink "sink_name=$sink" "rate=$rate" \
    format=s16le channels=2 || die "pipewire-pulse did not load the null sink"
  in_env "$dir" pactl set-default-sink "$sink"
  wait_for 50 eval "in_env '$dir' pactl get-default-sink | grep -qx $sink" ||
    die "the null sink did not become the default"
}

# Whether PID still runs. A process that has ended stays a zombie until its parent reaps it, and
# these were left to the system's init, which may take seconds to: a zombie counts as ended.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }  # the state follows the command's name, which may hold spaces
  [[ ${stat%% *} != Z ]]
}

stop_pid() {
  local pid=$1 signal=${2:-TERM}
  [[ -n $pid ]] && running "$pid" || return 0
  kill "-$signal" "$pid" 2>/dev/null || true
  kill -CONT "$pid" 2>/dev/null || true  # a frozen one too
  for _ in $(seq 30); do
    running "$pid" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

command=${1:-}
case $command in
  available)
    case ${2:-} in
      pulse) command -v pulseaudio && command -v pactl && command -v parec ;;
      pipewire) command -v pipewire && command -v wireplumber && command -v pipewire-pulse &&
        command -v dbus-daemon && command -v pw-metadata && command -v parec ;;
      *) die "available pulse|pipewire" ;;
    esac >/dev/null
    ;;
  start)
    kind=${2:-} dir=${3:?start KIND DIR}
    mkdir -p "$dir/run" "$dir/home"
    chmod 700 "$dir/run"
    : >"$dir/pids"
    echo "$kind" >"$dir/kind"
    case $kind in
      pulse) start_pulse "$dir" ;;
      pipewire) start_pipewire "$dir" 0 ;;
      pipewire-bare) start_pipewire "$dir" 1 ;;
      *) die "unknown server '$kind' (pulse, pipewire or pipewire-bare)" ;;
    esac
    ;;
  env) client_env "${2:?env DIR}" ;;
  kill)
    dir=${2:?kill DIR [PIECE]}
    for name in ${3:-pulseaudio pipewire-pulse wireplumber pipewire}; do
      pid=$(pid_of "$name" "$dir")
      [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null || true
    done
    ;;
  revive)
    dir=${2:?revive DIR [PIECE]}
    case ${3:-$(cat "$dir/kind")} in
      wireplumber) start_bg "$dir" wireplumber wireplumber ;;
      pulse) start_pulse "$dir" ;;
      pipewire) start_pipewire_daemons "$dir" 0 ;;
      pipewire-bare) start_pipewire_daemons "$dir" 1 ;;
    esac
    ;;
  freeze)
    dir=${2:?freeze DIR 1|0} state=${3:?freeze DIR 1|0}
    for name in pulseaudio pipewire-pulse wireplumber pipewire; do
      pid=$(pid_of "$name" "$dir")
      [[ -n $pid ]] && kill "-$( ((state)) && echo STOP || echo CONT)" "$pid" 2>/dev/null || true
    done
    ;;
  suspend)
    dir=${2:?suspend DIR 1|0} state=${3:?suspend DIR 1|0}
    in_env "$dir" pactl suspend-sink "$sink" "$state"
    ;;
  record)
    dir=${2:?record DIR FILE} file=${3:?record DIR FILE}
    start_bg "$dir" parec parec -d "$sink.monitor" --format=s16le "--rate=$rate" --channels=2 \
      --raw --latency-msec=200 "$file"
    ;;
  stop)
    dir=${2:?stop DIR}
    [[ -f $dir/pids ]] || exit 0
    tac "$dir/pids" | while read -r _ pid; do stop_pid "$pid"; done
    : >"$dir/pids"
    ;;
  *) die "usage: sound-server.sh start|env|kill|revive|freeze|suspend|record|stop|available ..." ;;
esac
