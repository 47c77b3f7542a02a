/*
 * Computes where a knob's ticks, labels and markers go, and paints the knob into its cached image.
 * rebuildGeometry and updateMarkerGeometry store their results in the knob's fields and
 * renderImage draws from them, so they must be current before it runs. The body and what surrounds
 * it use the coordinates of centreX and centreY, shifted by imageX and imageY; the source strip
 * and the caption are drawn last, in the image's own pixels. paintDropHighlight bypasses the image
 * and draws into its caller's context.
 */
#include "editor/widgets/Knob.h"

#include "look/CaptionFont.h"
#include "look/QZLookAndFeel.h"

#include <cmath>

namespace
{
    constexpr float halfPi = juce::MathConstants<float>::halfPi;

    // In pixels. With maxLabelPushSteps at 2000, a label moves out by at most 2000 * 0.3 = 600
    // pixels.
    constexpr float labelPushStep = 0.3f;
    constexpr float gapMargin = 0.1f;
    constexpr float narrowestArc = 0.1f;
    constexpr int longTickSteps = 14, evenTickSteps = 20, longTickEvery = 6;

    const juce::Colour white (0xffffffff);
    const juce::Colour sourceTickColour (0xffd0d0d0);

    /** JUCE measures pie and arc angles clockwise from 12 o'clock. */
    float juceAngle (float screenAngle) noexcept   { return screenAngle + halfPi; }

    float roundHalfAway (float x) noexcept          { return std::round (x); }

