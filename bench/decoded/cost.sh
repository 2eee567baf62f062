#!/usr/bin/env bash
# What the decoded open costs beside `sox FILE -n` on the same file, in the same run: one
# 10-minute (or SECONDS) stereo 44.1 kHz signal in each kind of file that is slow to turn into
# the image (24-bit, float, 6 channels, FLAC, IMA and MS ADPCM, mu-law, ffmpeg's 16-bit WAV with
# a LIST chunk), each timed as `corvane --render FILE OUT --decode --blocks 1` (the whole
# program: start, decoding, the image's load, one block) and as sox reading it. Wall seconds
# are medians of RUNS runs; instructions are callgrind's totals (every thread), which do not
# move with the machine's load. Pass more programs to see them side by side (a build before a
# change, say). It asserts nothing.
#   usage: bench/decoded/cost.sh [BUILD_DIR] [SECONDS] [RUNS] [OTHER_CORVANE...]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
long=${2:-600}
runs=${3:-5}
shift $(($# < 3 ? $# : 3))
programs=("$build/src/app/corvane" "$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

sox -n -r 44100 -b 16 -c 2 long.wav synth "$long" sine 220 sine 330 pinknoise vol 0.7 2>/dev/null
f() { ffmpeg -nostdin -loglevel error -y -i long.wav "$@"; }
sox long.wav -b 24 24-bit.wav
sox long.wav -e floating-point -b 32 float.wav
sox long.wav -c 6 6-channel.wav 2>/dev/null
f flac.flac
f -c:a adpcm_ima_wav ima-adpcm.wav
f -c:a adpcm_ms ms-adpcm.wav
f -c:a pcm_mulaw mu-law.wav
f 16-bit-list.wav
files=(24-bit.wav float.wav 6-channel.wav flac.flac ima-adpcm.wav ms-adpcm.wav mu-law.wav
       16-bit-list.wav)

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
wall() {
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
  done | median
}
instructions() {
  valgrind --tool=callgrind --dump-instr=no --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | awk '{printf "%d M", $1 / 1000000}'
}

printf '%-16s %10s' file "sox ms"
for p in "${programs[@]}"; do printf ' %10s' "ms"; done
printf ' %10s' "sox instr"
for p in "${programs[@]}"; do printf ' %10s' "instr"; done
echo "   (programs: ${programs[*]})"
for file in "${files[@]}"; do
  printf '%-16s %10s' "$file" "$(wall sox "$file" -n)"
  for p in "${programs[@]}"; do printf ' %10s' "$(wall "$p" --render "$file" out.wav --decode --blocks 1)"; done
  printf ' %10s' "$(instructions sox "$file" -n)"
  for p in "${programs[@]}"; do
    printf ' %10s' "$(instructions "$p" --render "$file" out.wav --decode --blocks 1)"
  done
  echo
done
