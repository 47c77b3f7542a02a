/*
 * Turns a modulation source's short name into two small text images, one in the unselected and one
 * in the selected colour. The constructor picks a font for the lower-case text and draws both
 * images at once. renderImages reads the colours anew, so calling it again after a colour change
 * brings both up to date.
 */
#include "editor/widgets/ModSourceTag.h"

#include "look/CaptionFont.h"
#include "look/QZLookAndFeel.h"

namespace
{
    constexpr int imageWidth = 11, baseline = 7;

    /** The point-height search for a tag's text: one-letter texts get a range of their own. */
    juce::Font makeTagFont (const juce::String& text, const juce::Font& baseFont)
    {
        // The search gets both texts, whichever one is being made, so "o1" and "o2" ask for the
        // same font.
        if (text.startsWith ("o"))
            return makeCaptionFont ("o1 o2", 9.8f, 10.5f, baseFont, 9.8f);

        if (text.startsWith ("e"))
            return makeCaptionFont ("e1 e2 e3 e4", 9.8f, 10.5f, baseFont, 9.8f);

        if (text.startsWith ("l"))
            return makeCaptionFont (text, 9.8f, 10.5f, baseFont, 9.8f);

        return makeCaptionFont (text, 10.25f, 10.8f, baseFont, text == "v" ? 10.69f : 10.79f);
    }
}

ModSourceTag::ModSourceTag (const juce::String& shortNameToUse, const juce::String& longNameToUse, WidgetHost& host)
    : editor (host), shortName (shortNameToUse), text (shortNameToUse.toLowerCase()), longName (longNameToUse),
      normalImage (juce::Image::ARGB, imageWidth, cellHeight, true),
      selectedImage (juce::Image::ARGB, imageWidth, cellHeight, true),
      font (makeTagFont (text, editor.getLook().sofiaBold10_8))
{
    renderImages();
}

void ModSourceTag::renderImages()
{
    const auto& colours = editor.getColours();
    const bool nudged = text == "l1" || text == "l3" || text == "u";
    // Centres the text in the 10-pixel cell, not the 11-pixel image: a text 7 wide gives (int) 1.5
    // = 1, or 2 when nudged.
    const int x = (int) (((float) cellWidth - font.getStringWidthFloat (text)) * 0.5f) + (nudged ? 1 : 0);

    for (auto [image, id] : { std::pair { &normalImage, ColourTable::symbolUnselected },
                              std::pair { &selectedImage, ColourTable::symbolSelected } })
    {
        image->clear (image->getBounds());
        juce::Graphics g (*image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setFont (font);
        g.setColour (colours[id].current);
        g.drawSingleLineText (text, x, baseline);
    }
}