    void strokeLines (juce::Graphics& g, std::initializer_list<juce::Point<float>> points)
    {
        juce::Path path;
        auto it = points.begin();
        path.startNewSubPath (*it);

        for (++it; it != points.end(); ++it)
            path.lineTo (*it);

        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}

//==============================================================================
void Knob::updateMarkerGeometry()
{
    // outerMark is drawn while a ring is shown and notch while none is. Both follow displayAngle,
    // the centre and the radius, so they go stale when one of these changes.
    outerMark = { pointAt (displayAngle, radius + 1.0f), pointAt (displayAngle, radius + 8.0f) };
    notch = { pointAt (displayAngle, radius + 1.0f), pointAt (displayAngle, radius - 8.0f) };
}

void Knob::rebuildGeometry()
{
    setStepsCount (steps);
    tickPath.clear();

    for (int i = 0; i < steps; ++i)
    {
        // From 20 steps on, odd ticks are dropped. Long ticks sit on multiples of 6, which are
        // even, so none is lost: 25 steps give 13 ticks, long at 0, 6, 12, 18 and 24.
        if (steps >= evenTickSteps && i % 2 != 0)
            continue;

        const float angle = stepAngle (i);
        const float outer = steps >= longTickSteps && i % longTickEvery == 0 ? radius + 7.0f : radius + 5.0f;
        tickPath.addLineSegment ({ pointAt (angle, radius + 3.0f), pointAt (angle, outer) }, 0.5f);
    }

    labelX.assign ((size_t) steps, 0.0f);
    labelY.assign ((size_t) steps, 0.0f);

    if (stepLabels.size() < (size_t) steps)
        return;

    int first = 0;

    if (steps >= 2 && stepLabels.front()->width >= 1 && stepLabels.back()->width >= 1)
    {
        placeEndLabels();
        first = 1;
    }

    for (int j = first; j < (first == 1 ? steps - 1 : steps); ++j)
    {
        const auto& label = *stepLabels[(size_t) j];
        const float angle = stepAngle (j);
        float rho = labelRadius;
        auto place = placeLabel (label, angle, rho);

        // The label moves out along its own ray until labelOverlaps finds it clear. Labels of
        // width 0 or 1 stay at labelRadius, and at the push limit the last place is kept.
        for (int push = 0; label.width > 1 && push < maxLabelPushSteps && labelOverlaps (label, place); ++push)
        {
            rho += labelPushStep;
            place = placeLabel (label, angle, rho);
        }

        labelX[(size_t) j] = (float) place.x;
        labelY[(size_t) j] = (float) place.y;
    }
}

// Both labels share one rho, and minAngle and maxAngle mirror each other about the vertical, so
// the labels' centres stay level. The loop runs until both are clear; a label that clears first
// still moves down with the other, but no longer sideways.
void Knob::placeEndLabels()
{
    const auto& firstLabel = *stepLabels.front();
    const auto& lastLabel = *stepLabels.back();
    float rho = labelRadius;
    auto firstPlace = placeLabel (firstLabel, minAngle, rho);
    auto lastPlace = placeLabel (lastLabel, maxAngle, rho);
    bool firstClear = ! labelOverlaps (firstLabel, firstPlace);
    bool lastClear = ! labelOverlaps (lastLabel, lastPlace);
    int firstLeft = firstPlace.x, lastLeft = lastPlace.x;

    for (int push = 0; ! (firstClear && lastClear) && push < maxLabelPushSteps; ++push)
    {
        rho += labelPushStep;
        firstPlace = placeLabel (firstLabel, minAngle, rho);
        lastPlace = placeLabel (lastLabel, maxAngle, rho);

        // A label that has cleared the dial keeps the left it cleared it at.
        if (! firstClear)
        {
            firstLeft = firstPlace.x;
            firstClear = ! labelOverlaps (firstLabel, firstPlace);
        }

        if (! lastClear)
        {
            lastLeft = lastPlace.x;
            lastClear = ! labelOverlaps (lastLabel, lastPlace);
        }
    }

    labelX.front() = roundHalfAway ((float) firstLeft + firstLabel.endShift) - endLabelSpread;
    labelX.back() = roundHalfAway ((float) lastLeft + lastLabel.endShift) + endLabelSpread;
    labelY.front() = (float) firstPlace.y;
    labelY.back() = (float) lastPlace.y;
}

// Converts the label's centre to its top left pixel. Adding 0.5 makes the cast round to nearest
// for positive coordinates: a label 9 wide centred on 50 starts at 50 - 4.5 + 0.5 = 46.
juce::Point<int> Knob::placeLabel (const ShapeIcon& label, float theta, float rho) const
{
    const auto centre = pointAt (theta, rho);
    return { (int) (centre.x - (float) label.width / 2.0f + 0.5f), (int) (centre.y - (float) label.height / 2.0f + 0.5f) };
}

bool Knob::labelOverlaps (const ShapeIcon& label, juce::Point<int> topLeft) const
{
    const float gapStart = maxAngle + gapMargin;
    const float gapEnd = minAngle - gapMargin + juce::MathConstants<float>::twoPi;

    for (int row = 0; row < label.height; ++row)
        for (int column = 0; column < label.width; ++column)
        {
            if (! label.isMasked (column, row))
                continue;

            float x = (float) (topLeft.x + column), y = (float) (topLeft.y + row);

            // x and y name the pixel's top left corner. Left of or above the centre, the opposite
            // edge is the nearer one, so adding 1 measures from the pixel's closest corner.
            if (x < centreX)
                x += 1.0f;

            if (y < centreY)
                y += 1.0f;

            const float dx = x - centreX, dy = y - centreY;

            if (dy > 0.0f)
            {
                const float direction = dx == 0.0f ? halfPi : std::atan2 (dy, dx);

                if (direction >= gapStart && direction <= gapEnd)
                    continue;
            }

            if (std::sqrt (dx * dx + dy * dy) < labelRadius)
                return true;
        }

    return false;
}

//==============================================================================
void Knob::renderImage()
{
    // Clearing comes before the hidden test, so a knob that has been hidden leaves an empty image,
    // not its last picture.
    image.clear (image.getBounds());

    if (hidden)
        return;

    const auto& colours = editor.getColours();
    const auto colourOf = [&colours] (ColourTable::Id id) { return colours[id].current; };
    const auto* ring = isSatellite ? nullptr : selectedRing();

    {
        // This context ends with its block, before another is opened on the same image. Its
        // translation lets the helpers use the centre's coordinates: with imageX at 100, a centreX
        // of 130 lands at 30.
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.addTransform (juce::AffineTransform::translation ((float) -imageX, (float) -imageY));

        if (ring != nullptr)
            drawRingArcs (g, *ring);

        if (showTicks && ! plain)
        {
            g.setColour (ring != nullptr ? sourceTickColour : colourOf (ColourTable::knobValueTick));
            g.strokePath (tickPath, juce::PathStrokeType (1.0f));
        }

        if (twin != nullptr && ! isSatellite && showMirrorMark)
            drawMirrorMark (g);

        if (ring != nullptr)
        {
            g.setColour (white);
            g.drawLine (outerMark, 3.0f);
        }

        g.setColour (editor.getPressedKnob() == this && ring == nullptr ? white : *colour);
        g.fillEllipse (centreX - radius, centreY - radius, size, size);

        if (ring == nullptr)
        {
            // Painting the notch in the background's colour makes it look cut out of the body.
            // inDrawer wins over onGrouping when both are set.
            const auto behind = inDrawer ? ColourTable::drawerBackground
                              : onGrouping ? ColourTable::groupingBackground : ColourTable::mainBackground;
            g.setColour (colourOf (behind));
            g.drawLine (notch, 3.0f);
        }
        else
        {
            drawWedges (g, *ring);
            drawPressedOutline (g, *ring);
        }

        if (! plain && ! noStepLabels)
            drawStepLabels (g);
    }

    juce::Graphics g (image);
    drawSourceStrip (g);
    drawCaption (g);
}

// The halfPi rotation moves JUCE's zero from 12 to 3 o'clock, so screen angles are passed
// unchanged. The ring must hold at least Low, High and Amount; Offset is optional.
void Knob::drawRingArcs (juce::Graphics& g, const SatelliteRing& ring) const
{
    const auto& colours = editor.getColours();
    const auto strokeArc = [&] (float from, float to, float rho, ColourTable::Id id)
    {
        juce::Path arc;
        arc.addCentredArc (centreX, centreY, rho, rho, halfPi, from, to, true);
        g.setColour (colours[id].current);
        g.strokePath (arc, juce::PathStrokeType (2.0f));
    };

    const auto& low = *ring.satellites[lowSatellite];
    const auto& high = *ring.satellites[highSatellite];

    if (! low.hidden)
    {
        float from = low.pointerAngle, to = high.pointerAngle;

        // Ends that nearly meet would leave almost nothing to stroke, so the arc is widened about
        // its middle: two pointers at 0 give 0.05 to -0.05.
        if (std::abs (to - from) < narrowestArc)
        {
            const float middle = (from + to) / 2.0f;
            from = middle + narrowestArc / 2.0f;
            to = middle - narrowestArc / 2.0f;
        }

        strokeArc (from, to, arcRadiusLH, high.value > low.value ? ColourTable::lWedge : ColourTable::hWedge);
    }

    strokeArc (minAngle, ring.satellites[amountSatellite]->pointerAngle, arcRadiusA, ColourTable::aWedge);

    if (ring.satellites.size() > offsetSatellite)
        strokeArc (minAngle, ring.satellites[offsetSatellite]->pointerAngle, arcRadiusO, ColourTable::oWedge);
}

// The triangle points inwards at the body. If the twin is a satellite, the mark follows the
// displayAngle of the twin's parent, otherwise this knob's own. across is perpendicular to the
// radius, making the base 5 pixels wide.
void Knob::drawMirrorMark (juce::Graphics& g) const
{
    const float theta = twin->parent != nullptr ? twin->parent->displayAngle : displayAngle;
    const auto tip = pointAt (theta, radius + 2.0f);
    const auto base = pointAt (theta, radius + 7.0f);
    const juce::Point<float> across (-std::sin (theta) * 2.5f, std::cos (theta) * 2.5f);

    juce::Path triangle;
    triangle.addTriangle (tip, base + across, base - across);
    g.setColour (editor.getColours()[ColourTable::mirrorMark].current);
    g.fillPath (triangle);
}

// The letters are stroked around each satellite's ring point after its wedge is filled, or the
// fill would cover them. Low's hidden flag decides for High too, as it does for their arc in
// drawRingArcs.
void Knob::drawWedges (juce::Graphics& g, const SatelliteRing& ring) const
{
    const bool lowShown = ! ring.satellites[lowSatellite]->hidden;
    const auto& textColour = editor.getColours()[ColourTable::lhaoText].current;

    for (const auto& satellite : ring.satellites)
    {
        if (! lowShown && satellite->satelliteIndex <= highSatellite)
            continue;

        g.setColour (*satellite->colour);
        g.fillPath (wedgePath (*satellite));
        g.setColour (textColour);

        const float px = satellite->ringPointX, py = satellite->ringPointY;

        switch (satellite->satelliteIndex)
        {
            case lowSatellite:
                strokeLines (g, { { px - 1.5f, py - 3.5f }, { px - 1.5f, py + 2.5f }, { px + 2.0f, py + 2.5f } });
                break;
            case highSatellite:
                strokeLines (g, { { px - 1.75f, py - 3.0f }, { px - 1.75f, py + 3.0f } });
                strokeLines (g, { { px - 1.75f, py - 0.5f }, { px + 1.75f, py - 0.5f } });
                strokeLines (g, { { px + 1.75f, py + 3.0f }, { px + 1.75f, py - 3.0f } });
                break;
            case amountSatellite:
                strokeLines (g, { { px - 2.5f, py + 3.0f }, { px, py - 3.0f }, { px + 2.5f, py + 3.0f } });
                strokeLines (g, { { px - 1.5f, py + 1.0f }, { px + 1.5f, py + 1.0f } });
                break;
            default:
                g.drawEllipse (px - 2.0f, py - 3.0f, 4.5f, 6.0f, 1.0f);
                break;
        }
    }
}

void Knob::drawPressedOutline (juce::Graphics& g, const SatelliteRing& ring) const
{
    const auto* pressed = editor.getPressedKnob();
    const auto& low = *ring.satellites[lowSatellite];
    float middle = 0.0f, from = 0.0f, to = 0.0f;

    if (pressed == this)
    {
        middle = juceAngle (rotation);
        from = middle - low.wedgeHalfWidth;
        // With Low and High hidden, the free slice grows by four half widths, the size of two
        // wedges: at a half width of 0.3 it spans 1.8 radians instead of 0.6.
        to = middle + (low.hidden ? 5.0f : 1.0f) * low.wedgeHalfWidth;
    }
    else
    {
        const auto it = std::find_if (ring.satellites.begin(), ring.satellites.end(),
                                      [pressed] (const auto& s) { return s.get() == pressed; });

        if (it == ring.satellites.end())
            return;

        middle = juceAngle (rotation + (*it)->wedgeAngle);
        from = middle - (*it)->wedgeHalfWidth;
        to = middle + (*it)->wedgeHalfWidth;
    }

    juce::Path outline;
    outline.addPieSegment (centreX - (radius - 0.75f), centreY - (radius - 0.75f),
                           2.0f * radius - 2.0f, 2.0f * radius - 2.0f, from, to, 0.0f);
    g.setColour (white);
    g.strokePath (outline, juce::PathStrokeType (1.5f));
}

// Stored places refer to the label's width and height, not to its image, so the image's corner
// goes inset pixels further up and left. Steps with no width or no valid image are skipped.
void Knob::drawStepLabels (juce::Graphics& g) const
{
    for (size_t i = 0; i < stepLabels.size() && i < labelX.size(); ++i)
    {
        const auto& label = *stepLabels[i];

        if (label.width > 0 && label.image.isValid())
            g.drawImageAt (label.image, (int) (labelX[i] + 0.5f) - label.inset, (int) (labelY[i] + 0.5f) - label.inset);
    }
}

void Knob::drawSourceStrip (juce::Graphics& g)
{
    // In this layout drawing also updates the stored stripX, keeping it three 10-pixel cells left
    // of the rounded centre.
    if (stripLayout == stripRightwards)
        stripX = (int) (centreX + 0.5f) - 30;

    int cell = 0;

    for (const int source : sourceOrder)
    {
        if (source == -1)
            break;

        const auto& ring = *rings[(size_t) source];

        // A source without a route takes no cell, so the strip has no holes: for the order 2, 0, 1
        // with no route from 0, source 1 gets cell 1.
        if (ring.assignmentId == -1)
            continue;

        // This context is not translated, so imageX and imageY are subtracted here. The steps of
        // 10 and 7 equal stripCellWidth and stripCellHeight and must change together with them.
        const int x = (stripLayout == stripDownwards ? stripX : stripX + 10 * cell) - imageX;
        const int y = (stripLayout == stripDownwards ? stripY + 7 * cell : stripY) - imageY;
        g.drawImageAt (editor.getSourceTagImage (source, source == selectedSource), x, y);

        if (ring.muted)
            g.drawImageAt (editor.getBypassMark(), x, y);

        ++cell;
    }
}

// captionFont may point at the font freed by the reset, so both ways out set it anew. Recording
// shownCaption spares drawCaption this call until the text changes.
void Knob::chooseCaptionFont()
{
    ownCaptionFont.reset();
    shownCaption = caption;

    // The editor's fonts for the satellites' captions are shared by every knob: never ours to free.
    if (const auto* shared = editor.findSharedCaptionFont (caption))
    {
        captionFont = shared;
        captionFontShared = true;
        return;
    }

    ownCaptionFont = std::make_unique<juce::Font> (makeCaptionFont (caption, 9.0f, 9.9f, editor.getLook().sofiaBold10_8, captionHeight));
    captionFont = ownCaptionFont.get();
    captionFontShared = false;
}

void Knob::drawCaption (juce::Graphics& g)
{
    if (caption.isEmpty())
    {
        shownCaption.clear();
        ownCaptionFont.reset();
        captionFont = nullptr;
        captionFontShared = false;
        return;
    }

    if (caption != shownCaption || captionFont == nullptr)
        chooseCaptionFont();

    // The body is centred in the image, with half the spare height below it: an image of 80 and a
    // body of 40 give 60, so the baselines are 70 and 79.
    const int bodyBottom = imageSize - (imageSize - (int) (size + 0.5f)) / 2;
    const auto drawCentred = [&] (const juce::String& text, int baseline)
    {
        const float w = captionFont->getStringWidthFloat (text);
        g.drawSingleLineText (text, (imageSize - (int) (w + 0.5f)) / 2, baseline);
    };

    g.setFont (*captionFont);
    g.setColour (editor.getColours()[ColourTable::knobLabel].current);
    drawCentred (caption, bodyBottom + 10);

    if (caption == "Osc2")
        drawCentred ("Lock", bodyBottom + 19);
}

// Takes a context in the centre's coordinates, since imageX and imageY are not subtracted. The
// line straddles the body's edge, one pixel to each side.
void Knob::paintDropHighlight (juce::Graphics& g) const
{
    g.setColour (editor.getColours()[ColourTable::dragDrop].current);
    g.drawEllipse (centreX - radius, centreY - radius, size, size, 2.0f);
}
