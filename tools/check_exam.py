#!/usr/bin/env python3
"""Checks the certification content: the written examination's question pool and the rich-text pages.

Usage: python3 tools/check_exam.py [repository root]

The question pool content/exam/questions.txt must hold 21 blocks of seven lines (Q:, 1: to 4:, KEY:,
WHY:) separated by one blank line, with comment lines starting with '#' allowed between blocks. Question 1
is the fixed moderator temperature question and question 21 the rod worth question, because the three
banks are built from the pool by position. The nine pages in Data/ (objective texts and examination
results) must follow content/templates/page.rtf and use only its plain RTF.

The questions and the pages must not state what the plant does otherwise (PLANT_FACTS: a wording the
plant contradicts, with what it does); the objective texts, which the panel's objective pop-up shows
without a CONTINUE button, must not ask for CONTINUE; and the failed simulator examination page must
name every way the examination is failed (RESULT_CASES).

Every question's cited chapter of the manual (docs/manual/NN-*.html) must use the keywords of the
question's subject (QUESTION_KEYWORDS).

Prints every problem found and exits with 1 if there was any, else prints a summary and exits with 0.
Standard library only.
"""

import re
import sys
from collections import Counter
from pathlib import Path

QUESTION_COUNT = 21
MAX_QUESTION = 300
MAX_ANSWER = 150
MAX_WHY = 400
CHAPTERS = range(1, 10)

# What each question asks about, as words its cited chapter of the manual (docs/manual/NN-*.html) must
# use: a chapter that no longer explains a question's subject fails the check. By question number.
QUESTION_KEYWORDS = {
    1: ["moderator temperature coefficient", "undermoderated"],
    2: ["void coefficient", "collapses voids"],
    3: ["Doppler", "resonances"],
    4: ["0.65 percent", "delayed"],
    5: ["factor of e", "42 seconds", "138 seconds"],
    6: ["recirculation flow", "void fraction"],
    7: ["levels off", "steady positive period"],
    8: ["SRM UPSCALE", "SRM DETECTOR OUT", "100,000 cps"],
    9: ["IRM UPSCALE ALARM", "35 of 40", "108 of 125"],
    10: ["100 deg F per hour", "thermal stresses", "500 deg F per hour"],
    11: ["865 psig", "low steam line pressure"],
    12: ["slightly faster than the grid", "GEN SYNCH reads 340, 350 or 360"],
    13: ["bypass valves", "condenser", "suppression pool"],
    14: ["flow-biased rod block", "0.66 x core flow + 42"],
    15: ["shrink", "171 inches"],
    16: ["1070 psig", "1020 psig"],
    17: ["206 inches", "feed pumps trip"],
    18: ["steam turbine", "91 inches", "465 psig"],
    19: ["SRMs", "IRMs", "APRMs"],
    20: ["rod block above 12 percent", "scram at 15 percent"],
    21: ["rod worth minimizer", "40 groups"],
}

# The first question and the text of the 21st are fixed; the banks and their reviews depend on them.
FIRST_QUESTION = {
    "Q": "As moderator (water) temperature rises, what happens to water density and reactivity?",
    "1": "Water density increases and positive reactivity is added.",
    "2": "Water density decreases and positive reactivity is added.",
    "3": "Water density decreases and negative reactivity is added.",
    "4": "Water density increases and negative reactivity is added.",
    "KEY": "3",
}
LAST_QUESTION_TEXT = "What system or component prevents excessive rod worths?"

# Each answer position should carry the key of roughly a quarter of the questions.
MIN_KEYS_PER_POSITION = 3
MAX_KEYS_PER_POSITION = 8

FIELDS = ("Q", "1", "2", "3", "4", "KEY", "WHY")
WHY_END = re.compile(r"\(See Chapter (\d+)\)$")

PAGES = ("obj1.rtf", "obj2.rtf", "obj3.rtf", "obj4.rtf", "obj5.rtf",
         "PassSim.rtf", "FailSim.rtf", "PassWritten.rtf", "FailWritten.rtf")
OBJECTIVE_PAGES = PAGES[:5]

# Control words of the template; \red, \green and \blue take any colour value 0..255.
ALLOWED_WORDS = {"rtf1", "ansi", "ansicpg1252", "deff0", "fonttbl", "f0", "fswiss", "fcharset0",
                 "colortbl", "viewkind4", "uc1", "pard", "sa100", "fs20", "fs22",
                 "cf1", "cf2", "cf3", "cf4", "b", "i", "par", "tab"}
COLOUR_WORDS = {"red", "green", "blue"}
# Windows-1252 leaves these bytes undefined.
UNDEFINED_1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D}
TITLE_START = "{\\b\\fs22\\cf2 "

