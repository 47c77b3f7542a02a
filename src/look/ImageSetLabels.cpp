// The knobs' step-label sets and the value-label icons they hold.
#include "look/ImageSet.h"

#include "look/CaptionFont.h"

namespace
{
    // The kind picks the maker in buildLabelSets: shapeIcon and empty go through makeShapeIcon,
    // while valueLabel and narrowValueLabel go through makeValueLabelImage with different height
    // tables and search ranges.
    enum class LabelKind { shapeIcon, valueLabel, narrowValueLabel, empty };

    /** One element of a label set, or count empty ones. */
    struct LabelElement
    {
        LabelKind kind;
        const char* text;
        // Like endSpread, copied unchanged onto every icon built from this element.
        float endShift = 0.0f;
        float endSpread = -1.0f;
        // How many separate icons the element expands to; empty (23) adds 23 of them to its set.
        int count = 1;
        // Measured in place of the shown text when a point height has to be searched; left empty,
        // the label is measured by its own text.
        const char* sizingText = "";
    };

    // These helpers fill LabelElement by position. Swapping two fields of the same type there,
    // such as endShift and endSpread, would still compile but exchange their values in the table.
    LabelElement icon (const char* shapeName, float endSpread = -1.0f)       { return { LabelKind::shapeIcon, shapeName, 0.0f, endSpread }; }
    LabelElement shiftedIcon (const char* shapeName, float endShift)         { return { LabelKind::shapeIcon, shapeName, endShift }; }
    LabelElement label (const char* text, float endSpread = -1.0f)           { return { LabelKind::valueLabel, text, 0.0f, endSpread }; }
    LabelElement shiftedLabel (const char* text, float endShift)             { return { LabelKind::valueLabel, text, endShift }; }
    LabelElement narrowLabel (const char* text)                              { return { LabelKind::narrowValueLabel, text }; }
    // Both oscillator names carry the same sizing text, so a height search would give them one
    // common size. With a tuned height in valueLabelHeights, as both have now, the search is
    // skipped.
    LabelElement oscillatorLabel (const char* text, float endSpread = -1.0f) { return { LabelKind::valueLabel, text, 0.0f, endSpread, 1, "Osc1  Osc2" }; }
    // The text must stay a name that pictureTable does not hold, since the failed lookup is what
    // leaves the icon blank.
    LabelElement empty (int count = 1)                                       { return { LabelKind::empty, "null", 0.0f, -1.0f, count }; }

    struct LabelSetRow
    {
        const char* name;
        std::vector<LabelElement> elements;
    };

