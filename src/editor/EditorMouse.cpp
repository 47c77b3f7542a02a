// The editor handles the mouse itself: no knob, toggle, tag or strip takes clicks. A
// press opens a 400 ms click window; the presses and releases inside it make a single
// click, a double click or a press held still, and a move of 2 pixels starts a drag.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "look/ImageSet.h"
#include "panels/HighlightGlass.h"

namespace
{
    using Editor = ZphsynthAAudioProcessorEditor;

    /** A move of more than this many pixels from the press starts a drag. */
    constexpr int pressSlack = 1;

    constexpr int programsPerBank = EditorFacingProcessor::programsPerBank;
    constexpr int drawerBottom = Editor::editorHeight - Editor::drawerMargin;
    constexpr int mainRingLockOwner = 63, drawerRingLockOwner = 64, drawerArrowsLockOwner = 62;

    // The row tiles' swap arrows, from the tile's top-left.
    constexpr int arrowTop = 60, arrowBottom = 63;
    // juce::Range leaves out its end, so the arrows cover 11 to 17 and 21 to 27, and a press
    // between them hits neither.
    constexpr juce::Range<int> lowerArrow { 11, 18 }, upperArrow { 21, 28 };

    /** Where the dropped cell's centre lies from its top-left. */
    const juce::Point<int> cellCentre { 4, 3 };

    /** The knob, or a satellite of its selected ring, that the point hits; null when none. */
    Knob* ringHit (Knob& knob, int x, int y)
    {
        // The knob's own ring goes before its satellites, and only the selected source's
        // satellites can be hit. A negative selectedSource means that no ring is open.
        if (! knob.hidden && knob.hitTestRing (x, y))
            return &knob;

        if (knob.selectedSource >= 0)
            for (auto& satellite : knob.rings[(size_t) knob.selectedSource]->satellites)
                if (! satellite->hidden && satellite->hitTestRing (x, y))
                    return satellite.get();

        return nullptr;
    }

    void repaintToggle (Toggle& toggle)
    {
        toggle.dirty = true;
        toggle.component->repaint();
    }
}

//==============================================================================
void Editor::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    // Counted before any early return, so that a later release finds its press. While the count is
    // not zero, mouseWheelMove ignores the wheel.
    ++pressCount;
    dragStarted = false;
    pressX = pointerX = at.x;
    pressY = pointerY = at.y;

    // The comparison must come before rememberPressProgram, which overwrites the record it is made
    // against.
    const bool programMoved = programMovedSincePress();
    rememberPressProgram();

    if (programMoved)
    {
        endPointerInteraction (false);
        return;
    }

    // A press on the margin does nothing of its own, but it still breaks off a click in progress.
    if (pressOnDrawerMargin (at.x, at.y))
    {
        if (clickTimer->isTimerRunning())
            endPointerInteraction (false);

        return;
    }

    // A right press during a click window cancels it. Otherwise it tries the remove menu, and if
    // no source cell was hit it goes on below like a left press.
    if (e.mods.isRightButtonDown())
    {
        if (clickTimer->isTimerRunning())
        {
            endPointerInteraction (false);
            return;
        }

        if (openRemoveModulatorMenu (at.x, at.y))
            return;
    }
    else if (pressOnHandleOrAbout (at.x, at.y) || pressOnToggle (at.x, at.y))
    {
        // Handle, version and toggle presses are complete here and never open a click window.
        return;
    }

    pressedKnob = knobHitAt (at.x, at.y);

    if (pressedKnob != nullptr)
        markAndRepaint (pressedKnob);

    if (! clickTimer->isTimerRunning())
    {
        // Lets the next release act again after an earlier interaction was broken off; mouseUp
        // tests it.
        interactionEnded = false;
        clickTimer->startTimer (MouseClickTimer1::periodMs);
        clickDowns = 1;
        clickUps = 0;
        releaseSeen = false;
    }
    else
    {
        ++clickDowns;

        // A second press counts only on the very same pixel, with the same button, and after a
        // release on that pixel as well. Anything else ends the interaction.
        if (at != juce::Point<int> (clickX, clickY) || e.mods.isRightButtonDown() != clickRight
            || (releaseSeen && at != juce::Point<int> (releaseX, releaseY)))
        {
            endPointerInteraction (true);
            return;
        }
    }

    clickX = at.x;
    clickY = at.y;
    clickRight = e.mods.isRightButtonDown();
}

