// The editor's own drawing: the background image, made once, and the drawer handle
// over it; and the oscillators' waveform displays.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "editor/widgets/LComp.h"
#include "params/ParameterModel.h"
#include "params/SoundParams.h"

namespace
{
    const juce::Colour drawerMarginColour (0xff232323);
    const juce::Colour drawerEdgeColour (0xff000000);
    const juce::Colour drawerEdgeShadeColour (0xff1e1e1e);
    const juce::Colour drawerHeadingColour (0xff5a5a5a);

    constexpr float groupingCorner = 3.0f;
    // The negative x values push the left corners out of the image, so those boxes show rounding
    // on the right only: the second runs from -13 to 234.
    const juce::Rectangle<float> roundedGroupingBoxes[]
    {
        { 313, 281, 45, 231 }, { -13, 516, 247, 90 }, { -10, 177, 283, 82 }, { 418, 177, 107, 82 }
    };
    // Overlaps the last rounded box, which spans 418 to 525, at the same height. The square fill
    // hides its right-hand corners, so the two read as one box from 418 to 655, rounded on the
    // left and square on the right.
    const juce::Rectangle<int> squareGroupingBox { 433, 177, 222, 82 };

    constexpr float logoX = 275.0f, logoY = 168.0f;
    constexpr int titleCentreX = 374, titleBaseline = 28, headingBaseline = 11;
}

// Only the arrow is drawn live, because it depends on whether the drawer is open. Everything else
// comes from backgroundImage, so a new colour in it shows only after renderBackground has run
// again.
void ZphsynthAAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The image is not valid until renderBackground has run once.
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    g.setColour (colours[ColourTable::drawerHandle].current);
    g.fillPath (facing.getDrawerOpen() ? closeArrowPath : openArrowPath);
}

// Paints from back to front into a local image and hands it over at the end. The image covers the
// full open width, so the same one serves with the drawer open or closed.
void ZphsynthAAudioProcessorEditor::renderBackground()
{
    const auto& look = *lookAndFeel;
    juce::Image image (juce::Image::ARGB, openWidth, editorHeight, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const int drawerWidth = openWidth - closedWidth;
    g.setColour (colours[ColourTable::mainBackground].current);
    g.fillRect (0, 0, closedWidth, editorHeight);
    g.setColour (colours[ColourTable::drawerBackground].current);
    g.fillRect (closedWidth, 0, drawerWidth, editorHeight);

    g.setColour (colours[ColourTable::groupingBackground].current);
    for (const auto& box : roundedGroupingBoxes)
        g.fillRoundedRectangle (box, groupingCorner);
    g.fillRect (squareGroupingBox);

    g.setColour (colours[ColourTable::animal].current);
    g.fillPath (logoPath, juce::AffineTransform::translation (logoX, logoY));

    g.setColour (drawerMarginColour);
    g.fillRect (closedWidth, 0, drawerWidth, drawerMargin);
    g.fillRect (closedWidth, editorHeight - drawerMargin, drawerWidth, drawerMargin);
    // The two one-pixel edge lines come after the margin strips, so they run unbroken over the
    // full height.
    g.setColour (drawerEdgeColour);
    g.fillRect (closedWidth, 0, 1, editorHeight);
    g.setColour (drawerEdgeShadeColour);
    g.fillRect (closedWidth + 1, 0, 1, editorHeight);

    const juce::String title ("Quorvane");
    g.setColour (colours[ColourTable::productLabel].current);
    g.setFont (look.impact77);
    // The text starts at the x given, so half its width is taken off the centre.
    g.drawSingleLineText (title, titleCentreX - look.impact77.getStringWidth (title) / 2, titleBaseline);

    // Measured in the smaller face, as the heading has always been placed.
    const juce::String heading ("Active Modulation");
    g.setColour (drawerHeadingColour);
    g.setFont (look.sofiaBold11_8);
    g.drawSingleLineText (heading, closedWidth + drawerWidth / 2 - look.sofiaBold10_8.getStringWidth (heading) / 2,
                          headingBaseline);

    // The captions become part of the image; a changed caption needs a new renderBackground to
    // show.
    for (const auto* list : { &oscSetValueCaptions, &sectionCaptions, &oscSetCaptions })
        for (const auto& caption : *list)
            caption->paint (g);

    for (const auto& tag : modulatorTags)
        tag->paint (g);

    g.drawImageAt (images->versionImage, (int) images->versionLabelX, (int) images->versionLabelY);
    // juce::Image shares its pixels by reference count, so this assignment copies no picture.
    backgroundImage = image;
}

void ZphsynthAAudioProcessorEditor::paintHighlightOverlay (juce::Graphics&)
{
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::redrawTagImages()
{
    // renderBackground paints these tags into the background, so their new look reaches it only
    // when it runs after this.
    for (auto& tag : modulatorTags)
        tag->render();

    for (auto& tag : sourceTags)
        tag->renderImages();
}

void ZphsynthAAudioProcessorEditor::redrawControlImages()
{
    renderBackground();

    for (auto& display : waveDisplays)
        display->repaint();

    for (auto& toggle : toggles)
    {
        toggle->dirty = true;
        toggle->component->repaint();
    }

    // Knobs are only marked here, with no repaint of their own; repaintAfterColourChange can
    // supply that for the whole editor.
    for (auto& knob : knobs)
        knob->markDirty();

    for (auto* tile : drawerTiles)
        tile->renderImages();
}

void ZphsynthAAudioProcessorEditor::repaintAfterColourChange()
{
    // Repainting the editor invalidates its whole area, including the visible child components
    // that lie over it.
    repaint();
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::redrawWaveDisplays()
{
    // The curve is built from the model's parameters, not from the controls on the panel. Plots
    // whose flag handleNotice has not raised are passed over, as each rebuild evaluates the
    // oscillator's shape afresh.
    const auto& sound = *facing.getParameterModel().soundParams;

    for (int index : { 1, 0 })
    {
        auto& plot = wavePlots[(size_t) index];

        if (! plot.needsRedraw)
            continue;

        // Cleared before the values are read, so a change flagged from here on leads to another
        // rebuild instead of being lost.
        plot.needsRedraw = false;
        const auto& osc = *(index == 0 ? sound.osc1 : sound.osc2);
        plot.rebuild ({ osc.wavetype->getValue(), osc.symmetry->getValue(), osc.noise->getValue(), osc.polarity->getValue() },
                      [&osc] (double x) { return osc.shapeValueAt (x); });
        waveDisplays[(size_t) index]->repaint();
    }
}