    /** The label sets in build order; ImageSet::labelSetsInBuildOrder lists their members
        in the same order. */
    const std::vector<LabelSetRow>& labelSetTable()
    {
        // Built on the first call and shared from then on. The blanks make the number of icons
        // match the steps of a set: semitoneLabels gives 1 + 23 + 1 = 25, one for each semitone
        // from -12 to +12, and upBendLabels gives 13, for 0 to 12.
        static const std::vector<LabelSetRow> table
        {
            { "symmetrySawLabels",       { icon ("rramp", 3), icon ("cramp"), icon ("framp") } },
            { "symmetryTrapezoidLabels", { icon ("rramp", 3), icon ("f50trap"), icon ("f80trap") } },
            { "symmetryPulseLabels",     { icon ("f20pulse", 3), icon ("f50pulse"), icon ("f80pulse") } },
            { "phaseLabels",             { label ("0"), label ("1") } },
            { "unitLabels",              { label ("0"), empty(), label ("1") } },
            { "spmOscLabels",            { label ("DC"), empty(), shiftedLabel ("Osc", 3) } },
            { "gainLabels",              { icon ("minusinf"), empty() } },
            { "panLabels",               { label ("L"), empty(), label ("R") } },
            { "plainLabels",             { empty (2) } },
            { "secondsLabels",           { empty (2) } },
            { "curveLabels",             { icon ("EXP"), icon ("LIN"), icon ("EXP2") } },
            { "dcLabels",                { label ("-1"), empty(), label ("+1") } },
            { "semitoneLabels",          { label ("-12"), empty (23), label ("+12") } },
            { "centLabels",              { label ("-50", 1), empty(), label ("+50") } },
            { "noiseLabels",             { label ("P"), empty(), label ("W") } },
            { "octaveLabels",            { label ("-2"), empty (3), label ("+2") } },
            { "swingLabels",             { label ("1"), label ("2"), label ("3") } },
            { "hertzLabels",             { label (".01", 2), label (".1"), label ("1"), label ("10"), label ("100") } },
            { "lfoWaveLabels",           { oscillatorLabel ("Osc1", 5), icon ("fsin"), icon ("f50pulse"), icon ("framp"), icon ("fexp"),
                                           icon ("ftriangle"), icon ("smooths/h"), icon ("s/h"), oscillatorLabel ("Osc2") } },
            { "lfoWaveReverseLabels",    { oscillatorLabel ("Osc1", 5), icon ("rsin"), icon ("r50pulse"), icon ("rramp"), icon ("rexp"),
                                           icon ("rtriangle"), icon ("smooths/h"), icon ("s/h"), oscillatorLabel ("Osc2") } },
            { "upBendLabels",            { label ("0"), empty (3), label ("4"), empty (3), label ("8"), empty (3), label ("12") } },
            { "downBendLabels",          { label ("0"), empty (5), label ("6"), empty (5), label ("12"), empty (5), label ("18"),
                                           empty (5), label ("24") } },
            { "beatLabels x1",           { label ("1/4"), label ("1/3"), label ("1/2"), label ("2/3"), label ("1"), label ("4/3"),
                                           label ("3/2"), label ("5/3"), label ("2") } },
            { "beatLabels x2",           { label ("1/2"), label ("2/3"), label ("1"), label ("4/3"), label ("3/2"), label ("5/3"),
                                           label ("2"), label ("3"), label ("4") } },
            { "beatLabels x4",           { label ("1"), label ("4/3"), label ("3/2"), label ("2"), label ("3"), label ("4"),
                                           label ("9/2"), label ("6"), label ("8") } },
            { "beatLabels x8",           { label ("2"), label ("3"), label ("4"), label ("6"), label ("8"), label ("9"),
                                           label ("12"), label ("15"), label ("16") } },
            { "envBeatLabels x1",        { label ("0"), label ("1/4"), label ("1/3"), label ("1/2"), label ("2/3"), label ("1"),
                                           label ("4/3"), label ("3/2"), label ("5/3"), label ("2") } },
            { "envBeatLabels x2",        { label ("0"), label ("1/2"), label ("2/3"), label ("1"), narrowLabel ("4/3"),
                                           narrowLabel ("3/2"), narrowLabel ("5/3"), label ("2"), label ("3"), label ("4") } },
            { "envBeatLabels x4",        { label ("0"), label ("1"), label ("4/3"), label ("3/2"), label ("2"), label ("3"),
                                           label ("4"), label ("9/2"), label ("6"), label ("8") } },
            { "envBeatLabels x8",        { label ("0"), label ("2"), label ("3"), label ("4"), label ("6"), label ("8"),
                                           label ("9"), label ("12"), label ("15"), label ("16") } },
            { "lockLabels",              { shiftedIcon ("-", -2), label ("1/4"), label ("1/3"), label ("1/2"), label ("1"),
                                           label ("2"), label ("3"), label ("4") } },
        };

        return table;
    }

    struct TunedHeight
    {
        // The text as written in the label table, before shownLabelText replaces a dot or slash;
        // "1/4" is matched with its plain slash.
        const char* text;
        float pointHeight;
    };