void Editor::mouseUp (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();

    // A release without a counted press is dropped, and the count is put back to zero so that it
    // cannot stay negative.
    if (--pressCount < 0)
    {
        pressCount = 0;
        return;
    }

    dragStarted = false;

    if (auto* knob = std::exchange (pressedKnob, nullptr))
        markAndRepaint (knob);

    if (auto* toggle = focusedToggle)
    {
        // The toggle's gesture is closed here because endPointerInteraction leaves a gesture open
        // while a toggle has focus.
        closeGesture();
        focusedToggle = nullptr;
        repaintToggle (*toggle);
    }

    if (programMovedSincePress())
    {
        rememberPressProgram();
        endPointerInteraction (false);
        return;
    }

    // Inside the window a release is only recorded; clickTimerFired decides later what it meant. A
    // release away from the press pixel cancels the click.
    if (clickTimer->isTimerRunning())
    {
        ++clickUps;
        releaseX = at.x;
        releaseY = at.y;
        releaseSeen = true;

        if (at != juce::Point<int> (clickX, clickY))
            endPointerInteraction (false);
    }
    else if (! interactionEnded)
    {
        // The window had passed, so this release ends a hold or drag. One that was broken off has
        // set interactionEnded and must not drop anything.
        dropModulatorOnKnob (at.x, at.y);
    }
}

void Editor::clickTimerFired()
{
    // JUCE timers repeat until stopped, and the window should end only once.
    clickTimer->stopTimer();
    // Fewer releases than presses means the button is still down. One press and one release is a
    // click, two of each a double click, and one press alone a hold, which may start a drag.
    resolveClick (clickX, clickY, clickDowns, clickUps < clickDowns);

    // The release came while the window was open and mouseUp only noted it, so its work is done
    // now.
    if (releaseSeen)
        dropModulatorOnKnob (releaseX, releaseY);
}

void Editor::mouseDrag (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();

    if (! dragStarted)
    {
        // Once a drag has started this test is skipped, so moving back near the press does not
        // interrupt it.
        if (std::abs (at.x - pressX) <= pressSlack && std::abs (at.y - pressY) <= pressSlack)
            return;

        dragStarted = true;
    }

    if (pressProgramDiffers())
    {
        endPointerInteraction (false);
        return;
    }

    // A move during the window settles it early: after two presses the interaction ends, after one
    // the press is taken as held.
    if (clickTimer->isTimerRunning())
    {
        if (clickDowns > 1)
        {
            endPointerInteraction (true);
            return;
        }

        clickTimer->stopTimer();
        // Uses the press position so that what was under the press is grabbed. pointerX and
        // pointerY still hold the press as well, which startTagDrag reads, so they may only be
        // updated below.
        resolveClick (pressX, pressY, clickDowns, true);
    }

    pointerX = at.x;
    pointerY = at.y;

    if (focusedToggle != nullptr && focusedToggle->dragTo (at.x))
        repaintToggle (*focusedToggle);

    if (draggedKnob != nullptr)
    {
        const auto pointer = draggedKnob->inDrawer ? toDrawer (pointerX, pointerY) : juce::Point<int> (pointerX, pointerY);
        // dx is the whole distance from where the drag began, but dy only the step since the last
        // event. From (100, 200), moves to (110, 195) and (112, 190) give 10 and -5, then 12 and
        // -5.
        const int dx = pointer.x - dragOriginX, dy = pointer.y - dragLastY;
        dragLastY = pointer.y;
        draggedKnob->dragBy (dx, dy, e.mods.isShiftDown());
    }

    if (draggedTag != nullptr)
        dragTagOver (pointerX, pointerY);

    if (sourceDrag.active)
        highlightGlass->repaint();
}

void Editor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The slider hands a wheel it does not use back to its parent, this editor.
    if (passingWheelOn || pressCount != 0 || ! facing.getDrawerOpen() || ! drawerSliderShown)
        return;

    const auto at = e.getPosition();

    if (at.x < closedWidth || at.y < drawerMargin || at.y >= drawerBottom)
        return;

    // Set only for the length of the call, so a wheel that comes back from the slider meets the
    // test above instead of going round again.
    const juce::ScopedValueSetter<bool> passing (passingWheelOn, true);
    drawerSlider->mouseWheelMove (e.getEventRelativeTo (drawerSlider.get()), wheel);
}

