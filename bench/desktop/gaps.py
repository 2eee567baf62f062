#!/usr/bin/env python3
"""Silent gaps in a capture of SDL's disk audio driver: raw interleaved signed 16-bit
little-endian stereo frames.

usage: gaps.py CAPTURE [START_BYTE [END_BYTE]]

Prints "RUNS FRAMES": the runs of at least 64 consecutive all-zero frames between START_BYTE and
END_BYTE (default: the whole file) that lie after the file's first non-zero frame, and the frames
in them. Before that frame the device was open but nothing was due yet, so silence there is not
a gap. Prints "- -" when the file holds no sound at all up to END_BYTE.
"""

import re
import sys

FRAME_BYTES = 4  # two channels of 16 bits
MIN_RUN_FRAMES = 64


def silent_runs(data: bytes, start: int, end: int) -> tuple[int, int] | None:
    end = min(end, len(data)) // FRAME_BYTES * FRAME_BYTES
    head = data[:end]
    first_sound = len(head) - len(head.lstrip(b"\0"))
    if first_sound == len(head):
        return None
    start = max(start // FRAME_BYTES * FRAME_BYTES, first_sound // FRAME_BYTES * FRAME_BYTES)

    runs = frames = 0
    # A run of zero bytes need not start on a frame: only the whole frames inside it count.
    for match in re.compile(rb"\0{%d,}" % (MIN_RUN_FRAMES * FRAME_BYTES)).finditer(data, start, end):
        first = -(-match.start() // FRAME_BYTES)
        last = match.end() // FRAME_BYTES
        if last - first >= MIN_RUN_FRAMES:
            runs += 1
            frames += last - first
    return runs, frames


def main() -> int:
    if not 2 <= len(sys.argv) <= 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as capture:
        data = capture.read()
    start = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    end = int(sys.argv[3]) if len(sys.argv) > 3 else len(data)
    result = silent_runs(data, start, end)
    print("- -" if result is None else "%d %d" % result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
