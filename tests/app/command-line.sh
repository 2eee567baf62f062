#!/usr/bin/env bash
# The real program's command line: help and the version on stdout with status 0, a misuse on
# stderr with status 2, a failed render with status 1, and none opens a window: there is no
# display to open one on.
#   usage: command-line.sh PROGRAM
set -euo pipefail
program=${1:?usage: command-line.sh PROGRAM}
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; exit 1; }

run() {  # run ARGS...: the status, with the output in $out and $err
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$@" >"$out" 2>"$err" ||
    status=$?
  echo "$status"
}

for help in --help -h; do
  [[ $(run "$help") == 0 ]] || fail "$help"
  grep -q '^Uso: corvane \[FILE\]' "$out" || fail "$help prints no usage"
  [[ ! -s $err ]] || fail "$help wrote to stderr"
done

[[ $(run --version) == 0 ]] || fail "--version"
grep -Eqx 'corvane [0-9]+\.[0-9]+\.[0-9]+' "$out" || fail "--version prints no version"

for misuse in "--volume" "-x" "uno.wav due.wav" "--help=no"; do
  # shellcheck disable=SC2086  # the words are the arguments
  [[ $(run $misuse) == 2 ]] || fail "$misuse: not status 2"
  grep -q '^Uso: corvane' "$err" || fail "$misuse: no usage on stderr"
  [[ ! -s $out ]] || fail "$misuse wrote to stdout"
done
grep -q 'opzione sconosciuta: --help=no' "$err" || fail "the unknown option is not named"

# A render that fails says why on stderr with status 1, again with no display.
[[ $(run --render /nonexistent/in.wav /nonexistent/out.wav) == 1 ]] || fail "--render: not status 1"
grep -qx 'corvane: Impossibile aprire il file "/nonexistent/in.wav": Percorso non trovato' "$err" ||
  grep -qx 'corvane: Impossibile aprire il file "/nonexistent/in.wav": File non trovato' "$err" ||
  fail "--render: no reason given"
# With no display the window cannot open: Corvane says so in Italian, points to the render,
# and exits with status 1 rather than Qt's abort, whichever platform Qt was to use.
for platform in xcb unset; do
  if [[ $platform == unset ]]; then
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >"$out" 2>"$err" || status=$?
  else
    status=$(run)
  fi
  [[ $status == 1 ]] || fail "no display, QT_QPA_PLATFORM $platform: status $status, not 1"
  grep -q '^corvane: nessuno schermo grafico trovato' "$err" || fail "no display: not said"
  grep -q -- '--render' "$err" || fail "no display: --render not mentioned"
  ! grep -qi 'reinstall\|core dumped\|could not connect' "$err" || fail "no display: Qt's words"
done
# A display named but not there is no display either.
status=0
env -u WAYLAND_DISPLAY DISPLAY=:97 QT_QPA_PLATFORM=xcb "$program" >"$out" 2>"$err" || status=$?
[[ $status == 1 ]] || fail "DISPLAY=:97: status $status, not 1"
grep -q 'DISPLAY=:97 non risponde' "$err" || fail "DISPLAY=:97: the display tried is not named"
echo "ok"

# scripts/run.sh, started from another folder, passes a relative FILE as typed there. The copy
# of the script sits in a checkout of its own whose set-up and build do nothing and whose built
# program is this one.
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(mktemp -d) work=$(mktemp -d)
trap 'rm -f "$out" "$err"; rm -rf "$checkout" "$work"' EXIT
mkdir -p "$checkout/scripts" "$checkout/build/src/app" "$checkout/bin"
cp "$here/../../scripts/run.sh" "$checkout/scripts/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$checkout/scripts/setup.sh"
printf '#!/bin/sh\nexit 0\n' >"$checkout/bin/cmake"
chmod +x "$checkout/scripts/setup.sh" "$checkout/bin/cmake"
ln -s "$(cd "$(dirname "$program")" && pwd)/$(basename "$program")" "$checkout/build/src/app/corvane"
# 8000 Hz, stereo, 16 bits, one frame.
printf 'RIFF\050\000\000\000WAVEfmt \020\000\000\000\001\000\002\000\100\037\000\000\000\175\000\000\004\000\020\000data\004\000\000\000\001\000\002\000' \
  >"$work/in.wav"
status=0
(cd "$work" && PATH="$checkout/bin:$PATH" "$checkout/scripts/run.sh" --render in.wav out.wav \
  --blocks 1) >"$out" 2>"$err" || status=$?
[[ $status == 0 ]] || fail "run.sh with relative paths: status $status"
[[ -s $work/out.wav ]] || fail "run.sh: out.wav not written in the folder it was started in"
