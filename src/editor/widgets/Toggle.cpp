/*
 * Implements a switch with several states, drawn into a cached image that its child component
 * shows. Presses and drags are mapped from x to a cell and sent to the processor as a value from 0
 * to 1; they leave state alone. setNormalisedValue is what changes state, marks the image dirty
 * and asks for a repaint. The next paint then renders the image anew before drawing it.
 */
#include "editor/widgets/Toggle.h"

#include <cmath>

//==============================================================================
TComp::TComp (Toggle& owner)  : toggle (owner)
{
    setInterceptsMouseClicks (false, false);
}

void TComp::setLabelOffset (int dx, int dy)
{
    // Converts to this component's own coordinates, so its bounds must be set first. A centre of
    // 100.5, dx of -8 and left edge of 80 give 12.
    captionX = (int) toggle.centreX + dx - getX();
    captionY = (int) toggle.centreY + dy - getY();
}

void TComp::paint (juce::Graphics& g)
{
    // Rendering waits until here, so several changes between two paints cost one rendering.
    if (toggle.dirty)
    {
        toggle.renderImage();
        toggle.dirty = false;
    }

    if (! toggle.shown)
        return;

    g.drawImageAt (toggle.image, 0, 0);

    if (captionImage != nullptr)
        g.drawImageAt (*captionImage, captionX, captionY);
}

//==============================================================================
Toggle::Toggle (juce::Point<float> centre, float cellSize, float initialValue, int numStates, int parameterId,
                WidgetHost& host, float scaleX, float scaleY)
    : IOFractVals (toggleKind), count (numStates), cell (cellSize), halfCell (cellSize / 2.0f),
      centreX (centre.x), centreY (centre.y), parameterIndex (parameterId),
      trackWidth ((float) numStates * cellSize), trackHeight (cellSize), editor (host)
{
    for (int i = 0; i < count; ++i)
        cellX.push_back ((float) i * cell);

    // The products in single precision, the margin pixel added in double precision.
    imageWidth = (int) ((double) (scaleX * trackWidth) + 1.0);
    // The scales make the image larger or smaller than the track: three cells of 10 at scaleX 1.2
    // give a width of 37.
    imageHeight = (int) ((double) (scaleY * trackHeight) + 1.0);
    image = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true);
    imageX = (int) (centreX - scaleX * trackWidth / 2.0f);
    imageY = (int) (centreY - scaleY * trackHeight / 2.0f);
    // Takes up the fraction lost when imageX was cut to a whole pixel. With that track and centreX
    // 100.5, imageX is 82 and trackLeft 3.5, so the track stays exactly centred.
    trackLeft = centreX - (float) imageX - trackWidth / 2.0f;
    trackTop = centreY - (float) imageY - halfCell;
    state = stateFor (initialValue);

    component = std::make_unique<TComp> (*this);
    component->setBounds (imageX, imageY, imageWidth, imageHeight);
    editor.getControlParent().addAndMakeVisible (*component);
}

Toggle::~Toggle()
{
    // The parent may already have let go of the component, hence the check.
    if (auto* owner = component->getParentComponent())
        owner->removeChildComponent (component.get());
}

// Maps 0 to 1 onto the nearest state, limited to valid ones. With three states 0.7 gives 1, and
// 0.25 falls on a half and gives 0.
int Toggle::stateFor (float x) const noexcept
{
    // The current rounding mode rounds halves to even.
    return juce::jlimit (0, count - 1, (int) std::nearbyint ((float) (count - 1) * x));
}

float Toggle::getNormalisedValue()
{
    // Needs at least two states, as valueOf does, because it divides by count - 1.
    return juce::jlimit (0.0f, 1.0f, (float) state / (float) (count - 1));
}

void Toggle::setNormalisedValue (float x)
{
    state = stateFor (x);
    dirty = true;
    component->repaint();
}

bool Toggle::onTrackHorizontally (int x) const
{
    const float along = (float) x - centreX + trackWidth / 2.0f;
    return along >= 0.0f && along <= trackWidth;
}

int Toggle::cellAt (int x) const
{
    // The track's right edge counts as a hit, so the limit is needed: 30 / 10 would give cell 3 of
    // a three-cell track.
    return juce::jmin (count - 1, (int) (((float) x - centreX + trackWidth / 2.0f) / cell));
}

float Toggle::valueOf (int cellIndex) const noexcept
{
    return juce::jmin (1.0f, (float) cellIndex / (float) (count - 1));
}

bool Toggle::pressAt (int x, int y)
{
    const float down = (float) y - centreY + trackHeight / 2.0f;

    if (down < 0.0f || down > trackHeight || ! onTrackHorizontally (x))
        return false;

    const int s = cellAt (x);

    // A press on the current cell is still a hit, but opens no gesture and sends nothing.
    if (s == state)
        return true;

    editor.openGesture (parameterIndex);
    editor.getProcessor().setParameterNotifyingHost (parameterIndex, valueOf (s));
    return true;
}

bool Toggle::dragTo (int x)
{
    if (! onTrackHorizontally (x))
        return false;

    const int s = cellAt (x);

    // Sends only when the pointer is over a cell other than the current one, so small movements
    // within a cell stay silent.
    if (s == state)
        return false;

    const float v = valueOf (s);
    editor.openGesture (parameterIndex);
    editor.getProcessor().setParameter (parameterIndex, v);
    editor.getProcessor().reportToHost (parameterIndex, v);
    return true;
}

void Toggle::renderImage()
{
    image.clear (image.getBounds());
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::translation (trackLeft, trackTop));
    paint (g);
}

void Toggle::paint (juce::Graphics& g) const
{
    const auto& colours = editor.getColours();
    g.setColour (colours[ColourTable::toggleTrack].current);
    g.fillRoundedRectangle (0.0f, 0.0f, trackWidth, trackHeight, halfCell);

    // The track's rounded end behind the marker is covered, so that end looks square.
    g.setColour (colours[onGrouping ? ColourTable::groupingBackground : ColourTable::mainBackground].current);
    // With a cell of 16 the cover starts 2 pixels outside the track and is 10 wide and 20 high, so
    // it ends at the middle of the end cell.
    const float overhang = -halfCell / 4.0f;

    if (state == 0)
        g.fillRect (overhang, overhang, 1.25f * halfCell, 1.25f * cell);

    if (state == count - 1)
        g.fillRect (trackWidth - halfCell, overhang, 1.25f * halfCell, 1.25f * cell);

    // Otherwise the background colour set above stays in use, and the marker looks like a hole in
    // the track.
    if (editor.getFocusedToggle() == this)
        g.setColour (juce::Colours::white);

    g.fillEllipse (cellX[(size_t) state], 0.0f, cell, cell);
}
