#!/usr/bin/env python3
"""Checks the tutorial step pages in a Data folder.

Every page the tutorial engine can show must exist, start with the header lines of
content/templates/page.rtf, use only the plain RTF of that template, have balanced braces and fit the
pop-up's text box (at most 90 words of visible text). Below the header a page has a bold navy title in
capitals. A page whose pop-up shows NEXT ends with an italic line that says to press NEXT, and no page
names a pop-up button (NEXT, BACK, MORE INFO) that is hidden on it. Blank.rtf, the empty page, has no
visible text.

Usage: check_pages.py DATA_DIR [--template PAGE_RTF]

Prints one line per problem, "file: problem", and exits 1 if there is any; prints nothing and exits 0
otherwise.
"""
import argparse
import pathlib
import re
import sys

# The step pages and the pop-up buttons each one shows: N = NEXT, B = BACK, M = MORE INFO, - = none.
# A range a-b covers every code from a to b.
STEP_TABLE = """
101 NM        102-108 NBM   109-110 NB    111 BM        112 N         113-114 NB    115 B
116 N         117 NBM       118 -         119 NM        120-121 -     122 N         123 B
124 N         125-126 NB    127 -         128 N         129 NM        130-131 -     132 NM
133-139 -
201 N         202-205 NBM   206-207 M     208-211 -     212 M         213-215 -
301 N         302 NB        303-304 NBM   305 NB        306-307 NBM   308-309 -     310 N
311 NBM       312-314 -     315 N         316 M         317 NM        318-319 M     320 NM
321-323 -     324 N         325-326 -
401 N         402 NB        403-405 NBM   406 NB        407-408 NBM   409 B         410-412 -
413 N         414 -
501 N         502-503 NBM   504 M         505 -         506 M         507 -         508 N
509-511 -
603-613 M     614 -         615-616 M     619-624 M
901 N         902 NB        903 NBM       904-905 NB    906 B
666 M         777 -
"""

BLANK_PAGE = "Blank.rtf"
MAX_WORDS = 90
HEADER_LINES = 4

# Control words of the template, with their parameter; \red, \green and \blue take a value 0..255.
ALLOWED_WORDS = {
    "rtf1", "ansi", "ansicpg1252", "deff0", "fonttbl", "f0", "fswiss", "fcharset0", "colortbl",
    "viewkind4", "uc1", "pard", "sa100", "fs20", "fs22", "cf1", "cf2", "cf3", "cf4", "b", "i", "par", "tab",
}
COLOUR_WORDS = {"red", "green", "blue"}
# Groups whose text is not shown.
HIDDEN_DESTINATIONS = {"fonttbl", "colortbl"}
# The pop-up's buttons, by their letter in the table and their caption.
BUTTONS = {"N": "NEXT", "B": "BACK", "M": "MORE INFO"}

TITLE_PREFIX = "{\\b\\fs22\\cf2 "
ITALIC_NEXT_LINE = re.compile(r"^\{\\i [^{}]*\bNEXT\b[^{}]*\}\\par$")


def step_buttons():
    """The table above as {code: set of button letters}."""
    pages = {}
    for code_range, buttons in re.findall(r"(\d+(?:-\d+)?)\s+([NBM]+|-)", STEP_TABLE):
        first, _, last = code_range.partition("-")
        for code in range(int(first), int(last or first) + 1):
            pages[code] = set(buttons) - {"-"}
    return pages


