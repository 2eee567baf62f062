#!/usr/bin/env bash
# Checks Corvane's MSI: the corvane.exe inside carries Corvane's icon, the MSI's version and the
# manifest; then installs it under wine, in a wine prefix of its own, and takes it out again:
#   - an older Corvane (the same installer at version 0.0.0, built here with wixl) is
#     installed first, and the MSI must replace it; the older one may not come back over it;
#   - the installed corvane.exe answers --version with the MSI's version;
#   - the Start menu shortcut points at it with Corvane's icon;
#   - .wav files offer Corvane in "Open with", and the default player set before stays;
#   - after the uninstall, no file and no registry entry names Corvane any more.
#   packaging/windows/check-msi.sh build-win/corvane-<version>-x64.msi
# Needs wine, msitools, wixl and MinGW's windres (scripts/setup.sh windows). With KEEP_WINEPREFIX=1
# the prefix and the logs stay.
set -euo pipefail

if [[ $# -ne 1 || ! -f ${1:-} ]]; then
  echo "usage: $0 PACKAGE.msi" >&2
  exit 2
fi
msi=$(realpath "$1")
started=$SECONDS
failures=0
fail() {
  echo "check-msi: $*" >&2
  failures=$((failures + 1))
}
property() {  # property <msi> <name>: a value from the MSI's Property table
  msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}
version=$(property "$msi" ProductVersion)
product=$(property "$msi" ProductCode)
if [[ -z $version || -z $product ]]; then
  echo "check-msi: $msi has no version or product code" >&2
  exit 1
fi

work=$(mktemp -d /tmp/corvane-msi-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No mono or gecko installer; no desktop entries in the user's own menus for the shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  timeout 30 wineserver -k </dev/null >/dev/null 2>&1 || true
  if [[ "${KEEP_WINEPREFIX:-}" == "1" ]]; then
    echo "check-msi: the prefix and the logs stay in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
# Every wine call is bounded and writes to a file of its own: a wineserver holding a pipe open
# would hang the caller.
run() {  # run <name> <wine arguments...>: output in $work/<name>.out, wine's status returned
  local name=$1
  shift
  timeout --kill-after=10 "${CORVANE_WINE_TIMEOUT:-120}" wine "$@" </dev/null \
    >"$work/$name.out" 2>&1
}
output() { tr -d '\r' <"$work/$1.out"; }
# The one value that "reg query KEY /v NAME" (or /ve) prints, empty if there is none.
query() {  # query <name> <key> /v NAME | /ve
  local name=$1 key=$2
  shift 2
  run "$name" reg query "$key" "$@" || return 1
  local values
  values=$(output "$name" | sed -n 's/^    .*    REG_[A-Z_]*    \{0,1\}//p')
  printf '%s\n' "${values%%$'\n'*}"
}
unix_path() { timeout 30 winepath -u "$1" </dev/null 2>/dev/null | tr -d '\r'; }
windows_path() { timeout 30 winepath -w "$1" </dev/null 2>/dev/null | tr -d '\r'; }

# The program as packed: its resources, as windres reads them back.
here=$(cd "$(dirname "$0")" && pwd)
icon_file=$(realpath "$here/../corvane.ico")
windres=x86_64-w64-mingw32-windres
mkdir -p "$work/extracted"
(cd "$work/extracted" && msiextract "$msi" >/dev/null)
packed=$(find "$work/extracted" -name corvane.exe | head -n 1)
# The first image of the first icon, without the memory flags older windres versions add.
icon_block() { awk '/RT_ICON \*\// { on = 1; next } on { print } on && /^END/ { exit }' "$1"; }
[[ -n $packed ]] || { echo "check-msi: the MSI holds no corvane.exe" >&2; exit 1; }
if ! "$windres" -i "$packed" -O rc -o "$work/packed.rc" 2>"$work/windres.out"; then
  fail "windres cannot read corvane.exe's resources: $(cat "$work/windres.out")"
else
  printf '1 ICON "%s"\n' "$icon_file" >"$work/icon.rc"
  "$windres" -i "$work/icon.rc" -O rc -o "$work/icon-dump.rc"
  packed_icon=$(icon_block "$work/packed.rc")
  [[ -n $packed_icon && $packed_icon == $(icon_block "$work/icon-dump.rc") ]] ||
    fail "corvane.exe's icon is not packaging/corvane.ico"
  for text in "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" \
              'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' PerMonitorV2; do
    grep -qF -- "$text" "$work/packed.rc" || fail "corvane.exe's resources lack $text"
  done
fi

mkdir -p "$WINEPREFIX"
timeout 30 wineserver -p </dev/null >"$work/wineserver.log" 2>&1 ||
  { echo "check-msi: wineserver: $(cat "$work/wineserver.log")" >&2; exit 1; }
run wineboot wineboot -i || { echo "check-msi: wineboot failed" >&2; exit 1; }
booted=$SECONDS

# The user's default player for .wav, which the installer must leave alone.
run seed reg add 'HKLM\Software\Classes\.wav' /ve /d OtherPlayer.wav /f ||
  fail "could not set a default player for .wav"

# An older Corvane for the MSI to replace: the same installer at version 0.0.0, built from the
# program the MSI holds (wixl gives it product and package codes of its own).
older=$work/corvane-older.msi
mkdir -p "$work/older"
cp "$packed" "$icon_file" "$work/older/"
(cd "$work/older" && wixl --arch x64 -D Version=0.0.0 -D ProgramFile=corvane.exe \
  -D IconFile=corvane.ico -o "$older" "$here/corvane.wxs") ||
  { echo "check-msi: wixl could not build the older Corvane" >&2; exit 1; }
older_product=$(property "$older" ProductCode)
run install-older msiexec /i "$(windows_path "$older")" /qn || fail "the older MSI did not install"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
log=$work/install.log
run install msiexec /i "$(windows_path "$msi")" /qn /l*v "$(windows_path "$log")" ||
  fail "msiexec /i failed with $? (log: $log)"
[[ $(query older-entry "$uninstall_key\\$older_product" /v DisplayVersion || true) == "" ]] ||
  fail "the older Corvane is still installed beside the new one"
# Refused by the launch condition that says a newer Corvane is there, not by some other error.
if run downgrade msiexec /i "$(windows_path "$older")" /qn \
  /l*v "$(windows_path "$work/downgrade.log")"; then
  fail "the older MSI installed over the newer one"
elif ! grep -q '^Property(S): WIX_DOWNGRADE_DETECTED = {' "$work/downgrade.log"; then
  fail "the older MSI failed over the newer one without seeing it (log: $work/downgrade.log)"
fi
[[ $(query entry "$uninstall_key\\$product" /v DisplayVersion || true) == "$version" ]] ||
  fail "Apps and Features does not list Corvane $version"

# Where this installer put things, as it says in its log (under wine the Start menu folder is
# the user's even for a per-machine install; on Windows it is the one of all users).
folder() { tr -d '\r' <"$log" | sed -n "s/^Property(S): $1 = //p" | tail -n 1; }
installdir=$(folder INSTALLDIR)
menu=$(folder ProgramMenuFolder)
program="${installdir}corvane.exe"
[[ $installdir == 'C:\Program Files\Corvane\' ]] ||
  fail "installed in '$installdir', not in C:\\Program Files\\Corvane\\"
if run version "$program" --version; then
  [[ $(output version) == "corvane $version" ]] ||
    fail "the installed corvane.exe --version says '$(output version)', not 'corvane $version'"
else
  fail "the installed corvane.exe --version failed: $(output version)"
fi

shortcut=$(unix_path "${menu}Corvane.lnk")
if [[ -n $menu && -f $shortcut ]]; then
  # A shell link keeps its target's path and its icon's as text, some of it in UTF-16.
  tr -d '\000' <"$shortcut" >"$work/shortcut.txt"
  grep -aqF "$program" "$work/shortcut.txt" || fail "the shortcut does not point at $program"
  icon=$(grep -ao '[A-Za-z]:\\[^:]*\\corvane\.ico' "$work/shortcut.txt" | head -n 1 || true)
  if [[ -z $icon ]]; then
    fail "the shortcut has no icon of Corvane's"
  else
    cmp -s "$(unix_path "$icon")" "$(dirname "$0")/../corvane.ico" ||
      fail "the shortcut's icon $icon is not packaging/corvane.ico"
  fi
else
  fail "no Start menu shortcut at '${menu}Corvane.lnk'"
fi

command="\"$program\" \"%1\""
classes='HKLM\Software\Classes'
app_key="$classes\\Applications\\corvane.exe"
query supported "$app_key\\SupportedTypes" /v .wav >/dev/null ||
  fail "Applications\\corvane.exe does not list .wav among its SupportedTypes"
[[ $(query app-command "$app_key\\shell\\open\\command" /ve || true) == "$command" ]] ||
  fail "Applications\\corvane.exe does not open a file with $command"
query progids "$classes\\.wav\\OpenWithProgids" /v Corvane.wav >/dev/null ||
  fail ".wav does not list Corvane.wav among its OpenWithProgids"
progid_command="$classes\\Corvane.wav\\shell\\open\\command"
[[ $(query progid-command "$progid_command" /ve || true) == "$command" ]] ||
  fail "the Corvane.wav ProgID does not open a file with $command"
[[ $(query default-installed 'HKCR\.wav' /ve || true) == OtherPlayer.wav ]] ||
  fail "the install changed the default player for .wav"
installed=$SECONDS

run uninstall msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x failed"
[[ $(query default-removed 'HKCR\.wav' /ve || true) == OtherPlayer.wav ]] ||
  fail "the uninstall changed the default player for .wav"
# Nothing named after Corvane, and nothing under its product codes, in the files or the registry.
# The installer's own copies of the packages and of the icon go too.
leftovers=$(find "$WINEPREFIX" -iname '*corvane*' 2>/dev/null
            find "$WINEPREFIX/drive_c/windows/Installer" -type f 2>/dev/null || true)
[[ -z $leftovers ]] || fail "left behind after the uninstall: $leftovers"
if run export regedit /E "$(windows_path "$work/registry.reg")"; then
  registry=$(iconv -f UTF-16LE -t UTF-8 "$work/registry.reg" | tr -d '\r')
  [[ -n $registry ]] || fail "the registry export is empty"
  for name in Corvane "${product//[\{\}]/}" "${older_product//[\{\}]/}"; do
    found=$(grep -i -F -- "$name" <<<"$registry" | head -n 3 || true)
    [[ -z $found ]] || fail "the registry still holds $name after the uninstall: $found"
  done
else
  fail "regedit could not export the registry"
fi

echo "check-msi: $((booted - started)) s for a new wine prefix," \
  "$((installed - booted)) s to install and check, $((SECONDS - installed)) s to uninstall and check"
if [[ $failures -gt 0 ]]; then
  echo "check-msi: $failures failure(s) for $(basename "$msi")" >&2
  exit 1
fi
echo "check-msi: $(basename "$msi") installs, replaces an older Corvane, and uninstalls cleanly"
