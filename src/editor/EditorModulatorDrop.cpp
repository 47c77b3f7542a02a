// Modulation routing from the mouse: a modulator tag dropped on a knob assigns a route,
// a source cell dropped along its strip reorders the knob's modulators, and the
// "Remove modulator" menu unassigns one. The processor makes each change and sends it
// back as a notice; the screen follows from there.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

namespace
{
    using Editor = ZphsynthAAudioProcessorEditor;

    // Numbers given to setLockOwner right after locking, to tell which place holds the lock.
    // findFreeTargetSlot and freeSlotStillFree share one.
    constexpr int dropLockOwner = 59, freeSlotLockOwner = 60, assignLockOwner = 61;
    // Item ids start at 1 because a JUCE menu reports 0 when it is closed without a choice.
    constexpr int removeModulatorItem = 1;

    bool selectsNoTarget (const ParameterModel& model, int assignmentId)
    {
        // A route's value from 0 to 1 stands for a target index scaled by numParameters, with
        // index 0 meaning no target. Rounding makes anything below half a step count as free, and
        // 0.0, which the remove methods send, always does.
        return juce::roundToInt (model.parameterTable[(size_t) assignmentId]->getValue() * numParameters) == 0;
    }
}

bool Editor::findFreeTargetSlot (ModulatorTag& tag)
{
    // The program lock is taken before the control lock, here and in the methods below that need
    // both. Keep that order: two threads taking them the opposite way round could wait for each
    // other for ever.
    const ProcessorLock::ScopedRead programScope (facing.getProgramLock());
    const ProcessorLock::ScopedRead controlScope (facing.getControlLock());
    facing.setLockOwner (freeSlotLockOwner);

    for (int slot = 0; slot < routesPerSource; ++slot)
    {
        // The first free route wins: with offsets 0 and 1 in use, freeSlot becomes 2. If all are
        // taken, freeSlot keeps its old value and the false result stops startTagDrag from picking
        // up the tag.
        if (selectsNoTarget (facing.getParameterModel(), tag.firstAssignmentId + slot))
        {
            tag.freeSlot = slot;
            return true;
        }
    }

    return false;
}

bool Editor::canAssignModulation (const Knob& knob, const ModulatorTag& tag)
{
    const ProcessorLock::ScopedRead programScope (facing.getProgramLock());
    const ProcessorLock::ScopedRead controlScope (facing.getControlLock());
    facing.setLockOwner (assignLockOwner);
    // Relies on freeSlot, so findFreeTargetSlot must have succeeded for this tag first.
    // dragTagOver asks this as the pointer moves over a knob.
    return facing.isTargetAllowed (tag.firstAssignmentId + tag.freeSlot, knob.parameterIndex);
}

bool Editor::freeSlotStillFree (const ModulatorTag& tag, const Knob& target)
{
    // The host may have taken the slot, or filled the target, since the drag began.
    const ProcessorLock::ScopedRead programScope (facing.getProgramLock());
    const ProcessorLock::ScopedRead controlScope (facing.getControlLock());
    facing.setLockOwner (freeSlotLockOwner);
    const int assignmentId = tag.firstAssignmentId + tag.freeSlot;
    return selectsNoTarget (facing.getParameterModel(), assignmentId)
           && facing.isTargetAllowed (assignmentId, target.parameterIndex);
}

void Editor::dropTagOnTarget()
{
    // The check's read locks are released when it returns, so the host is notified below without
    // this method holding them.
    if (! freeSlotStillFree (*draggedTag, *dropTarget))
        return;

    // The route parameter's value is what names the target, so assigning a modulator is a single
    // parameter change.
    facing.setParameterNotifyingHost (draggedTag->firstAssignmentId + draggedTag->freeSlot,
                                      (float) targetIndexToValue (dropTarget->parameterIndex));
}

void Editor::dropSourceCell (int x, int y)
{
    const ProcessorLock::ScopedWrite programScope (facing.getProgramLock());
    const ProcessorLock::ScopedWrite controlScope (facing.getControlLock());
    facing.setLockOwner (dropLockOwner);
    // Cleared before the early returns below, so the drag is over whether or not the drop changes
    // anything.
    sourceDrag.active = false;

    auto& knob = *sourceDrag.knob;
    // Moves from the pointer to the centre of the carried cell. With a cell grabbed at (6, 5),
    // dropX and dropY are (2, 2), so a release at (100, 50) is judged at (98, 48).
    auto p = juce::Point<int> (x, y) - juce::Point<int> (sourceDrag.dropX, sourceDrag.dropY);

    if (sourceDrag.fromDrawer)
        p = toDrawer (p.x, p.y);

    const int cell = knob.stripCellAt (p.x, p.y);

    // Neither a point off the strip nor an empty cell, marked by a negative source, can take a
    // drop.
    if (cell < 0 || knob.sourceOrder[(size_t) cell] < 0)
        return;

    const auto within = p - juce::Point<int> (knob.stripX, knob.stripY) - knob.stripCellOffset (cell);

    // A drop on a cell's first half puts the source before it.
    const bool before = knob.stripLayout == Knob::stripDownwards ? within.y <= (Knob::stripCellHeight - 1) / 2
                                                                 : within.x <= (Knob::stripCellWidth - 1) / 2;
    const int from = sourceDrag.fromCell;
    const int insertAt = before ? cell : cell + 1;

    // insertAt counts gaps between cells, so the gap just before the dragged cell is where it
    // already stands.
    if (insertAt == from)
        return;

    // Taking the source out shifts later cells down by one. From cell 0 to the second half of cell
    // 2, insertAt is 3 and to is 2; from cell 3 to the first half of cell 1, both are 1. The gap
    // just after the source gives to equal to from, which the comparison below catches.
    const int to = cell + (from >= insertAt ? 1 : 0) - (before ? 1 : 0);
    const auto order = Knob::withSourceMoved (knob.sourceOrder, from, to);

    // An unchanged order would rebuild the routing and restart held notes for nothing.
    if (order != knob.sourceOrder)
        facing.setModderOrder (knob.parameterIndex, order, from, to);
}

