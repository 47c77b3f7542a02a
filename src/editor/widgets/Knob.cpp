/*
 * Runs a rotary control whose body can carry smaller controls, its satellites, as pie wedges, with
 * one ring of them per modulation source. A satellite may have a twin, a separate knob in the
 * drawer, and the two pass value changes to each other. A drag enters through dragBy, which clips
 * the turn, and goes on to rotateBy, which sends the value to the processor and carries the
 * selected ring round. setValue shows a value without sending it. Both only mark images dirty;
 * KComp renders a dirty image when it is next painted.
 */
#include "editor/widgets/Knob.h"

#include <cmath>

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    /** Satellites per ring in source order: the three LFOs' routes have a phase offset. */
    constexpr std::array<int, numModSources> satellitesPerRing { 3, 3, 3, 3, 4, 4, 4, 3, 3, 3, 3, 3, 3 };

    // Indexed by a satellite's place in its ring, so the order matters; a ring of three never
    // reaches the last entry.
    constexpr std::array<ColourTable::Id, 4> satelliteColours { ColourTable::lWedge, ColourTable::hWedge,
                                                                 ColourTable::aWedge, ColourTable::oWedge };

    // Where the source strip sits when the editor gives no offset.
    constexpr int defaultStripDx = -32, defaultStripDy = -26;

    constexpr float sidewaysSlowdown = 0.01f, slowestRate = 0.05f;
    constexpr float radiansPerPixel = 0.04f, fineRate = 0.04f;
}

//==============================================================================
SatelliteRing::SatelliteRing (Knob& parent, int numSatellites)
{
    // The circle is shared between the satellites and one part left for the knob itself. Three
    // satellites sit at 90, 180 and 270 degrees from the pointer, each 90 degrees wide; four sit
    // at 72, 144, 216 and 288, each 72 wide.
    const float share = numSatellites == 3 ? 0.25f : 0.2f;

    for (int i = 0; i < numSatellites; ++i)
    {
        satellites.push_back (std::make_unique<Knob> (i, parent, (float) (i + 1) * share * twoPi));
        satellites.back()->wedgeHalfWidth = share * juce::MathConstants<float>::pi;
    }
}

//==============================================================================
KComp::KComp (Knob& owner)  : knob (owner)
{
    // Clicks pass through to the components behind, because hit testing is done by the knob's own
    // geometry and not by this square.
    setInterceptsMouseClicks (false, false);
}

void KComp::paint (juce::Graphics& g)
{
    // Rendering waits until here, so several changes between two paints cost one rendering.
    if (knob.dirty)
    {
        knob.renderImage();
        knob.dirty = false;
    }

    g.drawImageAt (knob.image, 0, 0);
}

//==============================================================================
Knob::Knob (juce::Point<float> centre, float knobSize, float initialValue, const ShapeIcon* const* labels,
            int numSteps, bool isDiscrete, int parameterId, WidgetHost& host, float valueOnDoubleClick,
            bool visible, int stripDx, int stripDy, float scale)
    : IOFractVals (knobKind), imageScale (scale), parameterIndex (parameterId), pendingValue (valueOnDoubleClick),
      centreX (centre.x), centreY (centre.y), discrete (isDiscrete), editor (host)
{
    // The size must be known before the rings are built, since each satellite copies it from its
    // parent, and before updateRingPoint, which needs ringRadius.
    setSizeAndRadii (knobSize);
    colour = editor.getColours().currentColour (ColourTable::knobBody);
    updateRingPoint();

    // All rings must exist before setValue below, because markDirty walks them without a null
    // check.
    for (int source = 0; source < numModSources; ++source)
        rings[(size_t) source] = std::make_unique<SatelliteRing> (*this, satellitesPerRing[(size_t) source]);

    sourceOrder.fill (-1);

    // Adding 0.9 before truncating rounds nearly every fraction up, so the image does not cut off
    // the edge: 45.2 becomes 46, though 45.05 stays 45.
    imageSize = (int) (size * imageScale + 0.9f);
    image = juce::Image (juce::Image::ARGB, imageSize, imageSize, true);
    imageX = (int) (centreX - imageScale * size / 2.0f);
    imageY = (int) (centreY - imageScale * size / 2.0f);

    // A zero stripDx stands for no offset at all, so stripDy is then replaced too, whatever it
    // was.
    if (stripDx == 0)
    {
        stripDx = defaultStripDx;
        stripDy = defaultStripDy;
    }

    stripX = (int) (centreX + 0.5f) + stripDx;
    stripY = (int) (centreY + 0.5f) + stripDy;

    if (labels != nullptr)
        stepLabels.assign (labels, labels + numSteps);

    // The step count has to precede setValue, which rounds to a step with it.
    setStepsCount (numSteps);
    setValue (initialValue, true);
    rebuildGeometry();

    // Created only now, so the repaint requests made by the calls above find no component and do
    // nothing.
    component = std::make_unique<KComp> (*this);
    component->setBounds (imageX, imageY, imageSize, imageSize);

    if (visible)
    {
        component->setVisible (true);
        editor.getControlParent().addAndMakeVisible (*component);
    }
}

