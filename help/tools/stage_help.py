#!/usr/bin/env python3
"""Stages the help for compiling: the help topics of the repository and the manual's pages, in one folder.

Usage: stage_help.py --help-source help --manual WORK/help --out STAGE

--help-source is the help folder of the repository (oxa.qhp and html/). --manual is where the document
build wrote the manual's help pages ("Manual Chapter N.htm"), their figures (figures/) and pages.txt,
which lists the pages in the manual's order, a page and its title separated by a tab, one a line.

Writes STAGE/html (every topic, every manual page and html/figures) and STAGE/oxa.qhp: the repository's
project with "The user manual" added at the end of the contents, a keyword for each chapter, and the
manual's pages and figures in the file list. qhelpgenerator then compiles STAGE/oxa.qhp.

Fails, naming the page and the link, when a manual page links to a page or figure that the staged help
does not hold, or when a manual page has the name of a help topic. Standard library only.
"""

import argparse
import html
import re
import shutil
import sys
from pathlib import Path
from urllib.parse import unquote

LINK = re.compile(r'(?:href|src)="([^"#]*)(?:#[^"]*)?"')
MANUAL_SECTION_TITLE = "The user manual"


def read_listing(manual):
    """(page, title) of every manual page, in the manual's order."""
    listing = manual / "pages.txt"
    if not listing.is_file():
        raise SystemExit(f"stage_help: {listing} is missing; the manual's help pages were not written")
    pages = []
    for number, line in enumerate(listing.read_text(encoding="utf-8").splitlines(), start=1):
        page, tab, title = line.partition("\t")
        if not tab or not page.endswith(".htm") or "/" in page or not (manual / page).is_file():
            raise SystemExit(f"stage_help: {listing} line {number} names no page of {manual}: {line!r}")
        pages.append((page, title))
    if not pages:
        raise SystemExit(f"stage_help: {listing} lists no page")
    return pages


def check_links(stage_html, pages):
    problems = []
    for page, _ in pages:
        for target in LINK.findall((stage_html / page).read_text(encoding="utf-8")):
            if not target or re.match(r"[a-z]+:", target):
                continue
            if not (stage_html / unquote(target)).is_file():
                problems.append(f"{page} links to {target}, which the help does not hold")
    if problems:
        raise SystemExit("stage_help: " + "\nstage_help: ".join(problems))


def main(argv):
    parser = argparse.ArgumentParser()
    for name in ("help-source", "manual", "out"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args(argv)
    source, manual, out = Path(args.help_source), Path(args.manual), Path(args.out)
    pages = read_listing(manual)

    # The topics, then the manual's pages beside them and its figures below them.
    stage_html = out / "html"
    if stage_html.exists():
        shutil.rmtree(stage_html)
    shutil.copytree(source / "html", stage_html)
    for page, _ in pages:
        if (stage_html / page).exists():
            raise SystemExit(f"stage_help: the manual's page {page} has the name of a help topic")
        shutil.copyfile(manual / page, stage_html / page)
    figures = sorted(p.name for p in (manual / "figures").iterdir() if p.is_file()) \
        if (manual / "figures").is_dir() else []
    if figures:
        shutil.copytree(manual / "figures", stage_html / "figures")
    check_links(stage_html, pages)

    # The project: the manual at the end of the contents, in the keywords and in the file list.
    project = (source / "oxa.qhp").read_text(encoding="utf-8")
    attr = lambda text: html.escape(text, quote=True)
    toc = [f'        <section title="{MANUAL_SECTION_TITLE}" ref="html/{attr(pages[0][0])}">\n']
    toc += [f'          <section title="{attr(title)}" ref="html/{attr(page)}"/>\n' for page, title in pages]
    toc.append("        </section>\n")
    keywords = [f'      <keyword name="{attr(MANUAL_SECTION_TITLE + ": " + title)}" ref="html/{attr(page)}"/>\n'
                for page, title in pages]
    files = [f"      <file>html/{attr(page)}</file>\n" for page, _ in pages]
    files += [f"      <file>html/figures/{attr(name)}</file>\n" for name in figures]
    for anchor, added in (("      </section>\n    </toc>\n", toc), ("    </keywords>\n", keywords),
                          ("    </files>\n", files)):
        at = project.rfind(anchor)
        if at < 0:
            raise SystemExit(f"stage_help: {source / 'oxa.qhp'} has no {anchor.strip()!r} to add the manual at")
        project = project[:at] + "".join(added) + project[at:]
    (out / "oxa.qhp").write_text(project, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
