"""Comparing a recorded stream with what should have sounded, frame by frame.

A frame is 4 bytes (16-bit stereo). A recording may hold silent gaps (the device found nothing
queued) and may miss frames (the recorder overran); neither shifts what comes after it.
"""

LOOKAHEAD = 10 * 44100  # how far ahead a recording that missed frames is looked for


def read_frames(path):
    with open(path, "rb") as raw:
        data = raw.read()
    return [data[i:i + 4] for i in range(0, len(data) - 3, 4)]


def align(captured, source):
    """Where the first sound of `captured` lies in `source`: (capture index, source index)."""
    index = {}
    for i in range(len(source) - 8):
        index.setdefault(b"".join(source[i:i + 8]), i)
    for k, frame in enumerate(captured):
        if frame != b"\0\0\0\0":
            at = index.get(b"".join(captured[k:k + 8]))
            return (k, at) if at is not None else (k, None)
    return None, None


SILENCE = b"\0\0\0\0"
BLOCK = 512


def played(source, j):
    """Frame j of what Play makes of `source` from its frame 0: blocks of 512 frames, the block
    that crosses the end of the file filled up with silence, and the next one starting as far
    past frame 0 as that one ran past the end."""
    start = (j // BLOCK * BLOCK) % len(source)
    frame = start + j % BLOCK
    return source[frame] if frame < len(source) else SILENCE


def walk(captured, expected, start, at):
    """Follows `captured` from `start` through `expected` (frame j of what should sound, or None
    past its end), from frame `at` on. Silence may stand in for any frame (a gap: the device found nothing
    queued). Frames may be missing from the recording (the recorder overran on a busy machine):
    the walk then takes up the next 8 frames further on. Returns (frames matched, gap runs, gap
    frames, recorder skips, first frame that is nowhere ahead, frame of the first pass reached).
    """
    matched = runs = gap_frames = skips = 0
    in_gap = False
    j = at
    k = start
    while k < len(captured):
        frame = captured[k]
        if frame == expected(j):
            matched += 1
            j += 1
            in_gap = False
        elif frame == SILENCE:
            gap_frames += 1
            runs += 0 if in_gap else 1
            in_gap = True
        else:
            window = captured[k:k + 8]
            ahead = next((n for n in range(j + 1, j + LOOKAHEAD)
                          if all(expected(n + m) == window[m] for m in range(len(window)))),
                         None)
            if ahead is None:
                return matched, runs, gap_frames, skips, k, j
            skips += 1
            j = ahead
            continue
        k += 1
    return matched, runs, gap_frames, skips, None, j
