#!/usr/bin/env bash
# Whether every everyday file plays right through Apri convertito, and what the decoding costs
# beside sox reading the same file. Writes one music-like clip (chords, a beat, noise: both ends
# of the range and everything between) in every form that sox, ffmpeg, espeak-ng and Python's
# wave module write, in WAV and the other containers; renders each with `corvane --render IN OUT
# --decode` (both gains full, so the render gives back its input) and compares it with ffmpeg's
# own decoding of the file, mixed down by the same rule: its whole length, and the largest
# difference in 16-bit steps. Then, on one long file of each kind, the time of the decoded open
# (bench/wave wave_load_pauses --decode, which also reports the longest stretch without a pump
# of the window) against `sox FILE -n`, in the same run.
#   usage: bench/decoded/everyday.sh [BUILD_DIR] [SECONDS_OF_LONG_FILE]
# It asserts nothing.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
long=${2:-600}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corvane=$build/src/app/corvane
pauses=$build/bench/wave/wave_load_pauses
cd "$work"

sox -n -r 44100 -b 16 -c 2 clip.wav synth 8 sine 220 sine 330 : synth 8 sine 277 sine 440 \
  pinknoise vol 0.8 : synth 4 square 110 square 165 vol 0.9 >/dev/null 2>&1 ||
  sox -n -r 44100 -b 16 -c 2 clip.wav synth 20 sine 220 sine 330 vol 0.9
s() { sox clip.wav "$@" 2>/dev/null; }
f() { ffmpeg -nostdin -loglevel error -y -i clip.wav "$@"; }
s sox-16.wav
s -t wavpcm -b 24 sox-24-wavpcm.wav
s -b 24 sox-24.wav
s -b 32 sox-32.wav
s -e floating-point -b 32 sox-float.wav
s -b 8 sox-8.wav
s -e mu-law sox-ulaw.wav
s -e a-law sox-alaw.wav
s -e ima-adpcm sox-ima.wav
s -e ms-adpcm sox-ms.wav
s -c 1 sox-mono.wav
s sox-6ch.wav remix 1 2 1-2 0 1 2
s sox.aiff
s sox.au
s sox.flac
s sox.ogg
s sox.w64
s sox.caf || true
f ffmpeg-16.wav
f -c:a pcm_s24le ffmpeg-24.wav
f -c:a pcm_s32le ffmpeg-32.wav
f -c:a pcm_f32le ffmpeg-float.wav
f -c:a pcm_f64le ffmpeg-double.wav
f -c:a pcm_u8 ffmpeg-8.wav
f -c:a pcm_mulaw ffmpeg-ulaw.wav
f -c:a pcm_alaw ffmpeg-alaw.wav
f -c:a adpcm_ima_wav ffmpeg-ima.wav
f -c:a adpcm_ms ffmpeg-ms.wav
f -rf64 always ffmpeg-rf64.wav
f -ac 1 ffmpeg-mono.wav
f -af "pan=5.1|c0=c0|c1=c1|c2=0.5*c0+0.5*c1|c3=0.1*c0|c4=c0|c5=c1" ffmpeg-6ch.wav
f ffmpeg.aiff
f ffmpeg.caf
f ffmpeg.w64
f ffmpeg.flac
f -c:a libmp3lame -q:a 2 ffmpeg.mp3
f -c:a libopus ffmpeg.opus
f -c:a libvorbis ffmpeg.ogg
f ffmpeg.au
if command -v espeak-ng >/dev/null; then
  espeak-ng -v it -w espeak.wav "Ogni file che un altro lettore suona, Corvane lo suona come si deve."
fi
python3 - <<'PY'
import struct, wave
frames = open("clip.wav", "rb").read()[44:]
left = [struct.unpack_from("<h", frames, i)[0] for i in range(0, len(frames), 4)]
def write(name, channels, width, samples):
    with wave.open(name, "wb") as w:
        w.setnchannels(channels); w.setsampwidth(width); w.setframerate(44100)
        w.writeframes(samples)
write("python-16.wav", 2, 2, frames)
write("python-16-mono.wav", 1, 2, b"".join(struct.pack("<h", v) for v in left))
write("python-8-mono.wav", 1, 1, bytes((v >> 8) + 128 for v in left))
write("python-24.wav", 2, 3, b"".join(frames[i:i + 2].rjust(3, b"\0") for i in range(0, len(frames), 2)))
write("python-32.wav", 2, 4, b"".join(frames[i:i + 2].rjust(4, b"\0") for i in range(0, len(frames), 2)))
PY

printf '%-22s %-10s %9s %9s %7s  %s\n' file verdict frames reference maxdiff status
for file in sox* ffmpeg* espeak* python*; do
  [[ -f $file ]] || continue
  verdict=$("$corvane" --render "$file" out.wav --decode 2>err.txt && echo ok || echo refused)
  channels=$(ffprobe -v error -select_streams a:0 -show_entries stream=channels -of csv=p=0 "$file")
  ffmpeg -nostdin -loglevel error -y -i "$file" -f f64le -c:a pcm_f64le ref.f64
  python3 "$here/compare.py" out.wav ref.f64 "$channels" "$file" "$verdict" "$(head -c 80 err.txt)"
done

echo
echo "== The decoded open of ${long} s against sox FILE -n, same run (seconds of CPU, user+system)"
sox -n -r 44100 -b 16 -c 2 long.wav synth "$long" sine 220 sine 330 pinknoise vol 0.7 2>/dev/null
sox long.wav -b 24 long-24.wav
sox long.wav -c 6 long-6ch.wav 2>/dev/null
ffmpeg -nostdin -loglevel error -y -i long.wav long.wav.flac
ffmpeg -nostdin -loglevel error -y -i long.wav -c:a libmp3lame -q:a 2 long.mp3
ffmpeg -nostdin -loglevel error -y -i long.wav -c:a adpcm_ima_wav long-ima.wav
cpu() { /usr/bin/time -f "%U %S %e %M" "$@" 2>&1 >/dev/null | tail -1 |
        awk '{printf "%.2f s (wall %.2f s, peak %d MB)", $1 + $2, $3, $4 / 1024}'; }
for file in long-24.wav long-6ch.wav long.wav.flac long.mp3 long-ima.wav; do
  echo "$file: sox -n $(cpu sox "$file" -n)"
  echo "$file: decoded $(cpu "$pauses" --decode "$file")"
  "$pauses" --decode "$file" | sed 's/^/    /'
done
