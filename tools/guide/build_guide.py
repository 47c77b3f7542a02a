#!/usr/bin/env python3
"""Builds the user guide's PDF from its Markdown source with ReportLab.

The source uses a small part of Markdown, one block kind per paragraph:
  # Title                 the title page (once, first)
  ## Section, ### Topic    headings: numbered, in the contents and the PDF outline
  plain lines             a paragraph; blank lines end it
  - item                  a bullet list (lines indented two spaces continue an item)
  | a | b |               a table; its first row is the header, the second |---|---|
  ![Caption](file.png)    a picture, relative to the source's folder, with its caption
and inside text **bold**, *italic* and `code`. Anything else is refused, and so is a
picture that does not exist, so that a broken guide never builds quietly.
"""

import argparse
import html
import os
import re
import sys

from reportlab.lib import colors
from reportlab.lib.enums import TA_CENTER
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle, getSampleStyleSheet
from reportlab.lib.units import mm
from reportlab.platypus import (BaseDocTemplate, Frame, Image, KeepTogether, ListFlowable, ListItem, PageBreak,
                                PageTemplate, Paragraph, Spacer, Table, TableStyle)
from reportlab.platypus.tableofcontents import TableOfContents

TITLE = "Quorvane User Guide"
MARGIN = 20 * mm
ACCENT = colors.HexColor("#bf5975")


class GuideError(Exception):
    pass


# ---------------------------------------------------------------------------
# Reading the source

IMAGE = re.compile(r"^!\[(?P<caption>[^\]]*)\]\((?P<path>[^)]+)\)$")
HEADING = re.compile(r"^(?P<marks>#{1,3}) (?P<text>.+)$")
BULLET = re.compile(r"^- (?P<text>.+)$")
TABLE_RULE = re.compile(r"^\|(\s*:?-+:?\s*\|)+$")


def parse(lines):
    """The source's blocks: (kind, line number, content) tuples."""
    blocks = []
    paragraph = []

    def end_paragraph():
        if paragraph:
            blocks.append(("paragraph", paragraph[0][0], " ".join(text for _, text in paragraph)))
            paragraph.clear()

    number = 0
    while number < len(lines):
        line = lines[number].rstrip()
        number += 1

        if not line.strip():
            end_paragraph()
            continue

        if line.startswith("```") or line.startswith(">") or line.startswith("    "):
            raise GuideError(f"line {number}: this converter takes no code blocks, quotes or indented text")

        heading = HEADING.match(line)
        image = IMAGE.match(line)

        if heading or image or BULLET.match(line) or line.startswith("|"):
            end_paragraph()

        if heading:
            blocks.append(("heading", number, (len(heading["marks"]), heading["text"].strip())))
        elif image:
            blocks.append(("image", number, (image["caption"].strip(), image["path"].strip())))
        elif BULLET.match(line):
            items = [BULLET.match(line)["text"]]
            while number < len(lines) and (BULLET.match(lines[number]) or lines[number].startswith("  ")):
                following = lines[number].rstrip()
                if BULLET.match(following):
                    items.append(BULLET.match(following)["text"])
                else:
                    items[-1] += " " + following.strip()
                number += 1
            blocks.append(("bullets", number, items))
        elif line.startswith("|"):
            start = number
            rows = [line]
            while number < len(lines) and lines[number].startswith("|"):
                rows.append(lines[number].rstrip())
                number += 1
            blocks.append(("table", start, table_cells(rows, start)))
        else:
            paragraph.append((number, line.strip()))

    end_paragraph()
    return blocks


def table_cells(rows, start):
    if len(rows) < 3 or not TABLE_RULE.match(rows[1].replace(" ", "")):
        raise GuideError(f"line {start}: a table needs a header row, a |---| rule and at least one row")

    cells = [[cell.strip() for cell in row.strip().strip("|").split("|")] for row in rows[:1] + rows[2:]]
    if any(len(row) != len(cells[0]) for row in cells):
        raise GuideError(f"line {start}: every row of a table needs as many cells as its header")
    return cells


def check_pictures(blocks, folder):
    missing = [f"line {number}: {path}" for kind, number, content in blocks if kind == "image"
               for path in [content[1]] if not os.path.isfile(os.path.join(folder, path))]
    if missing:
        raise GuideError("pictures not found (paths are relative to the guide's folder):\n  " + "\n  ".join(missing))


# ---------------------------------------------------------------------------
# Writing the PDF

def inline(text):
    """Markdown's bold, italic and code spans as ReportLab paragraph markup."""
    text = html.escape(text, quote=False)
    text = re.sub(r"`([^`]+)`", r'<font face="Courier">\1</font>', text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"<b>\1</b>", text)
    return re.sub(r"\*([^*]+)\*", r"<i>\1</i>", text)


def make_styles():
    sheet = getSampleStyleSheet()
    body = ParagraphStyle("GuideBody", parent=sheet["BodyText"], fontName="Helvetica", fontSize=10.5, leading=14.5,
                          spaceAfter=6)
    return {
        "body": body,
        "cell": ParagraphStyle("GuideCell", parent=body, fontSize=9.5, leading=12, spaceAfter=0),
        "caption": ParagraphStyle("GuideCaption", parent=body, fontName="Helvetica-Oblique", fontSize=9,
                                  alignment=TA_CENTER, spaceBefore=3, spaceAfter=10),
        "title": ParagraphStyle("GuideTitle", parent=sheet["Title"], fontName="Helvetica-Bold", fontSize=30,
                                leading=36, spaceBefore=70 * mm, textColor=ACCENT),
        "subtitle": ParagraphStyle("GuideSubtitle", parent=body, fontSize=13, alignment=TA_CENTER),
        2: ParagraphStyle("GuideSection", parent=sheet["Heading1"], fontName="Helvetica-Bold", fontSize=17,
                          leading=21, spaceBefore=6, spaceAfter=8, textColor=ACCENT),
        3: ParagraphStyle("GuideTopic", parent=sheet["Heading2"], fontName="Helvetica-Bold", fontSize=12.5,
                          leading=16, spaceBefore=8, spaceAfter=4),
        "contents": ParagraphStyle("GuideContentsTitle", parent=sheet["Heading1"], fontName="Helvetica-Bold",
                                   fontSize=17, textColor=ACCENT),
    }


