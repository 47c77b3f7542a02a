/*
 * Places one line of text about an anchor point and draws it. paint uses the stored position, so
 * new text has to go through layout.
 */
#include "editor/widgets/CaptionText.h"

#include <cmath>

// The font is kept by reference and must outlive the caption.
CaptionText::CaptionText (const juce::Font& captionFont, const juce::String& captionText, const juce::String& code,
                          float atX, float atY)
    : font (captionFont), anchorCode (code), anchorX (atX), anchorY (atY)
{
    layout (captionText);
}

void CaptionText::layout (const juce::String& newText)
{
    text = newText;
    const float w = font.getStringWidthFloat (text), ascent = font.getAscent();
    // Any other code centres the text: 30 wide at anchor 100, it starts at 100 for L, 70 for R and
    // otherwise 85.
    const float left = anchorCode.startsWith ("L") ? anchorX : anchorCode.startsWith ("R") ? anchorX - w : anchorX - w / 2.0f;
    const float baseline = anchorCode.endsWith ("T") ? anchorY + ascent : anchorCode.endsWith ("B") ? anchorY : anchorY + ascent / 2.0f;
    x = (int) std::round (left);
    y = (int) std::round (baseline);
}

void CaptionText::paint (juce::Graphics& g) const
{
    g.setColour (colour != nullptr ? *colour : fixedColour);
    g.setFont (font);
    g.drawSingleLineText (text, x, y);
}