# Wordings that the plant contradicts, each with what it does instead. Checked in every question field
# and in the visible text of every page.
PLANT_FACTS = [
    (re.compile(r"\b[Aa]bove 30 percent"),
     "the turbine trip scrams the reactor at 30 percent power or more, not only above 30"),
    (re.compile(r"(?<!of a )\bseconds? to about a minute"),
     "delayed neutrons appear from fractions of a second to about a minute after fission"),
    (re.compile(r"GEN SYNCH\W+(?:\w+\W+){0,2}(?:at|reads|reading) 350, 360 or 10"),
     "CLOSE is pressed while GEN SYNCH reads 340, 350 or 360; the breaker checks the angle one step later"),
]

# The ways the simulator examination ends failed (the score screen's fail paths), each with a wording
# that the failed result page must use for it.
RESULT_CASES = {
    "FailSim.rtf": [
        ("missed on both tries", "an objective not met on its second try"),
        ("loses all its points", "a run that loses all its points"),
        ("can no longer reach 400", "a total that can no longer reach 400"),
        ("all five objectives are met with fewer than 400 points",
         "all five objectives finished with a total below 400"),
    ],
}

# The objective pop-up on the panel is a small fixed window: its text box holds about 14 lines of
# Arial 10. An objective text longer than this no longer fits beside the plant.
MAX_OBJECTIVE_CHARS = 800
MAX_OBJECTIVE_PARAGRAPHS = 8


class Report:
    def __init__(self):
        self.problems = []

    def add(self, where, message):
        self.problems.append(f"{where}: {message}")


def read_text(path, report):
    """The file's text if it is ASCII with LF line ends and no tabs, else None (reported)."""
    try:
        data = path.read_bytes()
    except OSError as error:
        report.add(path, f"cannot read: {error}")
        return None
    ok = True
    if b"\r" in data:
        report.add(path, "has CR characters; use LF line ends only")
        ok = False
    if b"\t" in data:
        report.add(path, "has tab characters")
        ok = False
    bad = [i for i, byte in enumerate(data) if byte > 0x7E or (byte < 0x20 and byte not in b"\n\r\t")]
    if bad:
        line = data[:bad[0]].count(b"\n") + 1
        report.add(path, f"has {len(bad)} non-ASCII or control bytes, the first on line {line}")
        ok = False
    return data.decode("ascii", errors="replace") if ok else None


# ---- Question pool ----

