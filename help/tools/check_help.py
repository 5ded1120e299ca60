#!/usr/bin/env python3
"""Check the OXA help pages and the Qt Help project against each other.

Usage: check_help.py [HELP_DIR] [--topics-from FILE]

HELP_DIR defaults to the folder above this script. The list of topic pages is
tools/topics.txt (one file name a line); --topics-from FILE also reads every
quoted name ending in ".htm" from FILE and requires the two lists to agree.

Checks, each reported with the page it concerns:
  - every listed page exists in html/, and html/ holds no other .htm file;
  - every page is UTF-8 and follows template.htm: the same head, a title equal
    to the <h1>, a summary paragraph, known section headings, "See also" last;
  - tags are balanced; every link is relative and names a listed page;
  - Default.htm, the contents page, links to every other page;
  - every page is linked from another page and links to at least two, each
    link reading as the title of the page it names;
  - oxa.qhp: namespace, virtual folder, a contents tree that holds every page
    exactly once under its own title, at least three index keywords per page,
    keywords that resolve, and a file list of exactly the pages and oxa.css;
  - oxa.qhcp generates and registers "OXA HTML.qch" from oxa.qhp;
  - PAGE_FACTS: a page does not say what the plant contradicts, and says what
    its subject needs (a wording each, with what the plant does).
Exit status 0 when everything holds, 1 otherwise.
"""

import html
import html.parser
import pathlib
import re
import sys
import urllib.parse
import xml.etree.ElementTree as ET

VOID_TAGS = {"meta", "link", "br", "hr", "img"}
SECTION_SETS = [
    ["In the plant", "On the OXA panel", "What to watch"],
    ["In the plant", "In OXA", "What to watch"],
    ["In the plant", "In the lesson", "What to watch"],
    ["What it is for", "How it works", "Good to know"],
]
# Extra sections a page may add before the last of its three.
EXTRA_SECTIONS = {"Set points", "Alarm messages", "Step by step", "The five objectives",
                  "The initial conditions", "Contents", "Scram signals", "The systems",
                  "The malfunctions", "Exercise scripts"}
FORBIDDEN = [
    (re.compile(r"TODO|XXX|\{\{"), "unfinished text"),
]
# Per page: ("forbid", wording the plant contradicts) or ("require", wording the page must have), each
# with what the plant does. Checked in the page's text with tags removed and blanks joined.
PAGE_FACTS = [
    ("Transients.htm", "forbid", re.compile(r"two steps down|IRM range DOWN"),
     "the IRM demonstration withdraws 18-51 three notches and leaves the range switch alone"),
    ("IRM.htm", "forbid", re.compile(r"[Tt]wo steps down at the wrong time"),
     "the IRM demonstration withdraws 18-51 three notches and leaves the range switch alone"),
    ("Certification.htm", "require", re.compile(r"a password of 8 to 64 characters twice"),
     "registration asks for a password of 8 to 64 characters, typed twice"),
    ("Certification.htm", "require", re.compile(r"THE PASSWORD IS NOT CORRECT\."),
     "a wrong password is refused"),
    ("Certification.htm", "require", re.compile(r"YOUR RECORD HAS NO PASSWORD YET\."),
     "a record made before passwords asks its student to choose one"),
    ("Certification.htm", "require", re.compile(r"oxa-sim --reset-password RECORD"),
     "the instructor gives a forgotten password a new one"),
]
HEAD = re.compile(
    r'\A<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
    r"<title>(?P<title>[^<]+)</title>\n"
    r'<link rel="stylesheet" type="text/css" href="oxa.css">\n</head>\n<body>\n'
    r"<h1>(?P<h1>[^<]+)</h1>\n"
    r'<p class="summary">')
TAIL = re.compile(r'<h2>See also</h2>\n<ul class="seealso">\n(?:<li><a href="[^"]+">[^<]+</a></li>\n)+'
                  r"</ul>\n</body>\n</html>\n\Z")


