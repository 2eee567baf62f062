#!/usr/bin/env bash
# The render gives the same bytes on every system: renders a set of inputs and settings with
# two builds (the Linux program and the Windows one under wine, for example) and compares the
# files byte for byte.
#   tests/app/render-matches.sh 'COMMAND A' 'COMMAND B'
# Each COMMAND is split on spaces and gets the render's arguments appended.
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 'COMMAND A' 'COMMAND B'" >&2; exit 2; }
read -r -a first <<<"$1"
read -r -a second <<<"$2"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inputs: the fuzz corpus' small files of every format, and a long stereo file of noise and
# tones whose samples reach both ends of the range, so that the filter, the gains and the
# clipping to 16 bits all take part.
cp "$here"/../fuzz/corpus/*.wav "$work"/
python3 - "$work/long.wav" <<'PY'
import math, random, struct, sys
rate, frames = 44100, 44100 * 3
random.seed(18)
out = bytearray()
for i in range(frames):
    tone = math.sin(2 * math.pi * 60 * i / rate) * 30000 + math.sin(2 * math.pi * 5000 * i / rate) * 3000
    left = max(-32768, min(32767, int(tone + random.randint(-2000, 2000))))
    right = random.randint(-32768, 32767) if (i // 4096) % 2 else int(tone * 0.5)
    out += struct.pack("<hh", left, right)
header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(out), b"WAVE", b"fmt ", 16, 1, 2,
                     rate, rate * 4, 4, 16, b"data", len(out))
open(sys.argv[1], "wb").write(header + out)
PY

settings=("" "--cf 0 --pl 100 --ph 0" "--cf 37 --pl 64 --ph 12 --blocks 300")
compared=0 differing=0
for input in "$work"/*.wav; do
  name=$(basename "$input" .wav)
  for i in "${!settings[@]}"; do
    read -r -a extra <<<"${settings[$i]}"
    status_a=0 status_b=0
    (cd "$work" && "${first[@]}" --render "$name.wav" "a-$name-$i.out" "${extra[@]}") \
      >"$work/a.log" 2>&1 || status_a=$?
    (cd "$work" && "${second[@]}" --render "$name.wav" "b-$name-$i.out" "${extra[@]}") \
      >"$work/b.log" 2>&1 || status_b=$?
    compared=$((compared + 1))
    if [[ $status_a -ne $status_b ]]; then
      echo "DIFFERENT EXIT: $name ${settings[$i]}: $status_a against $status_b"
      differing=$((differing + 1))
    elif [[ $status_a -ne 0 ]] &&  # text on Windows ends its lines with CR LF
      ! cmp -s <(tr -d '\r' <"$work/a.log") <(tr -d '\r' <"$work/b.log"); then
      echo "DIFFERENT MESSAGES: $name ${settings[$i]}:"
      cat "$work/a.log" "$work/b.log"
      differing=$((differing + 1))
    elif [[ $status_a -eq 0 ]] && ! cmp -s "$work/a-$name-$i.out" "$work/b-$name-$i.out"; then
      echo "DIFFERENT BYTES: $name ${settings[$i]}: $(cmp "$work/a-$name-$i.out" "$work/b-$name-$i.out" | head -1)"
      differing=$((differing + 1))
    fi
  done
done
rendered=$(find "$work" -name 'a-*.out' | wc -l)
echo "render-matches: $compared renders compared ($rendered written), $differing differ"
[[ $rendered -gt 0 && $differing -eq 0 ]]