// A satellite gets no component and no image of its own: it is drawn as part of its parent, whose
// centre, size and scale it copies.
Knob::Knob (int indexInRing, Knob& parentKnob, float angle)
    : IOFractVals (knobKind), imageScale (parentKnob.imageScale), parent (&parentKnob),
      pendingValue (parentKnob.pendingValue), centreX (parentKnob.centreX), centreY (parentKnob.centreY),
      satelliteIndex (indexInRing), isSatellite (true), wedgeAngle (angle), editor (parentKnob.editor)
{
    setSizeAndRadii (parentKnob.size);
    sourceOrder.fill (-1);
    colour = editor.getColours().currentColour (satelliteColours[(size_t) indexInRing]);
    updateRingPoint();
    setValue (0.0f, true);
}

Knob::~Knob()
{
    // Satellites have no component, and one built invisible may have no parent, so both are
    // checked.
    if (component != nullptr)
        if (auto* owner = component->getParentComponent())
            owner->removeChildComponent (component.get());
}

// For size 40 the radius is 20, the ring radius 12, the three arcs lie at 22, 25 and 28, and the
// labels at 29.25.
void Knob::setSizeAndRadii (float newSize)
{
    size = newSize;
    radius = size / 2.0f;
    ringRadius = (radius - 13.0f) / 2.0f + 8.5f;
    arcRadiusLH = radius + 2.0f;
    arcRadiusA = radius + 5.0f;
    arcRadiusO = radius + 8.0f;
    labelRadius = radius + 9.25f;
}

void Knob::setStepsCount (int newSteps)
{
    steps = newSteps;
    // Fewer than two steps would divide by zero or give a negative fraction; five steps give 0.25.
    stepFraction = steps < 2 ? 1.0f : 1.0f / (float) (steps - 1);
}

// With five steps, 0.6 gives 2.4 and so step 2; 0.375 and 0.625 give 1.5 and 2.5, and both land on
// step 2.
int Knob::roundedStep (float x) const noexcept
{
    // The current rounding mode rounds halves to even.
    return (int) std::nearbyint ((float) (steps - 1) * x);
}

juce::Point<float> Knob::pointAt (float theta, float rho) const noexcept
{
    // Screen y grows downwards, so angle 0 points right and larger angles turn clockwise.
    return { centreX + rho * std::cos (theta), centreY + rho * std::sin (theta) };
}

void Knob::updateRingPoint()
{
    const auto point = pointAt (rotation + wedgeAngle, ringRadius);
    ringPointX = point.x;
    ringPointY = point.y;
}

//==============================================================================
float Knob::getNormalisedValue()
{
    // Read from the displayed angle, so a discrete knob reports the step it shows and not the raw
    // value between steps.
    return juce::jlimit (0.0f, 1.0f, (displayAngle - minAngle) / range);
}

void Knob::clampPointer (float angle)
{
    pointerAngle = angle;
    atMin = atMax = false;

    if (pointerAngle >= maxAngle)
    {
        pointerAngle = maxAngle;
        atMax = true;
    }
    else if (pointerAngle <= minAngle)
    {
        pointerAngle = minAngle;
        atMin = true;
    }
}

