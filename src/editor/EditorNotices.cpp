// The 25 ms notice drain: every change made elsewhere (host automation, MIDI, program
// switches, renames) reaches the editor as a notice, and here it is shown.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "panels/DrawerGlass.h"
#include "panels/HighlightGlass.h"
#include "panels/ccGUIComponent.h"
#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

namespace
{
    // A drain that returns fewer notices than this is taken as the end of the queue.
    constexpr int noticeChunk = 256;
    constexpr int drainLockOwner = 66, mutesLockOwner = 65, orderLockOwner = 58;

    /** A modulator-order notice codes its move as from × orderCodeBase + to. */
    constexpr int orderCodeBase = 1000;
    constexpr int programsPerBank = EditorFacingProcessor::programsPerBank;

    /** "00" .. "74", a blank and the name: a program's row in the program popup. */
    juce::String programRowText (int programInBank, const juce::String& name)
    {
        // Numbers run from 0 here, so program 7 named "Pad" reads "07 Pad", while
        // programNumberText counts the same program from 1.
        return juce::String (programInBank).paddedLeft ('0', 2) + " " + name;
    }

    /** "O1" .. "O9", then "10" .. "75": the program's number in its bank, from 1. */
    juce::String programNumberText (int programInBank)
    {
        // The padding character is the letter O, not a zero: 0 gives "O1", 8 gives "O9" and 9
        // gives "10".
        const int number = programInBank + 1;
        return number < 10 ? "O" + juce::String (number) : juce::String (number);
    }
}

// Notices are first moved into noticeBatch and handled from there, so the handlers run after
// moveNoticesOut has let go of the control lock; applyModulatorOrder takes that lock again itself.
void ZphsynthAAudioProcessorEditor::timerCallback()
{
    // This stands before the early return, so waiting repaints go out on every tick, even when no
    // notice has arrived.
    flushPendingRepaints();
    moveNoticesOut();

    if (noticeBatch.empty())
        return;

    // Remembers whether any notice of the batch was a program switch, so that the revert button is
    // brought up to date once, after the last notice, rather than once per switch.
    bool programChanged = false;

    // A handler must not add to or clear noticeBatch, since that would invalidate the iterators of
    // this loop.
    for (const auto& notice : noticeBatch)
    {
        handleNotice (notice);
        programChanged = programChanged || notice.kind == ChangeNotice::programChanged;
    }

    noticeBatch.clear();
    updateRevertFaces (programChanged);
}

void ZphsynthAAudioProcessorEditor::flushPendingRepaints()
{
   #if JUCE_WINDOWS
    // JUCE's Windows windows put their repaints on the screen at the display's vertical
    // blank; where the system reports none for the window's monitor (as under Wine),
    // they would wait for ever. Sent from here, they show within a drain period.
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->performAnyPendingRepaintsNow();
   #endif
}

void ZphsynthAAudioProcessorEditor::moveNoticesOut()
{
    // Cleared before the early return below, so an empty queue leaves an empty batch, which is
    // what timerCallback tests.
    noticeBatch.clear();
    std::array<ChangeNotice, noticeChunk> chunk;
    // The first chunk is fetched before this method takes the lock, so a tick with nothing queued
    // returns without holding it here.
    int count = facing.drainNotices (chunk.data(), noticeChunk);

    if (count == 0)
        return;

    // The rest of a long queue leaves under one hold of the lock rather than one per
    // chunk, so that MIDI handling, which only tries the lock, is refused at most once.
    const ProcessorLock::ScopedWrite scope (facing.getControlLock());
    facing.setLockOwner (drainLockOwner);

    for (;;)
    {
        noticeBatch.insert (noticeBatch.end(), chunk.begin(), chunk.begin() + count);

        // A short chunk ends the drain: 600 notices come as 256, 256 and 88. Exactly 256 need a
        // second call, which returns 0, appends nothing and stops the loop.
        if (count < noticeChunk)
            break;

        count = facing.drainNotices (chunk.data(), noticeChunk);
    }
}