bool Editor::openRemoveModulatorMenu (int x, int y)
{
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const int source = knobs[k]->sourceTagAt (x, y);

        if (source < 0)
            continue;

        // The menu answers later, when the knobs may have changed, so the callback carries indices
        // as text and no pointer. Knob 3 with source 5 gives "3 5".
        const auto text = juce::String ((int) k) + " " + juce::String (source);
        showRemoveModulatorMenu ([text] (Editor& editor, int result) { editor.removeModulatorFromKnob (result, text); });
        return true;
    }

    if (! facing.getDrawerOpen())
        return false;

    // Drawer knobs keep their positions in the drawer's scrolled coordinates, so the point is
    // converted before the hit test.
    const auto d = toDrawer (x, y);

    for (size_t r = 0; r < drawerRows.size(); ++r)
    {
        const auto& row = drawerRows[r].knobs;

        for (size_t k = 0; k < row.size(); ++k)
        {
            const int source = row[k]->sourceTagAt (d.x, d.y);

            if (source < 0)
                continue;

            // Row 2, knob 0 and source 5 give "2 0:5". The row's route is captured beside it,
            // because an index alone cannot show that the row is still the same.
            const auto text = juce::String ((int) r) + " " + juce::String ((int) k) + ":" + juce::String (source);
            showRemoveModulatorMenu ([text, rowRoute = drawerRows[r].assignmentId] (Editor& editor, int result)
                                     { editor.removeModulatorFromDrawerKnob (result, text, rowRoute); });
            return true;
        }
    }

    return false;
}

void Editor::showRemoveModulatorMenu (std::function<void (ZphsynthAAudioProcessorEditor&, int)> callback)
{
    juce::PopupMenu menu;
    menu.addItem (removeModulatorItem, "Remove modulator");
    // Returns at once; the choice reaches the callback later, and makeModalCallback drops it if
    // the editor is gone or closing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        makeModalCallback (std::move (callback)));

    // The menu's window is modal from here on: the editor's own, to dismiss when it closes.
    if (auto* window = juce::Component::getCurrentlyModalComponent())
        adoptModal (*window);
}

void Editor::removeModulatorFromKnob (int result, const juce::String& text)
{
    if (result != removeModulatorItem)
        return;

    const int k = text.upToFirstOccurrenceOf (" ", false, false).getIntValue();
    const int source = text.fromFirstOccurrenceOf (" ", false, false).getIntValue();

    // Indices are checked again here because the text was made when the menu opened.
    if (! juce::isPositiveAndBelow (k, (int) knobs.size()) || ! juce::isPositiveAndBelow (source, numModSources))
        return;

    const int assignmentId = knobs[(size_t) k]->rings[(size_t) source]->assignmentId;

    // A negative id means the source has no route to this knob any more, for instance after a
    // change made while the menu was open. Zero selects no target, which frees the route.
    if (assignmentId >= 0)
        facing.setParameterNotifyingHost (assignmentId, 0.0f);
}

void Editor::removeModulatorFromDrawerKnob (int result, const juce::String& text, int rowRoute)
{
    if (result != removeModulatorItem)
        return;

    const int r = text.upToFirstOccurrenceOf (" ", false, false).getIntValue();
    // The text is split at the space and then at the colon: "2 0:5" gives r 2, k 0 and source 5.
    const auto knobAndSource = text.fromFirstOccurrenceOf (" ", false, false);
    const int k = knobAndSource.upToFirstOccurrenceOf (":", false, false).getIntValue();
    const int source = knobAndSource.fromFirstOccurrenceOf (":", false, false).getIntValue();

    // While the menu was open the row may have gone, and another taken its place.
    if (! juce::isPositiveAndBelow (r, (int) drawerRows.size()) || drawerRows[(size_t) r].assignmentId != rowRoute
        || ! juce::isPositiveAndBelow (k, (int) drawerRows[(size_t) r].knobs.size())
        || ! juce::isPositiveAndBelow (source, numModSources))
        return;

    const int assignmentId = drawerRows[(size_t) r].knobs[(size_t) k]->rings[(size_t) source]->assignmentId;

    if (assignmentId < 0)
        return;

    // Zero again means no target; here the value is set first and then reported to the host in a
    // separate call.
    facing.setParameter (assignmentId, 0.0f);
    facing.reportToHost (assignmentId, 0.0f);
}
