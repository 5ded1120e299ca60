#!/usr/bin/env python3
"""Typesets the manual, the getting started guide and the rod sequence checkoff sheet with WeasyPrint.

Usage: build_documents.py --weasyprint PATH --source docs/manual --generated DIR --figures DIR
                          --work DIR --out DIR

--source holds the chapters (NN-*.html, in file-name order), getting-started.html, rod-sequence.html,
template.html (one page template for every document: @TITLE@, @CLASS@, @BODY@), print.css and figures/
(hand-drawn SVG). --generated holds the reference tables that reference_tables took from the model;
a chapter includes one with <!-- include: NAME -->, or with <!-- include-optional: NAME --> when the
table may not exist yet (a marked place is left instead). --figures holds the pictures of the program.

The manual gets a title page, a contents page whose entries carry page numbers (CSS target-counter), the
chapters, and an index of every <dfn> term and every section, with page numbers. Headings become PDF
bookmarks. The same assembled chapters are also written one page per chapter into WORK/help, as the
help's manual pages ("Manual Chapter N.htm"), with pages.txt listing them in order, a page and its title
(separated by a tab) a line.

Writes OUT/OXA Simulator Manual.pdf, OUT/Getting Started.pdf and OUT/Rod Sequence.pdf, each through a
temporary file and a rename. Exit status 0 when all were written. Standard library only.
"""

import argparse
import html
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path

TIMELINE = re.compile(r"<!--\s*timeline:\s*([\w-]+)\s*-->")
ALARM_LINE = re.compile(r"^(.*?)\s+(\d\d):(\d\d):(\d\d)$")
ACTION_SECONDS = 9  # the scenarios act at tick 10 of a run started at 12:00:00, stamped 12:00:09
TIMELINE_ROWS = 16
INCLUDE = re.compile(r"<!--\s*include(-optional)?:\s*([\w.-]+)\s*-->")
HEADING = re.compile(r"<(h[1-3])(\s[^>]*)?>(.*?)</\1>", re.S)
DFN = re.compile(r"<dfn(\s[^>]*)?>(.*?)</dfn>", re.S)
TAG = re.compile(r"<[^>]+>")
# A help topic named in a chapter: <a href="help:Label SRM.htm">SRM</a>.
HELP_LINK = re.compile(r'<a href="help:([^"<>]+)">(.*?)</a>', re.S)
# A figure: <figure id="ID"><img .../><figcaption>...</figcaption></figure>.
FIGURE = re.compile(r'<figure id="([^"]*)">\s*(<img [^>]*>)\s*<figcaption>(.*?)</figcaption>\s*</figure>', re.S)
TABLE = re.compile(r"<table(\s[^>]*)?>")
# Paragraphs that print.css labels: the label and its colour.
LABELS = {"hold": ("HOLD POINT", "#c00000"), "caution": ("CAUTION", "#a05000"), "differs": ("IN OXA", "#204060")}
LABELLED = re.compile(r'<p class="(hold|caution|differs)">')
HELP_SCREEN_WIDTH = 640  # pixels; the help window's page is some 700 pixels wide on a 1024x768 screen
# A reference to a chapter in running text (never inside a tag or a link).
CHAPTER_REFERENCE = re.compile(r"\bchapter (\d+)\b(?![^<]*</a>)(?![^<>]*>)")


def slug(text, used):
    base = re.sub(r"[^a-z0-9]+", "-", TAG.sub("", text).lower()).strip("-") or "section"
    name, n = base, 2
    while name in used:
        name, n = f"{base}-{n}", n + 1
    used.add(name)
    return name


def plain(text):
    return html.unescape(TAG.sub("", text)).strip()


def include(text, generated, where):
    def replace(match):
        optional, name = match.group(1), match.group(2)
        path = generated / name
        if path.is_file():
            return path.read_text(encoding="utf-8")
        if optional:
            return (f'<div class="placeholder" data-include="{name}">This table is made at build time from '
                    f'the simulator\'s own data; it is not in this build.</div>')
        raise SystemExit(f"build_documents: {where} includes {name}, which {generated} does not hold")
    return INCLUDE.sub(replace, text)


def timelines(text, folder, where):
    """Replaces <!-- timeline: NAME --> with the alarm list of the demonstration's run, oldest first."""
    def replace(match):
        name = match.group(1)
        path = folder / f"{name}.json"
        if not path.is_file():
            raise SystemExit(f"build_documents: {where} needs the timeline {path}")
        lines = json.loads(path.read_text(encoding="utf-8")).get("alarms", [])
        rows = []
        for line in reversed(lines):
            found = ALARM_LINE.match(line)
            if not found:
                continue
            h, m, s = (int(found.group(i)) for i in (2, 3, 4))
            seconds = (h - 12) * 3600 + m * 60 + s - ACTION_SECONDS
            if seconds >= 0:
                rows.append((seconds, found.group(1).strip()))
        shown = rows[:TIMELINE_ROWS]
        body = "\n".join(f"<tr><td>{t} s</td><td>{html.escape(text)}</td></tr>" for t, text in shown)
        more = "" if len(rows) <= len(shown) else (f'<tr><td></td><td>... and {len(rows) - len(shown)} '
                                                   "later lines</td></tr>")
        return (f'<table class="timeline" data-timeline="{name}"><thead><tr><th>After the action</th>'
                f"<th>Alarm line</th></tr></thead><tbody>\n{body}{more}</tbody></table>")
    return TIMELINE.sub(replace, text)


