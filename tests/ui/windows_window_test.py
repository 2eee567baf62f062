#!/usr/bin/env python3
"""The Windows program's window under wine, on an Xvfb of its own, driven as a user would with
xdotool; what it shows is read from its window tree (window_tree.exe, run in the same prefix,
reads it from outside as assistive tools do).

  form  the controls at their places and settings, the tab order and the focus; Apri with a
        path typed into the open dialog; Play, Pausa, Stop; the sliders by keyboard; the
        "Errore" box on a file that is no WAV; the window resized by its corner, narrower than
        the picture can follow, and maximized (the picture follows the layout rule); Ctrl+Q
        ends with status 0, and so does Ctrl+C (SIGINT) while a file named on the command
        line plays.
  play  the real winmm under wine into a PulseAudio null sink: a file named on the command
        line, Play, then one gain lowered and the cutoff moved by keyboard while it plays. The
        recording's sounding stretches are compared bit for bit with what the Linux build
        renders for the same two settings (CORVANE_LINUX_PROGRAM; without it, the Windows
        build's own render, which the render test compares with the Linux one).

usage: windows_window_test.py CORVANE_EXE WINDOW_TREE_EXE [form|play]...
exit 77 when Xvfb, xdotool, ImageMagick, wine or PulseAudio is missing
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "audio"))
import real_program_test as shared  # noqa: E402  check, wait_for, server, noise
import streams  # noqa: E402  frames, blocks, silence

WINE_RUN = os.path.join(HERE, "..", "..", "scripts", "wine-run.sh")
check = shared.check
RATE = shared.RATE

# The form at 96 DPI, 15 twips a pixel: [left, top, right, bottom] in the inner area.
APRI, PLAY, PAUSA, STOP, SL_CF, SL_PL, SL_PH, PICTURE, STATUS = range(101, 110)
TEXT, LABEL = 120, 140


def px(left, top, width, height):
    return [left // 15, top // 15, (left + width) // 15, (top + height) // 15]


PLACES = {APRI: px(120, 120, 1215, 495), PLAY: px(4800, 120, 1215, 495),
          PAUSA: px(6240, 120, 1215, 495), STOP: px(7680, 120, 1215, 495),
          SL_PL: px(1680, -120, 615, 975), SL_PH: px(2400, -120, 615, 975),
          SL_CF: px(3120, 120, 1455, 495),
          # at its first showing the picture has the layout rule's size, 6840 x 4605
          PICTURE: px(3600, 840, 6840, 4605), STATUS: px(0, 5490, 10560, 375)}
for n in range(13):
    PLACES[TEXT + n] = px(1680, 840 + 360 * n, 1815, 285)
CLASSES = {APRI: "Button", PLAY: "Button", PAUSA: "Button", STOP: "Button",
           SL_CF: "msctls_trackbar32", SL_PL: "msctls_trackbar32", SL_PH: "msctls_trackbar32",
           PICTURE: "CorvanePicture", STATUS: "msctls_statusbar32"}
CAPTIONS = ["ChunkID", "ChunkSize", "Format", "Subchunk1ID", "Subchunk1Size", "AudioFormat",
            "NumChannels", "SampleRate", "ByteRate", "BlockAlign", "BitsPerSample",
            "Subchunk2ID", "Subchunk2Size"]
TAB_ORDER = [APRI, *range(TEXT, TEXT + 13), PLAY, PAUSA, STOP, PICTURE, SL_PL, SL_PH, SL_CF]
TBS_VERT, TBS_AUTOTICKS, BS_TYPEMASK, WS_EX_CLIENTEDGE = 0x2, 0x1, 0xF, 0x200


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Wine:
    """Runs Windows programs in the tests' prefix on the test's display."""

    def __init__(self, display, work, extra_env=None):
        self.work = work
        self.env = dict(os.environ, DISPLAY=display, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", **(extra_env or {}))
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.setdefault("WINEPREFIX", f"/tmp/corvane-wine-{os.getuid()}")

    def run(self, *args, timeout=60):
        with open(os.path.join(self.work, "wine.log"), "a") as log:
            return subprocess.run([WINE_RUN, *args], env=self.env, stdout=subprocess.PIPE,
                                  stderr=log, timeout=timeout, text=True)

    def start(self, *args, name="corvane"):
        out = open(os.path.join(self.work, name + ".out"), "w")
        return subprocess.Popen([WINE_RUN, *args], env=self.env, stdout=out, stderr=out)

    def start_in_console(self, *args):
        """In a console of wine's on a terminal of its own (a pty), from which the window
        program is started and waited for; returns the process and the terminal's input."""
        master, slave = os.openpty()
        process = subprocess.Popen([WINE_RUN, "cmd", "/c", "start", "/wait",
                                    windows_path(args[0]), *args[1:]],
                                   env=self.env, stdin=slave, stdout=slave, stderr=slave,
                                   start_new_session=True)
        os.close(slave)
        # What the console writes must be read, or it blocks once the terminal's buffer fills.
        threading.Thread(target=lambda: drain(master), daemon=True).start()
        return process, master


