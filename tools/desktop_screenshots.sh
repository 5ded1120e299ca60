#!/usr/bin/env bash
# The README's pictures of the program from real captures: the desktop test's pictures of the screen
# under openbox at 1024x768 (and at 800x600 for the screen-size note), each cropped to the frame of the
# window it shows, or kept whole for the pictures of the whole screen. tools/screenshots.sh makes the
# same pictures offscreen, composed by the program itself.
#
#   tools/desktop_screenshots.sh [--no-run] [--out DIR] [--wm NAME] [BUILD_DIR]
#
# Runs the two desktop tests of the window manager first (--no-run: uses the captures already under
# BUILD_DIR/desktop; --wm: another window manager than openbox, to compare). A picture is taken only from a step that passed every check, so that no picture
# shows a window off the screen or hidden; the others are listed and left as they are. DIR defaults to
# docs/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
run=1
out=docs/screenshots
wm=openbox
while [ $# -gt 0 ]; do
  case $1 in
    --no-run) run=0; shift ;;
    --out) out=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    -*) echo "usage: $0 [--no-run] [--out DIR] [--wm NAME] [BUILD_DIR]" >&2; exit 2 ;;
    *) break ;;
  esac
done
build=${1:-build}
convert=$(command -v convert-im6.q16 || command -v convert)
mkdir -p "$out"

if [ "$run" = 1 ]; then
  # A failed check does not stop the pictures of the steps that passed.
  ctest --test-dir "$build" -R "^desktop_${wm}_(1024x768|800x600)\$" -j2 --output-on-failure || true
fi

kept=0
skipped=()
# pick NAME RUN STEP WINDOW: the picture of STEP in the run RUN (wm-WxH), cropped to WINDOW's frame
# ("screen": the whole screen), as NAME.png.
pick() {
  local name=$1 run=$2 step=$3 window=$4
  local steps=$build/desktop/$run/steps.tsv
  local line
  line=$(awk -F'\t' -v s="$step" '$2 == s' "$steps" 2>/dev/null || true)
  if [ -z "$line" ]; then
    skipped+=("$name ($run step $step was not taken)")
    return
  fi
  local result picture frames
  result=$(cut -f3 <<<"$line")
  picture=$build/desktop/$run/$(cut -f4 <<<"$line")
  frames=$(cut -f5 <<<"$line")
  if [ "$result" != ok ]; then
    skipped+=("$name ($run step $step failed a check)")
    return
  fi
  if [ "$window" = screen ]; then
    cp "$picture" "$out/$name.png"
  else
    local geometry
    geometry=$(tr ' ' '\n' <<<"$frames" | sed -n "s/^$window=//p" | head -1)
    if [ -z "$geometry" ]; then
      skipped+=("$name ($run step $step does not show $window)")
      return
    fi
    "$convert" "$picture" -crop "$geometry" +repage "$out/$name.png"
  fi
  kept=$((kept + 1))
}

small=$wm-1024x768
pick title "$small" title frmSplashReg
pick about "$small" about frmAbout
pick welcome "$small" welcome frmWelcomeOXA
pick main-menu "$small" main-menu frmInit
pick panel-1024x768 "$small" ic6-panel screen
pick snapshot-description "$small" save-ic-name frmPopSnapIC
pick rod-select "$small" rod-select frmRodSelect
pick eccs "$small" eccs-flows frmECCS
pick tutorial-menu "$small" tutorial-menu frmTutorial
pick lesson-page "$small" lesson screen
pick custom-ic "$small" custom-slot frmCustomIC
pick delete-ic "$small" delete-ask frmDeleteICMessage
pick sign-in "$small" register-again frmStudent
pick certification "$small" certification frmCertification
pick objective "$small" objective frmObjective
pick score "$small" objective-exit frmScore
pick demonstrations "$small" demonstrations frmAccidents
pick screen-note "$wm-800x600" note frmResolutionLowTerminateMessage

echo "$kept picture(s) in $out"
if [ ${#skipped[@]} -gt 0 ]; then
  printf 'not replaced: %s\n' "${skipped[@]}"
  exit 1
fi