    /** The point height each value label is set at, by its text. */
    constexpr TunedHeight valueLabelHeights[] =
    {
        { "0", 10.34f }, { "1", 10.0f }, { "2", 10.38f }, { "3", 10.6f }, { "4", 10.38f }, { "6", 10.86f },
        { "8", 10.0f }, { "9", 10.28f }, { "10", 10.1f }, { "12", 10.34f }, { "15", 10.26f }, { "16", 10.12f },
        { "18", 10.32f }, { "24", 10.74f }, { "100", 10.1f }, { ".01", 10.82f }, { ".1", 10.28f },
        { "1/4", 10.34f }, { "1/3", 10.6f }, { "1/2", 10.2f }, { "2/3", 10.36f }, { "4/3", 10.66f },
        { "3/2", 10.6f }, { "5/3", 10.0f }, { "9/2", 10.38f }, { "-1", 10.34f }, { "+1", 10.0f },
        { "-2", 10.42f }, { "+2", 10.08f }, { "-12", 10.44f }, { "+12", 10.28f }, { "-50", 10.3f },
        { "+50", 10.08f }, { "DC", 10.88f }, { "Osc", 10.14f }, { "L", 10.1f }, { "R", 10.88f },
        { "P", 10.94f }, { "W", 10.88f }, { "Osc1", 10.26f }, { "Osc2", 10.26f },
    };

    /** The fractions of the envelopes' ×2 row, set smaller to fit between their neighbours. */
    constexpr TunedHeight narrowValueLabelHeights[] = { { "4/3", 9.22f }, { "3/2", 9.2f }, { "5/3", 9.58f } };

    // The range for a height search, used only when a label comes without a tuned height. The
    // tuned heights above lie inside it, from 10.0 to 10.94.
    constexpr float valueLabelFrom = 10.0f, valueLabelTo = 10.95f;
    // The same for the narrow labels, whose tuned heights run from 9.2 to 9.58.
    constexpr float narrowValueLabelFrom = 9.0f, narrowValueLabelTo = 9.95f;

    // Takes the array by reference so that its length is deduced and both height tables can use
    // the same search. The first row with exactly the same text wins.
    template <size_t size>
    float tunedHeightOf (const TunedHeight (&table)[size], const juce::String& text)
    {
        for (const auto& row : table)
            if (text == row.text)
                return row.pointHeight;

        // Stops a debug build when a label was added to the table without a height; a release
        // build carries on with the value below.
        jassertfalse;   // every value label has a tuned height
        // Negative on purpose: makeValueLabelImage takes it as a request to search for the height.
        return -1.0f;
    }

    //==============================================================================
    constexpr int trialWidth = 100, trialStartX = 3;
    // A value label always has seven rows of mask, and the inset adds one pixel on each side, so
    // its image is 7 + 2 = 9 pixels high.
    constexpr int labelRows = 7, labelInset = 1;
    constexpr int firstLabelRow = 8;        ///< of the trial rendering; the baseline is row 15
    // A pixel must exceed this coverage to count as ink, about 19 on a scale of 255, so the
    // faintest antialiased fringe does not widen a label.
    constexpr float inkCoverage = 0.075f;

    /** The label's first "." as a bullet, else its first "/" as a fraction slash. */
    juce::String shownLabelText (const juce::String& text)
    {
        // The dot is tried first and the function returns at the first hit, so a text gets one
        // replacement at most. ".01" becomes a bullet followed by "01"; "1/4" keeps its digits
        // around a fraction slash.
        for (const auto& [character, replacement] : { std::pair<const char*, juce::juce_wchar> { ".", 0x2022 }, { "/", 0x2044 } })
            if (text.contains (character))
                return text.upToFirstOccurrenceOf (character, false, false) + juce::String::charToString (replacement)
                         + text.fromFirstOccurrenceOf (character, false, false);

        return text;
    }

    // For the white trial text red is full wherever there is ink, so the product is in effect the
    // alpha; a transparent pixel gives 0.
    float coverageOf (juce::Colour pixel)
    {
        return pixel.getFloatAlpha() * pixel.getFloatRed();
    }

