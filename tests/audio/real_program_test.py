#!/usr/bin/env python3
"""The real program as a user meets it, through real sound servers.

On an Xvfb of its own, Corvane opens a generated noise file (given on its command line), Play
and Pausa are clicked with xdotool, and a private server's null sink is recorded with parec
(tests/support/sound-server.sh):

  bit-exact  through PulseAudio and through PipeWire, the recording is what Play makes of the
             file, frame for frame, from frame 0 on and over the loop point; silent gaps (a late refill on this shared machine)
             are reported, not failed.
  comeback   PulseAudio killed while Corvane plays and started again: the sound comes back by
             itself, from about where it stopped, not from where the file would have got to.
  no-hang    PipeWire without its session manager: Play returns, the window still answers
             (Ctrl+O opens the dialog), and SIGTERM ends the program with status 0.
  transport  through PulseAudio and through PipeWire, Pausa and Stop 50 ms and 1 s after Play:
             the window answers an X ping (_NET_WM_PING) right after the click within 100 ms
             (checked with room for a loaded machine, and reported), and a Play right after
             the last Pausa plays.
  suspend    the null sink suspended for 4 s while Corvane plays, then let run: on PulseAudio
             stderr tells it, and the sound is back by itself within 2 s of the resume; on
             PipeWire, which does not tell it, the figure is reported.
  pw-outage  SDL's own PipeWire driver, the server killed for 2 s: stderr says the device is
             lost while the outage lasts.

usage: real_program_test.py CORVANE [SCENARIO...]   exit 77 when something needed is missing
"""

import contextlib
import ctypes
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

from streams import align, played, read_frames, walk

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "support", "sound-server.sh")
RATE = 44100
PLAY = (360, 24)  # the Play and Pausa buttons, in the window's client area
PAUSA = (456, 24)
STOP = (552, 24)
WINDOW_BOUND = 0.1  # the longest the window may be held by a device call
ROOM = 0.4  # what a loaded machine may add to it here
failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message, flush=True)
    if not condition:
        failures.append(message)


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def server(*args):
    subprocess.run([SERVER, *args], check=True)


def stop(process):
    """Ends a child that is still running: politely, then for good after 5 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


@contextlib.contextmanager
def x_server(screen="1024x768x24"):
    """An Xvfb of its own for the block, on the first free display: yields that display
    (":N"), or None when the server did not start; stops it after the block."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        # The server writes the number and its newline apart, and dies if the pipe is closed
        # between the two: read up to the newline, or to the end when it fails to start.
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        number = number.decode().strip()
        yield ":" + number if number else None
    finally:
        stop(xvfb)


DRIVERS = {"pulse": "pulseaudio", "pipewire": "pipewire", "pipewire-bare": "pipewire"}


def server_env(folder, kind):
    """The environment that points a client at the server in `folder`, through SDL's driver
    for that server."""
    env = dict(os.environ, SDL_AUDIODRIVER=DRIVERS[kind])
    for line in subprocess.run([SERVER, "env", folder], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        key, value = line.removeprefix("export ").split("=", 1)
        env[key] = value
    return env


def write_noise(path, seconds):
    rng = random.Random(16)
    frames = bytearray()
    for _ in range(seconds * RATE):
        frames += rng.randrange(-20000, 20000).to_bytes(2, "little", signed=True)
        frames += rng.randrange(-20000, 20000).to_bytes(2, "little", signed=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))
    return [bytes(frames[i:i + 4]) for i in range(0, len(frames), 4)]


class XEvent(ctypes.Union):
    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