void Knob::setValue (float x, bool toTwin)
{
    // The raw value is kept even when a discrete knob shows the nearest step; setSteps relies on
    // it to place the value on a new scale.
    value = x;
    clampPointer (minAngle + range * x);
    stepIndex = roundedStep (x);
    displayAngle = discrete ? stepAngle (stepIndex) : pointerAngle;
    updateMarkerGeometry();

    // The twin is called with toTwin false, otherwise the two would call each other without end.
    if (toTwin && twin != nullptr)
        twin->setValue (x, false);

    markDirty();
    repaintShown();
}

void Knob::repaintShown()
{
    // A satellite made while its parent is being built finds no component yet.
    if (auto* shown = (isSatellite ? parent : this)->component.get())
        shown->repaint();

    // A satellite shows in two places, its parent's image and its drawer twin, and each needs its
    // own repaint.
    if (isSatellite && twin != nullptr && twin->inDrawer && twin->component != nullptr)
        twin->component->repaint();
}

// With apply true this is the control being turned: its value changes and is sent. With apply
// false it is only carried round by another one, so its rotation changes and its value does not.
void Knob::rotateBy (float delta, bool apply)
{
    rotation += delta;
    updateRingPoint();

    if (apply)
    {
        const bool wasAtMax = atMax, wasAtMin = atMin;
        const int previousStep = stepIndex;
        clampPointer (pointerAngle + delta);
        // Pushing further against a stop it already rests on is no change, so nothing is sent; the
        // move that first reaches the stop still counts.
        bool changed = ! ((atMax && wasAtMax) || (atMin && wasAtMin));

        value = (pointerAngle - minAngle) / range;
        stepIndex = roundedStep (value);

        if (discrete)
        {
            // A discrete knob sends only when the step changes. Smaller moves are not lost, as
            // pointerAngle keeps adding them up until the next step is nearest.
            changed = changed && stepIndex != previousStep;
            displayAngle = stepAngle (stepIndex);
        }
        else
        {
            displayAngle = pointerAngle;
        }

        if (changed)
        {
            updateMarkerGeometry();
            const float v = getNormalisedValue();
            // The gesture is opened before the value goes out, so the host sees the change inside
            // it.
            editor.openGesture (parameterIndex);
            editor.getProcessor().setParameter (parameterIndex, v);
            editor.getProcessor().reportToHost (parameterIndex, v);
        }

        if (twin != nullptr)
        {
            // The fields are copied directly, so the twin follows without sending the same
            // parameter a second time.
            twin->displayAngle = displayAngle;
            twin->pointerAngle = pointerAngle;
            twin->value = value;

            if (changed)
                twin->updateMarkerGeometry();
        }

        auto* main = isSatellite ? parent : this;

        // The selected ring and the body turn as one piece. This control is skipped because it has
        // already turned, and passing false ends the recursion after one level.
        if (auto* ring = main->selectedRing())
            for (auto& satellite : ring->satellites)
                if (satellite.get() != this)
                    satellite->rotateBy (delta, false);

        if (isSatellite)
            parent->rotateBy (delta, false);
    }

    markDirty();
    repaintShown();
}

// Dragging up raises the value, and sideways distance slows it, down to a twentieth from 95 pixels
// on. For dy = -10 and dx = 50 the turn is 0.4 * 0.5 = 0.2 radians, or 0.008 when fine. Discrete
// knobs on the main panel ignore fine.
bool Knob::dragBy (int dx, int dy, bool fine)
{
    const float sideways = juce::jmax (slowestRate, 1.0f - sidewaysSlowdown * (float) std::abs (dx));
    const bool honoursFine = isSatellite || inDrawer || ! discrete;
    const float rate = fine && honoursFine ? fineRate : 1.0f;
    float delta = (float) -dy * radiansPerPixel * rate * sideways;

    if (delta > 0.0f)
    {
        if (pointerAngle >= maxAngle)
            return true;

        // Clipped here because rotateBy adds the whole delta to the rotation; beyond the stop, the
        // body and its wedges would keep turning while the value stood still.
        delta = juce::jmin (delta, maxAngle - pointerAngle);
    }
    else
    {
        if (pointerAngle <= minAngle)
            return true;

        delta = juce::jmax (delta, minAngle - pointerAngle);
    }

    rotateBy (delta, true);
    return true;
}

