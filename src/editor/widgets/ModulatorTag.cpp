/*
 * Draws a modulation source's label once into an image that paint then only copies to the panel.
 * The constructor picks the image size from the text, renders, and then turns the anchor point
 * into a top-left position. Most texts are drawn directly, while "Osc" texts go through an
 * enlarged copy with their letters stacked. Calling render again picks up changed colours without
 * moving the tag.
 */
#include "editor/widgets/ModulatorTag.h"

namespace
{
    juce::Point<int> imageSizeFor (const juce::String& text)
    {
        if (text.startsWith ("Osc "))  return { 12, 44 };
        if (text.startsWith ("Env "))  return { 36, 14 };
        if (text.startsWith ("Lfo "))  return { 33, 14 };
        if (text == "Key")             return { 24, 14 };
        if (text == "Uni")             return { 22, 14 };
        if (text == "Rand")            return { 33, 14 };
        return { 20, 14 };             // "Vel"
    }

    /** An upright tag's letters, drawn one under another at twice the size. */
    struct UprightLetter { int index; int x, baseline; };
    constexpr UprightLetter uprightLetters[] { { 0, 2, 22 }, { 1, 6, 40 }, { 2, 5, 58 } };
    constexpr int uprightDigitBaseline = 86, uprightScale = 2;
}

// The font is kept by reference, so the caller's font must outlive the tag.
ModulatorTag::ModulatorTag (const juce::Font& tagFont, const juce::String& tagText, const juce::String& anchorCode,
                            int anchorX, int anchorY, WidgetHost& host)
    : font (tagFont), text (tagText), editor (host)
{
    const auto size = imageSizeFor (text);
    image = juce::Image (juce::Image::ARGB, size.x, size.y, true);
    // Adding 0.5 before the cast rounds to the nearest pixel: a text 25 wide gives 13.
    halfTextWidth = (int) (font.getStringWidthFloat (text) * 0.5f + 0.5f);
    render();

    // The code's first letter decides x and its last letter y. With anchorX 100 and a width of 36,
    // "L" gives 100, "R" gives 64 and anything else 82.
    x = anchorCode.startsWith ("L") ? anchorX : anchorCode.startsWith ("R") ? anchorX - size.x : anchorX - size.x / 2;
    y = anchorCode.endsWith ("T") ? anchorY : anchorCode.endsWith ("B") ? anchorY - size.y : anchorY - size.y / 2;
    boundsX = x;
    boundsY = y;
    boundsWidth = size.x;
    boundsHeight = size.y;
    centreX = x + size.x / 2;
    centreY = y + size.y / 2;
}

void ModulatorTag::render()
{
    image.clear (image.getBounds());
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setColour (editor.getColours()[ColourTable::modulatorText].current);

    if (text.startsWith ("Osc "))
    {
        renderUpright (g);
        return;
    }

    g.setFont (font);
    const bool word = ! (text.startsWith ("Env ") || text.startsWith ("Lfo "));
    g.drawSingleLineText (text, 1, word ? 11 : 12);
}

void ModulatorTag::renderUpright (juce::Graphics& g)
{
    // Drawn at twice the size and scaled down at the end: a 12 × 44 tag uses a 24 × 88 image, so
    // the digit's baseline of 86 lands at 43.
    juce::Image large (juce::Image::ARGB, image.getWidth() * uprightScale, image.getHeight() * uprightScale, true);
    {
        // The inner scope ends this drawing context before the large image is used as a source.
        juce::Graphics lg (large);
        lg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        lg.setColour (editor.getColours()[ColourTable::modulatorText].current);
        lg.setFont (font.withHeight (font.getHeight() * (float) uprightScale));

        for (const auto& letter : uprightLetters)
            lg.drawSingleLineText (text.substring (letter.index, letter.index + 1), letter.x, letter.baseline);

        const bool first = text == "Osc 1";
        lg.drawSingleLineText (first ? "1" : "2", first ? 6 : 4, uprightDigitBaseline);
    }

    g.drawImage (large, image.getBounds().toFloat());
}

void ModulatorTag::paint (juce::Graphics& g) const
{
    g.drawImageAt (image, x, y);
}
