#!/usr/bin/env bash
# Checks a built Corvane package without installing it: its name, the files it holds, the
# stripped program, its Depends, the metainfo and desktop entry inside it, the changelog,
# lintian, and that the packaged program answers --version.
#   packaging/check-package.sh dist/corvane_<version>_<arch>.deb
set -euo pipefail

if [[ $# -ne 1 || ! -f ${1:-} ]]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
deb=$1
failures=0
fail() {
  echo "check-package: $*" >&2
  failures=$((failures + 1))
}

package=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[[ $(basename "$deb") == "${package}_${version}_${arch}.deb" ]] ||
  fail "the file name does not say ${package}_${version}_${arch}.deb"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/corvane \
            ./usr/share/applications/corvane.desktop \
            ./usr/share/icons/hicolor/48x48/apps/corvane.png \
            ./usr/share/icons/hicolor/scalable/apps/corvane.svg \
            ./usr/share/man/man1/corvane.1.gz \
            ./usr/share/doc/corvane/copyright \
            ./usr/share/doc/corvane/changelog.gz \
            ./usr/share/doc/corvane/README.md; do
  grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
metainfos=$(grep -cx '\./usr/share/metainfo/.*\.metainfo\.xml' <<<"$contents" || true)
[[ $metainfos -eq 1 ]] || fail "expected one metainfo file in /usr/share/metainfo, found $metainfos"

# Names only: "libsdl2-2.0-0 (>= 2.0.12)" -> "libsdl2-2.0-0", alternatives one per line.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//')
grep -qx 'libqt6widgets6' <<<"$depends" || fail "Depends does not name libqt6widgets6"
grep -qx 'libsdl2-.*' <<<"$depends" || fail "Depends does not name libsdl2"
grep -qx 'libsndfile1' <<<"$depends" || fail "Depends does not name libsndfile1"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

if [[ -f $root/usr/bin/corvane ]]; then
  description=$(file -b "$root/usr/bin/corvane")
  [[ $description == *", stripped"* ]] || fail "the program is not stripped: $description"
fi

for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
  [[ -f $metainfo ]] || continue
  # Pedantic: its notes are as cheap to fix as its warnings, so none is let through.
  appstreamcli validate --pedantic --no-net "$metainfo" ||
    fail "appstreamcli rejects $(basename "$metainfo")"
  grep -q '<release version="'"$version"'" date="[0-9-]*"' "$metainfo" ||
    fail "the metainfo has no release $version with its date"
  launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  [[ -n $launchable && -f $root/usr/share/applications/$launchable ]] ||
    fail "the metainfo launches '$launchable', which the package does not hold"
done

desktop=$root/usr/share/applications/corvane.desktop
if [[ -f $desktop ]]; then
  # It exits 0 on warnings; those count here too (hints do not).
  if ! report=$(desktop-file-validate "$desktop" 2>&1) || grep -qE '(error|warning):' <<<"$report"
  then
    fail "desktop-file-validate: $report"
  fi
fi

gzip -t "$root/usr/share/man/man1/corvane.1.gz" 2>/dev/null || fail "the manual page is not gzip"
changelog=$(gzip -dc "$root/usr/share/doc/corvane/changelog.gz" 2>/dev/null | head -1) || true
[[ $changelog == "corvane ($version) "* ]] ||
  fail "the changelog's first entry is not version $version: '$changelog'"

# Debian's own checks. Errors fail the package; so do warnings, as none is left today. The
# informational tags are shown, not counted.
if lintian_report=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1)
then
  grep -v '^running with root privileges' <<<"$lintian_report" || true
else
  fail "lintian: $lintian_report"
fi

# Offscreen and silent, and bounded in time: if the option were not handled the program would
# open its window instead of answering.
if [[ -x $root/usr/bin/corvane ]]; then
  status=0
  answer=$(QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
           timeout 20 "$root/usr/bin/corvane" --version) || status=$?
  [[ $status -eq 0 ]] || fail "corvane --version exits with $status"
  [[ $answer == "corvane "* && $answer == *"$version"* ]] ||
    fail "corvane --version says '$answer', not 'corvane $version'"
fi

if [[ $failures -ne 0 ]]; then
  echo "check-package: $failures problem(s) in $deb" >&2
  exit 1
fi
echo "check-package: $deb is fine"