//==============================================================================
bool Knob::contains (int x, int y) const
{
    return ! hidden && juce::Point<float> (centreX, centreY).getDistanceFrom ({ (float) x, (float) y }) <= radius;
}

SatelliteRing* Knob::selectedRing() const
{
    return selectedSource >= 0 ? rings[(size_t) selectedSource].get() : nullptr;
}

juce::Path Knob::wedgePath (const Knob& satellite) const
{
    // JUCE measures pie segments clockwise from the top, while the angles here start at the right,
    // hence the added quarter turn.
    const float middle = rotation + satellite.wedgeAngle + juce::MathConstants<float>::halfPi;
    juce::Path wedge;
    wedge.addPieSegment (centreX - radius, centreY - radius, size, size,
                         middle - satellite.wedgeHalfWidth, middle + satellite.wedgeHalfWidth, 0.0f);
    return wedge;
}

bool Knob::wedgeContains (const Knob& satellite, juce::Point<float> point) const
{
    // The 1.0 is the allowed error when the curve is flattened, not a margin around the wedge.
    return wedgePath (satellite).contains (point, 1.0f);
}

bool Knob::hitTestRing (int x, int y) const
{
    const juce::Point<float> point ((float) x, (float) y);
    const auto* main = isSatellite ? parent : this;
    const bool withinBody = juce::Point<float> (centreX, centreY).getDistanceFrom (point) <= radius;

    // With no ring selected the whole body belongs to the knob. Otherwise it owns just what the
    // shown wedges leave over, and the wedge of a hidden satellite falls back to it.
    if (! isSatellite && selectedSource < 0)
        return withinBody;

    if (! withinBody)
        return false;

    if (isSatellite)
        return ! hidden && main->wedgeContains (*this, point);

    for (const auto& satellite : selectedRing()->satellites)
        if (! satellite->hidden && wedgeContains (*satellite, point))
            return false;

    return true;
}

int Knob::stripCellAt (int x, int y) const
{
    int cell = -1;

    if (stripLayout == stripDownwards)
    {
        // The lower bounds are tested before dividing, since integer division rounds towards zero
        // and would put a point just outside into cell 0.
        if (x - stripX >= 0 && x - stripX < stripCellWidth && y >= stripY)
            cell = (y - stripY) / stripCellHeight;
    }
    else if (y - stripY >= 0 && y - stripY < stripCellHeight && x >= stripX)
    {
        cell = (x - stripX) / stripCellWidth;
    }

    return cell < numModSources ? cell : -1;
}

juce::Point<int> Knob::stripCellOffset (int cell) const
{
    return stripLayout == stripDownwards ? juce::Point<int> (0, stripCellHeight * cell)
                                         : juce::Point<int> (stripCellWidth * cell, 0);
}

// Takes the source out, closes the gap, then opens one at the new place, so "to" counts in the
// list without the moved source. Moving from 0 to 1 in {5, 2, 7} gives {2, 7}, then {2, 5, 7}.
// Both indices must lie within the array.
std::array<int, numModSources> Knob::withSourceMoved (std::array<int, numModSources> order, int from, int to)
{
    const int moved = order[(size_t) from];
    std::copy (order.begin() + from + 1, order.end(), order.begin() + from);
    order.back() = -1;
    std::copy_backward (order.begin() + to, order.end() - 1, order.end());
    order[(size_t) to] = moved;
    return order;
}

int Knob::sourceTagAt (int x, int y) const
{
    const int cell = stripCellAt (x, y);
    // An empty cell holds -1 as well, so callers get the same answer for it as for a point off the
    // strip.
    return cell >= 0 ? sourceOrder[(size_t) cell] : -1;
}