def parse_questions(path, text, report):
    """Blocks of seven lines as dicts (with the line number of their Q:), in file order."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    else:
        report.add(path, "does not end with a line end")
    blocks = []
    block, start = [], 0
    blank_run = 0
    for number, line in enumerate(lines, 1):
        if line.startswith("#"):
            if block:
                report.add(f"{path}:{number}", "comment line inside a question block")
            continue
        if line.strip() == "":
            if line:
                report.add(f"{path}:{number}", "blank line holds spaces")
            if block:
                blocks.append((start, block))
                block = []
            blank_run += 1
            if blank_run == 2 and blocks:
                report.add(f"{path}:{number}", "more than one blank line between blocks")
            continue
        blank_run = 0
        if not block:
            start = number
        block.append((number, line))
    if block:
        blocks.append((start, block))

    questions = []
    for start, block in blocks:
        where = f"{path}:{start}"
        if len(block) != len(FIELDS):
            report.add(where, f"block has {len(block)} lines, expected {len(FIELDS)} "
                              "(Q:, 1: to 4:, KEY:, WHY:)")
            continue
        question = {"line": start}
        for (number, line), field in zip(block, FIELDS):
            prefix = field + ": "
            if not line.startswith(prefix):
                report.add(f"{path}:{number}", f"expected a line starting with '{prefix}'")
                break
            value = line[len(prefix):]
            if value != value.strip() or not value:
                report.add(f"{path}:{number}", f"{field} text is empty or has blanks at its ends")
            question[field] = value
        else:
            questions.append(question)
    return questions


def check_question(number, q, path, report):
    where = f"{path}:{q['line']} (question {number})"
    if len(q["Q"]) > MAX_QUESTION:
        report.add(where, f"question is {len(q['Q'])} characters, at most {MAX_QUESTION}")
    answers = [q[str(k)] for k in range(1, 5)]
    for k, answer in enumerate(answers, 1):
        if len(answer) > MAX_ANSWER:
            report.add(where, f"answer {k} is {len(answer)} characters, at most {MAX_ANSWER}")
    if len({a.casefold() for a in answers}) != 4:
        report.add(where, "two answers are the same")
    if q["KEY"] not in ("1", "2", "3", "4"):
        report.add(where, f"KEY is '{q['KEY']}', expected 1 to 4")
    why = q["WHY"]
    if len(why) > MAX_WHY:
        report.add(where, f"explanation is {len(why)} characters, at most {MAX_WHY}")
    match = WHY_END.search(why)
    if not match:
        report.add(where, "explanation does not end with '(See Chapter N)'")
    elif int(match.group(1)) not in CHAPTERS:
        report.add(where, f"explanation cites chapter {match.group(1)}; the manual has chapters 1 to 9")
    else:
        sentences = why[:match.start()].strip()
        count = len(re.findall(r"[.!?](?=\s|$)", sentences))
        if not 1 <= count <= 3:
            report.add(where, f"explanation has {count} sentences before the reference, expected 1 to 3")


def check_facts(where, text, report):
    """Reports every wording of PLANT_FACTS found in `text`."""
    for pattern, fact in PLANT_FACTS:
        found = pattern.search(text)
        if found:
            report.add(where, f"says '{found.group(0)}', but {fact}")


def check_questions(root, report):
    path = root / "content" / "exam" / "questions.txt"
    text = read_text(path, report)
    if text is None:
        return None
    questions = parse_questions(path, text, report)
    if len(questions) != QUESTION_COUNT:
        report.add(path, f"has {len(questions)} complete questions, expected {QUESTION_COUNT}")
    for number, q in enumerate(questions, 1):
        check_question(number, q, path, report)

    if questions:
        first = questions[0]
        for field, expected in FIRST_QUESTION.items():
            if first.get(field) != expected:
                report.add(f"{path}:{first['line']}", f"question 1 {field} must read exactly: {expected}")
    if len(questions) >= QUESTION_COUNT and questions[QUESTION_COUNT - 1]["Q"] != LAST_QUESTION_TEXT:
        report.add(f"{path}:{questions[QUESTION_COUNT - 1]['line']}",
                   f"question {QUESTION_COUNT} must read exactly: {LAST_QUESTION_TEXT}")

    for number, q in enumerate(questions, 1):
        for field in FIELDS:
            check_facts(f"{path}:{q['line']} (question {number} {field})", q.get(field, ""), report)

    seen = {}
    for number, q in enumerate(questions, 1):
        key = " ".join(q["Q"].casefold().split())
        if key in seen:
            report.add(f"{path}:{q['line']}", f"question {number} repeats question {seen[key]}")
        seen.setdefault(key, number)

    keys = Counter(q["KEY"] for q in questions)
    if len(questions) == QUESTION_COUNT:
        for position in "1234":
            if not MIN_KEYS_PER_POSITION <= keys[position] <= MAX_KEYS_PER_POSITION:
                report.add(path, f"answer {position} is right in {keys[position]} questions; spread the "
                                 f"keys ({MIN_KEYS_PER_POSITION} to {MAX_KEYS_PER_POSITION} each)")
    return keys


# ---- Rich-text pages ----

def rtf_tokens(text):
    """Yields ('word', name, parameter), ('symbol', char), ('hex', value), ('open',), ('close',) and
    ('text', char) for the characters of the body."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "{":
            yield ("open",)
            i += 1
        elif c == "}":
            yield ("close",)
            i += 1
        elif c == "\\":
            if i + 1 >= n:
                yield ("symbol", "")
                return
            nxt = text[i + 1]
            if nxt.isalpha() and nxt.islower():
                m = re.compile(r"([a-z]+)(-?\d+)? ?").match(text, i + 1)
                yield ("word", m.group(1), m.group(2))
                i = m.end()
            elif nxt == "'":
                hexdigits = text[i + 2:i + 4]
                if re.fullmatch(r"[0-9a-fA-F]{2}", hexdigits):
                    yield ("hex", int(hexdigits, 16))
                else:
                    yield ("symbol", "'" + hexdigits)
                i += 4
            else:
                yield ("symbol", nxt)
                i += 2
        else:
            yield ("text", c)
            i += 1


def visible_paragraphs(body):
    """The page's text as the reader shows it, one string per paragraph."""
    paragraphs, current = [], []
    for token in rtf_tokens(body):
        if token[0] == "word" and token[1] == "par":
            paragraphs.append("".join(current).strip())
            current = []
        elif token[0] == "text" and token[1] != "\n":
            current.append(token[1])
        elif token[0] in ("symbol", "hex"):
            current.append("x")
    paragraphs.append("".join(current).strip())
    return [p for p in paragraphs if p]


def check_page(path, header, report):
    text = read_text(path, report)
    if text is None:
        return
    lines = text.split("\n")
    if lines[:4] != header:
        report.add(path, "does not start with the four header lines of content/templates/page.rtf")
    if len(lines) < 5 or not lines[4].startswith(TITLE_START):
        report.add(path, "fifth line is not the bold navy title " + TITLE_START + "...}\\par")
    else:
        title = lines[4][len(TITLE_START):].split("}", 1)[0]
        if title != title.upper():
            report.add(path, f"title '{title}' is not in capitals")
    if not text.rstrip("\n").endswith("}"):
        report.add(path, "does not end with '}'")

    depth = 0
    closed_at = None
    for token in rtf_tokens(text):
        kind = token[0]
        if closed_at is not None and not (kind == "text" and token[1] == "\n"):
            report.add(path, "has text after the group that closes the document")
            break
        if kind == "open":
            depth += 1
        elif kind == "close":
            depth -= 1
            if depth < 0:
                report.add(path, "closes a group that was never opened")
                break
            if depth == 0:
                closed_at = True
        elif kind == "word":
            name, parameter = token[1], token[2]
            if name in COLOUR_WORDS:
                if parameter is None or not 0 <= int(parameter) <= 255:
                    report.add(path, f"\\{name} needs a colour value 0 to 255")
            elif name + (parameter or "") not in ALLOWED_WORDS:
                report.add(path, f"control word \\{name}{parameter or ''} is not in the template's set")
        elif kind == "symbol":
            if token[1] not in ("\\", "{", "}"):
                report.add(path, f"control symbol \\{token[1]} is not allowed; escape only \\ {{ }}")
        elif kind == "hex":
            if token[1] < 0x80 or token[1] in UNDEFINED_1252:
                report.add(path, f"\\'{token[1]:02x} is not a Windows-1252 character beyond ASCII")
    if depth > 0:
        report.add(path, f"leaves {depth} group(s) open")

    paragraphs = visible_paragraphs("\n".join(lines[4:]))
    visible = " ".join(paragraphs)
    check_facts(path, visible, report)
    for wording, case in RESULT_CASES.get(path.name, []):
        if wording not in visible:
            report.add(path, f"does not name {case} (expected the words '{wording}')")

    if path.name in OBJECTIVE_PAGES:
        # The same text is shown on the panel's objective pop-up, which has no CONTINUE.
        if re.search(r"\bCONTINUE\b", visible):
            report.add(path, "names CONTINUE, which the objective pop-up on the panel does not have")
        chars = sum(len(p) for p in paragraphs)
        if chars > MAX_OBJECTIVE_CHARS or len(paragraphs) > MAX_OBJECTIVE_PARAGRAPHS:
            report.add(path, f"{chars} characters in {len(paragraphs)} paragraphs; the objective pop-up "
                             f"holds about {MAX_OBJECTIVE_CHARS} in {MAX_OBJECTIVE_PARAGRAPHS}")


def check_pages(root, report):
    template = root / "content" / "templates" / "page.rtf"
    template_text = read_text(template, report)
    if template_text is None:
        return
    header = template_text.split("\n")[:4]
    for name in PAGES:
        path = root / "Data" / name
        if not path.is_file():
            report.add(path, "is missing")
            continue
        check_page(path, header, report)


# ---- The manual's chapters against the questions that cite them ----

def chapter_text(root, number):
    """The words of chapter `number` of the manual, tags dropped, blanks collapsed; None if missing."""
    files = sorted((root / "docs" / "manual").glob(f"{number:02d}-*.html"))
    if not files:
        return None
    text = re.sub(r"<[^>]+>", " ", files[0].read_text(encoding="utf-8"))
    text = text.replace("&amp;", "&").replace("&#39;", "'")
    return " ".join(text.split())


def check_chapters(root, report):
    path = root / "content" / "exam" / "questions.txt"
    text = read_text(path, Report())
    if text is None:
        return
    questions = parse_questions(path, text, Report())
    for number, q in enumerate(questions, 1):
        match = WHY_END.search(q.get("WHY", ""))
        if not match:
            continue
        chapter = int(match.group(1))
        words = chapter_text(root, chapter)
        if words is None:
            report.add(path, f"question {number} cites chapter {chapter}, which docs/manual does not hold")
            continue
        keywords = QUESTION_KEYWORDS.get(number)
        if not keywords:
            report.add(path, f"question {number} has no keywords in QUESTION_KEYWORDS")
            continue
        for keyword in keywords:
            if keyword.casefold() not in words.casefold():
                report.add(path, f"question {number} cites chapter {chapter}, which does not say '{keyword}'")


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    report = Report()
    keys = check_questions(root, report)
    check_pages(root, report)
    check_chapters(root, report)
    for problem in report.problems:
        print(problem)
    if report.problems:
        print(f"{len(report.problems)} problem(s) found")
        return 1
    spread = ", ".join(f"{position}: {keys[position]}" for position in "1234")
    print(f"{QUESTION_COUNT} questions (keys {spread}) and {len(PAGES)} pages: OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
