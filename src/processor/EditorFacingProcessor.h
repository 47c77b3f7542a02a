#pragma once

#include "params/ParameterCatalogue.h"
#include "processor/ChangeNotice.h"
#include "processor/ProcessorLimits.h"
#include "processor/ProcessorLock.h"
#include "processor/RouteRecords.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class ParameterModel;
class PinkNoise;
class PluginParameter;

/** Everything the editor, its controls and its panels use of the processor, and nothing
    else: they hold one of these, so that they can be built and tested against a fake.

    Unless an operation says otherwise it runs on the message thread and takes the locks
    it needs itself (waiting for them); both locks are re-entrant for their writer, so a
    caller that holds them for writing may call any operation. "The current program" is
    the one getCurrentProgram names when the call is made.
*/
class EditorFacingProcessor
{
public:
    static constexpr int numBanks = ProcessorLimits::numBanks;
    static constexpr int programsPerBank = ProcessorLimits::programsPerBank;
    static constexpr int numPrograms = ProcessorLimits::numPrograms;
    static constexpr int numControllers = ProcessorLimits::numControllers;

    virtual ~EditorFacingProcessor() = default;

    //==============================================================================
    // Locks. programLock guards the parameter values, the stored programs and what the
    // audio thread reads; controlLock what MIDI handling and the editor share (notices,
    // controller map, learn arming, names, drawer lists). Take programLock first, and
    // hold either no longer than it takes to copy what is needed.

    virtual ProcessorLock& getProgramLock() = 0;
    virtual ProcessorLock& getControlLock() = 0;

    /** Records the code of the operation that has just taken a lock; nothing reads it. */
    virtual void setLockOwner (int code) = 0;

    //==============================================================================
    // Parameters

    /** The 781 parameters with their groups, first-route ids and modulation mirror, for
        reading. Their current values change on other threads. */
    virtual const ParameterModel& getParameterModel() const = 0;

    virtual int getNumParameters() = 0;

    /** The parameter whose name is exactly the text, or null; the id of it, or -1. */
    virtual const PluginParameter* getParameterByName (const juce::String& name) const = 0;
    virtual int findParameterIndex (const juce::String& name) const = 0;

    /** Whether the route of an Assignment selector may take a target; the caller holds
        programLock for reading. */
    virtual bool isTargetAllowed (int assignmentId, int targetId) const = 0;

    /** The generator whose noise the oscillator displays draw; message thread only. */
    virtual PinkNoise& getPinkNoise() = 0;

    //==============================================================================
    // Values and the host's gestures. A route is assigned by setting its Assignment
    // selector to the value that selects the target (targetIndexToValue), unassigned by
    // setting it to 0.

    /** Applies a value as the host's own parameter writes do; nothing goes to the host. */
    virtual void setParameter (int parameterId, float newValue) = 0;

    /** setParameter, then reportToHost with the same value. */
    virtual void setParameterNotifyingHost (int parameterId, float newValue) = 0;

    /** Tells the host a parameter's new value: the one path the processor's own reports
        take as well. */
    virtual void reportToHost (int parameterId, float value) = 0;

    virtual void beginParameterChangeGesture (int parameterId) = 0;
    virtual void endParameterChangeGesture (int parameterId) = 0;

    /** Asks the host to read the program list and names again. */
    virtual void updateHostDisplay() = 0;

    //==============================================================================
    // Programs: index = bank * programsPerBank + program.

    virtual int getNumPrograms() = 0;
    virtual int getCurrentProgram() = 0;
    virtual void setCurrentProgram (int index) = 0;
    virtual const juce::String getProgramName (int index) = 0;
    virtual void changeProgramName (int index, const juce::String& newName) = 0;
    virtual juce::String getBankName (int bank) = 0;

    /** Whether a stored program differs from its revert baseline. */
    virtual bool getProgramDiffers (int bank, int program) = 0;

    /** Every parameter of the current program to its default; its routes unassigned. */
    virtual void initProgram() = 0;

    /** The current program back to its revert baseline. */
    virtual void revertProgram() = 0;

    /** Makes the current program, in its clipboard form, the clipboard program. */
    virtual void copyCurrentProgramToClipboard() = 0;

    virtual bool hasClipboardProgram() = 0;

    /** Loads the clipboard program into the current program as loadProgramXml does;
        false when there is none or it is refused. */
    virtual bool pasteClipboardProgram() = 0;

    //==============================================================================
    // The current program's modulation routing

    virtual void setModderMute (int parameterId, int slot, bool mute) = 0;

    /** The parameter's new source order: slots in application order, -1 after the last;
        from and to are the positions the dragged source moved between. */
    virtual void setModderOrder (int parameterId, const std::array<int, numModSources>& slots, int from, int to) = 0;