//==============================================================================
bool Editor::pressProgramDiffers()
{
    const int index = facing.getCurrentProgram();
    // The program index is split into a place within its bank and the bank, as
    // rememberPressProgram stores it; both must match.
    return index % programsPerBank != pressedProgram || index / programsPerBank != pressedBank;
}

bool Editor::programMovedSincePress()
{
    // -1 means no press has been remembered yet, which must not count as a change.
    return pressedProgram != -1 && pressProgramDiffers();
}

void Editor::rememberPressProgram()
{
    const int index = facing.getCurrentProgram();
    pressedProgram = index % programsPerBank;
    pressedBank = index / programsPerBank;
}

bool Editor::pressOnDrawerMargin (int x, int y) const
{
    return facing.getDrawerOpen() && x >= closedWidth && (y < drawerMargin || y > drawerBottom);
}

bool Editor::pressOnHandleOrAbout (int x, int y)
{
    const juce::Point<float> point ((float) x, (float) y);
    const bool open = facing.getDrawerOpen();
    const bool onHandle = (open ? closeHandleArea : openHandleArea).contains (point);

    if (! onHandle && ! images->versionHitArea.contains (point))
        return false;

    // During a click window the press only cancels the click; the drawer and the about panel stay
    // as they are. It still counts as handled, so mouseDown stops.
    if (clickTimer->isTimerRunning())
    {
        endPointerInteraction (false);
    }
    else if (onHandle)
    {
        if (open)
            closeDrawer();
        else
            openDrawer();

        repaint();
    }
    else
    {
        showAboutPanel();
    }

    return true;
}

void Editor::showAboutPanel()
{
    openAboutPanel();
}

bool Editor::pressOnToggle (int x, int y)
{
    for (auto& toggle : toggles)
    {
        // A hidden toggle's place is blank panel: a press there must not change it.
        if (! toggle->shown || ! toggle->pressAt (x, y))
            continue;

        focusedToggle = toggle.get();
        repaintToggle (*toggle);

        // True keeps the focus just given to this toggle, while a click begun elsewhere is
        // dropped.
        if (clickTimer->isTimerRunning())
            endPointerInteraction (true);

        return true;
    }

    return false;
}

juce::Point<int> Editor::toDrawer (int x, int y) const
{
    // The drawer's content starts one pixel right of closedWidth and below the margin, and
    // scrolling is added back: scrolled by 50, a point 10 pixels below the margin has y 60.
    return { x - (closedWidth + 1), y - drawerMargin + drawerScrollOffset };
}

Knob* Editor::knobHitAt (int x, int y) const
{
    for (const auto& knob : knobs)
        if (auto* hit = ringHit (*knob, x, y))
            return hit;

    if (facing.getDrawerOpen())
    {
        const auto d = toDrawer (x, y);

        for (const auto& row : drawerRows)
            for (const auto& knob : row.knobs)
                if (auto* hit = ringHit (*knob, d.x, d.y))
                    return hit;
    }

    return nullptr;
}

void Editor::markAndRepaint (Knob* knob)
{
    knob->markDirty();

    // A satellite appears in its parent's component, so that one is repainted.
    if (auto* shown = (knob->isSatellite ? knob->parent : knob)->component.get())
        shown->repaint();
}

