#!/usr/bin/env python3
"""Writes docs/lesson_timings.md: when each page of each lesson comes up for a trainee who follows it.

Runs the lessons test (tests/lessons_test.cpp), which plays the scripts of tests/lessons and prints a
"lesson-timing <script> <page> <tick> <seconds>" line for every page as it comes up, and turns those lines
into a summary table and one table a lesson.

Usage: tools/lesson_timings.py [BUILD_DIR] [OUTPUT]   (defaults: build, docs/lesson_timings.md)
"""
import subprocess
import sys
from pathlib import Path

# The scripts in the order of the menus, with the captions of their buttons.
LESSONS = [
    ("introduction", "INTRODUCTION"),
    ("criticality", "REACTOR CRITICALITY"),
    ("heatup", "REACTOR HEATUP"),
    ("turbine_startup", "TURBINE STARTUP"),
    ("core_flow", "RAISING CORE FLOW"),
    ("full_power", "100 PERCENT POWER"),
    ("demo_manual_scram", "REACTOR MANUAL SCRAM"),
    ("demo_high_pressure", "REACTOR VESSEL HIGH PRESSURE SCRAM"),
    ("demo_low_level", "REACTOR VESSEL LOW WATER LEVEL SCRAM"),
    ("demo_irm_upscale", "INTERMEDIATE RANGE MONITOR UPSCALE SCRAM"),
    ("demo_feed_pump_trip", "REACTOR FEED PUMP TRIP"),
    ("demo_turbine_trip", "TURBINE GENERATOR TRIP"),
    ("demo_msiv_closure", "MAIN STEAM ISOLATION VALVE CLOSURE"),
    ("demo_small_steamline_break", "SMALL STEAMLINE BREAK INSIDE PRIMARY CONTAINMENT"),
    ("demo_stuck_open_relief_valve", "SCRAM AND STUCK OPEN SAFETY RELIEF VALVE"),
    ("demo_design_basis_loca", "DESIGN BASIS LOSS OF COOLANT ACCIDENT"),
]


def minutes(seconds: float) -> str:
    whole = int(round(seconds))
    return f"{whole // 60}:{whole % 60:02d}"


def main() -> int:
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    output = Path(sys.argv[2] if len(sys.argv) > 2 else "docs/lesson_timings.md")
    run = subprocess.run([str(build / "tests" / "oxa_tests"), "--gtest_filter=Lessons/*"],
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        sys.stderr.write("the lessons test failed: no timings written\n")
        return 1

    pages = {}  # script -> [(page, tick, seconds)]
    for line in run.stdout.splitlines():
        words = line.split()
        if len(words) == 5 and words[0] == "lesson-timing":
            pages.setdefault(words[1], []).append((int(words[2]), int(words[3]), float(words[4])))
    missing = [name for name, _ in LESSONS if name not in pages]
    if missing:
        sys.stderr.write("no timings for: " + ", ".join(missing) + "\n")
        return 1

    out = [
        "# Lesson timings",
        "",
        "When each page comes up for a trainee who follows the pages as the scripts of `tests/lessons` do:",
        "about ten seconds to read a page, rods a notch at a time with time to watch the period, panel",
        "buttons about once a second. Ticks count from the lesson's start (the menus take no time); the",
        "time is simulated time at normal speed, which also runs through the turbine run-up and",
        "synchronisation and the rod motions, where no tick completes. Written by `tools/lesson_timings.py`",
        "from the output of the lessons test.",
        "",
        "| Lesson | Last page | Tick | Time (min:s) |",
        "|---|---|---|---|",
    ]
    for name, caption in LESSONS:
        page, tick, seconds = pages[name][-1]
        out.append(f"| {caption} | {page} | {tick} | {minutes(seconds)} |")
    for name, caption in LESSONS:
        out += ["", f"## {caption}", "", f"Script `tests/lessons/{name}.txt`.", "",
                "| Page | Tick | Time (min:s) |", "|---|---|---|"]
        out += [f"| {page} | {tick} | {minutes(seconds)} |" for page, tick, seconds in pages[name]]
    output.write_text("\n".join(out) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