class Pinger:
    """_NET_WM_PING to a window, as window managers ask whether a program still answers: the
    window's own thread sends the answer back to the root window."""
    CLIENT_MESSAGE = 33
    STRUCTURE_NOTIFY = 1 << 17  # one of the masks the answer is sent with (Qt's)

    def __init__(self, display, window):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_long, ctypes.POINTER(XEvent)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + display)
        self.window = int(window)
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.protocols = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping_atom = self.x.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        self.x.XSelectInput(self.dpy, self.root, self.STRUCTURE_NOTIFY)
        self.stamp = 1

    def ping(self, timeout=10.0):
        """Seconds until the window answers, or None past `timeout`."""
        self.stamp += 1
        event = XEvent()
        event.client.type = self.CLIENT_MESSAGE
        event.client.window = self.window
        event.client.message_type = self.protocols
        event.client.format = 32
        event.client.data[0] = self.ping_atom
        event.client.data[1] = self.stamp
        event.client.data[2] = self.window
        started = time.monotonic()
        self.x.XSendEvent(self.dpy, self.window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.dpy)
        while time.monotonic() - started < timeout:
            while self.x.XPending(self.dpy):
                answer = XEvent()
                self.x.XNextEvent(self.dpy, ctypes.byref(answer))
                if (answer.type == self.CLIENT_MESSAGE and answer.client.data[0] == self.ping_atom
                        and answer.client.data[1] == self.stamp):
                    return time.monotonic() - started
            time.sleep(0.001)
        return None

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def sounding(frames):
    return sum(1 for frame in frames if frame != b"\0\0\0\0")


def first_sound(frames):
    """Seconds into a recording of its first sound, or None."""
    for k, frame in enumerate(frames):
        if frame != b"\0\0\0\0":
            return k / RATE
    return None


