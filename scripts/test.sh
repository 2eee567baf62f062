#!/usr/bin/env bash
# Sets up, builds and runs every test. With CI=true the formatting is checked, warnings are
# errors, the tests also run under AddressSanitizer + UndefinedBehaviorSanitizer and (the audio
# and window tests, with tests/tsan.supp) ThreadSanitizer, the fuzz targets run for a bounded
# time, and the Windows build's tests run under wine (scripts/test-windows.sh).
#   scripts/test.sh [--quick]
# --quick leaves out the tests labelled realtime (real sound servers, the real program, playing
# at a device's pace: most of the run's time) and lists them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
quick=false
case ${1:-} in
  --quick) quick=true ;;
  "") ;;
  *) echo "test.sh: unknown option '$1' (--quick or nothing)" >&2; exit 2 ;;
esac

scripts/setup.sh test

werror=OFF
if [[ "${CI:-}" == "true" ]]; then
  werror=ON
  scripts/check-format.sh
fi

# run_suite <build dir> <ctest filter or ""> <targets or ""> <cmake args...>; tests whose names
# match $leave_out (when set) are left out.
run_suite() {
  local dir=$1 filter=$2 targets=$3
  shift 3
  cmake -S "$root" -B "$dir" -DCORVANE_WERROR=$werror "$@" >/dev/null
  # shellcheck disable=SC2086  # the targets are a list of words
  cmake --build "$dir" -j "$jobs" ${targets:+--target $targets}
  local args=(--test-dir "$dir" --output-on-failure -j "$jobs")
  [[ -n "$filter" ]] && args+=(-R "$filter")
  [[ -n "${leave_out:-}" ]] && args+=(-E "$leave_out")
  $quick && args+=(-LE realtime)
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ctest "${args[@]}"
}

run_suite build "" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_BENCH=ON
if $quick; then
  # Their names without the parameter's bytes that GoogleTest appends.
  mapfile -t left_out < <(ctest --test-dir build -N -L realtime |
    sed -n -e 's/  # GetParam() = .*//' -e 's/^ *Test *#[0-9]*: //p')
  echo "== --quick left out ${#left_out[@]} tests labelled realtime (scripts/test.sh runs them):"
  printf '  %s\n' "${left_out[@]}"
fi

if [[ "${CI:-}" == "true" ]]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  # Without the tests that play through real sound servers one at a time (four minutes of the
  # stage): the stage above runs them, and these run the same code on SDL's dummy and disk
  # drivers.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    leave_out='^audio_real_program$|SoundServerTest|ServerLostTest|SessionManagerLostTest' \
    run_suite build-asan "" "" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=address,undefined \
      -DCORVANE_BUILD_APP=ON
  echo "== ThreadSanitizer (audio, the window, the program)"
  # Only what holds the tests the filter picks (the app_ programs: their names match it too); a
  # test the filter should pick in another program needs that program here.
  tsan_targets="corvane app_command_line_tests app_program_life_tests app_render_tests
    audio_sdl_lowrate_tests audio_sdl_playback_tests audio_sdl_tests audio_server_tests
    audio_unit_tests scope_tests ui_qt_tests ui_tests"
  TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp" \
    run_suite build-tsan "Audio|Sdl|BoundedWorker|Thread|Window|ScopeCanvas|Termination|app_" \
      "$tsan_targets" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=thread
  if [[ -x tests/fuzz/run.sh ]]; then
    echo "== libFuzzer"
    tests/fuzz/run.sh build-fuzz 60
  fi
  # Cross-built with MinGW-w64, run under wine; its render is compared with this build's.
  CORVANE_LINUX_PROGRAM=$root/build/src/app/corvane scripts/test-windows.sh build-win
fi
