#!/usr/bin/env python3
"""Copies one character's glyph from a donor font into a TrueType font that lacks it.

usage: add_glyph.py TARGET.ttf DONOR.ttf CODEPOINT OUTPUT.ttf

The outline is copied without its hinting instructions (they call the donor's own
font program), scaled when the two fonts' units per em differ, and mapped in every
Unicode character map of the target. Needs fontTools (Debian: python3-fonttools).
"""
import sys

from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def main(target_path, donor_path, code_point_text, output_path):
    code_point = int(code_point_text, 16)
    target = TTFont(target_path, recalcTimestamp=False)
    donor = TTFont(donor_path)

    if code_point in target.getBestCmap():
        sys.exit(f"{target_path} already maps U+{code_point:04X}")

    donor_name = donor.getBestCmap().get(code_point)
    if donor_name is None:
        sys.exit(f"{donor_path} has no glyph for U+{code_point:04X}")

    scale = target["head"].unitsPerEm / donor["head"].unitsPerEm
    pen = TTGlyphPen(None)
    donor.getGlyphSet()[donor_name].draw(TransformPen(pen, (scale, 0, 0, scale, 0, 0)))
    glyph = pen.glyph()

    name = donor_name
    while name in target.getGlyphOrder():
        name += ".added"

    target.setGlyphOrder(target.getGlyphOrder() + [name])
    target["glyf"][name] = glyph
    glyph.recalcBounds(target["glyf"])
    advance, _ = donor["hmtx"][donor_name]
    target["hmtx"][name] = (round(advance * scale), getattr(glyph, "xMin", 0))

    for table in target["cmap"].tables:
        if table.isUnicode():
            table.cmap[code_point] = name

    # A digital signature no longer matches the changed font.
    if "DSIG" in target:
        del target["DSIG"]

    target.save(output_path)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
