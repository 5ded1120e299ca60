#!/usr/bin/env python3
"""Write help/oxa.qhp, the Qt Help project of the OXA help pages.

The contents tree and the index keywords live here as data; the titles come
from the pages themselves (<title>), so the contents always read like the pages.
Run it after adding or renaming a page, then check with check_help.py.
"""

import html
import pathlib
import re

HELP_DIR = pathlib.Path(__file__).resolve().parent.parent

# Contents: (group title, [pages or sub-groups]). A page is a file name; a
# sub-group is a (title, [pages]) pair. Default.htm is the root of the tree.
CONTENTS = [
    ("Getting help", ["Ways To get Help.htm"]),
    ("The panel", [
        ("Reactor, vessel and feedwater", [
            "Label Pressure.htm", "Label Temperature.htm", "Label Level.htm", "Label Level Setpoint.htm",
            "Button Level Control.htm", "Label Steam Flow.htm", "Label Feed Flow.htm", "Label Feed Pumps.htm",
            "Button Feed Pump Control.htm", "Button MSIV Control.htm"]),
        ("Nuclear instruments", [
            "Label SRM.htm", "Label Period.htm", "Label Detector Position.htm", "Button SRM Detector Control.htm",
            "Label IRM.htm", "Label IRM Range.htm", "Button Range Switch.htm", "Label APRM.htm"]),
        ("Rods", [
            "Label Rod Selected.htm", "Label Rod Position.htm", "Label Group Num.htm", "Button Rod Select.htm",
            "Button Rod Out.htm", "Button Rod In.htm", "Rod Pattern.htm"]),
        ("Recirculation", ["Label Core Flow.htm", "Label Recirc Speed.htm", "Button Recirc Speed Control.htm"]),
        ("Turbine generator", [
            "Label Speed Load.htm", "Label Load Setpoint.htm", "Label Bypass Position.htm", "Button Rate Control.htm",
            "Button Terminal Speed Control.htm", "Button Governor Control.htm", "Button Load Set Control.htm",
            "Button Breaker Control.htm", "Label Gen Synch.htm", "Label Gen Volts.htm", "Label Gen Freq.htm"]),
        ("Protection and alarms", [
            "Alarm Display.htm", "Button Manual Scram.htm", "Button Mode Switch.htm", "Button ECCS.htm"]),
        ("Run, time and score", ["Label IC Name.htm", "Label Score.htm", "Button Exit Simulation.htm"]),
    ]),
    ("Systems and concepts", [
        ("Reactor vessel", ["Reactor Vessel.htm", "Level.htm", "Feed Pumps.htm", "MSIV.htm"]),
        ("Neutron monitoring", ["SRM.htm", "IRM.htm", "APRM.htm"]),
        ("Reactor physics", [
            "Critical Reactor.htm", "Period.htm", "Temperature Effect.htm", "Heatup Rate.htm", "Hover.htm"]),
        ("Control rods", ["CRD Controls.htm", "RSCS.htm", "Checkoff.htm"]),
        ("Recirculation and power", [
            "Recirculation System.htm", "Core Flow.htm", "Recirc Speed.htm", "Core Flow Effect.htm",
            "Operating Map.htm"]),
        ("Protection", ["Mode Switch.htm", "Scram.htm", "ECCS.htm"]),
    ]),
    ("Lessons", [
        "Tutorial.htm", "Startup Criticality.htm", "Startup Heatup.htm", "Startup Turbine Startup.htm",
        "Transients.htm", "Accidents.htm"]),
    ("Menus", ["IC.htm", "Custom.htm", "Trends and Debrief.htm"]),
    ("Instructor", ["Instructor Station.htm", "Malfunctions.htm"]),
    ("Certification", [
        "Certification.htm", "Button Simulator Exam.htm", "Button Written Exam.htm",
        "Label Certification Status.htm", "Label Simulator Exam Score.htm", "Label Written Exam Score.htm",
        "Label Overall Exam Score.htm"]),
]

