#!/usr/bin/env bash
# The pictures of the program that the printed documents show, made by the desktop program itself on
# the virtual clock (offscreen), each from a short script that walks to the window:
#   tools/document_figures.sh OXA DATA_DIR OUT_DIR
# writes OUT_DIR/panel.png (the control panel at 100 percent power), main-menu.png and lesson-page.png
# (a lesson page over the panel). Exit status 0 when all three were written.
set -euo pipefail
oxa=$1
data_source=$2
out=$3
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=$scratch/xdg XDG_CONFIG_HOME=$scratch/config
export XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p -m700 "$XDG_RUNTIME_DIR"
data=$scratch/data
cp -r "$data_source" "$data"
rm -f "$data/First.dat"

# shot NAME WINDOW SIZE TICKS [IC] -- SCRIPT-LINES...: keeps WINDOW's picture as NAME.png ("screen": the
# whole screen).
shot() {
  local name=$1 window=$2 size=$3 ticks=$4
  shift 4
  printf '%s\n' "$@" >"$scratch/script.txt"
  rm -rf "$scratch/shots"
  "$oxa" --data "$data" --screenshot "$scratch/shots" --size "$size" --ticks "$ticks" \
    --script "$scratch/script.txt" 2>/dev/null
  cp "$scratch/shots/$window.png" "$out/$name.png.part"
  mv "$out/$name.png.part" "$out/$name.png"
}

enter=("0 click frmSplashReg.cmdEnter" "0 click frmWelcomeOXA.cmdContinue")
shot main-menu frmInit 1024x768 0 "${enter[@]}"
shot panel frmPanel 1024x768 30 "${enter[@]}" "0 click frmInit.cmdIC_100"
shot lesson-page screen 1280x1024 4 "${enter[@]}" "0 click frmInit.cmdTutorial" "0 click frmTutorial.cmdGoCritical" \
  "2 click frmPopTutorial.cmdNext" "2 click frmPopTutorial.cmdNext" "2 click frmPopTutorial.cmdNext" \
  "2 click frmPopTutorial.cmdNext"
