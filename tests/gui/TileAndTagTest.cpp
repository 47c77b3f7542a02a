/*
 * Checks the small widgets of the modulation display against worked numbers: where a tag or
 * caption lands for an anchor, which marks a drawer tile paints, and what freshly built objects
 * hold. The widgets that need an editor get the fixture's fake host, and the anchor tests measure
 * text with the same font that they pass to the widget. Drawer tiles are judged by painted pixels,
 * since their marks depend on the list of tiles that the host holds.
 */
#include "editor/widgets/CaptionText.h"
#include "editor/widgets/LComp.h"
#include "editor/widgets/LabelArrayComponent.h"
#include "editor/widgets/ModSourceTag.h"
#include "editor/widgets/ModulatorTag.h"
#include "look/QZLookAndFeel.h"
#include "support/FakeWidgetHost.h"
#include "support/GuiTest.h"

#include <cmath>

namespace
{
    // Members are built in the order written, so the window must stand before the host that takes
    // it, and the host before the font reference into its look.
    class TileAndTagTest : public guitest::GuiTest
    {
    protected:
        juce::Component& window = showWindow (240, 240);
        guitest::FakeWidgetHost host { processor, window };
        const juce::Font& font = host.look.sofiaBold10_8;
    };

    const juce::Colour markColour (0xff232323);

    /** Whether a pixel near the point was drawn in about the mark's colour. */
    bool markedNear (const juce::Image& image, juce::Point<float> at)
    {
        // The nine pixels around the truncated point are tried, so (23, 61.5) covers x 22 to 24
        // and y 60 to 62.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto pixel = image.getPixelAt ((int) at.x + dx, (int) at.y + dy);

                // Red alone is compared: the mark's 0x23 is 35, so values from 12 to 58 pass. The
                // alpha limit keeps transparent pixels, whose red may also be low, from counting.
                if (pixel.getAlpha() > 100 && std::abs ((int) pixel.getRed() - (int) markColour.getRed()) < 24)
                    return true;
            }

        return false;
    }
}

TEST_F (TileAndTagTest, ModulatorTagsArePlacedByTheirAnchors)
{
    struct Case { const char* text; const char* anchor; juce::Point<int> at; juce::Rectangle<int> bounds; };
    // The first letter places the box across (L, C, R) and the second down (T, M, B). With RB at
    // (50, 50) a 33 by 14 box starts at 50 - 33 = 17 and 50 - 14 = 36.
    const Case cases[] = {
        { "Osc 2", "CM", { 100, 100 }, { 94, 78, 12, 44 } },
        { "Lfo 1", "RB", { 50, 50 },   { 17, 36, 33, 14 } },
        { "Env 3", "LT", { 10, 20 },   { 10, 20, 36, 14 } },
        { "Key",   "CB", { 40, 40 },   { 28, 26, 24, 14 } },
        { "Uni",   "RT", { 40, 40 },   { 18, 40, 22, 14 } },
        { "Rand",  "LM", { 0, 0 },     { 0, -7, 33, 14 } },
        { "Vel",   "CM", { 11, 8 },    { 1, 1, 20, 14 } },
    };

    for (const auto& c : cases)
    {
        const ModulatorTag tag (font, c.text, c.anchor, c.at.x, c.at.y, host);
        EXPECT_EQ (juce::Rectangle<int> (tag.boundsX, tag.boundsY, tag.boundsWidth, tag.boundsHeight), c.bounds) << c.text;
        EXPECT_EQ (juce::Point<int> (tag.x, tag.y), c.bounds.getPosition()) << c.text;
        EXPECT_EQ (juce::Point<int> (tag.centreX, tag.centreY),
                   c.bounds.getPosition() + juce::Point<int> (c.bounds.getWidth() / 2, c.bounds.getHeight() / 2)) << c.text;
        EXPECT_EQ (tag.image.getBounds(), c.bounds.withZeroOrigin()) << c.text;
        // Rounded to the nearest pixel from the text's own width, not from the box: the Osc 2 box
        // is 12 wide and 44 high.
        EXPECT_EQ (tag.halfTextWidth, (int) (font.getStringWidthFloat (c.text) * 0.5f + 0.5f)) << c.text;
        EXPECT_EQ (tag.firstAssignmentId, -1);
        EXPECT_EQ (tag.freeSlot, -1);
    }

    const ModulatorTag osc (font, "Osc 2", "CM", 100, 100, host);
    EXPECT_EQ (juce::Point<int> (osc.centreX, osc.centreY), juce::Point<int> (100, 100));
}

