#!/usr/bin/env python3
"""OXA on a real desktop: Xvfb, a real window manager, real X input, and checks asked of the X server.

    desktop_test.py --oxa PATH --data DIR --wm openbox|xfwm4|metacity --size WxH --route FILE --out DIR

Starts Xvfb on a free display, the window manager, and the program on a scratch copy of the data folder
DIR, then walks the route (one step per line, format in route.txt) with xdotool: pointer moves, button
clicks and key presses, as a trainee's hand would make them. The controls are drawn inside the program's
windows and are no X windows, so the program tells where they are: with OXA_DESKTOP_PROBE set it keeps a
file listing its windows, their controls' rectangles on the screen and the input it received. What the
screen shows (mapping, stacking, frames, the window under the pointer) is asked of the X server and the
window manager, never of the program.

Every failed check is reported with the step, the window manager, the screen size, what was expected and
what the X server said; the route goes on where it can. A picture of the screen is kept after every step
in OUT/NN-step.png, and OUT/steps.tsv lists the steps with their results, pictures and the frames of the
windows each step shows (tools/desktop_screenshots.sh crops the README's pictures from them).

Exit status: 0 every check passed, 1 a check failed, 77 Xvfb, the window manager or an X tool is missing.
Only the processes this script starts are ended, by their process group, which each of them leads.
"""

import argparse
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import x11

SKIP = 77
WAIT_SECONDS = 4.0  # the longest a step waits for the windows it expects
CONTROL_SECONDS = 2.0  # the longest an action waits for its control, which the last step showed
END_SECONDS = 2.0
MAX_RESTARTS = 4  # the program is started again at most this often after the route got stuck  # the program must be gone this long after the action that ends it
# Each window manager's command and the programs it needs. Compositing is off: the pictures are of the
# screen itself, and Xvfb has no GL.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], ["openbox"]),
    "metacity": (["metacity", "--sm-disable", "--no-composite"], ["metacity"]),
    "xfwm4": (["xfwm4", "--compositor=off", "--sm-client-disable"], ["xfwm4"]),
}
# dbus-daemon: a session bus of the test's own, which xfwm4 needs ("Xfconf could not be initialized") and
# which keeps the programs from starting a bus of their own that would outlive the test.
X_TOOLS = ["Xvfb", "dbus-daemon", "xdotool", "xprop"]

# What each kind of check proves, for the report.
KINDS = {
    "mapping": "the window expected is (not) mapped and viewable",
    "stacking": "the window is above its owner and not covered by another window of the program",
    "on screen": "the window's frame lies wholly on the screen and covers nothing it must not",
    "geometry": "the program lays each window out for the place and size the X server gives it",
    "input": "the control clicked is the one under the pointer, and the program received the click",
    "modality": "a window shown modally holds every other window of the program",
    "ending": "the program ends within 2 s with exit status 0",
    "route": "the step could be taken at all",
}


class Rect:
    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = int(x), int(y), int(w), int(h)

    def __str__(self):
        return f"{self.w}x{self.h}+{self.x}+{self.y}"

    def overlap(self, other):
        w = min(self.x + self.w, other.x + other.w) - max(self.x, other.x)
        h = min(self.y + self.h, other.y + other.h) - max(self.y, other.y)
        return (w, h) if w > 0 and h > 0 else None

    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2


class Probe:
    """The program's own list of its windows, controls and the input it received."""

    def __init__(self, path):
        self.windows = {}  # name -> (Rect, X window id)
        self.controls = {}  # "window.control" -> Rect
        self.inputs = []
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except OSError:
            return
        for line in lines:
            fields = line.split(" ")
            try:
                if fields[0] == "window" and len(fields) == 7:
                    self.windows[fields[1]] = (Rect(*fields[2:6]), int(fields[6], 16))
                elif fields[0] == "control" and len(fields) == 7:
                    self.controls[fields[1] + "." + fields[2]] = Rect(*fields[3:7])
                elif fields[0] == "input":
                    self.inputs.append(" ".join(fields[1:]))
            except ValueError:
                continue


class Step:
    def __init__(self, number, name, action, checks, line, leg_start):
        self.number, self.name, self.action, self.checks, self.line = number, name, action, checks, line
        self.leg_start = leg_start  # the first step of a leg: steps after a blank line