// Swaps, mutes and orders carry their first number as its bitwise complement: 12 arrives in index
// as -13, and ~(-13) is 12 again. Value changes carry the parameter id as it is.
void ZphsynthAAudioProcessorEditor::handleNotice (const ChangeNotice& notice)
{
    switch (notice.kind)
    {
        case ChangeNotice::valueChange:
        {
            // updateParameterDisplay checks the range too, but the parameterTable lookup below
            // would otherwise still run with a bad index.
            if (notice.index < 0 || notice.index >= (int) controlTable.size())
                return;

            updateParameterDisplay (notice.index, notice.value);
            // 0 means the parameter shapes no waveform, 1 picks the first plot and any other value
            // the second. Only a flag is raised here; redrawWaveDisplays does the work, so several
            // changes in a batch cost one rebuild.
            const int display = facing.getParameterModel().parameterTable[(size_t) notice.index]->waveDisplay;

            if (display != 0)
                wavePlots[display == 1 ? 0 : 1].needsRedraw = true;

            return;
        }

        case ChangeNotice::programName:
            updateProgramLabels (false);
            return;

        case ChangeNotice::programChanged:
            updateProgramLabels (true);
            return;

        case ChangeNotice::drawerScroll:
            layoutDrawer (notice.value);
            keepDrawerScroll();
            return;

        case ChangeNotice::ringsRestored:
            restoreRingsMutesAndOrders();
            return;

        case ChangeNotice::controllerLearned:
            controllerLearned (notice.index, notice.extra);
            return;

        case ChangeNotice::drawerRowsSwapped:
            swapDrawerRows (~notice.index, notice.extra);
            return;

        case ChangeNotice::modulatorMuted:
        {
            // The sign of extra tells the state and its size the slot: muting sends slot + 1,
            // unmuting ~slot. Slot 3 is thus 4 when muted and -4 when not, and slot 0 is 1 or -1.
            // An extra of 0 decodes to slot -1, which applyModulatorMute turns away.
            const bool muted = notice.extra > 0;
            applyModulatorMute (~notice.index, muted ? notice.extra - 1 : ~notice.extra, muted);
            return;
        }

        case ChangeNotice::modulatorOrder:
            // An extra of 3005 means from 3 to 5. Places outside the modulator range are rejected
            // in applyModulatorOrder.
            applyModulatorOrder (~notice.index, notice.extra / orderCodeBase, notice.extra % orderCodeBase);
            return;

        // These kinds move no control; they need only the closing refresh of the highlight button.
        case ChangeNotice::bankBaseline:
        case ChangeNotice::controllerMapsDropped:
        default:
            finishNoticeHandling();
            return;
    }
}

void ZphsynthAAudioProcessorEditor::controllerLearned (int controller, int parameterId)
{
    // The controller call-out, while open, shows the new mapping in the parameter's row.
    if (controllerPanel != nullptr)
        controllerPanel->showLearnedController (controller, parameterId);

    finishNoticeHandling();
}

void ZphsynthAAudioProcessorEditor::finishNoticeHandling()
{
    updateHighlightButton();
}

// The button is lit while the processor holds controller mappings, so it has to be refreshed both
// when one is learned and when the maps are dropped.
void ZphsynthAAudioProcessorEditor::updateHighlightButton()
{
    setButtonLit (highlightButton, facing.hasControllerMappings());
}

