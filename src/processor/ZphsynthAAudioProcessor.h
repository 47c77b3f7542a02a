#pragma once

#include "params/ParameterModel.h"
#include "params/PinkNoise.h"
#include "processor/CarriedEvents.h"
#include "processor/ControllerMap.h"
#include "processor/DeferredValues.h"
#include "processor/EditorFacingProcessor.h"
#include "processor/HostReports.h"
#include "processor/NoticeChannel.h"
#include "processor/ProgramStorage.h"
#include "processor/RouteEditing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bitset>
#include <memory>
#include <thread>
#include <vector>

class BlockScheduler;
class DocumentTree;
class SynthEngine;
struct BankSnapshot;
struct ProgramSnapshot;
struct ProgramTables;
struct StateSnapshot;

/** The plug-in's processor: the host's entry into the instrument. It owns the parameter
    model, the program storage of three banks, the controller map, the notice channel to
    the editor, the two reader/writer locks and the synthesis engine, and gives the
    editor what it needs through EditorFacingProcessor. */
class ZphsynthAAudioProcessor : public juce::AudioProcessor,
                                public EditorFacingProcessor,
                                public juce::Timer,
                                public juce::VSTCallbackHandler
{
public:
    using EditorFacingProcessor::numBanks;
    using EditorFacingProcessor::programsPerBank;
    using EditorFacingProcessor::numPrograms;
    using EditorFacingProcessor::numControllers;

    /** The latency reported before the host first prepares the plug-in. */
    static constexpr int initialLatencySamples = 400;

    /** Bits of stateFlags: the whole-program operation in progress. */
    enum StateBit
    {
        editorCreationBit   = 1 << 0,
        programSwitchBit    = 1 << 1,
        revertBit           = 1 << 2,
        programLoadBit      = 1 << 3,
        storedValuesLoadBit = 1 << 4,
        bankLoadClosingBit  = 1 << 5,
        initBit             = 1 << 6
    };

    ZphsynthAAudioProcessor();
    ~ZphsynthAAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The host addresses parameters by id through JUCE's legacy parameter calls.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName (int parameterId) override;
    float getParameter (int parameterId) override;
    const juce::String getParameterText (int parameterId) override;
    void setParameter (int parameterId, float newValue) override;
    bool isParameterAutomatable (int parameterId) const override;
    bool isMetaParameter (int parameterId) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    /** Applies one parameter value with both locks held: checks it against the model's
        rules, stores it, rewires routes for a selector, passes it to the engine and
        queues its notice. */
    virtual void applyParameter (int parameterId, float newValue);

    /** Compacts the notice channel when it holds more than 1000 notices and controlLock
        is free at once. */
    void timerCallback() override;

    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;

    /** MIDI controller c with value v: learns it when parameters are armed, then drives
        every parameter mapped to it. Called on the audio thread with both locks held. */
    void handleMidiController (int controller, int value);

    /** Appends a notice for the editor; controlLock must be held for writing. */
    void queueNotice (int index, float value, ChangeNotice::Kind kind, int extra = 0);

    /** Deletes every queued notice. */
    void purgeNotices();

    /** Loads the three built-in factory banks into banks 0..2, each becoming its bank's
        revert baseline; a document that is missing or refused leaves its bank as the
        constructor made it. */
    void loadFactoryBanks();

    /** Takes every program's cached document again, in its compact form; loads only
        mark the documents of the programs they change, which their next reader takes. */
    void rebuildAllCachedProgramXml();

    /** The name the constructor gives a bank and a program before any bank is loaded. */
    static juce::String defaultBankName (int bank)          { return ProgramStorage::defaultBankName (bank); }
    static juce::String defaultProgramName (int program)    { return ProgramStorage::defaultProgramName (program); }

    //==============================================================================
    // EditorFacingProcessor
    ProcessorLock& getProgramLock() override            { return programLock; }
    ProcessorLock& getControlLock() override            { return controlLock; }
    void setLockOwner (int code) override               { lockOwner = code; }

    const ParameterModel& getParameterModel() const override  { return model; }
    const PluginParameter* getParameterByName (const juce::String& name) const override;
    int findParameterIndex (const juce::String& name) const override;
    bool isTargetAllowed (int assignmentId, int targetId) const override;
    PinkNoise& getPinkNoise() override                  { return pinkNoise; }

    void setParameterNotifyingHost (int parameterId, float newValue) override;
    void reportToHost (int parameterId, float value) override;
    void beginParameterChangeGesture (int parameterId) override;
    void endParameterChangeGesture (int parameterId) override;
    void updateHostDisplay() override;

    juce::String getBankName (int bank) override;
    bool getProgramDiffers (int bank, int program) override;
    void initProgram() override;
    void revertProgram() override;
    void copyCurrentProgramToClipboard() override;
    bool hasClipboardProgram() override;
    bool pasteClipboardProgram() override;

    void setModderMute (int parameterId, int slot, bool mute) override;
    void setModderOrder (int parameterId, const std::array<int, numModSources>& slots, int from, int to) override;
    void swapDrawerElements (int a, int b) override;
    std::vector<std::pair<int, float>> getDrawerElements() override;
    std::vector<ModderMute> getModderMutes() override;
    std::vector<int> getModderOrder (int parameterId) override;

    std::unique_ptr<juce::XmlElement> createProgramXml (int bank, int program, bool forClipboard) override;
    std::unique_ptr<juce::XmlElement> createBankXml (int bank) override;
    bool loadProgramXml (const juce::XmlElement* element) override;
    bool loadBankXml (const juce::XmlElement* element, int bank, const juce::String& bankName,
                      bool ignoreVersion, bool finish) override;
    juce::String getProgramLoadError() override;
    juce::String getBankLoadError() override;

    void assignParameterToController (int controller, int parameterId) override;
    void removeParameterFromController (int controller, int parameterId) override;
    int getControllerForParameter (int bank, int program, int parameterId) override;
    bool hasControllerMappings() override;
    void setLearnArmed (int parameterId, bool armed) override;
    void clearLearnArmed() override;
    void clearAllControllers() override;
    void copyControllerPairs() override;
    void pasteControllerPairs() override;
    bool hasCopiedControllerPairs() override;
    void markCurrentProgramXmlDirty() override;

    int drainNotices (ChangeNotice* destination, int capacity) override;

    bool getDrawerOpen() override;
    void setDrawerOpen (bool open) override;
    void setDrawerScroll (int offset) override;
    std::vector<SelectedRing> getSelectedRings() override;
    void selectRing (int parameterId, int slot) override;
    void deselectRing (int parameterId, int slot) override;
    bool getRevertFaceShown() override                  { return revertFaceShown; }
    void setRevertFaceShown (bool shown) override       { revertFaceShown = shown; }
    juce::String getPendingMessage() override;
    juce::String getBrowseFolder() override;
    void setBrowseFolder (const juce::String& folder) override;
    juce::File getSettingsFile() override               { return settingsFile; }
    juce::String getVersionText() override              { return versionText; }

private:
    friend class BlockScheduler;
    friend struct ProcessorTestAccess;

    //==============================================================================
    // Parameter application
    /** What a setting's change asks of the engine, or that the change is refused. */
    struct RestartRequest
    {
        bool restart = false;
        bool forgetGlide = false;
        bool refreshFlags = false;
        bool refused = false;
    };

    /** Applies a plain setting, value or map (also for MIDI controllers); false when the
        value was refused. Queues the value's notice; both locks must be held. */
    bool applySettingValue (int parameterId, float newValue);

    /** Everything applySettingValue does but the engine's part; controlLock must be held
        for writing, and programLock too when the flags are refreshed. */
    void storeSettingValue (int parameterId, float newValue, bool refreshFlags);

    /** Applies a host's value that restarts no note and cannot be refused under
        controlLock alone; the engine gets it at the next block, or at once when this
        thread holds programLock for writing. False, having done nothing, for any other
        change. */
    bool setPlainValue (int parameterId, float newValue);
    bool isPlainValueChange (int parameterId, float newValue) const;

    /** Passes the values deferred by setPlainValue to the engine; programLock must be held. */
    void applyDeferredValues() noexcept;

    RestartRequest restartRequestFor (const PluginParameter& parameter, float newValue) const;
    RestartRequest freerunRequest (int lfo, float newValue) const;

    void applyAssignment (int assignmentId, float newValue);
    void releaseOldTarget (int assignmentId, int oldTarget);
    void separateSiblingsFrom (int assignmentId, int target);
    void resetRouteMaps (int assignmentId);
    void activateRouteSlots (int assignmentId, int target);

    /** Unlinks a route from its old target, unassigning the routes on its maps too. */
    void unassignRoute (int assignmentId, int oldTargetId);
    void releaseSlot (int parameterId, int slot, bool outsideSwitch);

    int numMapsOfRoute (int assignmentId) const;
    bool isOutsideSwitch() const noexcept;
    bool sourceHasRoutedTarget (int firstAssignmentId) const;

    //==============================================================================
    // Host reports
    /** While it lives, and while its operation holds the locks, the host reports its
        thread makes are kept in a list, unless an outer operation of the thread keeps
        them already; the operation sends them once it has released the locks. */
    class HostReportCollection
    {
    public:
        HostReportCollection (ZphsynthAAudioProcessor& owner, HostReports& list) noexcept;
        ~HostReportCollection() noexcept;

    private:
        ZphsynthAAudioProcessor& processor;
        bool collects = false;

        JUCE_DECLARE_NON_COPYABLE (HostReportCollection)
    };

    /** Keeps a report for later when this thread collects them; false when it does not. */
    bool keepHostReport (const HostReports::Report& report);
    void sendHostReport (const HostReports::Report& report);
    void sendHostReports (const HostReports& reports);

    //==============================================================================
    // Programs
    /** Runs an operation on the whole current program with both locks held, and sends
        its host reports after them. */
    template <typename Operation>
    void applyToWholeProgram (int lockOwnerCode, Operation&& operation);

    void switchProgram (int index);
    void initCurrentProgram();
    void revertCurrentProgram();
    void storeLiveControllerMap (StoredProgram& stored);
    void clearRoutesOf (const StoredProgram& stored);
    void applyStoredProgram (StoredProgram& next);
    void queueSwitchNotices (StoredProgram& next, StoredProgram* previous, int newScroll, int oldScroll);
    void setSlotMuted (int parameterId, int slot, bool muted);
    bool isSlotActive (int parameterId, int slot) const;
    void updateDrawerDiffers();
    void setBankRevertBaseline (int bank);
    void changeStateFlags (juce::uint32 bits, bool set);
    bool stateFlagSet (juce::uint32 bit) const noexcept;

    /** Copies stateFlags into the engine's seven state booleans. */
    void mirrorStateFlags();

    //==============================================================================
    // Controllers
    void unmapControllersOfEmptyRoutes();

    //==============================================================================
    // Documents: copied under the read locks, built after them.
    void takeProgramSnapshot (int bank, int program, ProgramSnapshot& snapshot) const;
    void takeBankSnapshot (int bank, BankSnapshot& snapshot);
    void takeStateSnapshot (StateSnapshot& snapshot);

    /** The program's cached document in its compact form, taken and kept first when the
        program changed since the last one was kept. */
    std::shared_ptr<const ProgramSnapshot> cachedProgramSnapshot (int bank, int program);

    /** Element is juce::XmlElement or DocumentTree::Node. */
    template <typename Element>
    bool readBankDocument (const Element* element, bool ignoreVersion, std::vector<ProgramTables>& loaded);
    void applyLoadedProgram (const ProgramTables& tables);
    void applyLoadedBank (int bank, const std::vector<ProgramTables>& loaded, const juce::String& bankName, bool finish);
    void storeProgramTables (StoredProgram& stored, const ProgramTables& tables);

    struct BankRevertData;
    struct RestoredState;
    void readState (const DocumentTree& state, RestoredState& restored);
    void restoreState (const RestoredState& restored);
    void restoreBankState (const BankRevertData& data, const std::vector<ProgramTables>& loaded,
                           const juce::String& bankName, int bank);
    void applyBankRevertData (int bank, const BankRevertData& data);
    void selectFirstProgramAfterRefusal (const juce::String& message);

    //==============================================================================
    // Audio
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages);

    /** How long the audio thread may go on trying for its locks in a block of frames. */
    std::chrono::steady_clock::time_point lockRetryDeadline (int frames) const;

    //==============================================================================
    ParameterModel model;
    PinkNoise pinkNoise;

    // Host and transport
    const juce::String versionText { "1.0.0" };
    int lookaheadSamples = initialLatencySamples;
    double sampleRate = -1.0;
    juce::uint32 stateFlags = 0;
    double hostTempo = 120.0;

    ProgramStorage storage { model };
    RouteEditing routes { model };
    ControllerMap controllers;
    NoticeChannel noticeQueue;
    std::shared_ptr<const juce::XmlElement> clipboardProgram;

    // Editor state that outlives an editor, and the texts of the last refusals.
    bool drawerOpen = false;
    bool revertFaceShown = false;
    juce::String pendingMessage, programLoadError, bankLoadError;
    juce::String browseFolder;
    juce::File settingsFile;

    // Locks and operation flags
    ProcessorLock programLock, controlLock;
    DeferredValues deferredValues;
    std::atomic<int> lockOwner { 0 };  // written by any thread that holds a lock, read locks included
    bool engineLinked = true;
    bool programLoadActive = false;
    bool bankLoadClosing = false;
    bool bulkLoadActive = false;
    bool revertActive = false;

    // The host reports of the operation under way, and the thread that keeps them: only
    // that thread reads or writes the list, and it sets the thread last and clears it first.
    HostReports* hostReportCollector = nullptr;
    std::atomic<std::thread::id> hostReportThread {};

    // Routes whose unassignment is under way, so that loops of references end.
    std::bitset<numParameters> routesBeingUnassigned;

    std::unique_ptr<SynthEngine> synthEngine;
    std::unique_ptr<BlockScheduler> blockScheduler;

    // The host's own callback, for reporting values the processor itself changes.
    std::function<VstHostCallbackType> hostCallback;

    /** Events a block could not deliver (it was bypassed, had no frames or could not
        have its write locks), which the next block that gets them plays first. */
    CarriedEvents carriedEvents;
    std::uint32_t blocksProcessed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZphsynthAAudioProcessor)
};