//==============================================================================
void Editor::resolveClick (int x, int y, int downs, bool held)
{
    const int rows = (int) drawerTiles.size();

    if (facing.getDrawerOpen() && downs == 1)
    {
        for (int row = 0; row < rows; ++row)
        {
            // ry is measured from the top of this row's tile. The range from 11 pairs the row with
            // the next one, the range from 21 with the one before. Row 0 going up and the last row
            // going down have no partner and are skipped.
            const int ry = y - drawerMargin + drawerScrollOffset - drawerRowHeight * row, rx = x - closedWidth;
            const int partner = lowerArrow.contains (rx) ? row + 1 : upperArrow.contains (rx) ? row - 1 : -1;

            if (ry < arrowTop || ry > arrowBottom || partner < 0 || partner >= rows)
                continue;

            // Held only around the swap, and let go before the tags and knobs below are tried,
            // since those take locks of their own.
            const ProcessorLock::ScopedWrite scope (facing.getControlLock());
            facing.setLockOwner (drawerArrowsLockOwner);
            facing.swapDrawerElements (row, partner);
        }
    }

    // Tags come first, then source cells, and only then knob rings, so a held press on a source
    // cell that can move starts a reorder.
    if (held && downs == 1 && (startTagDrag() || startSourceDrag (x, y)))
        return;

    for (auto& knob : knobs)
        if (clickOnKnob (*knob, x, y, downs, held, mainRingLockOwner))
            return;

    if (! facing.getDrawerOpen())
        return;

    const auto d = toDrawer (x, y);

    for (auto& row : drawerRows)
        for (auto& knob : row.knobs)
            if (clickOnKnob (*knob, d.x, d.y, downs, held, drawerRingLockOwner))
                return;
}

bool Editor::startTagDrag()
{
    for (auto& tag : modulatorTags)
    {
        const juce::Rectangle<int> box (tag->boundsX, tag->boundsY, tag->boundsWidth, tag->boundsHeight);

        // The box is tested first, so free routes are looked up only for a tag under the pointer.
        // A tag whose routes are all in use cannot be picked up.
        if (! box.contains (pointerX, pointerY) || ! findFreeTargetSlot (*tag))
            continue;

        draggedTag = tag.get();
        // The distances from pointer to tag are kept so that the tag can follow without jumping to
        // the pointer.
        tag->dragOffsetX = tag->x - pointerX;
        tag->dragOffsetY = tag->y - pointerY;
        tag->dragCentreOffsetX = tag->centreX - pointerX;
        tag->dragCentreOffsetY = tag->centreY - pointerY;
        highlightGlass->repaint();
        return true;
    }

    return false;
}

bool Editor::startSourceDrag (int x, int y)
{
    for (auto& knob : knobs)
        if (startSourceDragOn (*knob, { x, y }, { pointerX, pointerY }, false))
            return true;

    if (! facing.getDrawerOpen())
        return false;

    for (auto& row : drawerRows)
        for (auto& knob : row.knobs)
            if (startSourceDragOn (*knob, toDrawer (x, y), toDrawer (pointerX, pointerY), true))
                return true;

    return false;
}

bool Editor::startSourceDragOn (Knob& knob, juce::Point<int> at, juce::Point<int> pointer, bool inDrawer)
{
    const int cell = knob.stripCellAt (at.x, at.y);

    // A single source has nowhere to go.
    if (knob.sourceOrder[1] == -1 || cell < 0 || knob.sourceOrder[(size_t) cell] < 0)
        return false;

    const int source = knob.sourceOrder[(size_t) cell];
    // With the strip at (100, 50), a cell offset of (0, 14) and the pointer at (106, 69), grab is
    // (6, 5) and drop (2, 2). dropSourceCell subtracts drop to find the carried cell's centre.
    const auto grab = pointer - juce::Point<int> (knob.stripX, knob.stripY) - knob.stripCellOffset (cell);
    const auto drop = grab - cellCentre;
    sourceDrag = { true, source, cell, knob.rings[(size_t) source]->muted,
                   &getSourceTagImage (source, source == knob.selectedSource),
                   grab.x, grab.y, drop.x, drop.y, &knob, inDrawer };
    highlightGlass->repaint();
    return true;
}

bool Editor::clickOnKnob (Knob& knob, int x, int y, int downs, bool held, int ringLockOwner)
{
    // A hit on the ring uses up the click even when nothing follows, such as a single click
    // released in time.
    if (auto* hit = ringHit (knob, x, y))
    {
        if (downs == 2 && ! held)
        {
            hit->sendPendingValue();
        }
        else if (downs == 1 && held && hit->parameterIndex >= 0)
        {
            draggedKnob = hit;
            markAndRepaint (hit);
            // Stored in the knob's own coordinates, the drawer's for a drawer knob; mouseDrag
            // converts the pointer the same way before subtracting. The gesture opened below is
            // closed on the drop or when the interaction is broken off.
            dragOriginX = x;
            dragLastY = y;
            openGesture (hit->parameterIndex);
        }

        return true;
    }

    const int source = knob.sourceTagAt (x, y);

    if (source < 0)
        return false;

    // Clicks are resolved after the window, so a double click mutes or unmutes the source without
    // also selecting its ring as a single click would.
    if (downs == 2 && ! held)
        facing.setModderMute (knob.parameterIndex, source, ! knob.rings[(size_t) source]->muted);
    else if (downs == 1 && ! held)
        toggleRingSelection (knob, source, ringLockOwner);

    markAndRepaint (&knob);
    return true;
}

