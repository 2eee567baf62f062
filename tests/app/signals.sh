#!/usr/bin/env bash
# The real program, started as from a terminal, ends with status 0 on SIGINT and on SIGTERM.
#   usage: signals.sh PROGRAM
set -euo pipefail
program=${1:?usage: signals.sh PROGRAM}

caught() {  # caught PID SIGNAL: whether the process has its own handler for SIGNAL
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n "$mask" ]] && (( (16#$mask >> ($2 - 1)) & 1 ))
}

for signal in INT TERM; do
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$program" &
  pid=$!
  number=$(kill -l "$signal")
  # Signal only once the program has its handler; before that the default would end it.
  until caught "$pid" "$number"; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before SIG$signal"; exit 1; }
    sleep 0.05
  done
  kill -s "$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  echo "SIG$signal: exit status $status"
  [[ $status -eq 0 ]] || exit 1
done