// Called with true after a program switch and with false after a rename. A switch also releases
// held buttons and updates the bank name; a rename instead rewrites the program's row in the
// popups.
void ZphsynthAAudioProcessorEditor::updateProgramLabels (bool programChanged)
{
    // Passing true discards the half-typed text, so it is not committed as the name of the program
    // that is now current.
    if (programNameLabel->isBeingEdited())
        programNameLabel->hideEditor (true);

    if (programChanged)
    {
        for (int id = 0; id < numButtons; ++id)
        {
            auto& button = *buttons[(size_t) id];

            if (! buttonEnabled[(size_t) id] || ! button.isDown())
                continue;

            // The hold timer is stopped before the button is released, so a press begun before the
            // switch cannot run out its hold time after it.
            if (auto* popButton = dynamic_cast<PopButton*> (&button))
                popButton->getHoldTimer().stopTimer();

            button.setState (juce::Button::buttonNormal);
        }

        highlightGlass->repaint();
    }

    const int index = facing.getCurrentProgram();
    // With 75 programs to a bank, index 80 is bank 1, program 5, which the number label shows as
    // "O6".
    const int bank = index / programsPerBank, program = index % programsPerBank;
    const auto name = facing.getProgramName (index);

    // A rename changes a single row, which both the next and the previous button keep in their
    // popups.
    if (! programChanged)
        for (auto id : { nextButton, previousButton })
            dynamic_cast<PopButton&> (*buttons[(size_t) id]).setProgramLabelText (program, programRowText (program, name));

    dismissOwnModals();
    // No notification is sent, so listeners do not take this refresh for an edit by the user.
    programNameLabel->setNameText (name, juce::dontSendNotification);
    programNumberLabel->setText (programNumberText (program), juce::dontSendNotification);

    if (programChanged)
    {
        const auto bankName = facing.getBankName (bank);

        if (bankNameLabel->getText() != bankName)
            bankNameLabel->setText (bankName, juce::dontSendNotification);
    }

    finishNoticeHandling();
}