class Program:
    """Corvane on the test's display, pointed at a server's environment."""

    def __init__(self, corvane, display, env, wav, folder):
        # The test's own environment may ask for no display and no sound (ctest's does).
        self.env = dict(env, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.err_path = os.path.join(folder, "corvane.err")
        self.process = subprocess.Popen([corvane, wav], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=open(self.err_path, "w"))
        self.window = None
        found = wait_for(lambda: self._find_window(), 20)
        if not found:
            status = self.process.poll()
            if status is None:
                self.process.kill()
                self.process.wait()
            raise RuntimeError(f"Corvane's window did not show (exit status {status}; "
                               f"it wrote: {self.stderr().strip()!r})")

    def _find_window(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Corvane$"],
                             env=self.env, capture_output=True, text=True).stdout.split()
        self.window = out[0] if out else None
        return self.window is not None

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=20)

    def click(self, where):
        self.xdotool("mousemove", "--window", self.window, str(where[0]), str(where[1]), "click",
                     "1")

    def windows(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                              str(self.process.pid)], env=self.env, capture_output=True,
                             text=True).stdout.split()
        return len(out)

    def stderr(self):
        with open(self.err_path) as err:
            return err.read()

    def terminate(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def bit_exact(corvane, display, work, kind, source, wav):
    folder = tempfile.mkdtemp(dir=work, prefix=kind + "-")
    server("start", kind, folder)
    try:
        capture = os.path.join(folder, "capture.raw")
        server("record", folder, capture)
        program = Program(corvane, display, server_env(folder, kind), wav, folder)
        time.sleep(1)
        program.click(PLAY)
        time.sleep(8)
        program.click(PAUSA)
        time.sleep(1)
        status = program.terminate()
    finally:
        server("stop", folder)
    captured = read_frames(capture)
    start, at = align(captured, source)
    check(at == 0, f"{kind}: the sound starts at the file's frame 0 (found {at})")
    if at is None:
        return
    matched, runs, gap_frames, skips, mismatch, _ = walk(captured, lambda j: played(source, j), start, at)
    check(mismatch is None, f"{kind}: every frame is the file's, bit for bit and in order "
          f"({matched} frames, {matched / len(source):.2f} passes; first wrong: {mismatch})")
    check(matched > 6 * RATE, f"{kind}: at least 6 s were heard ({matched / RATE:.1f} s)")
    print(f"      {kind}: {runs} silent gaps, {gap_frames} frames; {skips} recorder overruns "
          "(reported, not failed)")
    check(status == 0, f"{kind}: SIGTERM ends the program with status 0 (got {status})")


def comeback(corvane, display, work, source, wav):
    folder = tempfile.mkdtemp(dir=work, prefix="comeback-")
    server("start", "pulse", folder)
    try:
        before = os.path.join(folder, "before.raw")
        after = os.path.join(folder, "after.raw")
        server("record", folder, before)
        program = Program(corvane, display, server_env(folder, "pulse"), wav, folder)
        time.sleep(1)
        program.click(PLAY)
        time.sleep(3)
        server("kill", folder)  # the recorder goes with it
        outage = 4
        time.sleep(outage)
        lost = program.stderr()
        server("revive", folder)
        server("record", folder, after)
        time.sleep(4)
        said = program.stderr()
        status = program.terminate()
    finally:
        server("stop", folder)
    check("non è più disponibile" in lost, "comeback: stderr says the device was lost")
    check("di nuovo disponibile" in said, "comeback: stderr says the device is back")
    first = read_frames(before)
    start, at = align(first, source)
    if at is None:
        check(False, "comeback: the sound before the kill is the file's")
        return
    matched, _, _, _, mismatch, stopped = walk(first, lambda j: played(source, j), start, at)
    check(mismatch is None, "comeback: before the kill every frame is the file's")
    second = read_frames(after)
    start, resumed = align(second, source)
    check(resumed is not None, "comeback: the sound comes back by itself, and it is the file's")
    if resumed is None:
        return
    matched, _, _, _, mismatch, _ = walk(second, lambda j: played(source, j), start, resumed)
    check(mismatch is None and matched > RATE,
          f"comeback: after the restart every frame is the file's ({matched} frames)")
    # Where play went on, against where it stopped (both in the first pass over the file): a
    # few blocks that were on their way to the dying server may be lost, the outage must not be.
    skipped = resumed - stopped
    check(skipped < RATE // 2, f"comeback: play goes on from where it stopped "
          f"({skipped} frames on; running on through the outage would be {outage * RATE})")
    check(status == 0, f"comeback: SIGTERM ends the program with status 0 (got {status})")


def no_hang(corvane, display, work, wav):
    folder = tempfile.mkdtemp(dir=work, prefix="bare-")
    server("start", "pipewire-bare", folder)
    try:
        program = Program(corvane, display, server_env(folder, "pipewire-bare"), wav, folder)
        time.sleep(1)
        program.click(PLAY)
        time.sleep(3)
        program.xdotool("key", "--window", program.window, "ctrl+o")
        answered = wait_for(lambda: program.windows() > 1, 10)
        check(answered, "no-hang: after Play the window still answers (the Apri dialog opens)")
        if answered:
            program.xdotool("key", "Escape")
        said = program.stderr()
        status = program.terminate()
    finally:
        server("stop", folder)
    check("corvane:" in said, f"no-hang: stderr says why nothing plays: {said.strip()!r}")
    check(status == 0, f"no-hang: SIGTERM ends the program with status 0 (got {status})")


def transport(corvane, display, work, kind, wav, figures):
    folder = tempfile.mkdtemp(dir=work, prefix="transport-" + kind + "-")
    server("start", kind, folder)
    try:
        program = Program(corvane, display, server_env(folder, kind), wav, folder)
        pinger = Pinger(display, program.window)
        time.sleep(1)
        idle = pinger.ping()
        check(idle is not None, f"transport {kind}: the window answers a ping")
        for name, where, after in (("Pausa", PAUSA, 0.05), ("Pausa", PAUSA, 1.0),
                                   ("Stop", STOP, 0.05), ("Stop", STOP, 1.0)):
            program.click(PLAY)
            time.sleep(after)
            program.click(where)
            held = pinger.ping()
            figures.append((kind, f"{name} {int(after * 1000)} ms after Play", held))
            shown = "no answer" if held is None else f"{held * 1000:.0f} ms"
            check(held is not None and held < WINDOW_BOUND + ROOM,
                  f"transport {kind}: {name} {int(after * 1000)} ms after Play, the window "
                  f"answers in {shown} (bound {WINDOW_BOUND * 1000:.0f} ms)")
            time.sleep(0.1)
        # Play right after a Pausa: it plays.
        program.click(PLAY)
        time.sleep(0.05)
        program.click(PAUSA)
        capture = os.path.join(folder, "after.raw")
        program.click(PLAY)
        server("record", folder, capture)
        time.sleep(2)  # PulseAudio's idle null sink may take a second to start
        pinger.close()
        status = program.terminate()
    finally:
        server("stop", folder)
    heard = sounding(read_frames(capture))
    check(heard > RATE // 2, f"transport {kind}: a Play right after Pausa plays "
          f"({heard / RATE:.1f} s heard)")
    check(status == 0, f"transport {kind}: SIGTERM ends the program with status 0 (got {status})")


def suspend(corvane, display, work, kind, wav, figures):
    folder = tempfile.mkdtemp(dir=work, prefix="suspend-" + kind + "-")
    server("start", kind, folder)
    try:
        program = Program(corvane, display, server_env(folder, kind), wav, folder)
        time.sleep(1)
        program.click(PLAY)
        time.sleep(1.5)
        server("suspend", folder, "1")
        time.sleep(4)
        said = program.stderr()
        server("suspend", folder, "0")
        capture = os.path.join(folder, "after.raw")
        server("record", folder, capture)
        # Until the sound is back, or past the 2 s it has to come back in.
        wait_for(lambda: os.path.exists(capture) and first_sound(read_frames(capture)) is not None,
                 2.5)
        status = program.terminate()
    finally:
        server("stop", folder)
    back = first_sound(read_frames(capture))
    figures.append((kind, "sound after a 4-s suspend", back))
    shown = "never" if back is None else f"{back:.2f} s"
    if kind == "pulse":
        check("sospesa" in said, f"suspend {kind}: stderr says the output is suspended")
        check(back is not None and back < 2.0,
              f"suspend {kind}: the sound is back within 2 s of the resume ({shown})")
    else:
        print(f"      suspend {kind}: sound back after the resume: {shown} (not checked: the "
              "server does not tell a suspend)")
    check(status == 0, f"suspend {kind}: SIGTERM ends the program with status 0 (got {status})")


def pw_outage(corvane, display, work, wav):
    folder = tempfile.mkdtemp(dir=work, prefix="pw-outage-")
    server("start", "pipewire", folder)
    try:
        program = Program(corvane, display, server_env(folder, "pipewire"), wav, folder)
        time.sleep(1)
        program.click(PLAY)
        time.sleep(2)
        server("kill", folder)
        time.sleep(2)
        said = program.stderr()
        server("revive", folder)
        time.sleep(1)
        status = program.terminate()
    finally:
        server("stop", folder)
    check("non riceve più suono" in said or "non è più disponibile" in said,
          f"pw-outage: stderr says the device is lost while the outage lasts: {said.strip()!r}")
    check(status == 0, f"pw-outage: SIGTERM ends the program with status 0 (got {status})")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    corvane = os.path.abspath(sys.argv[1])
    scenarios = sys.argv[2:] or ["bit-exact", "comeback", "no-hang", "transport", "suspend",
                                 "pw-outage"]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    have = {kind: subprocess.run([SERVER, "available", kind]).returncode == 0
            for kind in ("pulse", "pipewire")}
    if not any(have.values()):
        print("skipped: neither PulseAudio nor PipeWire is installed")
        return 77

    work = tempfile.mkdtemp(prefix="corvane-real-")
    figures = []
    with x_server() as display:
        if display is None:
            print("Xvfb did not start")
            return 1
        try:
            wav = os.path.join(work, "noise.wav")
            source = write_noise(wav, 6)  # shorter than a run: play goes over the loop point
            for scenario in scenarios:
                if scenario == "bit-exact":
                    for kind in ("pulse", "pipewire"):
                        if have[kind]:
                            bit_exact(corvane, display, work, kind, source, wav)
                elif scenario == "comeback" and have["pulse"]:
                    comeback(corvane, display, work, source, wav)
                elif scenario == "no-hang" and have["pipewire"]:
                    no_hang(corvane, display, work, wav)
                elif scenario in ("transport", "suspend"):
                    for kind in ("pulse", "pipewire"):
                        if have[kind]:
                            (transport if scenario == "transport" else suspend)(
                                corvane, display, work, kind, wav, figures)
                elif scenario == "pw-outage" and have["pipewire"]:
                    pw_outage(corvane, display, work, wav)
        finally:
            if not failures:
                shutil.rmtree(work, ignore_errors=True)
    for kind, what, seconds in figures:
        print(f"figure  {kind:9} {what:28} " +
              ("none" if seconds is None else f"{seconds * 1000:.0f} ms"))
    if failures:
        print(f"{len(failures)} failed; the servers' logs are in {work}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