class Page:
    """The parsed text of one RTF page: its problems, its visible text and its lines."""

    def __init__(self, data: bytes):
        self.problems = []
        self.visible = []
        self.lines = []
        if any(byte > 127 for byte in data):
            offset = next(i for i, byte in enumerate(data) if byte > 127)
            self.problems.append(f"byte {offset} is not ASCII")
            data = bytes(byte if byte < 128 else ord("?") for byte in data)
        text = data.decode("ascii")
        if re.search(r"\r(?!\n)", text):
            self.problems.append("has a carriage return that is not part of a line ending")
        text = text.replace("\r\n", "\n")
        self.lines = text.split("\n")
        self._parse(text)

    def _parse(self, text):
        depth = 0
        hidden = [False]  # per open group: is its text hidden?
        group_start = False  # the next token is the first of a group
        ended = False
        i = 0
        while i < len(text):
            ch = text[i]
            if ended:
                if not ch.isspace():
                    self.problems.append("has text after the closing brace")
                    return
                i += 1
                continue
            if ch == "{":
                depth += 1
                hidden.append(hidden[-1])
                group_start = True
                i += 1
                continue
            if ch == "}":
                depth -= 1
                hidden.pop()
                if depth < 0:
                    self.problems.append("has a closing brace without an opening one")
                    return
                ended = depth == 0
                i += 1
                continue
            first_of_group, group_start = group_start, False
            if ch == "\\":
                i = self._control(text, i, hidden, first_of_group)
                continue
            if ch != "\n" and not hidden[-1]:
                self.visible.append(ch)
            i += 1
        if depth != 0:
            self.problems.append(f"has {depth} unclosed brace(s)")
        elif not ended:
            self.problems.append("is not one RTF group")

    def _control(self, text, i, hidden, first_of_group):
        """Reads the control word or symbol at text[i] (a backslash); returns the index after it."""
        word = re.compile(r"\\([a-z]+)(-?\d+)? ?").match(text, i)
        if word:
            name, parameter = word.group(1), word.group(2) or ""
            colour = name in COLOUR_WORDS and parameter.isdigit() and int(parameter) <= 255
            if name + parameter not in ALLOWED_WORDS and not colour:
                self.problems.append(f"uses the control word \\{name}{parameter}")
            if first_of_group and name in HIDDEN_DESTINATIONS:
                hidden[-1] = True
            if name in ("par", "tab") and not hidden[-1]:
                self.visible.append(" ")
            return word.end()
        hex_char = re.compile(r"\\'([0-9a-fA-F]{2})").match(text, i)
        if hex_char:
            if not hidden[-1]:
                self.visible.append(bytes([int(hex_char.group(1), 16)]).decode("cp1252", "replace"))
            return hex_char.end()
        symbol = text[i + 1:i + 2]
        if symbol in ("\\", "{", "}"):
            if not hidden[-1]:
                self.visible.append(symbol)
        else:
            self.problems.append(f"uses the control symbol \\{symbol or 'at the end'}")
        return i + 2

    def visible_text(self):
        return "".join(self.visible)


def check_step_page(page: Page, buttons: set):
    problems = []
    words = page.visible_text().split()
    if len(words) > MAX_WORDS:
        problems.append(f"has {len(words)} words of text, more than {MAX_WORDS}")
    title_line = page.lines[HEADER_LINES] if len(page.lines) > HEADER_LINES else ""
    if not (title_line.startswith(TITLE_PREFIX) and title_line.endswith("}\\par")):
        problems.append("has no bold navy title line below the header")
    elif re.search(r"[a-z]", title_line[len(TITLE_PREFIX):-len("}\\par")]):
        problems.append("has a title that is not in capitals")
    body = [line for line in page.lines[HEADER_LINES + 1:] if line.strip() and line.strip() != "}"]
    if "N" in buttons and not (body and ITALIC_NEXT_LINE.match(body[-1])):
        problems.append("shows NEXT but does not end with an italic line saying to press NEXT")
    text = " ".join(words)
    for letter, caption in BUTTONS.items():
        # NEXT ROD WITHDRAW and NEXT ROD INSERT are buttons of the rod selection window.
        if letter not in buttons and re.search(rf"\b{caption}\b(?! ROD)", text):
            problems.append(f"names {caption}, which is hidden on this page")
    return problems


def check_blank_page(page: Page):
    if page.visible_text().strip():
        return ["should have no visible text"]
    return []


def check(data_dir: pathlib.Path, template: pathlib.Path):
    """Yields (file name, problem) for every problem found."""
    header = template.read_text(encoding="ascii").replace("\r\n", "\n").split("\n")[:HEADER_LINES]
    pages = step_buttons()
    expected = {f"{code}.rtf": buttons for code, buttons in pages.items()}
    expected[BLANK_PAGE] = None
    for name, buttons in sorted(expected.items()):
        path = data_dir / name
        if not path.is_file():
            yield name, "is missing"
            continue
        page = Page(path.read_bytes())
        for problem in page.problems:
            yield name, problem
        if page.lines[:HEADER_LINES] != header:
            yield name, f"does not start with the {HEADER_LINES} header lines of {template.name}"
        problems = check_blank_page(page) if buttons is None else check_step_page(page, buttons)
        for problem in problems:
            yield name, problem
    for path in sorted(data_dir.glob("*.rtf")):
        if re.fullmatch(r"\d+\.rtf", path.name) and path.name not in expected:
            yield path.name, "is not a page of any tutorial step"


def main(argv=None):
    default_template = pathlib.Path(__file__).resolve().parent.parent / "content" / "templates" / "page.rtf"
    parser = argparse.ArgumentParser(description="Check the tutorial step pages in a Data folder.")
    parser.add_argument("data_dir", type=pathlib.Path, help="the Data folder")
    parser.add_argument("--template", type=pathlib.Path, default=default_template,
                        help="the page template (default: content/templates/page.rtf)")
    args = parser.parse_args(argv)
    if not args.data_dir.is_dir():
        print(f"{args.data_dir}: not a folder")
        return 1
    failed = False
    for name, problem in check(args.data_dir, args.template):
        print(f"{args.data_dir / name}: {problem}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