def number_headings(text, used, headings):
    """Gives every h1..h3 an id (kept when it has one) and records (level, id, text)."""
    def replace(match):
        tag, attributes, inner = match.group(1), match.group(2) or "", match.group(3)
        found = re.search(r'\sid="([^"]+)"', attributes)
        ident = found.group(1) if found else slug(inner, used)
        if not found:
            attributes += f' id="{ident}"'
        headings.append((int(tag[1]), ident, inner.strip()))
        return f"<{tag}{attributes}>{inner}</{tag}>"
    return HEADING.sub(replace, text)


def mark_terms(text, used, terms):
    """Gives every <dfn> an id and records (term, id)."""
    def replace(match):
        attributes, inner = match.group(1) or "", match.group(2)
        found = re.search(r'\sid="([^"]+)"', attributes)
        ident = found.group(1) if found else "term-" + slug(inner, used)
        if not found:
            attributes += f' id="{ident}"'
        terms.append((plain(inner), ident))
        return f"<dfn{attributes}>{inner}</dfn>"
    return DFN.sub(replace, text)


def contents(headings):
    lines = ['<nav class="contents" id="contents"><h1 class="unnumbered" id="contents-title">Contents</h1>',
             "<ul>"]
    for level, ident, text in headings:
        if level > 2:
            continue
        lines.append(f'<li class="level{level}"><a href="#{ident}">{plain(text)}</a></li>')
    lines.append('<li class="level1"><a href="#index">Index</a></li>')
    lines.append("</ul></nav>")
    return "\n".join(lines)


def index(headings, terms):
    # One entry for a term however it is capitalised ("Hold point", "hold point"), shown capitalised.
    entries, shown = {}, {}
    named = [(term, ident) for term, ident in terms]
    named += [(plain(text), ident) for level, ident, text in headings if level == 2]
    for term, ident in named:
        folded = term.casefold()
        entries.setdefault(folded, []).append(ident)
        if folded not in shown or (term[:1].isupper() and not shown[folded][:1].isupper()):
            shown[folded] = term
    entries = {shown[folded]: idents for folded, idents in entries.items()}
    out = ['<section class="index"><h1 id="index">Index</h1>', '<ul class="index-list">']
    letter = ""
    def key(term):
        words = term.lstrip("\"'(")
        return re.sub(r"^(the|a|an) ", "", words, flags=re.I).casefold()
    for term in sorted(entries, key=lambda t: (key(t), t)):
        first = key(term)[:1].upper()
        if first != letter:
            letter = first
            out.append(f'<li class="letter">{html.escape(letter)}</li>')
        links = ", ".join(f'<a class="page" href="#{ident}"></a>' for ident in entries[term])
        out.append(f"<li>{html.escape(term)} {links}</li>")
    out.append("</ul></section>")
    return "\n".join(out)


def fill(template, title, css_class, body):
    return (template.replace("@TITLE@", html.escape(title)).replace("@CLASS@", css_class)
            .replace("@BODY@", body))


def typeset(weasyprint, html_path, pdf_path):
    part = pdf_path.with_name(pdf_path.name + ".part")
    result = subprocess.run([weasyprint, str(html_path), str(part)], capture_output=True, text=True)
    if result.returncode != 0 or not part.is_file():
        sys.stderr.write(result.stderr)
        raise SystemExit(f"build_documents: WeasyPrint could not typeset {html_path}")
    for line in result.stderr.splitlines():
        if "ERROR" in line:
            sys.stderr.write(line + "\n")
    part.replace(pdf_path)


def help_figure(match):
    anchor, image, caption = match.group(1), match.group(2), match.group(3).strip()
    if 'class="screen"' in image:
        image = image.replace("<img ", f'<img width="{HELP_SCREEN_WIDTH}" ', 1)
    return (f'<a name="{anchor}"></a><p align="center">{image}</p>\n'
            f'<p align="center"><i>{caption}</i></p>')


def print_text(text):
    """The printed form of a chapter: a named help topic is plain text on paper."""
    return HELP_LINK.sub(lambda m: m.group(2), text)