    /** Swaps two rows of the modulation drawer; positions beyond the drawer change nothing. */
    virtual void swapDrawerElements (int a, int b) = 0;

    virtual std::vector<ModderMute> getModderMutes() = 0;
    virtual std::vector<int> getModderOrder (int parameterId) = 0;

    //==============================================================================
    // Documents. The writers build their documents after releasing the locks; the
    // readers change nothing when they refuse a document.

    /** A new program document owned by the caller; null for a program outside the banks. */
    virtual std::unique_ptr<juce::XmlElement> createProgramXml (int bank, int program, bool forClipboard) = 0;

    /** A new bank document owned by the caller; null for a bank outside 0..2. */
    virtual std::unique_ptr<juce::XmlElement> createBankXml (int bank) = 0;

    /** Loads a program document into the current program; false when refused, with
        getProgramLoadError giving the reason or empty. */
    virtual bool loadProgramXml (const juce::XmlElement* element) = 0;

    /** Loads a bank document into a bank; with finish its program 0 becomes current and
        the bank's contents its revert baseline. False when refused, with
        getBankLoadError giving the reason or empty. */
    virtual bool loadBankXml (const juce::XmlElement* element, int bank, const juce::String& bankName,
                              bool ignoreVersion, bool finish) = 0;

    virtual juce::String getProgramLoadError() = 0;
    virtual juce::String getBankLoadError() = 0;

    //==============================================================================
    // Controllers and MIDI learn: the live map of the current program.

    /** Maps a parameter to that controller alone; a number outside 0..127 unmaps it. */
    virtual void assignParameterToController (int controller, int parameterId) = 0;
    virtual void removeParameterFromController (int controller, int parameterId) = 0;

    /** The controller that drives a parameter in a stored program (the live map for the
        current one, the lowest controller first), or -1. */
    virtual int getControllerForParameter (int bank, int program, int parameterId) = 0;

    /** Whether any controller drives any parameter. */
    virtual bool hasControllerMappings() = 0;

    /** Arms or disarms a parameter for learning: the next controller is mapped to it. */
    virtual void setLearnArmed (int parameterId, bool armed) = 0;
    virtual void clearLearnArmed() = 0;

    /** The controller panel's "Clear all": learning disarmed, every mapping removed. */
    virtual void clearAllControllers() = 0;

    /** The controller panel's "Copy": the copied pairs refilled from the live mappings
        of the plain settings and modulatable values, by controller and parameter id. */
    virtual void copyControllerPairs() = 0;

    /** The controller panel's "Paste": learning disarmed, the mappings of the plain
        settings and modulatable values replaced by the copied pairs (route maps keep theirs). */
    virtual void pasteControllerPairs() = 0;

    virtual bool hasCopiedControllerPairs() = 0;

    /** Marks the current program's stored document for rebuilding, after an edit of the
        controller map. */
    virtual void markCurrentProgramXmlDirty() = 0;

    //==============================================================================
    // Notices: the editor's only view of changes made elsewhere.

    /** Moves up to capacity queued notices, oldest first, into destination and returns
        how many; 0 at once, without a lock, when none is queued. Notices left behind
        come with the next call. */
    virtual int drainNotices (ChangeNotice* destination, int capacity) = 0;

    //==============================================================================
    // Editor state that outlives an editor.

    virtual bool getDrawerOpen() = 0;
    virtual void setDrawerOpen (bool open) = 0;

    /** Keeps the drawer's scroll offset for the current program. */
    virtual void setDrawerScroll (int offset) = 0;

    /** The Assignment ids of the current program's drawer elements, in display order. */
    virtual std::vector<int> getDrawerElements() = 0;

    /** The current program's selected modulation rings, in the order they were selected. */
    virtual std::vector<SelectedRing> getSelectedRings() = 0;
    virtual void selectRing (int parameterId, int slot) = 0;
    virtual void deselectRing (int parameterId, int slot) = 0;

    /** Whether the editor last gave the Revert button its lit faces; the editor's alone. */
    virtual bool getRevertFaceShown() = 0;
    virtual void setRevertFaceShown (bool shown) = 0;

    /** The message a refused host state left, empty when none; the editor shows it. */
    virtual juce::String getPendingMessage() = 0;

    /** The folder the file panel opens in. */
    virtual juce::String getBrowseFolder() = 0;
    virtual void setBrowseFolder (const juce::String& folder) = 0;

    /** The colour settings file. */
    virtual juce::File getSettingsFile() = 0;

    /** "1.0.0": the version the documents carry and the about box shows. */
    virtual juce::String getVersionText() = 0;
};
