#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed programs from there. Proves that an
# installed program finds its shipped files under <prefix>/share/oxa (there is no Data folder beside it),
# that the files the programs write go to a per-user folder seeded on the first start, that the
# installation holds the desktop entry, metainfo and icon (checked by desktop-file-validate and
# appstreamcli when those are installed), and that running the programs writes nothing under the prefix.
#
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION WITH_GUI
set -euo pipefail

cmake=$1 build=$2 source=$3 version=$4 gui=$5
app_id=org.oxa.Simulator

scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/oxa-install-test-XXXXXX")")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
share=$prefix/share/oxa

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A listing of every file under the prefix with its size and modification time.
listing() {
  find "$prefix" -printf '%P %s %T@\n' | sort
}

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }

# The installed layout.
[ -x "$prefix/bin/oxa-sim" ] || fail "bin/oxa-sim is missing"
[ ! -e "$prefix/bin/Data" ] || fail "bin/Data exists, so the share folder would not be looked up"
for file in "$source"/Data/*; do
  cmp -s "$file" "$share/$(basename "$file")" || fail "share/oxa/$(basename "$file") is missing or differs"
done
if [ "$gui" = ON ]; then
  [ -x "$prefix/bin/oxa" ] || fail "bin/oxa is missing"
  [ -s "$share/OXA HTML.qch" ] || fail "share/oxa/OXA HTML.qch is missing"
  desktop=$prefix/share/applications/$app_id.desktop
  metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
  icon=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
  for file in "$desktop" "$metainfo" "$icon"; do [ -s "$file" ] || fail "$file is missing"; done
  grep -q "^Icon=$app_id$" "$desktop" || fail "the desktop entry does not name the installed icon"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
fi

# Run from another folder with a fresh home, so nothing is found by accident in the working directory
# or in an earlier run's settings and cache.
work=$scratch/work
mkdir -p "$work" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_CACHE_HOME=$scratch/home/.cache
export XDG_DATA_HOME=$scratch/home/.local/share XDG_RUNTIME_DIR=$scratch/runtime
cd "$work"
before=$(listing)

# oxa-sim runs from the prefix.
"$prefix/bin/oxa-sim" --ic 6 --ticks 10 --state "$work/s.json" >"$work/sim.log" 2>&1 ||
  { cat "$work/sim.log" >&2; fail "installed oxa-sim --ic 6 --ticks 10"; }
grep -q '"TickCount": 10' "$work/s.json" || fail "the installed oxa-sim did not run 10 ticks"

# It reads its shipped files from share/oxa: the slots, and the help file that the desktop program's
# build compiles (the help menu finds it; a missing one gives a message instead).
if [ "$gui" = ON ]; then
  echo "2 click frmPanel.mnuHelp" >"$work/help.txt"
  "$prefix/bin/oxa-sim" --ic 6 --ticks 3 --script "$work/help.txt" --state "$work/help.json" \
    >"$work/help.log" 2>&1 || { cat "$work/help.log" >&2; fail "installed oxa-sim with the help menu"; }
  grep -q '"help Default.htm Main"' "$work/help.json" || fail "the installed oxa-sim did not open the help"
  ! grep -q 'does not exist' "$work/help.json" || fail "the installed oxa-sim did not find its help file"
fi
set +e
"$prefix/bin/oxa-sim" --ic 7 --slot 1 --ticks 0 >"$work/slot.log" 2>&1
set -e
# The slots are the user's own: seeded on the first start from the shipped ones, read from there.
user=$XDG_DATA_HOME/OXA/oxa
grep -qF "$user/IC1.dat" "$work/slot.log" || { cat "$work/slot.log" >&2; fail "slot 1 was not read from $user"; }
for slot in 1 2 3 4 5 6 7 8 9 10; do
  cmp -s "$share/IC$slot.dat" "$user/IC$slot.dat" || fail "the user's IC$slot.dat was not seeded from share/oxa"
done
[ -s "$user/Students.dat" ] || fail "the user's Students.dat was not seeded"
[ ! -e "$user/First.dat" ] || fail "First.dat was created before the welcome screen wrote it"

# oxa runs from the prefix and pictures its windows.
if [ "$gui" = ON ]; then
  QT_QPA_PLATFORM=offscreen "$prefix/bin/oxa" --screenshot "$work/shots" --ic 6 --ticks 5 >"$work/oxa.log" 2>&1 ||
    { cat "$work/oxa.log" >&2; fail "installed oxa --screenshot"; }
  [ -s "$work/shots/frmPanel.png" ] || fail "the installed oxa saved no picture of the panel"
fi

[ "$(listing)" = "$before" ] || fail "running the installed programs changed files under the prefix"

# The desktop files by the validators, when they are installed.
if [ "$gui" = ON ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    echo "desktop-file-validate: $(basename "$desktop") is valid"
  else
    echo "desktop-file-validate is not installed (Debian package desktop-file-utils): skipped"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
  else
    echo "appstreamcli is not installed (Debian package appstream): skipped"
  fi
fi
echo "installed into $prefix and ran from there"
