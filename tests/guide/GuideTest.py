"""The user guide builds into a sound PDF with every section of its source, and a
guide that names a missing picture does not build."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.join(ROOT, "tools", "build-user-guide.sh")
SOURCE = os.path.join(ROOT, "docs", "guide", "user-guide.md")
PDF_NAME = "Quorvane User Guide.pdf"

# What a user looks for in the guide; the source may add more.
REQUIRED_SECTIONS = ["The editor", "Modulation", "Programs and banks", "Files", "Controllers and MIDI learn",
                     "Colours"]


def build(output, source=SOURCE):
    return subprocess.run([BUILD, output, source], capture_output=True, text=True)


def pdf_string(literal):
    """The text of a PDF literal string's body."""
    escapes = {"n": "\n", "r": "\r", "t": "\t", "b": "\b", "f": "\f", "(": "(", ")": ")", "\\": "\\"}
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)), literal)


class PdfFile:
    """Just enough of a PDF reader to check a file's structure: its cross-reference
    table, its objects, its page count, outline titles and pictures."""

    def __init__(self, data):
        self.data = data
        start = int(re.search(rb"startxref\s+(\d+)\s+%%EOF\s*$", data).group(1))
        assert data[start:start + 4] == b"xref", "startxref does not point at the cross-reference table"
        header = re.match(rb"xref\s+0 (\d+)\s+", data[start:])
        count = int(header.group(1))
        entries = data[start + header.end():].split(b"\n")[:count]
        self.offsets = {number: int(entry[:10]) for number, entry in enumerate(entries) if entry[17:18] == b"n"}
        assert len(self.offsets) == count - 1, "the cross-reference table is incomplete"

    def object(self, number):
        offset = self.offsets[number]
        match = re.match(rb"%d 0 obj\s*(.*?)endobj" % number, self.data[offset:], re.S)
        assert match, f"object {number} is not where the cross-reference table says"
        return match.group(1)

    def objects(self):
        return [self.object(number) for number in sorted(self.offsets)]

    def page_count(self):
        roots = [body for body in self.objects() if re.search(rb"/Type /Pages\b", body) and b"/Parent" not in body]
        return int(re.search(rb"/Count (\d+)", roots[0]).group(1))

    def outline_titles(self):
        return [pdf_string(m.group(1).decode("latin-1"))
                for body in self.objects() for m in re.finditer(rb"/Title \(((?:\\.|[^\\)])*)\)", body)
                if b"/Parent" in body]

    def info_title(self):
        trailer = self.data[self.data.rindex(b"trailer"):]
        info = int(re.search(rb"/Info (\d+) 0 R", trailer).group(1))
        return pdf_string(re.search(rb"/Title \(((?:\\.|[^\\)])*)\)", self.object(info)).group(1).decode("latin-1"))

    def picture_count(self):
        """Image objects, leaving out the transparency masks of other images."""
        images = {number for number in self.offsets if b"/Subtype /Image" in self.object(number)}
        masks = {int(m.group(1)) for body in self.objects() for m in re.finditer(rb"/SMask (\d+) 0 R", body)}
        return len(images - masks)

    def all_streams_inflate(self):
        for body in self.objects():
            stream = re.search(rb"/Filter \[?\s*/FlateDecode.*?stream\r?\n(.*)endstream", body, re.S)
            if stream:
                zlib.decompressobj().decompress(stream.group(1))
        return True


def source_headings(text):
    """The numbered titles the converter gives the source's ## and ### headings."""
    titles, numbers = [], [0, 0]
    for marks, title in re.findall(r"^(#{2,3}) (.+)$", text, re.M):
        if marks == "##":
            numbers = [numbers[0] + 1, 0]
            titles.append(f"{numbers[0]} {title.strip()}")
        else:
            numbers[1] += 1
            titles.append(f"{numbers[0]}.{numbers[1]} {title.strip()}")
    return titles


def plain(markdown_title):
    return re.sub(r"[*`]", "", markdown_title)


class GuideTest(unittest.TestCase):
    def test_guide_builds_into_a_sound_pdf_with_every_section(self):
        with tempfile.TemporaryDirectory() as folder:
            result = build(folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(folder, PDF_NAME), "rb") as file:
                data = file.read()

        self.assertTrue(data.startswith(b"%PDF-1."))
        pdf = PdfFile(data)
        self.assertTrue(pdf.all_streams_inflate())
        self.assertEqual(pdf.info_title(), "Quorvane User Guide")

        with open(SOURCE, encoding="utf-8") as file:
            text = file.read()

        expected = [plain(title) for title in source_headings(text)]
        self.assertEqual(pdf.outline_titles(), expected)
        section_names = [title.split(" ", 1)[1] for title in expected if "." not in title.split(" ", 1)[0]]
        for required in REQUIRED_SECTIONS:
            self.assertTrue(any(name.startswith(required) for name in section_names), required)

        pictures = re.findall(r"^!\[[^\]]*\]\(([^)]+)\)$", text, re.M)
        self.assertGreaterEqual(len(pictures), 1)
        self.assertEqual(pdf.picture_count(), len(set(pictures)))
        self.assertGreater(pdf.page_count(), len(section_names))

    def test_a_missing_picture_fails_the_build_and_names_the_picture(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "guide.md")
            with open(source, "w", encoding="utf-8") as file:
                file.write("# Guide\n\n## Looks\n\nText.\n\n![The editor](pictures/editor.png)\n")
            stale = os.path.join(folder, PDF_NAME)
            with open(stale, "wb") as file:
                file.write(b"%PDF-1.4 an older build")

            result = build(folder, source)

            self.assertNotEqual(result.returncode, 0)
            self.assertIn("line 7: pictures/editor.png", result.stderr)
            self.assertFalse(os.path.exists(stale), "a stale PDF was left behind")

    def test_unsupported_markup_is_refused_with_its_line(self):
        cases = [
            ("```\ncode\n```\n", "line 5"),
            ("| a | b |\n| c | d |\n", "line 5: a table needs"),
            ("| a | b |\n|---|---|\n| c |\n", "line 5: every row"),
            ("# Second title\n", "one title"),
        ]
        for body, message in cases:
            with self.subTest(body=body), tempfile.TemporaryDirectory() as folder:
                source = os.path.join(folder, "guide.md")
                with open(source, "w", encoding="utf-8") as file:
                    file.write("# Guide\n\n## Part\n\n" + body)
                result = build(folder, source)
                self.assertNotEqual(result.returncode, 0, body)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