void Editor::toggleRingSelection (Knob& knob, int source, int ringLockOwner)
{
    const ProcessorLock::ScopedWrite scope (facing.getControlLock());
    facing.setLockOwner (ringLockOwner);
    const int parameter = knob.parameterIndex;

    // Clicking the selected source again closes its ring, with -1 standing for no source.
    if (source == knob.selectedSource)
    {
        knob.layoutSatellites (-1);
        facing.deselectRing (parameter, source);
        return;
    }

    // One ring per knob is open at a time: with source 2 selected, a click on 5 deselects 2 first
    // and then selects 5.
    if (knob.selectedSource >= 0)
        facing.deselectRing (parameter, knob.selectedSource);

    knob.layoutSatellites (source);
    facing.selectRing (parameter, source);
}

//==============================================================================
void Editor::dragTagOver (int x, int y)
{
    // Found afresh on each move, so leaving a knob also clears the target.
    dropTarget = nullptr;
    std::vector<std::pair<Knob*, juce::Point<int>>> candidates;

    for (auto& knob : knobs)
        if (! knob->hidden)
            candidates.emplace_back (knob.get(), juce::Point<int> (x, y));

    if (facing.getDrawerOpen())
        for (auto& row : drawerRows)
            for (auto& knob : row.knobs)
                candidates.emplace_back (knob.get(), toDrawer (x, y));

    // Each candidate carries the pointer in its own coordinates, so main panel and drawer knobs go
    // through one test.
    for (auto& [knob, at] : candidates)
    {
        if (juce::Point<float> (knob->centreX, knob->centreY).getDistanceFrom (at.toFloat()) > knob->radius)
            continue;

        if (canAssignModulation (*knob, *draggedTag))
            dropTarget = knob;

        // The first knob under the pointer decides. If it refuses the route there is no target,
        // and knobs further on are not tried.
        break;
    }

    highlightGlass->repaint();
}

void Editor::dropModulatorOnKnob (int x, int y)
{
    pointerX = x;
    pointerY = y;

    // A drop after a program change would alter a program the drag did not start in.
    if (pressProgramDiffers())
    {
        endPointerInteraction (false);
        return;
    }

    // Read now, because the tag and the source drag are cleared before the final repaint needs to
    // know.
    const bool dragged = draggedTag != nullptr || sourceDrag.active;

    // Must run before the two pointers are reset, as dropTagOnTarget uses both.
    if (dropTarget != nullptr && draggedTag != nullptr)
        dropTagOnTarget();

    if (auto* knob = std::exchange (draggedKnob, nullptr))
        markAndRepaint (knob);

    draggedTag = nullptr;
    dropTarget = nullptr;
    closeGesture();

    if (sourceDrag.active)
        dropSourceCell (x, y);

    if (dragged)
        highlightGlass->repaint();
}

void Editor::endPointerInteraction (bool keepToggle)
{
    // Tells the release still to come that there is nothing left to drop.
    interactionEnded = true;
    clickTimer->stopTimer();

    if (! keepToggle)
        if (auto* toggle = std::exchange (focusedToggle, nullptr))
            repaintToggle (*toggle);

    for (auto* knob : { std::exchange (pressedKnob, nullptr), std::exchange (draggedKnob, nullptr) })
        if (knob != nullptr)
            markAndRepaint (knob);

    sourceDrag.active = false;
    const bool hadTag = draggedTag != nullptr || dropTarget != nullptr;
    draggedTag = nullptr;
    dropTarget = nullptr;

    // A toggle kept in focus is still being held, so its gesture stays open until mouseUp closes
    // it.
    if (focusedToggle == nullptr)
        closeGesture();

    if (hadTag)
    {
        repaint();
        highlightGlass->repaint();
    }
}