def help_page(template, title, body):
    """A help page of the manual: the help's own page template around a chapter."""
    # Figures and tables keep their markup; print-only parts are dropped.
    body = re.sub(r'<a class="page" href="#[^"]*"></a>', "", body)
    # A named help topic is a link to its page, which sits in the same folder of the help.
    body = HELP_LINK.sub(lambda m: f'<a href="{m.group(1)}">{m.group(2)}</a>', body)
    # The help browser knows no <figure>: a picture gets a paragraph of its own, centred, with its caption
    # in italics below it; a screen picture is drawn at the width of a help page.
    body = FIGURE.sub(help_figure, body)
    # The labels that print.css puts before hold points, cautions and notes on OXA, written out, since the
    # help browser draws no generated content.
    body = LABELLED.sub(lambda m: f'{m.group(0)}<b><font color="{LABELS[m.group(1)][1]}">'
                                  f'{LABELS[m.group(1)][0]}</font></b> ', body)
    # Tables take the help's own data-table style, ruled as on paper.
    body = TABLE.sub('<table class="data" border="1" cellspacing="0" cellpadding="3">', body)
    # "chapter N" in the running text leads to that chapter's page.
    body = CHAPTER_REFERENCE.sub(lambda m: f'<a href="Manual Chapter {m.group(1)}.htm">{m.group(0)}</a>', body)
    return template.replace("@BODY@", body).replace("<title></title>", f"<title>{html.escape(title)}</title>")


def main(argv):
    parser = argparse.ArgumentParser()
    for name in ("weasyprint", "source", "generated", "figures", "timelines", "work", "out"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args(argv)
    source, generated, work, out = (Path(args.source), Path(args.generated), Path(args.work), Path(args.out))
    work.mkdir(parents=True, exist_ok=True)
    out.mkdir(parents=True, exist_ok=True)

    # Every picture beside the assembled HTML, under figures/.
    figures = work / "figures"
    figures.mkdir(exist_ok=True)
    for folder in (source / "figures", Path(args.figures)):
        if folder.is_dir():
            for picture in folder.iterdir():
                if picture.is_file():
                    shutil.copyfile(picture, figures / picture.name)
    shutil.copyfile(source / "print.css", work / "print.css")
    template = (source / "template.html").read_text(encoding="utf-8")

    # The manual.
    used, headings, terms, chapters = set(), [], [], []
    for path in sorted(source.glob("[0-9][0-9]-*.html")):
        text = include(path.read_text(encoding="utf-8"), generated, path.name)
        text = timelines(text, Path(args.timelines), path.name)
        first = len(headings)
        text = number_headings(text, used, headings)
        text = mark_terms(text, used, terms)
        chapters.append((path, headings[first][2] if len(headings) > first else path.stem, text))
    title_page = (source / "title-page.html").read_text(encoding="utf-8")
    sections = [f'<section class="chapter" id="file-{p.stem}">\n{print_text(t)}\n</section>'
                for p, _, t in chapters]
    body = "\n".join([title_page, contents(headings)] + sections + [index(headings, terms)])
    manual_html = work / "manual.html"
    manual_html.write_text(fill(template, "OXA Simulator Manual", "manual", body), encoding="utf-8")
    typeset(args.weasyprint, manual_html, out / "OXA Simulator Manual.pdf")

    # The getting started guide.
    guide = (source / "getting-started.html").read_text(encoding="utf-8")
    guide_html = work / "getting-started.html"
    guide_html.write_text(fill(template, "Getting Started", "guide", guide), encoding="utf-8")
    typeset(args.weasyprint, guide_html, out / "Getting Started.pdf")

    # The rod sequence checkoff sheet.
    sheet = include((source / "rod-sequence.html").read_text(encoding="utf-8"), generated, "rod-sequence.html")
    sheet_html = work / "rod-sequence.html"
    sheet_html.write_text(fill(template, "Control Rod Sequence Checkoff Sheet", "sheet", sheet), encoding="utf-8")
    typeset(args.weasyprint, sheet_html, out / "Rod Sequence.pdf")

    # The help's manual pages: one per chapter, from the same assembled text.
    help_dir = work / "help"
    help_dir.mkdir(exist_ok=True)
    shutil.copytree(figures, help_dir / "figures", dirs_exist_ok=True)
    help_template = (source / "help-template.htm").read_text(encoding="utf-8")
    listing = []
    for path, heading, text in chapters:
        number = re.match(r"Chapter (\d+)", plain(heading))
        name = f"Manual Chapter {number.group(1)}.htm" if number else f"Manual {plain(heading)}.htm"
        (help_dir / name).write_text(help_page(help_template, plain(heading), text), encoding="utf-8")
        listing.append(f"{name}\t{plain(heading)}\n")
    # The pages in the manual's order with their titles, for the help's contents; written last, so that
    # its presence means every page is there.
    (help_dir / "pages.txt").write_text("".join(listing), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
