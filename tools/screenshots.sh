#!/usr/bin/env bash
# Pictures of the start-up and menu windows for docs/screenshots, made by the desktop program itself on
# the virtual clock (offscreen), each from a short script that walks to the window:
#   tools/screenshots.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshots
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=$scratch/xdg XDG_CONFIG_HOME=$scratch/config
export XDG_CACHE_HOME=$scratch/cache
data=$scratch/data
cp -r Data "$data"
rm -f "$data/First.dat"

# shot NAME WINDOW SIZE TICKS SCRIPT-LINES...: plays the lines, keeps WINDOW's picture as NAME.png
# (WINDOW "screen": the whole screen).
shot() {
  local name=$1 window=$2 size=$3 ticks=$4
  shift 4
  printf '%s\n' "$@" >"$scratch/script.txt"
  rm -rf "$scratch/shots"
  "$build/app/oxa" --data "$data" --screenshot "$scratch/shots" --size "$size" --ticks "$ticks" \
    --script "$scratch/script.txt" 2>/dev/null
  cp "$scratch/shots/$window.png" "$out/$name.png"
}

enter=("0 click frmSplashReg.cmdEnter" "0 click frmWelcomeOXA.cmdContinue")
shot screen-note frmResolutionLowTerminateMessage 800x600 0
shot title frmSplashReg 1024x768 0
shot about frmAbout 1024x768 0 "0 click frmSplashReg.cmdAbout"
shot welcome frmWelcomeOXA 1024x768 0 "0 click frmSplashReg.cmdEnter"
shot main-menu frmInit 1024x768 0 "${enter[@]}"
shot tutorial-menu frmTutorial 1024x768 0 "${enter[@]}" "0 click frmInit.cmdTutorial"
shot demonstrations frmAccidents 1024x768 0 "${enter[@]}" "0 click frmInit.cmdTutorial" \
  "0 click frmTutorial.cmdAccidents"
shot snapshot-description frmPopSnapIC 1280x1024 5 "${enter[@]}" "0 click frmInit.cmdIC_20" \
  "3 click frmPanel.mnuSaveIC" "3 type frmPopSnapIC.txtCustomICName plant at 20 percent, rods group 20"
# Two saved plants, then the list with the second one chosen, and the delete question.
for saved in "cmdIC_20 twenty percent, before the second feed pump" "cmdIC_100 full power for the load drill"; do
  shot scratch frmPanel 1024x768 6 "${enter[@]}" "0 click frmInit.${saved%% *}" "3 click frmPanel.mnuSaveIC" \
    "3 type frmPopSnapIC.txtCustomICName ${saved#* }" "3 click frmPopSnapIC.cmdSaveIC"
done
rm -f "$out/scratch.png"
shot custom-ic frmCustomIC 1024x768 0 "${enter[@]}" "0 click frmInit.cmdCustomIC" \
  "0 click frmCustomIC.cmdCustomIC(2)"
shot delete-ic frmDeleteICMessage 1024x768 0 "${enter[@]}" "0 click frmInit.cmdCustomIC" \
  "0 click frmCustomIC.cmdCustomIC(2)" "0 click frmCustomIC.cmdDeleteIC"
# A lesson page over the panel at step 105, on an even tick: the SRM reading it is about blinks dark.
shot lesson-page screen 1280x1024 4 "${enter[@]}" "0 click frmInit.cmdTutorial" "0 click frmTutorial.cmdGoCritical" \
  "2 click frmPopTutorial.cmdNext" "2 click frmPopTutorial.cmdNext" "2 click frmPopTutorial.cmdNext" \
  "2 click frmPopTutorial.cmdNext"
echo "pictures in $out"
