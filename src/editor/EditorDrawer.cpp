// The modulation drawer: its rows of route-map knobs, their layout and scrolling, and
// opening and closing it.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "panels/DrawerGlass.h"
#include "panels/HighlightGlass.h"
#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

namespace
{
    // Columns of a drawer row, indexed like a ring's satellites: Low, High, Amnt, Offset.
    // Positions and captions must keep that order, and a ring may not have more than four
    // satellites, since buildDrawerRow indexes both arrays by satellite.
    constexpr std::array<float, 4> drawerKnobX { 92.5f, 171.5f, 236.5f, 298.5f };
    constexpr std::array<const char*, 4> drawerKnobCaptions { "Low", "High", "Amnt", "Offset" };
    constexpr float drawerKnobSize = 27.0f, drawerKnobImageScale = 3.25f;

    /** The centre height of the first row's knobs; each row is one row height lower. */
    constexpr float drawerTop = 43.5f;
    constexpr int drawerStripDx = -33, drawerStripDy = -39;

    /** A requested scroll offset at or below this keeps the slider where it is. */
    constexpr double keepOffsetBelow = -5.0;
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::closeDrawer()
{
    // Taking the children out does not delete them; the rows and their knobs live on while the
    // drawer is closed.
    removeChildComponent (drawerSlider.get());
    removeChildComponent (drawerViewport.get());
    setSize (closedWidth, editorHeight);
    // The glass lies over the whole editor, so it has to shrink along with it.
    highlightGlass->setSize (closedWidth, editorHeight);
    facing.setDrawerOpen (false);
}

// Fits the glass, slider and viewport to the present number of rows. The requested offset is the
// distance in pixels from the top of the rows; the slider runs the other way, with its maximum at
// the top.
void ZphsynthAAudioProcessorEditor::layoutDrawer (double requestedOffset)
{
    const int drawerHeight = editorHeight - 2 * drawerMargin;
    const bool open = facing.getDrawerOpen();
    bool sliderChanged = false;

    drawerContentHeight = (int) drawerRows.size() * drawerRowHeight + drawerContentBelowRows;
    // At least as high as the visible drawer, so that a few rows still leave the whole area
    // covered.
    const int glassHeight = std::max (drawerContentHeight, drawerHeight);

    if (drawerGlass->getHeight() != glassHeight)
        drawerGlass->setSize (drawerGlass->getWidth(), glassHeight);

    if (drawerContentHeight > drawerHeight)
    {
        if (open && ! drawerSliderShown)
        {
            addAndMakeVisible (*drawerSlider);
            sliderChanged = true;
        }

        const int excess = drawerContentHeight - drawerHeight;
        // The slider grows by one pixel for every five of excess, up to a limit that keeps it
        // within the editor. An excess of 200 adds 40 to the minimum height.
        drawerSliderHeight = std::min (editorHeight - 4 * drawerMargin, (int) (excess * 0.2 + drawerSliderMinimumHeight));
        drawerSlider->setBounds (openWidth - drawerSliderWidth, 2 * drawerMargin, drawerSliderWidth, drawerSliderHeight);

        // The present offset has to be read before setRange below changes the maximum it is
        // measured from.
        const int current = juce::roundToInt (drawerSlider->getMaximum() - drawerSlider->getValue());
        // With an excess of 200, a requested offset of 50 gives the slider value 150. When the
        // offset is kept at 50 and the excess grows to 260, the value becomes 210, so the rows
        // stay where they are. If the excess shrinks to 30, the value is limited to 0 and the view
        // ends at the bottom, offset 30.
        const double wanted = juce::jlimit (0.0, (double) excess,
                                            requestedOffset > keepOffsetBelow ? excess - requestedOffset
                                                                              : (double) (excess - current));
        drawerSlider->setRange (0.0, excess, 0.0);
        drawerSlider->setValue (wanted, juce::sendNotificationAsync);
        drawerSliderShown = true;

        // The slider tells nothing when its value stays, so the offset is shown here; its
        // notification, when one comes, only repeats it.
        drawerScrollOffset = juce::roundToInt (drawerSlider->getMaximum() - drawerSlider->getValue());
        drawerViewport->setViewPosition (0, drawerScrollOffset);
    }
    else
    {
        if (drawerSliderShown && open)
        {
            removeChildComponent (drawerSlider.get());
            sliderChanged = true;
        }

        // All rows fit, so an earlier offset would only push them out of view.
        drawerScrollOffset = 0;
        drawerViewport->setViewPosition (0, 0);
        drawerSliderShown = false;
    }

    if (sliderChanged)
        repaint();
}

// Stores the offset from the top, not the slider's reversed value.
void ZphsynthAAudioProcessorEditor::keepDrawerScroll()
{
    facing.setDrawerScroll (drawerScrollOffset);
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::buildDrawerRow (int assignmentId, Knob& host, int slot, int target)
{
    const auto& model = facing.getParameterModel();
    const auto& selector = *model.parameterTable[(size_t) assignmentId];
    // Concerns envelope sources only; for other sources it stays false. Parameter names count from
    // one, so source instance 0 reads "Env1 Clamp Mode", and a value above 0.5 means on.
    bool clamped = false;

    if (selector.modderKind == ModderKind::adsr)
        clamped = controlValue (facing.findParameterIndex ("Env" + juce::String (selector.sourceInstance + 1)
                                                           + " Clamp Mode")) > 0.5f;

    // Taken before the new row is added, so it is the row's own index: the first row has 0 and its
    // knobs are centred at drawerTop.
    const int rowIndex = (int) drawerRows.size();
    const float centreY = drawerTop + (float) (drawerRowHeight * rowIndex);
    const float spread = host.stepLabels.empty() ? 0.0f : host.stepLabels.front()->endSpread;
    auto& ring = *host.rings[(size_t) slot];

    DrawerRow row;
    row.assignmentId = assignmentId;

    for (size_t g = 0; g < ring.satellites.size(); ++g)
    {
        auto& satellite = *ring.satellites[g];
        const bool lowOrHigh = g <= Knob::highSatellite;
        // Low and High are values on the host knob's scale and so use its step labels, except when
        // the envelope is clamped. Amnt and Offset use the plain labels in either case.
        const bool ownLabels = lowOrHigh && ! clamped;
        const auto* labels = ownLabels ? host.stepLabels.data() : images->plainLabels.data();
        const int steps = ownLabels ? host.steps : (int) images->plainLabels.size();

        auto knob = std::make_unique<Knob> (juce::Point<float> (drawerKnobX[g], centreY), drawerKnobSize,
                                            g == Knob::offsetSatellite ? 0.0f : 1.0f, labels, steps, false,
                                            satellite.parameterIndex, *this, -1.0f, false,
                                            drawerStripDx, drawerStripDy, drawerKnobImageScale);
        knob->showTicks = lowOrHigh || host.showTicks;
        knob->hidden = satellite.hidden;
        knob->stripLayout = Knob::stripRightwards;
        knob->pendingValue = host.pendingValue;
        knob->showInDrawer (spread);
        knob->showMirrorMark = lowOrHigh;
        knob->caption = drawerKnobCaptions[g];
        knob->component->setVisible (true);
        drawerGlass->addAndMakeVisible (*knob->component);

        // The table and the two twins hold plain pointers. They survive the moves below because
        // moving a unique_ptr leaves the knob itself at its address. Both twins carry the same
        // parameter index, one on the host's ring and one in the drawer.
        controlTable[(size_t) satellite.parameterIndex].drawer = knob.get();
        knob->twin = &satellite;
        satellite.twin = knob.get();
        row.knobs.push_back (std::move (knob));
    }

    const auto& targetParameter = *model.parameterTable[(size_t) target];
    row.tile = std::make_unique<LComp> (sourceTags[(size_t) slot]->longName, juce::String (targetParameter.groupLabel),
                                        juce::String (targetParameter.itemLabel), drawerRowHeight,
                                        drawerRowHeight * rowIndex, *this);
    drawerGlass->addAndMakeVisible (*row.tile);

    // The pointer must be taken before the row is moved from; the tile itself does not move.
    drawerTiles.push_back (row.tile.get());
    drawerRows.push_back (std::move (row));
    drawerGlass->repaint();
}

// Brings tiles and knobs to the heights that follow from the order of drawerRows, so it has to run
// after that order changes.
void ZphsynthAAudioProcessorEditor::placeDrawerRows()
{
    for (size_t r = 0; r < drawerRows.size(); ++r)
    {
        auto& row = drawerRows[r];
        const int top = drawerRowHeight * (int) r;

        if (row.tile->y == top)
            continue;

        // Positive when the row moves up. A tile at 90 that belongs at 60 gives 30, and 30 is
        // taken off each knob's strip position.
        const int dy = row.tile->y - top;

        for (auto& knob : row.knobs)
        {
            knob->moveVertically (dy);
            knob->stripY -= dy;
        }

        // The stored height is what the next call compares with, so it must change together with
        // the component's bounds.
        row.tile->y = top;
        row.tile->setBounds (row.tile->x, top, LComp::width, row.tile->height);
    }

    // Rebuilt from the rows, so that the tile list follows their order and holds no pointer to a
    // tile that is no longer in a row.
    drawerTiles.clear();

    for (const auto& row : drawerRows)
        drawerTiles.push_back (row.tile.get());
}

// Ignores the two positions it is given and sorts by the processor's order instead, so that order
// must be changed before the call.
void ZphsynthAAudioProcessorEditor::swapDrawerRows (int, int)
{
    // Rows follow the processor's drawer elements by route: an element whose route shows
    // no row (a target without a control) must not shift the rows after it.
    const auto elements = facing.getDrawerElements();

    // A row whose route is not among the elements gets the position past the last one and so sorts
    // to the end.
    const auto positionOf = [&elements] (const DrawerRow& row)
    {
        return std::find_if (elements.begin(), elements.end(),
                             [&row] (const auto& element) { return element.first == row.assignmentId; })
               - elements.begin();
    };

    // With elements for routes 7, 3 and 9 and rows for 9 and 7, the positions are 2 and 0, so the
    // rows become 7, 9. Being stable, the sort leaves rows with equal positions in their former
    // order.
    std::stable_sort (drawerRows.begin(), drawerRows.end(), [&positionOf] (const DrawerRow& a, const DrawerRow& b)
    {
        return positionOf (a) < positionOf (b);
    });

    placeDrawerRows();
    drawerGlass->repaint();
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::forgetInteractionWith (const Knob& knob)
{
    // Gathers whether a press, gesture or drag still refers to this knob or to one of its
    // satellites, so that the interaction can be ended before a pointer to them goes stale.
    bool involved = pressedKnob == &knob || getGestureParameter() == knob.parameterIndex;

    // A satellite with a negative parameter index is left out of the gesture comparison, as it
    // stands for no parameter.
    for (const auto& ring : knob.rings)
        for (const auto& satellite : ring->satellites)
            involved = involved || pressedKnob == satellite.get()
                    || (satellite->parameterIndex >= 0 && getGestureParameter() == satellite->parameterIndex);

    // A drag may point at a satellite, which is recognised by its parent. The source drag's knob
    // counts only while that drag is active.
    for (const Knob* pointed : { draggedKnob, dropTarget, sourceDrag.active ? sourceDrag.knob : nullptr })
        involved = involved || (pointed != nullptr && (pointed == &knob || pointed->parent == &knob));

    if (involved)
        endPointerInteraction (false);
}