TEST_F (TileAndTagTest, CaptionsPutTheirBaselineByTheAnchor)
{
    const float w = font.getStringWidthFloat ("Filters"), ascent = font.getAscent();

    struct Case { const char* anchor; float x, y; };
    // T puts the baseline a full ascent below the anchor, M half an ascent and B right on it; C
    // and R move the start left by half or all of the width.
    const Case cases[] = {
        { "LT", 20.0f,          30.0f + ascent },
        { "CB", 20.0f - w / 2,  30.0f },
        { "RM", 20.0f - w,      30.0f + ascent / 2 },
    };

    for (const auto& c : cases)
    {
        const CaptionText caption (font, "Filters", c.anchor, 20.0f, 30.0f);
        EXPECT_EQ (caption.x, (int) std::round (c.x)) << c.anchor;
        EXPECT_EQ (caption.y, (int) std::round (c.y)) << c.anchor;
    }

    CaptionText caption (font, "Filters", "LB", 20.0f, 30.0f);
    EXPECT_EQ (caption.fixedColour, juce::Colour (0xffffffff));
    EXPECT_EQ (caption.colour, nullptr);
}

TEST_F (TileAndTagTest, DrawerTilesMarkTheirNeighbours)
{
    const juce::Point<float> upward (23.0f, 61.5f), downward (13.0f, 61.5f);

    LComp top ("Lfo1", "Filter", "Cutoff", 67, 0, host);
    LComp middle ("Env2", "Osc 1", "", 67, 67, host);
    LComp bottom ("Key", "Amp", "", 67, 134, host);

    struct Case { std::vector<LComp*> tiles; LComp* tile; bool up, down; };
    const Case cases[] = {
        { { &top },                    &top,    false, false },
        { { &top, &middle, &bottom },  &top,    false, true },
        { { &top, &middle, &bottom },  &middle, true,  true },
        { { &top, &middle, &bottom },  &bottom, true,  false },
    };

    for (const auto& c : cases)
    {
        // The top tile is marked differently in the first two cases, so the host's list has to be
        // set before the snapshot is taken.
        host.drawerTiles = c.tiles;
        const auto image = snapshot (*c.tile);
        EXPECT_EQ (markedNear (image, upward), c.up) << c.tile->line1 << " of " << c.tiles.size();
        EXPECT_EQ (markedNear (image, downward), c.down) << c.tile->line1 << " of " << c.tiles.size();
    }

    EXPECT_EQ (middle.getBounds(), juce::Rectangle<int> (0, 67, 100, 67));
    EXPECT_EQ (middle.normalImage.getBounds(), juce::Rectangle<int> (0, 0, 100, 67));
    // Both start as true, so a call that left them alone would fail the check.
    bool clicks = true, childClicks = true;
    middle.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
}

TEST_F (TileAndTagTest, SourceTagsCarryTheirTextsAndImages)
{
    const ModSourceTag tag ("L1", "Lfo1", host);
    EXPECT_EQ (tag.text, "l1");
    EXPECT_EQ (tag.longName, "Lfo1");
    EXPECT_EQ (tag.normalImage.getBounds(), juce::Rectangle<int> (0, 0, 11, 7));
    EXPECT_EQ (tag.selectedImage.getBounds(), juce::Rectangle<int> (0, 0, 11, 7));
}

TEST_F (TileAndTagTest, TheChooserContainerRemembersNoRowAtFirst)
{
    const LabelArrayComponent chooser (host);
    EXPECT_EQ (chooser.row, nullptr);
    EXPECT_EQ (&chooser.editor, &host);
}