def read_route(path):
    steps = []
    leg_start = True
    with open(path, encoding="utf-8") as f:
        for line_number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line:
                leg_start = True
                continue
            if line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 3:
                raise SystemExit(f"{path}:{line_number}: a step is 'name | action | checks'")
            checks = [c.split() for c in parts[2].split(";") if c.strip()]
            steps.append(Step(len(steps) + 1, parts[0], parts[1].split(), checks, line_number, leg_start))
            leg_start = False
    return steps


class Desktop:
    """One X server with one window manager and the program under test."""

    def __init__(self, args):
        self.args = args
        self.width, self.height = (int(v) for v in args.size.split("x"))
        self.label = f"{args.wm} {args.size}"
        self.processes = []  # (name, Popen), each the leader of its own process group
        self.oxa = None
        self.failures = []  # (step, kind, message)
        self.xids = {}  # window name -> X window id, as the probe last gave it
        self.scratch = tempfile.mkdtemp(prefix="oxa-desktop-")
        self.probe_path = os.path.join(self.scratch, "probe.txt")
        self.data = os.path.join(self.scratch, "data")
        self.env = None
        self.xd = None  # the connection to the X server
        self.quiet = False  # while the way in is taken again after a restart: no checks reported
        self.restarts = 0
        self.cache = None  # X answers while one step's checks are evaluated, when the screen stands still

    # ---- processes ----

    def start(self, name, command, env, stdout_pipe=False, **kw):
        log = open(os.path.join(self.args.out, name + ".log"), "w")
        process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE if stdout_pipe else log,
                                   stderr=log if stdout_pipe else subprocess.STDOUT, start_new_session=True, **kw)
        self.processes.append((name, process))
        return process

    def end_all(self):
        if self.xd is not None:
            self.xd.close()
        for _, process in reversed(self.processes):
            self.end_process(process)

    def start_x(self):
        read_end, write_end = os.pipe()
        command = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.args.size}x24", "-nolisten",
                   "tcp"]
        if self.args.display is not None:
            command = ["Xvfb", f":{self.args.display}", "-screen", "0", f"{self.args.size}x24", "-nolisten",
                       "tcp"]
        self.start("xvfb", command, dict(os.environ), pass_fds=(write_end,))
        os.close(write_end)
        if self.args.display is None:
            number = b""
            deadline = time.monotonic() + 10
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
            display = number.decode().strip()
        else:
            display = str(self.args.display)
        os.close(read_end)
        if not display:
            raise RuntimeError("Xvfb did not start (see xvfb.log)")
        home = os.path.join(self.scratch, "home")
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items() if k not in ("SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(DISPLAY=":" + display, HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), NO_AT_BRIDGE="1")
        self.env = env
        if not self.wait_for(lambda: self.connect(":" + display), 10):
            raise RuntimeError(f"display :{display} does not answer (see xvfb.log)")

    def start_session_bus(self):
        bus = self.start("dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=1"], self.env,
                         stdout_pipe=True)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("the D-Bus session bus did not start (see dbus.log)")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_window_manager(self):
        self.start("wm", WINDOW_MANAGERS[self.args.wm][0], self.env)
        if not self.wait_for(lambda: "window id" in (self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK") or ""),
                             15):
            raise RuntimeError(f"{self.args.wm} did not start (see wm.log)")

    def start_oxa(self):
        shutil.copytree(self.args.data, self.data)
        # The welcome screen is part of the route: no preference stored.
        first = os.path.join(self.data, "First.dat")
        if os.path.exists(first):
            os.remove(first)
        self.launch_oxa("oxa")

    def launch_oxa(self, log):
        if os.path.exists(self.probe_path):
            os.remove(self.probe_path)
        env = dict(self.env, QT_QPA_PLATFORM="xcb", OXA_DESKTOP_PROBE=self.probe_path)
        self.oxa = self.start(log, [self.args.oxa, "--data", self.data], env)

    def end_process(self, process):
        """Ends one process this script started, with the process group it leads."""
        if process.poll() is not None:
            return
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

    def restart_oxa(self, way_in):
        """Ends the stuck program and starts it again on the same data folder, then takes the way in (the
        route's first leg) without checks. True when every step of it could be taken and settled."""
        self.end_process(self.oxa)
        self.restarts += 1
        self.launch_oxa(f"oxa-{self.restarts + 1}")
        self.quiet = True
        try:
            for step in way_in:
                if not self.act(step) or not self.wait_for(lambda: self.settled(step), WAIT_SECONDS):
                    return False
            return True
        finally:
            self.quiet = False

    # ---- the X server ----

    def connect(self, display):
        try:
            self.xd = x11.Display(display)
        except RuntimeError:
            return False
        return True

    def x(self, *command):
        """The output of an X tool, or None when it fails."""
        try:
            done = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=10)
        except subprocess.TimeoutExpired:
            return None
        return done.stdout if done.returncode == 0 else None

    def window_info(self, xid):
        """Absolute geometry and map state of X window `xid`, or None when it does not exist."""
        if self.cache is not None and ("info", xid) in self.cache:
            return self.cache[("info", xid)]
        info = self.query_window_info(xid)
        if self.cache is not None:
            self.cache[("info", xid)] = info
        return info

    def query_window_info(self, xid):
        info = self.xd.window_info(xid)
        if info is None:
            return None
        return {"rect": Rect(info["x"], info["y"], info["w"], info["h"]), "map": info["map"]}

    def frame_of(self, xid):
        """The window manager's frame of client `xid`: its ancestor that is a child of the root window."""
        if self.cache is not None and ("frame", xid) in self.cache:
            return self.cache[("frame", xid)]
        frame = self.query_frame(xid)
        if self.cache is not None:
            self.cache[("frame", xid)] = frame
        return frame

    def query_frame(self, xid):
        return self.xd.frame(xid)

    def stacking(self):
        return self.xd.client_list_stacking()

    def viewable(self, name, probe):
        xid = probe.windows[name][1] if name in probe.windows else self.xids.get(name)
        if xid is None:
            return False
        info = self.window_info(xid)
        return info is not None and info["map"] == "IsViewable"

    def wait_for(self, condition, seconds):
        deadline = time.monotonic() + seconds
        while True:
            if condition():
                return True
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.1)

    def probe(self):
        probe = Probe(self.probe_path)
        for name, (_, xid) in probe.windows.items():
            self.xids[name] = xid
        return probe

    def names_of(self, xids, probe):
        by_xid = {xid: name for name, (_, xid) in probe.windows.items()}
        by_xid.update({xid: name for name, xid in self.xids.items() if xid not in by_xid})
        return ", ".join(f"{by_xid.get(xid, 'other')} {hex(xid)}" for xid in xids)

    # ---- the route ----

    def fail(self, step, kind, message):
        if self.quiet:
            return
        self.failures.append((step, kind, message))
        print(f"FAIL [{self.label}] step {step.number:02d} {step.name} [{kind}]: {message}", flush=True)

    def oxa_running(self):
        return self.oxa is not None and self.oxa.poll() is None

    def settled(self, step):
        """True when the windows the step expects are (not) viewable, as far as the X server says."""
        probe = self.probe()
        for check in step.checks:
            if check[0] == "shown" and not (check[1] in probe.windows and self.viewable(check[1], probe)):
                return False
            if check[0] == "hidden" and self.viewable(check[1], probe):
                return False
        return True

    def control(self, step, ref):
        """The control's rectangle once the program shows it, or None (reported)."""
        found = {}

        def shown():
            probe = self.probe()
            found["probe"] = probe
            return ref in probe.controls

        window = ref.split(".")[0]
        if not self.wait_for(shown, CONTROL_SECONDS):
            there = "shown" if window in found["probe"].windows else "not shown"
            self.fail(step, "route", f"cannot use {ref}: the program shows no such control (window {window} "
                                     f"is {there})")
            return None

        def placed():
            # A window the program has just moved is where the program says only once the window
            # manager has carried the move out; a click before that lands on whatever is there now.
            probe = self.probe()
            if window not in probe.windows or ref not in probe.controls:
                return False
            found["probe"] = probe
            rect, xid = probe.windows[window]
            info = self.query_window_info(xid)
            return info is not None and str(info["rect"]) == str(rect)

        if not self.wait_for(placed, CONTROL_SECONDS):
            # The program lays its window out for a place or a size the window does not have.
            rect, xid = found["probe"].windows[window]
            info = self.query_window_info(xid)
            there = info["rect"] if info is not None else "gone"
            self.fail(step, "geometry", f"{window} is {there} on the X server, but the program has it "
                                        f"at {rect}")
        return found["probe"].controls[ref]

    def point_at(self, step, ref, rect):
        """Moves the pointer to the control's centre; checks that the control's window is under it."""
        x, y = rect.centre()
        if not (0 <= x < self.width and 0 <= y < self.height):
            self.fail(step, "on screen", f"{ref} at {rect} has its centre ({x},{y}) off the "
                                         f"{self.width}x{self.height} screen")
        self.x("xdotool", "mousemove", "--sync", str(x), str(y))
        under = self.frame_of(self.xd.pointer()[2])
        probe = self.probe()
        window = ref.split(".")[0]
        if window not in probe.windows:
            return
        expected = self.frame_of(probe.windows[window][1])
        if under != expected:
            frames = {self.frame_of(xid): name for name, (_, xid) in probe.windows.items()}
            self.fail(step, "input", f"the pointer at ({x},{y}) on {ref} is over "
                                     f"{frames.get(under, 'another window')} ({hex(under)}), not over "
                                     f"{window}'s frame ({hex(expected)})")

    def click_free(self, step, window):
        """Clicks a place of `window` that shows none of its controls and no other window of the program,
        as a person brings a window forward; checks that the pointer is over that window."""
        probe = self.probe()
        if window not in probe.windows or not self.viewable(window, probe):
            self.fail(step, "route", f"cannot click {window}: the program does not show it")
            return False
        client = self.window_info(probe.windows[window][1])["rect"]
        covered = [r for ref, r in probe.controls.items() if ref.split(".")[0] == window]
        for other, (_, xid) in probe.windows.items():
            if other != window and self.viewable(other, probe):
                frame = self.window_info(self.frame_of(xid))
                if frame:
                    covered.append(frame["rect"])
        # From the bottom right, where the panel keeps the least; 4 px from any edge of what is covered.
        for y in range(min(client.y + client.h, self.height) - 5, max(client.y, 0) + 4, -3):
            for x in range(min(client.x + client.w, self.width) - 5, max(client.x, 0) + 4, -6):
                spot = Rect(x - 4, y - 4, 9, 9)
                if not any(spot.overlap(r) for r in covered):
                    self.x("xdotool", "mousemove", "--sync", str(x), str(y))
                    under = self.frame_of(self.xd.pointer()[2])
                    if under != self.frame_of(probe.windows[window][1]):
                        self.fail(step, "input", f"the pointer at ({x},{y}), a free place of {window}, is over "
                                                 f"another window ({hex(under)})")
                    self.x("xdotool", "click", "1")
                    time.sleep(0.5)  # let the window manager restack
                    return True
        self.fail(step, "route", f"{window} has no place free of its controls and the program's other windows")
        return False

    def new_inputs(self, since):
        return self.probe().inputs[since:]

    def act(self, step):
        action = step.action
        if not action or action[0] == "-":
            return True
        verb = action[0]
        if verb == "wait":
            time.sleep(float(action[1]))
            return True
        if verb in ("click", "click-blocked", "type"):
            ref = action[1]
            rect = self.control(step, ref)
            if rect is None:
                return False
            before = len(self.probe().inputs)
            self.point_at(step, ref, rect)
            self.x("xdotool", "click", "1")
            if verb == "click":
                wanted = f"{ref} click"
                received = self.wait_for(lambda: wanted in self.new_inputs(before), 3)
                if not received and not self.new_inputs(before):
                    # Nothing at all arrived: a window manager may still have been placing or focusing
                    # the window when the button went down. A trainee clicks again; so does the test,
                    # once, at the control's place as the program now gives it, and says so.
                    print(f"NOTE [{self.label}] step {step.number:02d} {step.name}: no input arrived; "
                          f"clicking {ref} once more", flush=True)
                    rect = self.control(step, ref)
                    if rect is None:
                        return False
                    self.point_at(step, ref, rect)
                    self.x("xdotool", "click", "1")
                    received = self.wait_for(lambda: wanted in self.new_inputs(before), 3)
                if not received:
                    self.fail(step, "input", f"the program received no click on {ref} (it received: "
                                             f"{self.new_inputs(before) or 'nothing'})")
            elif verb == "click-blocked":
                time.sleep(0.7)
                taken = [i for i in self.new_inputs(before) if i.startswith(ref + " ")]
                if taken:
                    self.fail(step, "modality", f"the program took input on {ref} while a window held it: "
                                                f"{taken}")
            else:
                self.x("xdotool", "type", "--delay", "20", " ".join(action[2:]))
                wanted = f"{ref} change"
                if not self.wait_for(lambda: wanted in self.new_inputs(before), 3):
                    self.fail(step, "input", f"the program received no typing in {ref} (it received: "
                                             f"{self.new_inputs(before) or 'nothing'})")
            return True
        if verb == "click-free":
            return self.click_free(step, action[1])
        if verb == "key":
            window, key = action[1], action[2]
            probe = self.probe()
            if window not in probe.windows:
                self.fail(step, "route", f"cannot press {key} on {window}: the program does not show it")
                return False
            client = self.window_info(probe.windows[window][1])
            frame = self.window_info(self.frame_of(probe.windows[window][1]))
            if client is None or frame is None:
                self.fail(step, "route", f"cannot press {key} on {window}: the X server knows no such window")
                return False
            # The title bar focuses the window without touching its contents.
            title = client["rect"].y - frame["rect"].y
            x = frame["rect"].x + frame["rect"].w // 2
            y = frame["rect"].y + title // 2 if title > 4 else client["rect"].y + 2
            before = len(probe.inputs)
            self.x("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
            time.sleep(0.2)
            self.x("xdotool", "key", key)
            if not self.wait_for(lambda: any(i.startswith(f"{window} key") for i in self.new_inputs(before)), 3):
                self.fail(step, "input", f"the program received no key on {window} after {key} (it received: "
                                         f"{self.new_inputs(before) or 'nothing'})")
            return True
        raise SystemExit(f"route line {step.line}: unknown action {verb}")

    def check(self, step):
        """Evaluates the step's checks against the X server; returns "name=frame" of each shown window."""
        self.cache = {}
        try:
            return self.evaluate(step)
        finally:
            self.cache = None

    def evaluate(self, step):
        probe = self.probe()
        stack = self.stacking()
        frames = []  # "name=geometry" of each shown window

        def frame_rect(name):
            if name not in probe.windows:
                return None
            info = self.window_info(self.frame_of(probe.windows[name][1]))
            return info["rect"] if info else None

        def above(name):
            """The program's viewable windows above `name` in the stacking order."""
            xid = probe.windows[name][1]
            if xid not in stack:
                return []
            return [other for other, (_, oxid) in probe.windows.items()
                    if other != name and oxid in stack and stack.index(oxid) > stack.index(xid)
                    and self.viewable(other, probe) and probe.windows[other][0].w > 1]

        for check in step.checks:
            kind = check[0]
            if kind == "shown":
                name = check[1]
                if name not in probe.windows:
                    self.fail(step, "mapping", f"{name} is not shown: the program's visible windows are "
                                               f"{', '.join(probe.windows) or 'none'}")
                    continue
                xid = probe.windows[name][1]
                info = self.window_info(xid)
                if info is None or info["map"] != "IsViewable":
                    state = info["map"] if info else "no such window"
                    self.fail(step, "mapping", f"{name} ({hex(xid)}) is not viewable: the X server says {state}")
                    continue
                frame = frame_rect(name) or info["rect"]
                frames.append(f"{name}={frame}")
                off = (max(0, -frame.x), max(0, -frame.y), max(0, frame.x + frame.w - self.width),
                       max(0, frame.y + frame.h - self.height))
                if any(off):
                    self.fail(step, "on screen", f"{name}'s frame {frame} (window {info['rect']}) leaves the "
                                                 f"{self.width}x{self.height} screen by {off[0]} px left, "
                                                 f"{off[1]} top, {off[2]} right, {off[3]} bottom")
                rest = check[2:]
                if "over" in rest:
                    owner = rest[rest.index("over") + 1]
                    if owner not in probe.windows or not self.viewable(owner, probe):
                        self.fail(step, "stacking", f"{name} should be over {owner}, which is not shown")
                    elif xid not in stack:
                        self.fail(step, "stacking", f"{name} ({hex(xid)}) is not in _NET_CLIENT_LIST_STACKING "
                                                    f"({self.names_of(stack, probe)})")
                    elif stack.index(xid) < stack.index(probe.windows[owner][1]):
                        self.fail(step, "stacking", f"{name} is below {owner} in _NET_CLIENT_LIST_STACKING "
                                                    f"(bottom first: {self.names_of(stack, probe)})")
                if "top" in rest:
                    for other in above(name):
                        other_frame = frame_rect(other)
                        overlap = other_frame and other_frame.overlap(frame)
                        if overlap:
                            self.fail(step, "stacking", f"{other} ({other_frame}) lies above {name} ({frame}) "
                                                        f"and covers {overlap[0]}x{overlap[1]} px of it")
            elif kind == "hidden":
                if self.viewable(check[1], probe):
                    self.fail(step, "mapping", f"{check[1]} is still viewable (the X server says IsViewable)")
            elif kind == "apart":
                a, b = frame_rect(check[1]), frame_rect(check[2])
                if a and b and a.overlap(b):
                    w, h = a.overlap(b)
                    self.fail(step, "on screen", f"{check[1]} ({a}) covers {w}x{h} px of {check[2]} ({b})")
            elif kind == "clear":
                ref = check[1]
                window = ref.split(".")[0]
                rect = probe.controls.get(ref)
                if rect is None or window not in probe.windows:
                    self.fail(step, "mapping", f"{ref} is not shown")
                    continue
                for other in above(window):
                    other_frame = frame_rect(other)
                    overlap = other_frame and other_frame.overlap(rect)
                    if overlap:
                        self.fail(step, "on screen", f"{other} ({other_frame}) covers {overlap[0]}x{overlap[1]}"
                                                     f" px of {ref} ({rect})")
            elif kind == "slot":
                text = read_slot_description(os.path.join(self.data, f"IC{check[1]}.dat"))
                if (text == "EMPTY") != (check[2] == "empty"):
                    self.fail(step, "modality", f"custom IC slot {check[1]} should be {check[2]}; record 1 of "
                                                f"its file reads {text!r}")
            elif kind == "ends":
                pass  # checked right after the action
            else:
                raise SystemExit(f"route line {step.line}: unknown check {kind}")
        return " ".join(frames)

    def capture(self, step):
        path = os.path.join(self.args.out, f"{step.number:02d}-{step.name}.png")
        self.xd.capture(path, self.width, self.height)
        return path

    def available(self, step):
        """True when the step's action can be taken now: the control or window it uses is shown."""
        action = step.action
        if not action or action[0] in ("-", "wait"):
            return True
        probe = self.probe()
        if action[0] == "key":
            return action[1] in probe.windows
        return action[1] in probe.controls

    def run_step(self, step, steps_file):
        """Takes the step; returns "ok", "FAIL", or "blocked" when its action could not be taken."""
        failed_before = len(self.failures)
        ends = any(c[0] == "ends" for c in step.checks)
        taken = self.act(step)
        frame = None
        if not taken:
            result = "blocked"
        elif ends:
            if not self.wait_for(lambda: not self.oxa_running(), END_SECONDS):
                self.fail(step, "ending", f"oxa is still running {END_SECONDS:.0f} s after "
                                          f"{' '.join(step.action)}")
            elif self.oxa.returncode != 0:
                self.fail(step, "ending", f"oxa ended with exit status {self.oxa.returncode}, not 0")
        else:
            self.wait_for(lambda: self.settled(step), WAIT_SECONDS)
            time.sleep(0.3)  # let the window manager finish placing and stacking
            frame = self.check(step)
        picture = self.capture(step)
        if taken:
            result = "ok" if len(self.failures) == failed_before else "FAIL"
        if result == "ok":
            print(f"ok   [{self.label}] step {step.number:02d} {step.name}", flush=True)
        steps_file.write(f"{step.number:02d}\t{step.name}\t{result}\t{os.path.basename(picture)}\t"
                         f"{frame or '-'}\n")
        steps_file.flush()
        return result

    def run(self, steps):
        """Walks the route; returns the steps passed and the steps not taken."""
        self.start_x()
        self.start_session_bus()
        self.start_window_manager()
        self.start_oxa()
        passed, skipped = [], []
        # The way in: the route's first leg, which ends at the main menu.
        leg_starts = [k for k, s in enumerate(steps) if s.leg_start]
        way_in = steps[:leg_starts[1]] if len(leg_starts) > 1 else []
        with open(os.path.join(self.args.out, "steps.tsv"), "w") as steps_file:
            i = 0
            while i < len(steps):
                step = steps[i]
                if not self.oxa_running() and not any(c[0] == "ends" for c in step.checks):
                    status = self.oxa.returncode if self.oxa else "never started"
                    self.fail(step, "route", f"oxa is no longer running (exit status {status}); the route "
                                             f"stops here")
                    skipped += steps[i + 1:]
                    break
                result = self.run_step(step, steps_file)
                if result == "ok":
                    passed.append(step)
                i += 1
                if result == "blocked":
                    # Stuck: the route goes on with the first later leg that the screen offers, after
                    # starting the program again and taking the way in to the main menu when it can.
                    if way_in and i > len(way_in) and self.restarts < MAX_RESTARTS and i < len(steps):
                        if self.restart_oxa(way_in):
                            print(f"--   [{self.label}] oxa started again after step {step.number:02d} "
                                  f"{step.name}, to go on with the next leg", flush=True)
                        else:
                            print(f"--   [{self.label}] oxa started again after step {step.number:02d} "
                                  f"{step.name}, but the way in to the main menu cannot be taken", flush=True)
                            self.restarts = MAX_RESTARTS
                    j = i
                    while j < len(steps) and not (steps[j].leg_start and self.available(steps[j])):
                        j += 1
                    skipped += steps[i:j]
                    for s in steps[i:j]:
                        print(f"--   [{self.label}] step {s.number:02d} {s.name}: not taken, the route cannot "
                              f"reach it", flush=True)
                    i = j
        return passed, skipped


def read_slot_description(path):
    """Record 1 of a custom IC slot file: a 16-bit little-endian length, then the text."""
    try:
        with open(path, "rb") as f:
            head = f.read(128)
    except OSError as e:
        return f"unreadable: {e.strerror}"
    if len(head) < 2:
        return ""
    length = min(int.from_bytes(head[:2], "little"), len(head) - 2)
    return head[2:2 + length].decode("cp1252", errors="replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--oxa", required=True)
    parser.add_argument("--data", required=True, help="the data folder beside the built program")
    parser.add_argument("--wm", required=True, choices=sorted(WINDOW_MANAGERS))
    parser.add_argument("--size", required=True, help="screen size WxH")
    parser.add_argument("--route", required=True)
    parser.add_argument("--out", required=True, help="folder for the pictures and logs")
    parser.add_argument("--display", type=int, help="display number; default: one Xvfb finds free")
    args = parser.parse_args()

    if not re.fullmatch(r"\d+x\d+", args.size):
        parser.error("--size must be WxH")
    missing = [tool for tool in X_TOOLS + WINDOW_MANAGERS[args.wm][1] if shutil.which(tool) is None]
    if ctypes.util.find_library("X11") is None:
        missing.append("libX11")
    if missing:
        print(f"SKIP: {', '.join(missing)} not installed; the desktop test needs xvfb, {args.wm}, dbus-x11, "
              f"xdotool and x11-utils")
        return SKIP
    steps = read_route(args.route)
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)

    desktop = Desktop(args)
    passed, skipped = [], []
    try:
        passed, skipped = desktop.run(steps)
    except RuntimeError as e:
        print(f"FAIL [{desktop.label}]: {e}")
        desktop.failures.append((None, "route", str(e)))
    finally:
        desktop.end_all()
        shutil.rmtree(desktop.scratch, ignore_errors=True)

    # The summary: the steps passed, and the failed checks by what they prove.
    lines = [f"desktop test, {desktop.label}: {len(passed)} of {len(steps)} steps passed: "
             f"{', '.join(s.name for s in passed) or 'none'}"]
    if skipped:
        lines.append(f"  {len(skipped)} step(s) not taken, the route could not reach them: "
                     f"{', '.join(s.name for s in skipped)}")
    kinds = {}
    for step, kind, message in desktop.failures:
        kinds.setdefault(kind, []).append(step.name if step else "-")
    for kind, names in sorted(kinds.items()):
        lines.append(f"  {len(names)} failed {kind} check(s) ({KINDS[kind]}): {', '.join(names)}")
    lines.append(f"  pictures and logs in {args.out}")
    print("\n".join(lines))
    with open(os.path.join(args.out, "report.txt"), "w") as f:
        for step, kind, message in desktop.failures:
            where = f"step {step.number:02d} {step.name}" if step else "start"
            f.write(f"FAIL [{desktop.label}] {where} [{kind}]: {message}\n")
        f.write("\n".join(lines) + "\n")
    return 0 if not desktop.failures and not skipped else 1


if __name__ == "__main__":
    sys.exit(main())