# Index keywords per page.
KEYWORDS = {
    "Default.htm": ["contents", "help, contents", "OXA help", "OXA Help System"],
    "Ways To get Help.htm": ["help, ways to get", "right-click help", "MORE INFO", "Help menu", "documents",
                             "user manual"],
    "Label Pressure.htm": ["RPV PRESS", "pressure, reactor vessel", "psig", "high pressure, set points",
                           "1070 psig"],
    "Label Temperature.htm": ["RPV TEMP", "temperature, reactor coolant", "deg F", "saturation temperature"],
    "Label Level.htm": ["RPV LEVEL", "level indicator", "level bar", "inches (level)"],
    "Label Level Setpoint.htm": ["LEVEL SETPOINT", "set point, level", "feedwater level control",
                                 "three-element control"],
    "Button Level Control.htm": ["LEVEL SETPOINT RAISE", "LEVEL SETPOINT LOWER", "level set point, changing",
                                 "LEVEL CONTROL frame"],
    "Label Steam Flow.htm": ["STEAMFLOW", "steam flow", "MLB/HR", "Mlb/hr, steam"],
    "Label Feed Flow.htm": ["FEED FLOW", "feedwater flow", "Mlb/hr, feedwater", "8.1 (one feed pump)"],
    "Label Feed Pumps.htm": ["FEED PUMPS indicator", "feed pumps running", "pumps, feed (number running)"],
    "Button Feed Pump Control.htm": ["FEED PUMPS START", "FEED PUMPS STOP", "feed pump, starting",
                                     "feed pump trip"],
    "Button MSIV Control.htm": ["MSIV OPEN", "MSIV CLOSE", "main steam isolation valves, operating",
                                "isolation valves, buttons"],
    "Label SRM.htm": ["SRM indicator", "CPS", "counts per second", "count rate"],
    "Label Period.htm": ["PERIOD", "SEC (period)", "*****", "period indicator"],
    "Label Detector Position.htm": ["% W/D", "SRM detector position", "detector position", "withdrawn, SRM"],
    "Button SRM Detector Control.htm": ["SRM DETECTOR OUT", "SRM DETECTOR IN", "detector drive",
                                        "SRM detector, withdrawing"],
    "Label IRM.htm": ["IRM indicator", "IRM reading", "scale, 0 to 40", "scale, 0 to 125"],
    "Label IRM Range.htm": ["IRM RANGE", "RANGE (IRM)", "range, IRM", "IRM ranges, table"],
    "Button Range Switch.htm": ["IRM UP", "IRM DOWN", "range switch", "ranging the IRMs"],
    "Label APRM.htm": ["APRM indicator", "power, percent", "reactor power reading", "APRM bar"],
    "Label Rod Selected.htm": ["SELECTED ROD", "rod coordinates", "rod identifier", "02-19"],
    "Label Rod Position.htm": ["POSITION (rod)", "notch", "rod position", "00 to 48"],
    "Label Group Num.htm": ["ROD GROUP", "group, rod", "rod group number", "withdraw limit"],
    "Button Rod Select.htm": ["ROD SELECT", "Control Rod Select Panel", "NEXT ROD WITHDRAW", "NEXT ROD INSERT",
                              "CANCEL SELECT", "SELECT ERROR", "selection error"],
    "Button Rod Out.htm": ["OUT (rod)", "rod withdrawal", "withdrawing a rod", "continuous withdrawal",
                           "notch worth"],
    "Button Rod In.htm": ["IN (rod)", "rod insertion", "inserting a rod", "ROD INSERTION BLOCK",
                          "insert limit"],
    "Rod Pattern.htm": ["ROD PATTERN", "rod pattern report", "Control Rod Pattern",
                        "OD-7 CONTROL ROD NOTCH POSITIONS"],
    "Label Core Flow.htm": ["CORE FLOW indicator", "core flow reading", "flow, core (reading)"],
    "Label Recirc Speed.htm": ["PUMP SPEED", "recirculation pump speed reading", "speed, recirculation pump"],
    "Button Recirc Speed Control.htm": ["RECIRCULATION CONTROL", "recirculation RAISE", "recirculation LOWER",
                                        "RECIRC MODE LOW FEED FLOW INTERLOCK"],
    "Label Speed Load.htm": ["SPEED / LOAD", "turbine speed", "generator load", "MWE", "RPM",
                             "turning gear"],
    "Label Load Setpoint.htm": ["GOV / LOAD SET", "load set", "load limit", "governor"],
    "Label Bypass Position.htm": ["BYPASS VALVES", "bypass valves", "turbine bypass", "BYPASS VALVE OPEN",
                                  "bypass capacity"],
    "Button Rate Control.htm": ["RUNUP RATE", "FAST", "SLOW", "run-up rate", "BYPASS VALVE OPENING INSUFFICIENT"],
    "Button Terminal Speed Control.htm": ["TERM SPEED", "900 RPM", "1800 RPM", "turbine run-up",
                                          "TURBINE SPEED INCREASING"],
    "Button Governor Control.htm": ["governor, speed trim", "speed RAISE and LOWER", "synchronising, speed",
                                    "TURBINE OVERSPEED TRIP"],
    "Button Load Set Control.htm": ["load set RAISE", "load set LOWER", "loading the generator",
                                    "GENERATOR REVERSE POWER TRIP"],
    "Button Breaker Control.htm": ["GEN BKR", "generator breaker", "breaker CLOSE", "breaker OPEN",
                                   "GENERATOR SYNCH'D OUT OF PHASE", "load rejection"],
    "Label Gen Synch.htm": ["GEN SYNCH", "synchroscope", "phase angle", "in phase"],
    "Label Gen Volts.htm": ["GEN VOLTS", "generator voltage", "KV"],
    "Label Gen Freq.htm": ["GEN FREQ", "generator frequency", "HZ", "60 Hz"],
    "Alarm Display.htm": ["ALARM MESSAGE DISPLAY", "alarm list", "alarms, list of", "annunciator",
                          "CONTROL ROD WITHDRAWL BLOCK"],
    "Button Manual Scram.htm": ["MANUAL SCRAM", "scram, manual", "REACTOR MANUAL SCRAM"],
    "Button Mode Switch.htm": ["REACTOR MODE", "RUN", "STARTUP", "SHUTDOWN", "REACTOR SHUTDOWN MODE SCRAM"],
    "Button ECCS.htm": ["ECCS button", "EMERGENCY CORE COOLING SYSTEMS window", "CLOSE PANEL",
                        "SMALL STEAMLINE BREAK", "STUCK OPEN RELIEF VALVE", "LARGE BREAK (DBA)"],
    "Label IC Name.htm": ["INITIALIZATION CONDITION", "IC name", "CUSTOM IC #"],
    "Label Score.htm": ["SCORE", "points, objective", "penalties", "TIME IN OBJECTIVE",
                        "ALL OBJECIVE POINTS LOST"],
    "Button Exit Simulation.htm": ["EXIT SIMULATOR", "EXIT OBJECTIVE", "EXIT TUTORIAL", "quitting a run"],
    "Reactor Vessel.htm": ["reactor vessel", "RPV", "pressure vessel", "saturation", "steam separators"],
    "Level.htm": ["level, water", "water level", "low level scram", "REACTOR LOW WATER LEVEL",
                  "REACTOR HIGH HIGH WATER LEVEL", "shrink and swell"],
    "Feed Pumps.htm": ["feedwater", "feed pumps", "reactor feed pumps", "condensate",
                       "REACTOR LOW LEVEL RECIRC RUNBACK"],
    "MSIV.htm": ["MSIV", "main steam isolation valves", "isolation", "MSIV CLOSURE SCRAM",
                 "LOW STEAMLINE PRESSURE MSIV ISOL"],
    "SRM.htm": ["SRM", "source range monitor", "SRM UPSCALE", "SRM DOWNSCALE", "SRM DETECTOR NOT FULL IN"],
    "IRM.htm": ["IRM", "intermediate range monitor", "IRM UPSCALE ALARM", "IRM UPSCALE SCRAM", "IRM DOWNSCALE"],
    "APRM.htm": ["APRM", "average power range monitor", "LPRM", "flow-biased trips", "APRM UPSCALE SCRAM",
                 "APRM DOWNSCALE"],
    "Critical Reactor.htm": ["critical", "criticality", "subcritical multiplication", "1/M", "approach to criticality"],
    "Period.htm": ["period", "reactor period", "doubling time", "-80 seconds", "stable period"],
    "Temperature Effect.htm": ["moderator temperature coefficient", "temperature feedback", "Doppler",
                               "feedback, reactivity", "voids"],
    "Heatup Rate.htm": ["heat-up rate", "heatup", "deg F per hour", "100 deg F per hour", "point of adding heat"],
    "Hover.htm": ["hovering", "holding power steady", "steady power", "power, holding"],
    "CRD Controls.htm": ["control rod drives", "CRD", "rod control", "ROD CONTROL frame", "notch, definition"],
    "RSCS.htm": ["rod sequence control", "RSCS", "rod worth minimizer", "RWM", "withdrawal sequence",
                 "WITHDRAW PAST LIMIT", "INSERT PAST LIMIT"],
    "Checkoff.htm": ["checkoff sheet", "rod sequence checkoff sheet", "Rod Sequence.pdf", "sequence sheet"],
    "Recirculation System.htm": ["recirculation system", "recirculation pumps", "jet pumps", "runback",
                                 "RECIRC PUMP TRIP", "natural circulation"],
    "Core Flow.htm": ["core flow", "minimum flow line", "flow, core", "RECIRC PUMP HIGH SPEED LIMIT"],
    "Recirc Speed.htm": ["recirculation pump speed", "pump speed", "minimum pump speed",
                         "low feed flow interlock"],
    "Core Flow Effect.htm": ["core flow, effect on power", "flow control of power", "void feedback",
                             "rod line"],
    "Operating Map.htm": ["operating map", "power-to-flow map", "Map.pdf", "flow-biased rod block line",
                          "instability region"],
    "Mode Switch.htm": ["mode switch", "reactor mode switch", "RUN mode", "STARTUP mode", "SHUTDOWN mode"],
    "Scram.htm": ["scram", "reactor scram", "scram signals", "reactor protection", "trip set points"],
    "ECCS.htm": ["ECCS", "emergency core cooling", "HPCI", "RCIC", "LPCI", "core spray",
                 "safety relief valves", "SRV"],
    "Tutorial.htm": ["tutorial", "lessons", "OXA TUTORIAL", "NEXT and BACK", "tutorial menu"],
    "Startup Criticality.htm": ["REACTOR CRITICALITY lesson", "start-up, criticality", "lesson 2",
                                "objective 1"],
    "Startup Heatup.htm": ["REACTOR HEATUP lesson", "start-up, heat-up", "lesson 3", "objective 2"],
    "Startup Turbine Startup.htm": ["TURBINE STARTUP lesson", "start-up, turbine", "lesson 4", "objective 3",
                                    "synchronising"],
    "Transients.htm": ["transients", "demonstrations, transients", "turbine trip", "feed pump trip, demonstration",
                       "MSIV closure, demonstration"],
    "Accidents.htm": ["accidents", "loss of coolant accident", "LOCA", "design basis accident", "DBA",
                      "small steam line break", "stuck-open relief valve"],
    "IC.htm": ["initial conditions", "IC", "SOURCE RANGE", "INTERMEDIATE RANGE", "20 PERCENT POWER",
               "100 PERCENT POWER", "main menu"],
    "Instructor Station.htm": ["instructor station", "OXA INSTRUCTOR STATION", "Ctrl+I", "--instructor",
                               "backtrack", "going back in time", "session, saving", ".oxs session file",
                               "replaying a session", "event log", "exercise scripts", "freeze and speed"],
    "Malfunctions.htm": ["malfunctions", "malfunction library", "failures, inserted", "instrument failures",
                         "malfunction triggers", "clearing a malfunction", "ATWS", "FW03",
                         "feedwater controller failure", "generator breaker trip, malfunction"],
    "Trends and Debrief.htm": ["trend window", "trends", "pens", "power-to-flow map, live", "operating point",
                               "debrief report", "CSV export", "Ctrl+T", "Ctrl+M"],
    "Custom.htm": ["custom IC", "Save As New IC", "CUSTOM IC SELECTION", "snapshot", "LOAD IC", "DELETE IC"],
    "Certification.htm": ["certification", "STUDENT LOGIN", "REGISTER", "REACTOR OPERATOR CERTIFICATION",
                          "CLEAR ALL EXAM DATA"],
    "Button Simulator Exam.htm": ["simulator examination", "objectives", "TAKE EXAM (simulator)",
                                  "EXIT CERTIFICATION", "bonus points", "400 points"],
    "Button Written Exam.htm": ["written examination", "TAKE EXAM (written)", "LOCK-IN ANSWERS", "question bank"],
    "Label Certification Status.htm": ["CURRENT STATUS", "CERTIFIED REACTOR OPERATOR",
                                       "CERTIFIED SENIOR REACTOR OPERATOR", "STUDENT (status)"],
    "Label Simulator Exam Score.htm": ["SIMULATOR EXAM score", "NOT TAKEN", "NOT COMPLETED",
                                       "score, simulator examination"],
    "Label Written Exam Score.htm": ["WRITTEN EXAM score", "score, written examination",
                                     "written score, saved"],
    "Label Overall Exam Score.htm": ["OVERALL SCORE", "INCOMPLETE", "average score"],
}