class Heading(Paragraph):
    """A heading that the document puts into its contents and outline."""

    def __init__(self, text, style, level, key):
        super().__init__(text, style)
        self.level = level
        self.key = key


class GuideDocument(BaseDocTemplate):
    def __init__(self, filename, **kwargs):
        super().__init__(filename, pagesize=A4, leftMargin=MARGIN, rightMargin=MARGIN, topMargin=MARGIN,
                         bottomMargin=MARGIN, title=TITLE, subject="How to use the Quorvane synthesizer",
                         creator="tools/build-user-guide.sh", invariant=1, **kwargs)
        frame = Frame(self.leftMargin, self.bottomMargin, self.width, self.height, id="body")
        self.addPageTemplates([PageTemplate(id="page", frames=[frame], onPage=self.decorate)])

    @staticmethod
    def decorate(canvas, document):
        if document.page == 1:
            return
        canvas.saveState()
        canvas.setFont("Helvetica", 8.5)
        canvas.setFillColor(colors.grey)
        canvas.drawString(MARGIN, MARGIN / 2, TITLE)
        canvas.drawRightString(A4[0] - MARGIN, MARGIN / 2, str(document.page))
        canvas.restoreState()

    def afterFlowable(self, flowable):
        if isinstance(flowable, Heading):
            text = flowable.getPlainText()
            self.canv.bookmarkPage(flowable.key)
            self.canv.addOutlineEntry(text, flowable.key, level=flowable.level, closed=False)
            self.notify("TOCEntry", (flowable.level, text, self.page, flowable.key))


def picture(path, caption, width, styles):
    image = Image(path)
    scale = min(1.0, width / image.imageWidth)
    image.drawWidth, image.drawHeight = image.imageWidth * scale, image.imageHeight * scale
    return KeepTogether([image, Paragraph(inline(caption), styles["caption"])])


def table(cells, width, styles):
    rows = [[Paragraph(inline(cell), styles["cell"]) for cell in row] for row in cells]
    result = Table(rows, colWidths=[width / len(cells[0])] * len(cells[0]), repeatRows=1)
    result.setStyle(TableStyle([
        ("BACKGROUND", (0, 0), (-1, 0), colors.HexColor("#ededed")),
        ("GRID", (0, 0), (-1, -1), 0.4, colors.HexColor("#b4b4b4")),
        ("VALIGN", (0, 0), (-1, -1), "TOP"),
    ]))
    return result


def story(blocks, folder, styles, width):
    numbers = [0, 0]
    flowables = []

    for kind, number, content in blocks:
        if kind == "heading":
            level, text = content
            if level == 1:
                flowables += [Paragraph(inline(text), styles["title"]),
                              Paragraph("Version 1.0", styles["subtitle"]), PageBreak(),
                              Paragraph("Contents", styles["contents"]), make_contents(styles), PageBreak()]
                continue
            if level == 2:
                numbers = [numbers[0] + 1, 0]
                label = f"{numbers[0]}"
            else:
                numbers[1] += 1
                label = f"{numbers[0]}.{numbers[1]}"
            flowables.append(Heading(f"{label} {inline(text)}", styles[level], level - 2, f"h{number}"))
        elif kind == "paragraph":
            flowables.append(Paragraph(inline(content), styles["body"]))
        elif kind == "bullets":
            items = [ListItem(Paragraph(inline(item), styles["body"]), leftIndent=14) for item in content]
            flowables.append(ListFlowable(items, bulletType="bullet", start="\u2022", leftIndent=14))
        elif kind == "table":
            flowables += [table(content, width, styles), Spacer(1, 8)]
        else:
            flowables.append(picture(os.path.join(folder, content[1]), content[0], width, styles))

    return flowables


def make_contents(styles):
    contents = TableOfContents()
    contents.levelStyles = [
        ParagraphStyle("GuideContents1", parent=styles["body"], fontName="Helvetica-Bold", leftIndent=0,
                       firstLineIndent=0, spaceBefore=4),
        ParagraphStyle("GuideContents2", parent=styles["body"], leftIndent=16, firstLineIndent=0, spaceAfter=0),
    ]
    return contents


def build(source, output):
    with open(source, encoding="utf-8") as file:
        blocks = parse(file.read().splitlines())

    if not blocks or blocks[0][0] != "heading" or blocks[0][2][0] != 1:
        raise GuideError("the guide must start with its title, a line '# Title'")
    if any(kind == "heading" and content[0] == 1 for kind, _, content in blocks[1:]):
        raise GuideError("the guide has one title; sections start with '## '")

    folder = os.path.dirname(os.path.abspath(source))
    check_pictures(blocks, folder)

    styles = make_styles()
    partial = output + ".partial"
    document = GuideDocument(partial)
    document.multiBuild(story(blocks, folder, styles, document.width))
    os.replace(partial, output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="the guide's Markdown source")
    parser.add_argument("output", help="the PDF to write")
    arguments = parser.parse_args()

    try:
        build(arguments.source, arguments.output)
    except (GuideError, OSError) as error:
        # A stale PDF must not pass for the guide that failed to build.
        if os.path.exists(arguments.output):
            os.remove(arguments.output)
        print(f"{arguments.source}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
