// The faces of the editor's flat text buttons: three images per face text.
#include "look/ImageSet.h"

namespace
{
    // The width and height fix the image size at construction. The text starts at textX, and the
    // baseline is counted in pixels down from the image's top edge.
    struct FaceRow
    {
        const char* text;
        int width, height;
        int textX, baseline;
        float pointHeight;
    };

    constexpr float signPointHeight = 17.9f, wordPointHeight = 10.8f;

    // The row number is the faceIndex callers pass, so a new or moved row changes the indices of
    // those after it.
    constexpr FaceRow faceTable[] =
    {
        { "+",       17, 12, 4, 11, signPointHeight },
        { "-",       17, 12, 4, 11, signPointHeight },
        { "Load",    28, 11, 2,  9, wordPointHeight },
        { "Save",    28, 11, 2,  9, wordPointHeight },
        { "Copy",    35, 12, 4,  9, wordPointHeight },
        { "Init",    25, 12, 4,  9, wordPointHeight },
        { "Paste",   35, 12, 3,  9, wordPointHeight },
        { "Revert",  35, 12, 1,  9, wordPointHeight },
        { "H/light", 38, 12, 1,  9, wordPointHeight },
        { "Map",     38, 12, 8,  9, wordPointHeight },
        { "GUI",     23, 12, 2,  9, wordPointHeight },
    };

    static_assert (std::size (faceTable) == ImageSet::numFaceTexts);

    struct StateColours
    {
        ColourTable::Id background, text;
    };

    // Indexed by FaceState, so the rows must keep the enum's order. Hovering changes only the text
    // colour; pressing changes the background too.
    constexpr StateColours stateColours[] =
    {
        { ColourTable::buttonUp,   ColourTable::buttonTextInactive },   // normal
        { ColourTable::buttonUp,   ColourTable::buttonTextActive },     // mouse over
        { ColourTable::buttonDown, ColourTable::buttonTextActive },     // pressed
    };

    static_assert (std::size (stateColours) == ImageSet::numFaceStates);

    // The three states of a face lie side by side: "Load" (2) pressed (2) is slot 2 × 3 + 2 = 8,
    // and "GUI" (10) pressed is 32, the last of the 33.
    size_t faceSlot (int faceIndex, int state)
    {
        return (size_t) (faceIndex * ImageSet::numFaceStates + state);
    }
}

// The match is case-sensitive. Check for -1 before calling getButtonFace, which does not test its
// index.
int ImageSet::findFaceIndex (const juce::String& faceText)
{
    for (int i = 0; i < numFaceTexts; ++i)
        if (faceText == faceTable[i].text)
            return i;

    return -1;
}

const juce::Image& ImageSet::getButtonFace (int faceIndex, FaceState state) const
{
    return buttonFaces[faceSlot (faceIndex, state)];
}

// The images are allocated only here. Later colour changes go straight to drawButtonFaces, which
// needs them to exist and paints into the same pixels.
void ImageSet::buildButtonFaces()
{
    for (int face = 0; face < numFaceTexts; ++face)
        for (int state = 0; state < numFaceStates; ++state)
            buttonFaces[faceSlot (face, state)] = juce::Image (juce::Image::ARGB, faceTable[face].width, faceTable[face].height,
                                                               true, juce::SoftwareImageType());

    drawButtonFaces();
}

void ImageSet::drawButtonFaces()
{
    for (int face = 0; face < numFaceTexts; ++face)
    {
        const auto& row = faceTable[face];
        // The row's height replaces the font's own, so the signs and the words share one typeface
        // at 17.9 and 10.8 points.
        const auto font = lookAndFeel.sofiaBold10_8.withPointHeight (row.pointHeight);

        for (int state = 0; state < numFaceStates; ++state)
        {
            juce::Graphics g (buttonFaces[faceSlot (face, state)]);
            // Covers the previous drawing completely, since the table's colours are opaque;
            // otherwise the old text would show through after a colour change.
            g.fillAll (colourOf (stateColours[state].background));
            g.setColour (colourOf (stateColours[state].text));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.setFont (font);
            g.drawSingleLineText (row.text, row.textX, row.baseline);
        }
    }
}
