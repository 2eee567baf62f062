#!/usr/bin/env bash
# Ctrl+C during a render leaves nothing behind: neither the temporary file nor a partial OUT.
#   usage: render-interrupted.sh PROGRAM [LAUNCHER]     (LAUNCHER: wine, for a Windows build)
# The interrupt is SIGINT, which wine turns into the console's Ctrl+C event.
set -euo pipefail
program=${1:?usage: render-interrupted.sh PROGRAM [LAUNCHER]}
launcher=(${2:-})
work=$(mktemp -d)
trap 'pkill -KILL -f -- "--render $work/" 2>/dev/null || true; rm -rf "$work"' EXIT

python3 - "$work/in.wav" <<'PY'
import os, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(44100)
    out.writeframes(os.urandom(44100 * 4))
PY
# About 4 GB if it ran to the end: it is interrupted long before.
"${launcher[@]}" "$program" --render "$work/in.wav" "$work/out.wav" --blocks 2000000 \
  </dev/null >"$work/log" 2>&1 &
for _ in $(seq 600); do
  compgen -G "$work/out.wav.*" >/dev/null && break
  sleep 0.05
done
compgen -G "$work/out.wav.*" >/dev/null || { echo "no temporary file appeared"; cat "$work/log"; exit 1; }
sleep 0.3  # well into the writing
pkill -INT -f -- "--render $work/in.wav"
status=0
wait $! || status=$?
echo "interrupted: exit status $status"
left=$(cd "$work" && ls)
echo "left in the folder: $(echo $left)"
[[ "$left" == $'in.wav\nlog' ]]
