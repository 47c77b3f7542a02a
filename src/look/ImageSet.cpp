// The image set's construction, the colour rebuild, the bypass mark and the version label.
#include "look/ImageSet.h"

namespace
{
    constexpr int bypassMarkWidth = 10, bypassMarkHeight = 7;
    constexpr int versionImageWidth = 75, versionImageHeight = 14;
    constexpr int versionTextX = 1, versionBaseline = 13;

    /** The version label's own colour, which colour changes leave alone. */
    const juce::Colour versionColour { (juce::uint8) 138, (juce::uint8) 120, (juce::uint8) 104 };

    /** Distance of the version text from the editor's right and bottom edges. */
    constexpr float versionMargin = 7.0f;
    constexpr float versionLabelBottomDistance = 20.0f;
}

ImageSet::ImageSet (const QZLookAndFeel& lookAndFeelToUse, const ColourTable& colourTable, const juce::String& versionText)
    : lookAndFeel (lookAndFeelToUse), colours (colourTable)
{
    buildImages (versionText);
}

ImageSet::~ImageSet() = default;

void ImageSet::buildImages (const juce::String& versionText)
{
    buildLabelSets();

    bypassMark = juce::Image (juce::Image::ARGB, bypassMarkWidth, bypassMarkHeight, true, juce::SoftwareImageType());
    redrawMarkImage();

    buildToggleImages();
    buildVersionLabel (versionText);
    buildButtonFaces();
}

void ImageSet::rebuildImagesAfterColourChange()
{
    for (auto* icon : labelIcons)
        icon->redraw();

    for (auto* icon : shapeIcons)
        redrawShapeIcon (*icon);

    if (listener != nullptr)
        listener->redrawTagImages();

    for (auto* image : toggleImages)
        makeToggleImage (*image);

    redrawMarkImage();

    if (listener != nullptr)
        listener->redrawControlImages();

    drawButtonFaces();

    if (listener != nullptr)
        listener->repaintAfterColourChange();
}

void ImageSet::redrawMarkImage()
{
    bypassMark.clear ({ 0, 0, bypassMarkWidth - 1, bypassMarkHeight });

    // A right triangle over the lower-left half; the part above row 0 is clipped.
    juce::Path mark;
    mark.startNewSubPath (0.0f, -1.0f);
    mark.lineTo (0.0f, 7.0f);
    mark.lineTo (8.0f, 7.0f);
    mark.closeSubPath();

    juce::Graphics g (bypassMark);
    g.setColour (colourOf (ColourTable::bypass));
    g.fillPath (mark);
}

void ImageSet::buildVersionLabel (const juce::String& versionText)
{
    const auto text = "v " + versionText;
    const auto& font = lookAndFeel.sofiaBold10_8;

    versionImage = juce::Image (juce::Image::ARGB, versionImageWidth, versionImageHeight, true, juce::SoftwareImageType());

    {
        juce::Graphics g (versionImage);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setColour (versionColour);
        g.setFont (font);
        g.drawSingleLineText (text, versionTextX, versionBaseline);
    }

    const auto textWidth = font.getStringWidthFloat (text);
    const auto ascent = font.getAscent();

    versionLabelX = (float) editorWidth - (textWidth + versionMargin);
    versionLabelY = (float) editorHeight - (ascent + versionMargin);
    versionHitArea.addRectangle (versionLabelX - 1.0f, versionLabelY - 1.0f, textWidth + 2.0f, ascent + 2.0f);

    // The background draws the label at a fixed height; only the hit area follows the ascent.
    versionLabelY = (float) editorHeight - versionLabelBottomDistance;
}

NamedImage* ImageSet::findToggleImage (const juce::String& name) const
{
    for (auto* image : toggleImages)
        if (image->name == name)
            return image;

    return nullptr;
}
