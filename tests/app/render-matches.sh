#!/usr/bin/env bash
# The render gives the same bytes on every system: renders a set of inputs and settings, and
# the decoded images of the WAV variants (--decode), with two builds (the Linux program and the Windows one under wine, for example) and compares the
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
# The decoded open's images, from the WAV variants that both builds' libsndfile reads: what
# the image holds comes from the decoder, its rounding and its mix-down, so it must match too.
mkdir -p "$work/decoded"
python3 - "$work/decoded" <<'PY'
import math, struct, sys, warnings
warnings.simplefilter("ignore", DeprecationWarning)
import audioop
out = sys.argv[1]
rate, frames = 32000, 32000
def value(i, c):  # in -1..1, with both ends of the range and values between two 16-bit steps
    v = math.sin(2 * math.pi * (220 + 110 * c) * i / rate) * 1.02 + ((i * 7919 + c) % 97) / 97e4
    return max(-1.0, min(1.0, v))
def riff(fmt, data, extra=b""):
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra
    body += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body
def fmt(tag, channels, bits, block, extension=b""):
    f = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    return f + (struct.pack("<H", len(extension)) + extension if tag != 1 or extension else b"")
def ints(channels, bits):
    scale = 2 ** (bits - 1) - 1
    return b"".join(int(round(value(i, c) * scale)).to_bytes(bits // 8, "little", signed=True)
                    for i in range(frames) for c in range(channels))
def floats(channels, code):
    return b"".join(struct.pack(code, value(i, c)) for i in range(frames) for c in range(channels))
pcm16 = ints(2, 16)
sub = lambda tag: struct.pack("<HHI", 24, 24, 3) + struct.pack("<H", tag) + bytes.fromhex("000000001000800000aa00389b71")
files = {
    "pcm24": riff(fmt(1, 2, 24, 6), ints(2, 24)),
    "pcm32": riff(fmt(1, 2, 32, 8), ints(2, 32)),
    "float32": riff(fmt(3, 2, 32, 8), floats(2, "<f")),
    "float64": riff(fmt(3, 2, 64, 16), floats(2, "<d")),
    "extensible24": riff(struct.pack("<HHIIHH", 0xFFFE, 2, rate, rate * 6, 6, 24) +
                         struct.pack("<HHI", 22, 24, 3) + bytes.fromhex("0100000000001000800000aa00389b71"),
                         ints(2, 24)),
    "list16": riff(fmt(1, 2, 16, 4), pcm16, b"LIST" + struct.pack("<I", 26) + b"INFOISFT" +
                   struct.pack("<I", 14) + b"Lavf59.27.100\0"),
    "six16": riff(fmt(1, 6, 16, 12), ints(6, 16)),
    "mono8": riff(fmt(1, 1, 8, 1), bytes((int(round(value(i, 0) * 127)) + 128) for i in range(frames))),
    "alaw": riff(fmt(6, 2, 8, 2, b""), audioop.lin2alaw(pcm16, 2)),
    "ulaw": riff(fmt(7, 2, 8, 2, b""), audioop.lin2ulaw(pcm16, 2)),
}
for name, data in files.items():
    open(f"{out}/{name}.wav", "wb").write(data)
PY
for input in "$work"/decoded/*.wav; do
  name=decoded-$(basename "$input" .wav)
  status_a=0 status_b=0
  (cd "$work/decoded" && "${first[@]}" --render "$(basename "$input")" "../a-$name.out" --decode) \
    >"$work/a.log" 2>&1 || status_a=$?
  (cd "$work/decoded" && "${second[@]}" --render "$(basename "$input")" "../b-$name.out" --decode) \
    >"$work/b.log" 2>&1 || status_b=$?
  compared=$((compared + 1))
  if [[ $status_a -ne 0 || $status_b -ne 0 ]]; then
    echo "DECODED RENDER FAILED: $name: $status_a and $status_b"
    cat "$work/a.log" "$work/b.log"
    differing=$((differing + 1))
  elif ! cmp -s "$work/a-$name.out" "$work/b-$name.out"; then
    echo "DIFFERENT BYTES: $name --decode: $(cmp "$work/a-$name.out" "$work/b-$name.out" | head -1)"
    differing=$((differing + 1))
  fi
done
rendered=$(find "$work" -name 'a-*.out' | wc -l)
echo "render-matches: $compared renders compared ($rendered written), $differing differ"
[[ $rendered -gt 0 && $differing -eq 0 ]]