class PageParser(html.parser.HTMLParser):
    """Collects links, headings and tag-balance errors of one page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.links = []
        self.h2 = []
        self._in_h2 = False
        self._text = []

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            self.links.append(dict(attrs).get("href", ""))
        if tag in VOID_TAGS:
            return
        self.stack.append((tag, self.getpos()[0]))
        if tag == "h2":
            self._in_h2 = True
            self._text = []

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if tag in VOID_TAGS:
            return
        if not self.stack or self.stack[-1][0] != tag:
            self.errors.append(f"line {self.getpos()[0]}: </{tag}> does not close "
                               f"{self.stack[-1] if self.stack else 'anything'}")
            return
        self.stack.pop()
        if tag == "h2":
            self._in_h2 = False
            self.h2.append("".join(self._text).strip())

    def handle_data(self, data):
        if self._in_h2:
            self._text.append(data)


def read_topics(help_dir, topics_from):
    problems = []
    names = [line.strip() for line in (help_dir / "tools" / "topics.txt").read_text("utf-8").splitlines()
             if line.strip() and not line.startswith("#")]
    if len(names) != len(set(names)):
        problems.append("topics.txt: a name is listed twice")
    if topics_from:
        text = pathlib.Path(topics_from).read_text("utf-8")
        wanted = set(re.findall(r'"([^"]*\.htm)"', text))
        if wanted != set(names):
            problems.append(f"topics.txt differs from {topics_from}: missing "
                            f"{sorted(wanted - set(names))}, extra {sorted(set(names) - wanted)}")
    return names, problems


def check_page(name, text, topics):
    problems = []
    head = HEAD.match(text)
    if not head:
        return None, [], [f"{name}: the head does not follow template.htm"]
    title = head.group("title")
    if head.group("h1") != title:
        problems.append(f"{name}: <h1> differs from <title>")
    if not TAIL.search(text):
        problems.append(f"{name}: does not end with the See also list of template.htm")
    parser = PageParser()
    parser.feed(text)
    parser.close()
    problems += [f"{name}: {e}" for e in parser.errors]
    if parser.stack:
        problems.append(f"{name}: unclosed tags {parser.stack}")
    sections = parser.h2
    if not sections or sections[-1] != "See also":
        problems.append(f"{name}: 'See also' is not the last section")
    body = sections[:-1]
    if not any(body[:2] == s[:2] and body[-1] == s[2] and all(x in EXTRA_SECTIONS for x in body[2:-1])
               for s in SECTION_SETS):
        problems.append(f"{name}: sections {body} follow none of the template's patterns")
    targets = []
    for href in parser.links:
        target = urllib.parse.unquote(href)
        if re.match(r"^[a-z]+:", target) or "/" in target or "#" in target:
            problems.append(f"{name}: link '{href}' is not a plain relative page link")
        elif target not in topics:
            problems.append(f"{name}: link '{href}' names no help page")
        elif target == name:
            problems.append(f"{name}: links to itself")
        else:
            targets.append(target)
    if len(set(targets)) < 2:
        problems.append(f"{name}: links to fewer than two other pages")
    plain = re.sub(r"<[^>]+>", " ", text.split("-->")[-1])
    for pattern, why in FORBIDDEN:
        if pattern.search(plain):
            problems.append(f"{name}: {why} ('{pattern.search(plain).group(0)}')")
    joined = html.unescape(" ".join(plain.split()))
    for page, kind, pattern, fact in PAGE_FACTS:
        if page != name:
            continue
        found = pattern.search(joined)
        if kind == "forbid" and found:
            problems.append(f"{name}: says '{found.group(0)}', but {fact}")
        elif kind == "require" and not found:
            problems.append(f"{name}: does not say that {fact} (expected '{pattern.pattern}')")
    return title, targets, problems


def check_qhp(help_dir, topics, titles):
    problems = []
    if not (help_dir / "oxa.qhp").exists():
        return ["oxa.qhp is missing"], 0
    root = ET.parse(help_dir / "oxa.qhp").getroot()
    if root.tag != "QtHelpProject" or root.get("version") != "1.0":
        problems.append("oxa.qhp: not a Qt Help Project of version 1.0")
    if root.findtext("namespace") != "org.oxa.simulator":
        problems.append("oxa.qhp: namespace is not org.oxa.simulator")
    if root.findtext("virtualFolder") != "html":
        problems.append("oxa.qhp: virtual folder is not html")
    section = root.find("filterSection")
    refs = {}
    for node in section.find("toc").iter("section"):
        ref = node.get("ref")
        if ref is None:
            if not node.get("title") or len(node) == 0:
                problems.append(f"oxa.qhp: group '{node.get('title')}' is empty or has no title")
            continue
        page = ref[len("html/"):] if ref.startswith("html/") else None
        if page not in topics:
            problems.append(f"oxa.qhp: contents entry '{ref}' names no help page")
            continue
        refs[page] = refs.get(page, 0) + 1
        if node.get("title") != titles.get(page):
            problems.append(f"oxa.qhp: contents title '{node.get('title')}' differs from the page title "
                            f"'{titles.get(page)}' of {page}")
    for page in topics:
        if refs.get(page, 0) != 1:
            problems.append(f"oxa.qhp: {page} is in the contents {refs.get(page, 0)} times")
    keywords = {}
    for node in section.find("keywords").iter("keyword"):
        ref = node.get("ref", "")
        page = ref[len("html/"):] if ref.startswith("html/") else None
        if page not in topics:
            problems.append(f"oxa.qhp: keyword '{node.get('name')}' names no help page ({ref})")
            continue
        if not node.get("name"):
            problems.append(f"oxa.qhp: a keyword of {page} has no name")
        keywords[page] = keywords.get(page, 0) + 1
    for page in topics:
        if keywords.get(page, 0) < 3:
            problems.append(f"oxa.qhp: {page} has {keywords.get(page, 0)} index keywords, fewer than 3")
    files = [f.text for f in section.find("files").iter("file")]
    wanted = {"html/" + t for t in topics} | {"html/oxa.css"}
    if len(files) != len(set(files)) or set(files) != wanted:
        problems.append(f"oxa.qhp: file list differs: missing {sorted(wanted - set(files))}, "
                        f"extra {sorted(set(files) - wanted)}")
    return problems, sum(keywords.values())


def check_qhcp(help_dir):
    problems = []
    if not (help_dir / "oxa.qhcp").exists():
        return ["oxa.qhcp is missing"]
    root = ET.parse(help_dir / "oxa.qhcp").getroot()
    gen = [(f.findtext("input"), f.findtext("output")) for f in root.iter("file") if f.find("input") is not None]
    reg = [f.text for f in root.find("docFiles").find("register").iter("file")]
    if gen != [("oxa.qhp", "OXA HTML.qch")]:
        problems.append(f"oxa.qhcp: generates {gen}, not OXA HTML.qch from oxa.qhp")
    if reg != ["OXA HTML.qch"]:
        problems.append(f"oxa.qhcp: registers {reg}, not OXA HTML.qch")
    return problems


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    topics_from = None
    if "--topics-from" in argv:
        topics_from = argv[argv.index("--topics-from") + 1]
        args.remove(topics_from)
    help_dir = pathlib.Path(args[0]) if args else pathlib.Path(__file__).resolve().parent.parent
    topics, problems = read_topics(help_dir, topics_from)
    html_dir = help_dir / "html"
    present = {p.name for p in html_dir.glob("*.htm")}
    problems += [f"missing page: {t}" for t in topics if t not in present]
    problems += [f"page not in topics.txt: {p}" for p in sorted(present - set(topics))]
    titles, linked_from = {}, {t: set() for t in topics}
    for name in topics:
        path = html_dir / name
        if not path.exists():
            continue
        try:
            text = path.read_bytes().decode("utf-8")
        except UnicodeDecodeError as e:
            problems.append(f"{name}: not UTF-8 ({e})")
            continue
        title, targets, page_problems = check_page(name, text, set(topics))
        problems += page_problems
        if title:
            if title in titles.values():
                problems.append(f"{name}: title '{title}' is used by another page")
            titles[name] = title
        for t in targets:
            linked_from[t].add(name)
    problems += [f"{t}: no other page links to it" for t, src in linked_from.items() if not src]
    if "Default.htm" in titles:
        default_links = {urllib.parse.unquote(h) for h in
                         re.findall(r'<a href="([^"]+)">', (html_dir / "Default.htm").read_text("utf-8"))}
        problems += [f"Default.htm: its contents do not link to {t}" for t in topics
                     if t != "Default.htm" and t not in default_links]
    for name in titles:
        text = (html_dir / name).read_text("utf-8")
        for href, label in re.findall(r'<a href="([^"]+)">([^<]+)</a>', text):
            target = urllib.parse.unquote(href)
            if target in titles and label != titles[target]:
                problems.append(f"{name}: link text '{label}' differs from the title of {target}")
    qhp_problems, keyword_count = check_qhp(help_dir, topics, titles)
    problems += qhp_problems + check_qhcp(help_dir)
    for p in problems:
        print("FAIL", p)
    links = sum(len(s) for s in linked_from.values())
    print(f"{len(topics)} pages, {links} page-to-page links, {keyword_count} index keywords, "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
