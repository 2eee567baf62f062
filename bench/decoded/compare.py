"""One line of bench/decoded/everyday.sh: a decoded render against ffmpeg's decoding, mixed
down as the decoded open mixes (LFE dropped, the centre to both sides, the rest even left and
odd right, each side over its number of channels), rounded to 16 bits."""
import array, struct, sys

out, ref, channels, name, verdict, err = sys.argv[1:7]
channels = int(channels)
if verdict != "ok":
    print(f"{name:22s} {'REFUSED':10s} {'':9s} {'':9s} {'':7s}  {err}")
    sys.exit(0)
values = array.array("d", open(ref, "rb").read())
frames = len(values) // channels
def side(c):
    return "both" if c == 2 else None if c == 3 else "left" if c % 2 == 0 else "right"
def sample(v):
    v = round(v * 32768)
    return max(-32768, min(32767, v))
expected = []
if channels <= 2:
    for f in range(frames):
        l = values[f * channels]
        r = values[f * channels + channels - 1]
        expected.append((sample(l), sample(r)))
else:
    left = [c for c in range(channels) if side(c) in ("left", "both")]
    right = [c for c in range(channels) if side(c) in ("right", "both")]
    n = max(len(left), len(right))
    for f in range(frames):
        base = f * channels
        expected.append((sample(sum(values[base + c] for c in left) / n),
                         sample(sum(values[base + c] for c in right) / n)))
data = open(out, "rb").read()[44:]
got = array.array("h", data)
rendered = len(got) // 2
# The render plays whole blocks of 512 frames: the image's frames, then silence.
length_ok = rendered - 512 < frames <= rendered
# Decoders of lossy formats may differ by their start delay: line up on the best of a few
# offsets before comparing.
best = None
for shift in range(-2048, 2049, 1) if name.endswith((".mp3", ".opus", ".ogg")) else [0]:
    worst = 0
    for f in range(0, min(frames, rendered) - 4096, 97):
        g = f + shift
        if g < 0 or g >= rendered:
            continue
        worst = max(worst, abs(got[2 * g] - expected[f][0]), abs(got[2 * g + 1] - expected[f][1]))
        if best is not None and worst >= best[0]:
            break
    if best is None or worst < best[0]:
        best = (worst, shift)
worst, shift = best
verdict = "plays" if length_ok and worst <= 2 else "lossy-ok" if length_ok and worst <= 3000 else "WRONG"
print(f"{name:22s} {verdict:10s} {rendered:9d} {frames:9d} {worst:7d}  shift {shift}")
