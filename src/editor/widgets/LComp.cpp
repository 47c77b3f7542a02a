/*
 * Draws a drawer tile's two faces into images once, so that painting only copies the face
 * shownImage points at and adds small arrows that depend on the tile's place among the editor's
 * drawer tiles.
 */
#include "editor/widgets/LComp.h"

#include "look/QZLookAndFeel.h"

namespace
{
    const juce::Colour markColour (0xff232323);
}

LComp::LComp (const juce::String& first, const juce::String& second, const juce::String& third,
              int tileHeight, int top, WidgetHost& host)
    : editor (host), y (top), height (tileHeight), line1 (first), line2 (second), line3 (third),
      normalImage (juce::Image::ARGB, width, tileHeight, true),
      bypassedImage (juce::Image::ARGB, width, tileHeight, true)
{
    // Neither the tile nor its children take the mouse, so clicks reach whatever lies behind.
    setInterceptsMouseClicks (false, false);
    renderImages();
    setBounds (x, y, width, height);
}

// The faces keep the colours they were drawn with, so this must run again after a colour change.
// Each image is cleared first, or new text would mix with the old.
void LComp::renderImages()
{
    const auto& look = editor.getLook();
    const auto& colours = editor.getColours();

    for (auto* image : { &normalImage, &bypassedImage })
    {
        image->clear (image->getBounds());
        juce::Graphics g (*image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setColour (colours[ColourTable::drawerRowLabel].current);
        g.setFont (look.sofiaBold11_8);
        g.drawSingleLineText (line1, 3, 34);
        g.setFont (look.sofiaBold10_8);
        g.drawSingleLineText (line2, 12, 45);

        if (line3.isNotEmpty())
            g.drawSingleLineText (line3, 12, 55);

        if (image == &bypassedImage)
        {
            g.setFont (look.sofiaBold11_8);
            g.setColour (colours[ColourTable::bypass].current);
            g.drawSingleLineText ("Bypass'd", 7, 40);
        }
    }
}

void LComp::paint (juce::Graphics& g)
{
    g.drawImageAt (*shownImage, 0, 0);

    // The arrows are drawn here and not in the images because the order of tiles can differ
    // between paints. The first tile gets no upward arrow and the last no downward one, so a
    // single tile has neither.
    const auto& tiles = editor.getDrawerTiles();
    const auto position = std::find (tiles.begin(), tiles.end(), this);

    if (position == tiles.end())
        return;

    g.setColour (markColour);

    if (position != tiles.begin())
    {
        g.drawLine (20.0f, 63.0f, 23.0f, 60.0f, 1.0f);
        g.drawLine (26.0f, 63.0f, 23.0f, 60.0f, 1.0f);
    }

    if (position + 1 != tiles.end())
    {
        g.drawLine (10.0f, 60.0f, 13.0f, 63.0f, 1.0f);
        g.drawLine (16.0f, 60.0f, 13.0f, 63.0f, 1.0f);
    }
}