def page_title(page):
    text = (HELP_DIR / "html" / page).read_text("utf-8")
    return html.unescape(re.search(r"<title>([^<]*)</title>", text).group(1))


def attr(value):
    return html.escape(value, quote=True)


def toc_lines(items, indent):
    lines = []
    for item in items:
        if isinstance(item, str):
            lines.append(f'{indent}<section title="{attr(page_title(item))}" ref="html/{attr(item)}"/>')
        else:
            title, children = item
            lines.append(f'{indent}<section title="{attr(title)}">')
            lines += toc_lines(children, indent + "  ")
            lines.append(f"{indent}</section>")
    return lines


def main():
    pages = [line.strip() for line in (HELP_DIR / "tools" / "topics.txt").read_text("utf-8").splitlines()
             if line.strip() and not line.startswith("#")]
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Written by tools/make_qhp.py; edit the data there and run it again. -->",
           '<QtHelpProject version="1.0">',
           "  <namespace>org.oxa.simulator</namespace>",
           "  <virtualFolder>html</virtualFolder>",
           "  <filterSection>",
           "    <toc>",
           f'      <section title="{attr(page_title("Default.htm"))}" ref="html/Default.htm">']
    out += toc_lines(CONTENTS, "        ")
    out += ["      </section>", "    </toc>", "    <keywords>"]
    for page in pages:
        for word in KEYWORDS.get(page, []):
            out.append(f'      <keyword name="{attr(word)}" ref="html/{attr(page)}"/>')
    out += ["    </keywords>", "    <files>", "      <file>html/oxa.css</file>"]
    out += [f"      <file>html/{html.escape(page, quote=False)}</file>" for page in pages]
    out += ["    </files>", "  </filterSection>", "</QtHelpProject>", ""]
    (HELP_DIR / "oxa.qhp").write_text("\n".join(out), "utf-8")


if __name__ == "__main__":
    main()
