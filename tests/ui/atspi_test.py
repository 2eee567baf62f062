#!/usr/bin/env python3
"""What a screen reader gets from the real window, through AT-SPI.

On an Xvfb of its own, in a D-Bus session of its own with the accessibility bus, Corvane opens
a generated file; the keyboard then presses Play with Return and Stop with keypad Enter, and
steps the cutoff slider. A reader must see the status text as the status label's name and be
told when it changes, see each slider's value as its tooltip says it and be told when that
changes, hear the gains' value in percent, find the loaded file and its length in the status
bar's description, and see the header boxes described as the loaded file's header.

Run by hand, not in CI (it needs python3-pyatspi and at-spi2-core, and a stuck accessibility
bus has hung it on this shared machine).

usage: atspi_test.py CORVANE    exit 77 when something needed is missing
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "audio"))
from real_program_test import stop as stop_child, x_server  # noqa: E402

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message, flush=True)
    if not condition:
        failures.append(message)


def skip(why):
    print("skipped: " + why, flush=True)
    sys.exit(77)


def stop(process, group=False):
    if group and process is not None:
        # The bus launcher's own bus and registry go with it.
        try:
            os.killpg(process.pid, 15)
        except ProcessLookupError:
            pass
    if process is not None:
        stop_child(process)


def outer(corvane):
    """Starts the X server and runs the rest in a D-Bus session of its own."""
    for tool in ("Xvfb", "xdotool", "dbus-run-session"):
        if shutil.which(tool) is None:
            skip(tool + " is missing")
    if not os.access(BUS_LAUNCHER, os.X_OK):
        skip("the AT-SPI bus (at-spi2-core) is missing")
    with x_server("1280x800x24") as display:
        if display is None:
            skip("Xvfb did not start")
        env = dict(os.environ, DISPLAY=display, CORVANE_ATSPI_INNER="1")
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run(["dbus-run-session", "--", sys.executable, __file__, corvane],
                              env=env, stderr=subprocess.DEVNULL, timeout=120).returncode


def inner(corvane):
    import pyatspi
    from gi.repository import GLib

    events = []
    for kind in ("object:property-change:accessible-name",
                 "object:property-change:accessible-description"):
        pyatspi.Registry.registerEventListener(
            lambda e: events.append((e.type, e.source.getRoleName(), e.source.name,
                                     e.source.description)), kind)

    def pump(seconds, until=lambda: False):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline and not until():
            while context.iteration(False):
                pass
            time.sleep(0.02)
        return until()

    def find(node, predicate):
        if predicate(node):
            return node
        for child in node:
            if child is not None:
                found = find(child, predicate)
                if found is not None:
                    return found
        return None

    folder = tempfile.mkdtemp(prefix="corvane-atspi-")
    bus = program = None
    try:
        path = os.path.join(folder, "tono.wav")
        with wave.open(path, "wb") as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(44100)
            out.writeframes(bytes(4 * 44100))
        bus = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   SDL_AUDIODRIVER="dummy")
        program = subprocess.Popen([corvane, path], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

        app = None
        def found_app():
            nonlocal app
            for candidate in pyatspi.Registry.getDesktop(0):
                if candidate is not None and candidate.name == "Corvane":
                    app = candidate
            return app is not None and find(app, lambda n: n.name == "Play") is not None
        if not pump(20, found_app):
            check(False, "Corvane is on the accessibility bus")
            return
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Corvane$"],
                                capture_output=True, text=True).stdout.split()[0]

        def key(name):  # to the window, which has no window manager to give it the focus
            subprocess.run(["xdotool", "key", "--window", window, name], check=True)

        role = lambda name: (lambda n: n.getRoleName() == name)
        named = lambda name: (lambda n: n.name == name)
        status_bar = find(app, role("status bar"))
        label = status_bar[0] if status_bar is not None and status_bar.childCount else None
        check(label is not None and label.name == "File caricato",
              "the status label is named by its text: %r" % (label.name if label else None))

        def press(button, name):
            node = find(app, named(button))
            node.queryComponent().grabFocus()
            pump(0.3)
            events.clear()
            key(name)

        def name_events():
            return [e for e in events if e[0].endswith("accessible-name") and e[1] == "label"]

        press("Play", "Return")
        heard = pump(5, lambda: any(e[2] == "Riproduzione in corso..." for e in name_events()))
        check(heard, "Return on Play: the reader is told the status text 'Riproduzione in "
              "corso...' (%s)" % name_events())
        press("Stop", "KP_Enter")
        heard = pump(5, lambda: any(e[2] != "Riproduzione in corso..." for e in name_events()))
        check(heard, "keypad Enter on Stop: the reader is told the new status text (%s)"
              % name_events())

        cutoff = find(app, named("Frequenza di taglio"))
        check(cutoff.description == "Frequenza di taglio: 94 Hz",
              "the cutoff slider's description: %r" % cutoff.description)
        cutoff.queryComponent().grabFocus()
        pump(0.3)
        events.clear()
        key("Right")
        told = lambda: [e for e in events if e[0].endswith("accessible-description")]
        pump(5, lambda: bool(told()))
        check(bool(told()) and told()[-1][3].startswith("Frequenza di taglio: ")
              and told()[-1][3] != "Frequenza di taglio: 94 Hz",
              "a step of the cutoff: the reader is told its new value (%s)" % told())

        check(status_bar is not None and status_bar.description == "tono.wav, durata 0:01,0",
              "the status bar's description names the file and its length: %r"
              % (status_bar.description if status_bar else None))
        # The gains' position 0 is at the top, at full gain: the value is the gain in percent.
        for name in ("Guadagno dei bassi", "Guadagno degli acuti"):
            gain = find(app, lambda n, name=name: n.getRoleName() == "slider" and n.name == name)
            value = gain.queryValue() if gain is not None else None
            check(value is not None and (value.currentValue, value.maximumValue) == (100, 100),
                  "%s: its value is the gain in percent (%r)" % (
                      name, (value.currentValue, value.maximumValue) if value else None))
        low = find(app, lambda n: n.getRoleName() == "slider" and n.name == "Guadagno dei bassi")
        low.queryComponent().grabFocus()
        pump(0.3)
        key("Next")  # a page down: 5 steps, 95%
        pump(5, lambda: low.queryValue().currentValue != 100)
        check(low.queryValue().currentValue == 95,
              "a page down on the low band's gain reads 95%% (%r)" % low.queryValue().currentValue)

        box = find(app, lambda n: n.getRoleName() == "text" and n.name == "SampleRate")
        check(box is not None and "intestazione del file caricato" in box.description,
              "a header box's description: %r" % (box.description if box else None))
    finally:
        stop(program)
        stop(bus, group=True)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        # A Python of its own (pyenv, a venv) may not see the system's bindings.
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system) and os.access(system, os.X_OK):
            os.execv(system, [system, __file__, *sys.argv[1:]])
        skip("python3-pyatspi is missing")
    if os.environ.get("CORVANE_ATSPI_INNER") == "1":
        inner(os.path.abspath(sys.argv[1]))
        print("%d failed" % len(failures) if failures else "all passed", flush=True)
        return 1 if failures else 0
    return outer(os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