// Compares the program's state with the face last shown and does nothing when they agree. A
// program switch sets the face regardless.
void ZphsynthAAudioProcessorEditor::updateRevertFaces (bool programChanged)
{
    const int index = facing.getCurrentProgram();
    const bool differs = facing.getProgramDiffers (index / programsPerBank, index % programsPerBank);

    if (differs == facing.getRevertFaceShown() && ! programChanged)
        return;

    setButtonLit (revertButton, differs);
    facing.setRevertFaceShown (differs);
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::restoreRingsMutesAndOrders()
{
    restoreSelectedRings();
    restoreMutes();
    restoreOrders();
}

// wireRoute enters satellites in the main column of controlTable as well, so they are filtered out
// here; the caller can then fall back to the drawer knob of the same parameter.
Knob* ZphsynthAAudioProcessorEditor::findMainPanelKnob (int parameterId) const
{
    auto* knob = knobOf (parameterId);
    return knob != nullptr && ! knob->isSatellite ? knob : nullptr;
}

Knob* ZphsynthAAudioProcessorEditor::findDrawerKnob (int parameterId) const
{
    if (parameterId < 0 || parameterId >= (int) controlTable.size())
        return nullptr;

    return dynamic_cast<Knob*> (controlTable[(size_t) parameterId].drawer);
}

void ZphsynthAAudioProcessorEditor::restoreSelectedRings()
{
    for (const auto& ring : facing.getSelectedRings())
    {
        // The main panel's knob is preferred, and the drawer's is used only when the parameter has
        // none there.
        auto* knob = findMainPanelKnob (ring.parameterId);

        if (knob == nullptr)
            knob = findDrawerKnob (ring.parameterId);

        if (knob == nullptr)
        {
            // Stale: the parameter has no knob in this editor.
            facing.deselectRing (ring.parameterId, ring.slot);
            continue;
        }

        knob->layoutSatellites (ring.slot);
        knob->markDirty();
        knob->component->repaint();
    }
}

// This pass only switches mutes on; a ring that the stored list does not name keeps its state.
void ZphsynthAAudioProcessorEditor::restoreMutes()
{
    for (const auto& mute : facing.getModderMutes())
    {
        auto* knob = findMainPanelKnob (mute.parameterId);
        const bool onMainPanel = knob != nullptr;

        if (! onMainPanel)
            knob = findDrawerKnob (mute.parameterId);

        if (knob == nullptr || mute.slot < 0 || mute.slot >= numModSources)
            continue;

        auto& ring = *knob->rings[(size_t) mute.slot];
        ring.muted = true;

        // Only a route onto a main panel knob has a drawer row of its own, as wireRoute builds
        // none for a route onto a drawer map, and -1 marks a ring without a route.
        if (onMainPanel && ring.assignmentId != -1)
            showRowMuted (ring.assignmentId, true);

        knob->markDirty();
        knob->component->repaint();
    }
}

void ZphsynthAAudioProcessorEditor::restoreOrders()
{
    const auto restore = [this] (Knob& knob)
    {
        const auto order = facing.getModderOrder (knob.getParameterIndex());

        // An empty order means there is nothing to restore, so the knob keeps the one it has.
        if (order.empty())
            return;

        // The stored order is cut or padded to the knob's size: 2, 0 becomes 2, 0, -1, -1 and so
        // on. The -1 entries are the free places that wireRoute fills.
        auto restored = knob.sourceOrder;
        restored.fill (-1);
        std::copy_n (order.begin(), std::min (order.size(), restored.size()), restored.begin());

        if (restored == knob.sourceOrder)
            return;

        knob.sourceOrder = restored;
        knob.markDirty();
        knob.component->repaint();
    };

    for (auto& knob : knobs)
        restore (*knob);

    for (auto& row : drawerRows)
        for (auto& knob : row.knobs)
            restore (*knob);
}

// Switches the tile between two images it already holds, so nothing is rendered. If the route has
// no row, only the drawer glass is repainted.
void ZphsynthAAudioProcessorEditor::showRowMuted (int assignmentId, bool muted)
{
    for (auto& row : drawerRows)
    {
        if (row.assignmentId != assignmentId)
            continue;

        row.tile->shownImage = muted ? &row.tile->bypassedImage : &row.tile->normalImage;
        row.tile->repaint();
        break;
    }

    drawerGlass->repaint();
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::applyModulatorMute (int parameterId, int slot, bool muted)
{
    if (slot < 0 || slot >= numModSources)
        return;

    auto* knob = findMainPanelKnob (parameterId);
    const bool onMainPanel = knob != nullptr;

    // The drawer's knob is looked for only while the drawer is open and has rows.
    if (! onMainPanel && facing.getDrawerOpen() && ! drawerRows.empty())
        knob = findDrawerKnob (parameterId);

    if (knob == nullptr)
        return;

    // The lock lasts to the end of the method, so updateRevertFaces below also runs under it.
    const ProcessorLock::ScopedRead scope (facing.getProgramLock());
    facing.setLockOwner (mutesLockOwner);
    auto& ring = *knob->rings[(size_t) slot];

    if (ring.assignmentId == -1)
        return;

    ring.muted = muted;

    if (onMainPanel)
        showRowMuted (ring.assignmentId, muted);

    knob->markDirty();
    knob->component->repaint();
    updateRevertFaces (false);
}

void ZphsynthAAudioProcessorEditor::applyModulatorOrder (int parameterId, int from, int to)
{
    auto* knob = findMainPanelKnob (parameterId);

    if (knob == nullptr && facing.getDrawerOpen())
        knob = findDrawerKnob (parameterId);

    const int last = numModSources - 1;

    if (knob == nullptr || from < 0 || from > last || to < 0 || to > last)
        return;

    // The program lock is taken before the control lock. Code that holds both must keep this
    // order, or two threads could each wait for the other's lock.
    const ProcessorLock::ScopedWrite programScope (facing.getProgramLock());
    const ProcessorLock::ScopedWrite controlScope (facing.getControlLock());
    facing.setLockOwner (orderLockOwner);

    knob->sourceOrder = Knob::withSourceMoved (knob->sourceOrder, from, to);

    knob->markDirty();
    knob->component->repaint();
    updateRevertFaces (false);
}