void Knob::sendPendingValue()
{
    // Values at or below -0.5, well outside 0..1, mean that there is nothing to send.
    if (pendingValue <= -0.5f)
        return;

    auto& processor = editor.getProcessor();
    processor.beginParameterChangeGesture (parameterIndex);
    processor.setParameter (parameterIndex, pendingValue);
    processor.reportToHost (parameterIndex, pendingValue);
    processor.endParameterChangeGesture (parameterIndex);
}

void Knob::markDirty()
{
    if (isSatellite)
    {
        parent->dirty = true;

        if (twin != nullptr && twin->inDrawer)
            twin->dirty = true;

        return;
    }

    dirty = true;

    // Only rings with a route are followed to the drawer. Those twins are marked but not repainted
    // here, so they render anew at their next paint.
    for (const auto& ring : rings)
        if (ring->assignmentId != -1)
            for (const auto& satellite : ring->satellites)
                if (satellite->twin != nullptr && satellite->twin->inDrawer)
                    satellite->twin->dirty = true;
}

void Knob::setSteps (bool isDiscrete, const ShapeIcon* const* labels, int newSteps, const juce::String& newCaption, bool toTwin)
{
    // A drawer knob keeps its own discrete setting; the new labels and step count still apply to
    // it.
    if (! inDrawer)
        discrete = isDiscrete;

    stepLabels.clear();

    if (labels != nullptr)
        stepLabels.assign (labels, labels + newSteps);

    setStepsCount (newSteps);
    rebuildGeometry();

    if (! inDrawer && caption.isNotEmpty())
        caption = newCaption;

    // Places the raw value on the new scale: 0.4 shows as step 2 of five (0.5), and after a change
    // to eleven steps as step 4 (0.4).
    setValue (value, false);

    if (toTwin && isSatellite && twin != nullptr)
        twin->setSteps (isDiscrete, labels, newSteps, newCaption, false);
}

// The ring object stays for later use and only loses its route. The order closes up with -1 at the
// end: removing 0 from {4, 0, 9} leaves {4, 9, -1}.
void Knob::removeSource (int source)
{
    auto& ring = *rings[(size_t) source];

    if (source == selectedSource)
    {
        for (auto& satellite : ring.satellites)
            satellite->satelliteShown = false;

        selectedSource = -1;
    }

    ring.assignmentId = -1;
    ring.muted = false;

    const auto end = std::remove (sourceOrder.begin(), sourceOrder.end(), source);
    std::fill (end, sourceOrder.end(), -1);
}

// Passing -1 just deselects the current ring.
void Knob::layoutSatellites (int source)
{
    if (auto* previous = selectedRing())
        for (auto& satellite : previous->satellites)
            satellite->satelliteShown = false;

    if (source >= 0)
    {
        for (auto& satellite : rings[(size_t) source]->satellites)
        {
            // rotateBy turns only the selected ring, so a newly selected one may lag behind the
            // body and has to catch up first.
            satellite->rotation = rotation;
            satellite->centreX = centreX;
            satellite->centreY = centreY;
            satellite->updateRingPoint();
            satellite->satelliteShown = true;
        }
    }

    selectedSource = source;
}

void Knob::showInDrawer (float spread)
{
    inDrawer = true;

    // A spread of zero or less keeps the present one.
    if (spread > 0.0f)
        endLabelSpread = spread;

    if (steps > 0)
        rebuildGeometry();

    for (const auto& ring : rings)
        if (ring != nullptr)
            for (auto& satellite : ring->satellites)
                satellite->inDrawer = true;
}

void Knob::updateSatellitePosition()
{
    updateRingPoint();

    if (! isSatellite)
    {
        rebuildGeometry();
        updateMarkerGeometry();
    }
}

// A positive dy moves the knob up. Every ring moves, not just the selected one, so that unselected
// satellites keep the same centre as the body.
void Knob::moveVertically (int dy)
{
    imageY -= dy;
    centreY -= (float) dy;
    updateSatellitePosition();

    for (const auto& ring : rings)
        if (ring != nullptr)
            for (auto& satellite : ring->satellites)
            {
                satellite->centreY -= (float) dy;
                satellite->updateSatellitePosition();
            }

    if (component != nullptr)
        component->setBounds (imageX, imageY, imageSize, imageSize);
}