def drain(fd):
    try:
        while os.read(fd, 4096):
            pass
    except OSError:
        pass


class Window:
    """Corvane's window: xdotool drives it, window_tree.exe reads it."""

    def __init__(self, wine, corvane, tree_exe, *args, console=False):
        self.wine, self.tree_exe = wine, tree_exe
        if console:
            self.process, self.terminal = wine.start_in_console(corvane, *args)
        else:
            self.process = wine.start(corvane, *args)
        self.xid = None
        if not shared.wait_for(self._find, 30):
            raise RuntimeError("Corvane's window did not show")
        self.state = {}
        shared.wait_for(lambda: self.read().get("visible") == 1, 10)

    def _find(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Corvane$"],
                             env=self.wine.env, capture_output=True, text=True).stdout.split()
        self.xid = out[0] if out else None
        return self.xid is not None

    def read(self):
        out = self.wine.run(self.tree_exe, timeout=30).stdout
        try:
            self.state = json.loads(out)
        except ValueError:
            self.state = {}
        return self.state

    def control(self, ident):
        return next((c for c in self.state.get("controls", []) if c["id"] == ident), None)

    def status(self):
        return (self.control(STATUS) or {}).get("text")

    def wait_status(self, text, seconds=20):
        return shared.wait_for(lambda: self.read() and self.status() == text, seconds)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.wine.env, check=True, timeout=30)

    def frame(self):
        """Where the inner area starts in the X window, which includes wine's own frame."""
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.xid],
                             env=self.wine.env, capture_output=True, text=True).stdout
        geometry = dict(line.split("=", 1) for line in out.split())
        inner_w, inner_h = self.state["inner"]
        side = (int(geometry["WIDTH"]) - inner_w) // 2
        return (int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"]),
                int(geometry["HEIGHT"]), side, int(geometry["HEIGHT"]) - inner_h - side)

    def click(self, ident):
        left, top, right, bottom = self.control(ident)["rect"]
        _, _, _, _, side, caption = self.frame()
        self.xdotool("mousemove", "--window", self.xid, str(side + (left + right) // 2),
                     str(caption + (top + bottom) // 2), "click", "1")

    def hover(self, ident):
        """Rests the mouse on a control, as for a tooltip; returns the tip that shows, if any."""
        # A slider's value shown beside its thumb after a key goes by itself first.
        shared.wait_for(lambda: self.read() and not self.state.get("tips"), 5)
        left, top, right, bottom = self.control(ident)["rect"]
        _, _, _, _, side, caption = self.frame()
        for step in range(4):  # a few small moves inside it, then still
            self.xdotool("mousemove", "--window", self.xid, str(side + left + 4 + 3 * step),
                         str(caption + (top + bottom) // 2))
            time.sleep(0.2)
        shared.wait_for(lambda: self.read() and self.state.get("tips"), 5)
        return (self.state.get("tips") or [None])[0]

    def keys(self, *keys):
        self.xdotool("windowfocus", "--sync", self.xid)
        self.xdotool("key", "--delay", "60", *keys)

    def type_into_dialog(self, text):
        shared.wait_for(lambda: self.read() and self.state.get("dialogs"), 15)
        time.sleep(0.5)
        self.xdotool("type", "--delay", "15", text)
        self.xdotool("key", "Return")

    def picture_pixels(self, path):
        """A shot of the picture's inner area; the mean of its pixels (0: all black)."""
        left, top, right, bottom = self.control(PICTURE)["rect"]
        x, y, _, _, side, caption = self.frame()
        geometry = f"{right - left - 4}x{bottom - top - 4}+{x + side + left + 2}+{y + caption + top + 2}"
        subprocess.run(["import", "-window", "root", "-crop", geometry, path],
                       env=self.wine.env, check=True, timeout=30)
        mean = subprocess.run(["convert", path, "-format", "%[fx:mean]", "info:"],
                              capture_output=True, text=True, timeout=30).stdout
        return float(mean or 0)

    def finish(self, how="ctrl+q"):
        """Ends the program as a user would; returns its exit status."""
        if how == "ctrl+c":
            os.write(self.terminal, b"\x03")  # typed into the console it was started from
        else:
            self.keys(how)
        try:
            return self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def write_bad_file(path):
    with open(path, "w") as out:
        out.write("questo non è un file wave\n")


def write_float_file(path, tag=b"data"):
    """A 32-bit float WAV: it loads as integers, and its AudioFormat box is marked."""
    samples = struct.pack("<4400f", *([0.25, -0.25] * 2200))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(samples), b"WAVE", b"fmt ", 16,
                         3, 1, 44100, 44100 * 4, 4, 32, tag, len(samples))
    with open(path, "wb") as out:
        out.write(header + samples)


def form(wine, corvane, tree_exe, work, noise):
    # No folder remembered: the first Apri opens in the user's Music folder.
    wine.run("reg", "delete", r"HKCU\Software\Corvane\Corvane\dialog", "/f")
    window = Window(wine, corvane, tree_exe)
    state = window.read()
    check(state.get("title") == "Corvane" and state.get("inner") == [704, 391],
          f"form: caption Corvane, inner area 704 x 391 ({state.get('title')}, {state.get('inner')})")
    wrong = [(i, window.control(i) and window.control(i)["rect"], place)
             for i, place in PLACES.items()
             if not window.control(i) or window.control(i)["rect"] != place]
    check(not wrong, f"form: every control at its twips place, the picture as laid out {wrong}")
    wrong = [i for i, name in CLASSES.items()
             if (window.control(i) or {}).get("class", "").lower() != name.lower()]
    check(not wrong, f"form: the system's own controls (button, trackbar, status bar) {wrong}")
    labels = [window.control(LABEL + n) for n in range(13)]
    check(all(label and label["text"] == CAPTIONS[n] and label["rect"][:2] == [8, (840 + 360 * n) // 15]
              and label["rect"][2] > label["rect"][0] for n, label in enumerate(labels)),
          "form: thirteen labels at their places, sized to their captions")
    buttons = [window.control(i) for i in (APRI, PLAY, PAUSA, STOP)]
    check([b["text"] for b in buttons] == ["Apri", "Play", "Pausa", "Stop"] and
          all(b["style"] & BS_TYPEMASK == 0 for b in buttons),
          "form: four buttons, no default button and no access key")
    sliders = {i: window.control(i) for i in (SL_CF, SL_PL, SL_PH)}
    expected = {SL_CF: (50, 11, False), SL_PL: (0, 6, True), SL_PH: (0, 6, True)}
    check(all((s["min"], s["max"], s["line"], s["page"]) == (0, 100, 1, 5) and
              (s["pos"], s["tics"], bool(s["style"] & TBS_VERT)) == expected[i] and
              s["style"] & TBS_AUTOTICKS for i, s in sliders.items()),
          f"form: trackbars 0..100, steps 1 and 5, start 50/0/0, 11/6/6 ticks, orientation "
          f"{[(s['pos'], s['tics'], s['style'] & TBS_VERT) for s in sliders.values()]}")
    empty = [window.control(TEXT + n)["text"] for n in range(13)] + [window.status()]
    check(window.control(PICTURE)["exstyle"] & WS_EX_CLIENTEDGE and not any(empty),
          f"form: a sunken picture; boxes and the status bar empty at start {empty}")
    check(state.get("tab") == TAB_ORDER, f"form: the tab order ({state.get('tab')})")
    check(state.get("focus") == APRI, f"form: the focus starts on Apri ({state.get('focus')})")
    check(window.picture_pixels(os.path.join(work, "black.png")) == 0.0,
          "form: the picture is black before anything plays")

    # Apri: the open dialog, a path typed into it.
    window.click(APRI)
    shared.wait_for(lambda: window.read() and window.state.get("dialogs"), 15)
    dialog = (window.state.get("dialogs") or [{}])[0]
    check("Audio wave" in dialog.get("texts", []), f"form: the open dialog lists Audio wave "
          f"first ({dialog.get('title')!r}: {dialog.get('texts')})")
    check("Music" in dialog.get("texts", []) or "Musica" in dialog.get("texts", []),
          f"form: with no folder remembered the dialog opens in Music ({dialog.get('texts')})")
    window.type_into_dialog(windows_path(noise))
    loaded = window.wait_status("File caricato")
    shown = lambda: [window.control(TEXT + n)["text"] for n in (0, 6, 7)]  # noqa: E731
    shared.wait_for(lambda: window.read() and shown() == ["RIFF", "2", str(RATE)], 10)
    check(loaded and shown() == ["RIFF", "2", str(RATE)],
          f"form: Apri with a typed path loads the file ({window.status()!r}, {shown()})")

    # Play, Pausa, Stop.
    window.click(PLAY)
    playing = window.wait_status("Riproduzione in corso...")
    lit = window.picture_pixels(os.path.join(work, "scope1.png"))
    time.sleep(0.5)
    window.picture_pixels(os.path.join(work, "scope2.png"))
    moved = subprocess.run(["compare", "-metric", "AE", os.path.join(work, "scope1.png"),
                            os.path.join(work, "scope2.png"), "null:"],
                           capture_output=True, text=True).stderr.strip()
    check(playing and lit > 0 and moved not in ("", "0"),
          f"form: Play plays and the scope moves (mean {lit:.3f}, {moved} pixels changed)")
    window.click(PAUSA)
    check(window.wait_status("Riproduzione interrotta"), "form: Pausa stops the device")
    window.click(STOP)
    time.sleep(0.5)
    check(window.read() and window.status() == "Riproduzione interrotta",
          "form: Stop on a closed device changes nothing that shows")

    # The sliders by keyboard, from Stop (focused by its click) on in the tab order.
    window.keys("Tab", "Tab", "Down", "Down", "Next")  # Picture1, then slPL
    window.read()
    focus, low = window.state.get("focus"), window.control(SL_PL)["pos"]
    window.keys("Tab", "End", "Tab", "Right", "Prior")  # slPH to the bottom; slCF +1 -5
    window.read()
    moved = (focus, low, window.control(SL_PH)["pos"], window.control(SL_CF)["pos"])
    check(moved == (SL_PL, 7, 100, 46),
          f"form: the keys move the sliders the way they point (focus, slPL, slPH, slCF: {moved})")
    tips = (window.hover(SL_PL), window.hover(SL_CF))
    check(tips[0] == "Guadagno dei bassi: 93%" and (tips[1] or "").startswith(
        "Frequenza di taglio: ") and tips[1].endswith(" Hz"),
          f"form: the sliders' tooltips say their values in % and Hz {tips}")

    # A file that is no WAV: the "Errore" box, with the critical icon and the status text.
    bad = os.path.join(work, "rotto.wav")
    write_bad_file(bad)
    window.keys("ctrl+o")
    window.type_into_dialog(windows_path(bad))
    shared.wait_for(lambda: window.read() and any(d["title"] == "Errore"
                                                  for d in window.state.get("dialogs", [])), 15)
    box = next((d for d in window.state.get("dialogs", []) if d["title"] == "Errore"), {})
    check(box.get("icon") == 1 and window.status() and window.status() in box.get("texts", []),
          f"form: a bad file shows Errore with the critical icon and the status text ({box})")
    frame, place = window.state.get("frame", [0, 0, 0, 0]), box.get("rect", [0, 0, 0, 0])
    middle = ((place[0] + place[2]) // 2, (place[1] + place[3]) // 2)
    check(frame[0] <= middle[0] <= frame[2] and frame[1] <= middle[1] <= frame[3],
          f"form: the Errore box opens over the window (box {place}, window {frame})")
    window.xdotool("key", "Return")
    check(shared.wait_for(lambda: window.read() and not window.state.get("dialogs"), 10),
          "form: the error box goes with Enter")

    # A float file loads as it is read, and its AudioFormat box says so in its tip.
    odd = os.path.join(work, "float.wav")
    write_float_file(odd)
    window.keys("ctrl+o")
    window.type_into_dialog(windows_path(odd))
    check(window.wait_status("File caricato"), "form: a float file loads")
    tip = window.hover(TEXT + 5)
    check("letto come PCM intero" in (tip or ""),
          f"form: a float file's AudioFormat box is marked, its tip says how it is read ({tip!r})")
    # A tag of control bytes shows each as its symbol, four characters as read; the status bar's
    # tip names the file and its length.
    tagged = os.path.join(work, "tag.wav")  # not nul.wav: NUL is a device on Windows
    write_float_file(tagged, tag=b"\0\0fa")
    window.keys("ctrl+o")
    window.type_into_dialog(windows_path(tagged))
    window.wait_status("File caricato")
    shared.wait_for(lambda: window.read() and window.control(TEXT + 11)["text"] != "data", 10)
    check(window.control(TEXT + 11)["text"] == "\u2400\u2400fa",
          f"form: a NUL in a tag shows as a symbol ({window.control(TEXT + 11)['text']!r}, "
          f"{window.status()!r}, {window.state.get('dialogs')})")
    tip = window.hover(STATUS)
    check(tip == "tag.wav, durata 0:00,0",
          f"form: the status bar's tip names the file and its length ({tip!r})")

    # Resized by its corner, then narrower than the picture can follow, then maximized.
    def drag_corner_to(width, height):
        x, y, w, h, side, caption = window.frame()
        window.xdotool("mousemove", str(x + w - 2), str(y + h - 2), "mousedown", "1")
        window.xdotool("mousemove", str(x + w - 20), str(y + h - 20))
        window.xdotool("mousemove", str(x + width + 2 * side - 2),
                       str(y + height + caption + side - 2), "mouseup", "1")
        time.sleep(0.5)
        return window.read()

    state = drag_corner_to(504, 291)
    check(state["inner"] == [504, 291] and window.control(PICTURE)["rect"] == [240, 56, 496, 263]
          and window.control(STATUS)["rect"] == [0, 266, 504, 291]
          and window.control(APRI)["rect"] == PLACES[APRI],
          f"form: resized to {state['inner']}, the picture keeps its margins "
          f"({window.control(PICTURE)['rect']}) and nothing else moves")
    drag_corner_to(260, 300)  # 8 pixels left for the picture's width
    state = drag_corner_to(200, 300)
    check(window.control(PICTURE)["rect"] == [240, 56, 252, state["inner"][1] - 28],
          f"form: narrower than 3720 twips ({state['inner']}), the picture keeps its width and "
          f"takes the new height ({window.control(PICTURE)['rect']})")
    x, y, w, _, _, _ = window.frame()
    window.xdotool("mousemove", str(x + w // 2), str(y + 8), "click", "--repeat", "2", "1")
    shared.wait_for(lambda: window.read() and window.state.get("zoomed") == 1, 10)
    inner_w, inner_h = window.state["inner"]
    check(window.state.get("zoomed") == 1 and
          window.control(PICTURE)["rect"] == [240, 56, inner_w - 8, inner_h - 28] and
          window.control(SL_CF)["rect"] == PLACES[SL_CF],
          f"form: maximized ({inner_w} x {inner_h}), the picture fills it less its margins")
    status = window.finish("ctrl+q")
    check(status == 0, f"form: Ctrl+Q ends the program with status 0 (got {status})")

    # Started from a console with a file: it opens as Apri does, and Ctrl+C in that console
    # ends the program while it plays.
    window = Window(wine, corvane, tree_exe, windows_path(noise), console=True)
    check(window.wait_status("File caricato"), "form: the command line's file is loaded")
    window.click(PLAY)
    window.wait_status("Riproduzione in corso...")
    status = window.finish("ctrl+c")
    check(status == 0, f"form: Ctrl+C in its console while it plays ends it with status 0 "
          f"(got {status})")


def read_wave_frames(path):
    with wave.open(path, "rb") as source:
        data = source.readframes(source.getnframes())
    return [data[i:i + 4] for i in range(0, len(data) - 3, 4)]


def stretches(captured, expected, min_run=64):
    """Follows every sounding stretch of `captured` through the expected streams (name ->
    frames). At each frame the next 8 are looked up in each stream; the longest run that then
    agrees frame for frame counts as matched for that stream. Returns matched frames per
    stream, frames matched by none, silent frames and the capture index where each stream's
    runs start and end."""
    index = {}
    for name, frames in expected.items():
        table = {}
        for i in range(len(frames) - 8):
            table.setdefault(b"".join(frames[i:i + 8]), i)
        index[name] = table
    matched = {name: 0 for name in expected}
    spans = {name: [None, None] for name in expected}
    unmatched = silent = 0
    k = 0
    while k < len(captured):
        if captured[k] == streams.SILENCE:
            silent += 1
            k += 1
            continue
        key = b"".join(captured[k:k + 8])
        best = (None, 0)
        for name, frames in expected.items():
            at = index[name].get(key)
            if at is None:
                continue
            n = 0
            while k + n < len(captured) and at + n < len(frames) and captured[k + n] == frames[at + n]:
                n += 1
            if n > best[1]:
                best = (name, n)
        name, n = best
        if name is None or n < min_run:
            unmatched += 1
            k += 1
            continue
        matched[name] += n
        spans[name][0] = k if spans[name][0] is None else spans[name][0]
        spans[name][1] = k + n
        k += n
    return matched, unmatched, silent, spans


def play(wine, corvane, tree_exe, work, noise, sound):
    capture = os.path.join(work, "capture.raw")
    shared.server("record", sound, capture)
    window = Window(wine, corvane, tree_exe, windows_path(noise))
    check(window.wait_status("File caricato"), "play: the command line's file is loaded")
    window.click(PLAY)
    check(window.wait_status("Riproduzione in corso..."), "play: winmm opens the device")
    time.sleep(4)
    # From Play on in the tab order: Pausa, Stop, Picture1, slPL two pages down (10, the low
    # band's gain 0.9), then slPH, slCF a page right (55).
    window.keys("Tab", "Tab", "Tab", "Tab", "Next", "Next", "Tab", "Tab", "Next")
    time.sleep(4)
    window.read()
    positions = tuple(window.control(i)["pos"] for i in (SL_CF, SL_PL, SL_PH))
    window.click(PAUSA)
    time.sleep(0.5)
    status = window.finish("ctrl+q")
    time.sleep(0.5)
    shared.server("stop", sound)  # the recorder with it: the capture is complete
    check(positions == (55, 10, 0), f"play: the sliders stand at 55, 10, 0 ({positions})")
    check(status == 0, f"play: Ctrl+Q ends the program with status 0 (got {status})")

    captured = streams.read_frames(capture)
    blocks = len(captured) // streams.BLOCK + 16
    linux = os.environ.get("CORVANE_LINUX_PROGRAM")
    expected = {}
    for name, settings in (("start", []), ("moved", ["--cf", "55", "--pl", "10", "--ph", "0"])):
        out = os.path.join(work, name + ".wav")
        args = ["--render", noise, out, *settings, "--blocks", str(blocks)]
        if linux:
            subprocess.run([linux, *args], check=True, timeout=120, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        else:
            wine.run(corvane, args[0], windows_path(noise), windows_path(out), *args[3:],
                     timeout=120)
        expected[name] = read_wave_frames(out)
    print(f"      expected samples from {'the Linux build' if linux else 'the Windows render'}")
    matched, unmatched, silent, spans = stretches(captured, expected)
    sounding = sum(matched.values()) + unmatched
    share = sum(matched.values()) / sounding if sounding else 0
    print(f"      {sounding / RATE:.2f} s sounding: {matched['start'] / RATE:.2f} s as the start "
          f"settings render, {matched['moved'] / RATE:.2f} s as the moved ones, "
          f"{unmatched / RATE:.3f} s neither; {silent / RATE:.2f} s silent (before Play, after "
          "Pausa, and gaps)")
    check(share >= 0.9, f"play: bit for bit the renders' samples over most of the played time "
          f"({100 * share:.1f}%)")
    check(matched["start"] > 3 * RATE and matched["moved"] > 2 * RATE,
          "play: both settings are heard, each for seconds")
    check(spans["start"][1] is not None and spans["moved"][0] is not None and
          spans["start"][0] < spans["moved"][0],
          f"play: the start settings come first, the moved ones after ({spans})")


def decoded(wine, corvane, tree_exe, work):
    """Apri convertito: its keys and dialog, the hint on a marked box, Riapri convertito in the
    context menus of the scope and of a header box."""
    odd = os.path.join(work, "float.wav")
    write_float_file(odd)
    converted = "File caricato (convertito: virgola mobile 32 bit, 1 canale → 16 bit, 1 canale)"
    window = Window(wine, corvane, tree_exe)
    window.keys("ctrl+shift+o")
    shared.wait_for(lambda: window.read() and window.state.get("dialogs"), 15)
    dialog = (window.state.get("dialogs") or [{}])[0]
    check(dialog.get("title") == "Apri convertito" and
          any(t.startswith("File audio") for t in dialog.get("texts", [])),
          f"decoded: Ctrl+Maiusc+O opens its own dialog, sound files first "
          f"({dialog.get('title')!r}: {dialog.get('texts')})")
    window.type_into_dialog(windows_path(odd))
    # One reading of the tree is not one moment of the window: a box read before the status
    # may still be the old one. Both are waited for together.
    check(shared.wait_for(lambda: window.read() and window.status() == converted and
                          (window.control(TEXT + 10) or {}).get("text") == "16", 20),
          f"decoded: the float file loads converted to 16 bits ({window.status()!r}, "
          f"BitsPerSample {(window.control(TEXT + 10) or {}).get('text')!r})")

    window.keys("ctrl+o")
    window.type_into_dialog(windows_path(odd))
    check(window.wait_status("File caricato"), "decoded: Apri loads the same file as it is")
    tip = window.hover(TEXT + 5) or ""
    check("Ctrl+Maiusc+O" in tip and "sox" not in tip,
          f"decoded: the marked box's tip says how to open it converted ({tip!r})")

    for target in (PICTURE, TEXT + 2):
        window.read()
        left, top, right, bottom = window.control(target)["rect"]
        _, _, _, _, side, caption = window.frame()
        window.xdotool("mousemove", "--window", window.xid, str(side + (left + right) // 2),
                       str(caption + (top + bottom) // 2), "click", "3")
        time.sleep(1)
        window.xdotool("key", "r")  # the menu's "&Riapri convertito"
        check(window.wait_status(converted),
              f"decoded: Riapri convertito from the context menu of control {target} "
              f"({window.status()!r})")
        window.keys("ctrl+o")
        window.type_into_dialog(windows_path(odd))
        window.wait_status("File caricato")
    check(window.finish() == 0, "decoded: Ctrl+Q closes the window")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    corvane, tree_exe = (os.path.abspath(p) for p in sys.argv[1:3])
    scenarios = sys.argv[3:] or ["form", "play"]
    for tool in ("Xvfb", "xdotool", "import", "convert", "compare", "wine"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    if subprocess.run([shared.SERVER, "available", "pulse"]).returncode:
        print("skipped: PulseAudio is not installed")
        return 77

    work = tempfile.mkdtemp(prefix="corvane-win-")
    # winmm plays through wine's PulseAudio driver into a private server's null sink.
    sound = os.path.join(work, "sound")
    os.mkdir(sound)
    with shared.x_server() as display:
        if display is None:
            print("Xvfb did not start")
            return 1
        try:
            shared.server("start", "pulse", sound)
            wine = Wine(display, work, {k: v for k, v in shared.server_env(sound, "pulse").items()
                                        if k.startswith(("PULSE", "XDG_RUNTIME", "DBUS"))})
            # Without a window manager wine draws the frame itself, so that the corner can be
            # dragged and the caption double-clicked; for corvane.exe alone.
            wine.run("reg", "add", r"HKCU\Software\Wine\AppDefaults\corvane.exe\X11 Driver",
                     "/v", "Managed", "/d", "N", "/f")
            noise = os.path.join(work, "noise.wav")
            shared.write_noise(noise, 6)  # shorter than the play: it goes over the loop point
            for scenario in scenarios:
                if scenario == "form":
                    form(wine, corvane, tree_exe, work, noise)
                elif scenario == "play":
                    play(wine, corvane, tree_exe, work, noise, sound)
                elif scenario == "decoded":
                    decoded(wine, corvane, tree_exe, work)
        finally:
            shared.server("stop", sound)
            if not shared.failures:
                shutil.rmtree(work, ignore_errors=True)
    if shared.failures:
        print(f"{len(shared.failures)} failed; the logs are in {work}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
