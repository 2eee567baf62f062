#!/usr/bin/env python3
"""Ctrl+C during a render leaves nothing behind: neither the temporary file nor a partial OUT.

usage: render_interrupted.py PROGRAM     the interrupt is SIGINT, as a terminal sends it on Ctrl+C
"""

import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

BLOCKS = "500000"  # about 1 GB if it ran to the end: it is interrupted long before


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = sys.argv[1]
    work = tempfile.mkdtemp(prefix="corvane-interrupted-")
    process = None
    try:
        source = os.path.join(work, "in.wav")
        with wave.open(source, "wb") as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(44100)
            out.writeframes(random.Random(7).randbytes(44100 * 4))
        target = os.path.join(work, "out.wav")
        log = open(os.path.join(work, "log"), "w")
        process = subprocess.Popen([program, "--render", source, target, "--blocks", BLOCKS],
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        deadline = time.monotonic() + 60
        while not glob.glob(target + ".*") and time.monotonic() < deadline:
            time.sleep(0.05)
        if not glob.glob(target + ".*"):
            print("FAIL  no temporary file appeared")
            return 1
        time.sleep(0.3)  # well into the writing
        process.send_signal(signal.SIGINT)
        try:
            status = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            status = None
        left = sorted(set(os.listdir(work)) - {"in.wav", "log"})
        print(f"interrupted: exit status {status}; left beside the input: {left}")
        return 0 if status is not None and not left else 1
    finally:
        if process is not None and process.poll() is None:
            process.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