    /** The first and last column of the rendering that carry ink; both 0 when none does. */
    juce::Range<int> inkColumns (const juce::Image& rendering)
    {
        const juce::Image::BitmapData pixels (rendering, juce::Image::BitmapData::readOnly);
        // -1 marks that no ink has been found yet, since column 0 is itself a valid result.
        int first = -1, last = -1;

        // Scans column by column, because one inked pixel is enough to settle a column.
        for (int x = 0; x < pixels.width; ++x)
        {
            for (int y = 0; y < pixels.height; ++y)
            {
                if (coverageOf (pixels.getPixelColour (x, y)) > inkCoverage)
                {
                    if (first < 0)
                        first = x;

                    // Overwritten by each later inked column, so blank columns between two
                    // characters do not end the range.
                    last = x;
                    // Leaves only the row loop; the scan goes on with the next column.
                    break;
                }
            }
        }

        // The range's end is the last inked column itself, not the one after it, so its length is
        // one less than the number of columns. Ink in columns 4 to 9 gives a length of 5 for 6
        // columns.
        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last);
    }
}

// Self is either ImageSet or const ImageSet, so one list serves both the build, which needs
// writable sets, and the const getter. The return type is deduced, which is why the definition has
// to stand before its callers.
template <typename Self>
auto ImageSet::labelSetsInBuildOrder (Self& self)
{
    // The pointer type follows the constness of self. Position is the only link to labelSetTable:
    // entry n here receives the elements of row n there, so a new set must be inserted at the same
    // place in both.
    return std::vector<decltype (&self.lockLabels)>
    {
        &self.symmetrySawLabels, &self.symmetryTrapezoidLabels, &self.symmetryPulseLabels, &self.phaseLabels,
        &self.unitLabels, &self.spmOscLabels, &self.gainLabels, &self.panLabels, &self.plainLabels,
        &self.secondsLabels, &self.curveLabels, &self.dcLabels, &self.semitoneLabels, &self.centLabels,
        &self.noiseLabels, &self.octaveLabels, &self.swingLabels, &self.hertzLabels, &self.lfoWaveLabels,
        &self.lfoWaveReverseLabels, &self.upBendLabels, &self.downBendLabels,
        &self.beatLabels[0], &self.beatLabels[1], &self.beatLabels[2], &self.beatLabels[3],
        &self.envBeatLabels[0], &self.envBeatLabels[1], &self.envBeatLabels[2], &self.envBeatLabels[3],
        &self.lockLabels,
    };
}

// Reads only the static table, so the names are available before any icon is built. Name n belongs
// to pointer n of getLabelSets.
juce::StringArray ImageSet::getLabelSetNames()
{
    juce::StringArray names;

    for (const auto& row : labelSetTable())
        names.add (row.name);

    return names;
}

// Returns pointers to the sets inside this object, not copies, so they must not be used after the
// ImageSet is gone.
std::vector<const ImageSet::LabelSet*> ImageSet::getLabelSets() const
{
    return labelSetsInBuildOrder (*this);
}

// Expands each table row into icons and appends them to the member at the same position. Nothing
// is emptied first, so a second run would add all the elements again.
void ImageSet::buildLabelSets()
{
    const auto& table = labelSetTable();
    const auto targets = labelSetsInBuildOrder (*this);
    // Catches a set missing from one of the two lists, but not two sets that have changed places.
    jassert (targets.size() == table.size());

    const auto& baseFont = lookAndFeel.sofiaBold10_8;

    for (size_t set = 0; set < table.size(); ++set)
    {
        for (const auto& entry : table[set].elements)
        {
            // Each repetition makes an icon of its own, so no two places in a set share one.
            for (int i = 0; i < entry.count; ++i)
            {
                // Each kind must assign this in the switch, because it is dereferenced right
                // after; a new LabelKind needs its own case.
                ShapeIcon* element = nullptr;
                const juce::String text (entry.text);

                switch (entry.kind)
                {
                    case LabelKind::shapeIcon:
                    case LabelKind::empty:
                        element = makeShapeIcon (text);
                        break;

                    case LabelKind::valueLabel:
                        // The height is looked up by the table's text, not by the text as shown. A
                        // tuned height makes the range and the sizing text irrelevant.
                        element = makeValueLabelImage (text, valueLabelFrom, valueLabelTo, baseFont, entry.sizingText,
                                                       tunedHeightOf (valueLabelHeights, text));
                        break;

                    case LabelKind::narrowValueLabel:
                        // The empty sizing text means that a search, if one were needed, would
                        // measure the label itself.
                        element = makeValueLabelImage (text, narrowValueLabelFrom, narrowValueLabelTo, baseFont, {},
                                                       tunedHeightOf (narrowValueLabelHeights, text));
                        break;
                }

                // The makers know nothing of the shift and spread, so both are filled in here for
                // either sort of icon.
                element->endShift = entry.endShift;
                element->endSpread = entry.endSpread;
                // The set only refers to the icon; the maker has already added it to shapeIcons or
                // labelIcons.
                targets[set]->push_back (element);
            }
        }
    }
}

