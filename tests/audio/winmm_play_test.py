#!/usr/bin/env python3
"""Corvane's core through the system's winmm, under wine, into a real sound server.

A private PulseAudio server with a null sink (tests/support/sound-server.sh) is started in a
folder of this test's own; winmm_play (the core with a message-only window) plays a generated
noise file through it with the cutoff moved and the low band lowered, while parec records the
sink's monitor. The recording must be what `corvane --render` makes of the same file with the
same sliders, bit for bit in every sounding stretch and over the loop point. wine's stream may
have silent gaps and the monitor misses the first few hundred frames of a stream: gaps and
where the sound starts are reported, and most of the played time must be heard.

usage: winmm_play_test.py WINE_RUN WINMM_PLAY_EXE CORVANE_EXE    exit 77 without a sound server
"""

import os
import shutil
import subprocess
import sys
import tempfile

from real_program_test import RATE, check, failures, server, server_env, write_noise
from streams import align, read_frames, walk

SECONDS = 8
SLIDERS = ("70", "30", "0")  # the cutoff moved up, the low band at 70 %, the high band whole
BLOCK = 512


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    wine_run, player, corvane = sys.argv[1:]
    here = os.path.dirname(os.path.abspath(__file__))
    if subprocess.run([os.path.join(here, "..", "support", "sound-server.sh"), "available",
                       "pulse"]).returncode != 0:
        print("skipped: PulseAudio or parec is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="corvane-winmm-play-")
    try:
        wav = os.path.join(work, "noise.wav")
        write_noise(wav, 3)  # shorter than the play, so that it loops

        # What should sound: the render of enough blocks to cover the play and more.
        rendered_wav = os.path.join(work, "rendered.wav")
        blocks = (SECONDS + 4) * RATE // BLOCK
        subprocess.run([wine_run, corvane, "--render", wav, rendered_wav, "--cf", SLIDERS[0],
                        "--pl", SLIDERS[1], "--ph", SLIDERS[2], "--blocks", str(blocks)],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(rendered_wav, "rb") as rendered_file:
            data = rendered_file.read()[44:]
        rendered = [data[i:i + 4] for i in range(0, len(data) - 3, 4)]

        folder = os.path.join(work, "pulse")
        os.mkdir(folder)
        server("start", "pulse", folder)
        try:
            capture = os.path.join(folder, "capture.raw")
            server("record", folder, capture)
            with open(os.path.join(work, "winmm_play.log"), "w") as log:
                status = subprocess.run([wine_run, player, wav, str(SECONDS), *SLIDERS],
                                        env=server_env(folder, "pulse"),
                                        stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=subprocess.STDOUT).returncode
        finally:
            server("stop", folder)
        with open(os.path.join(work, "winmm_play.log")) as log:
            print("      " + log.read().strip().replace("\n", "\n      "))
        check(status == 0, f"the file loaded, played and stopped (exit status {status})")

        captured = read_frames(capture)
        start, at = align(captured, rendered)
        check(at is not None, "the recorded sound is found in the render "
              f"(it starts at frame {at}; the monitor may miss a stream's first frames)")
        if at is None:
            return 1
        matched, runs, gap_frames, skips, mismatch, reached = walk(
            captured, lambda j: rendered[j] if j < len(rendered) else None, start, at)
        check(mismatch is None, f"every sounding stretch is the render's, bit for bit "
              f"({matched} frames compared in {runs + 1} stretches; first wrong: {mismatch})")
        check(reached > 3 * RATE, f"the sound went over the loop point "
              f"(up to frame {reached} of the render)")
        check(matched > SECONDS * RATE // 2, f"most of the {SECONDS} s were heard "
              f"({matched / RATE:.1f} s)")
        print(f"      {runs} silent gaps, {gap_frames} frames ({gap_frames / RATE:.2f} s); "
              f"{skips} recorder overruns (reported, not failed)")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