// Draws the text in white on a trial image, measures the inked columns, takes the solid mask from
// them and then sets up a tightly cropped icon that draws itself in the label colour. Measuring
// first is what lets each label be exactly as wide as its ink.
ShapeIcon* ImageSet::makeValueLabelImage (const juce::String& text, float from, float to, const juce::Font& baseFont,
                                          const juce::String& alternateText, float pointHeight)
{
    const auto shownText = shownLabelText (text);

    // Any height down to the -1 from tunedHeightOf falls under this limit, which avoids comparing
    // floats for equality. The sizing text, if there is one, takes the place of the shown text in
    // the search.
    if (pointHeight <= -0.5f)
        pointHeight = CaptionFont::searchPointHeight ({ { alternateText.isNotEmpty() ? alternateText : shownText, trialStartX } },
                                                      trialWidth, from, to, baseFont);

    const auto font = baseFont.withPointHeight (pointHeight);

    // Created cleared, so whatever the text does not touch has zero coverage. The software image
    // type keeps the pixels in ordinary memory, where they are read back below.
    juce::Image trial (juce::Image::ARGB, trialWidth, CaptionFont::searchImageHeight, true, juce::SoftwareImageType());

    {
        // The block ends the Graphics object's life, and with it the drawing, before the pixels
        // are read.
        juce::Graphics g (trial);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        // Starting at column 3 leaves room for ink that reaches left of the text's origin.
        g.drawSingleLineText (shownText, trialStartX, CaptionFont::searchBaseline);
    }

    const auto ink = inkColumns (trial);
    auto* icon = labelIcons.add (new ShapeIcon());

    // Adds back the column that the inclusive range leaves out: ink in columns 4 to 9 gives 5 + 1
    // = 6. A text without ink still gets a width of 1.
    icon->width = ink.getLength() + 1;
    icon->height = labelRows;
    icon->inset = labelInset;

    {
        const juce::Image::BitmapData pixels (trial, juce::Image::BitmapData::readOnly);

        // Mask pixel (0, 0) is the first inked column at trial row 8, and the seven rows end at
        // row 14, just above the baseline. Solidity has its own test, so a faint edge column can
        // count towards the width and yet hold no solid pixel.
        for (int x = 0; x < icon->width; ++x)
            for (int y = 0; y < icon->height; ++y)
                if (ShapeIcon::isSolid (pixels.getPixelColour (ink.getStart() + x, firstLabelRow + y)))
                    icon->markSolid (x, y);
    }

    // The text, font, colour and position stay with the icon, so that it can be drawn without the
    // trial image. All of them, and the image, must be set before redraw() is called.
    icon->text = shownText;
    icon->font = font;
    icon->colour = colours.currentColour (ColourTable::knobValueLabel);
    // Moves the origin so that the first inked column lands just inside the inset. With ink from
    // column 4 the origin is 1 + 3 - 4 = 0, and the ink, one column to its right, starts at column
    // 1.
    icon->textX = labelInset + trialStartX - ink.getStart();
    icon->textY = firstLabelRow;
    // The image is larger than the mask by the inset on both sides: a mask 6 wide and 7 high gets
    // an image of 8 by 9. Mask coordinates therefore differ from image coordinates by the inset.
    icon->textWidth = icon->width + 2 * labelInset;
    icon->textHeight = icon->height + 2 * labelInset;
    icon->image = juce::Image (juce::Image::ARGB, icon->textWidth, icon->textHeight, true, juce::SoftwareImageType());
    icon->redraw();

    return icon;
}
