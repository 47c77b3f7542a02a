#pragma once

#include "params/ParameterModel.h"
#include "processor/ChangeNotice.h"
#include "processor/RouteRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <bitset>
#include <memory>
#include <mutex>
#include <vector>

class BlockScheduler;
class SynthEngine;
struct ProgramTables;

/** Size of the processor's parameter sets: a bit per parameter id, with room above
    for the program-level flags of the modified set. */
constexpr int parameterBitCount = 850;

/** Bits of a program's modified set above the parameter ids. */
enum ProgramDiffersBit
{
    drawerDiffersBit = 781,
    nameDiffersBit = 782,
    mutesDifferBit = 783,
    ordersDifferBit = 784
};

/** One stored program with its revert baseline and what belongs to it alone. */
struct StoredProgram
{
    std::array<double, numParameters> programValues {};
    std::array<double, numParameters> revertValues {};

    std::vector<int> programControllerNumbers, programControllerParams;

    std::vector<int> drawerIds, revertDrawerIds;
    std::vector<float> drawerValues, revertDrawerValues;

    std::vector<ModderMute> modderMutes, revertModderMutes;
    std::array<std::vector<int>, numParameters> modderOrders, revertModderOrders;

    int drawerScroll = 0;

    std::bitset<parameterBitCount> differsBits;
    bool programDiffers = false;

    std::unique_ptr<juce::XmlElement> cachedProgramXml;
    bool cachedXmlDirty = false;

    std::vector<SelectedRing> selectedRingLists;
};

/** The plug-in's processor: the host's entry into the instrument. It owns the
    parameter model, the program storage of three banks, the controller map, the
    notice queue to the editor, the two reader/writer locks and the synthesis engine. */
class ZphsynthAAudioProcessor : public juce::AudioProcessor,
                                public juce::Timer,
                                public juce::VSTCallbackHandler,
                                public ParameterModel
{
public:
    static constexpr int numBanks = 3;
    static constexpr int programsPerBank = 75;
    static constexpr int numPrograms = numBanks * programsPerBank;
    static constexpr int numControllers = 128;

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

    void timerCallback() override;

    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;

    //==============================================================================
    /** The parameter whose name is exactly the given text, or null. Takes no lock. */
    PluginParameter* getParameterByName (const juce::String& name) const;

    /** The id of the parameter whose name is exactly the given text, or -1. */
    int findParameterIndex (const juce::String& name) const;

    /** Applies a plain setting, value or map (also for MIDI controllers) and returns its
        notice, or null when the value was refused. Both locks must be held. */
    std::unique_ptr<ChangeNotice> applySettingValue (int parameterId, float newValue);

    /** Unlinks a route from its old target, unassigning the routes on its maps too. */
    void unassignRoute (int assignmentId, int oldTargetId);

    /** Appends a notice for the editor; controlLock must be held for writing. */
    void queueNotice (std::unique_ptr<ChangeNotice> notice);
    void queueNotice (int index, float value, ChangeNotice::Kind kind, int extra = 0);

    /** Deletes every queued notice. */
    void purgeNotices();

    /** Copies stateFlags into the engine's seven state booleans. */
    void mirrorStateFlags();

    //==============================================================================
    // Program, bank and state documents

    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    /** Loads the three built-in factory banks into banks 0..2, each becoming its bank's
        revert baseline; a document that is missing or refused leaves its bank as the
        constructor made it. */
    void loadFactoryBanks();

    /** Builds every program's cached document again; loads only mark the documents of
        the programs they change, which their next reader rebuilds. */
    void rebuildAllCachedProgramXml();

    /** A new document of one stored program, owned by the caller: "QuorvaneProgram", a
        copy of the program's cached element (rebuilt first when it is dirty), or with
        forClipboard "ClipboardQuorvaneProgram", built afresh. Null for a program
        outside the storage. */
    std::unique_ptr<juce::XmlElement> createProgramXml (int bank, int program, bool forClipboard);

    /** Loads a program document into the current program. False when it is refused,
        with programLoadError giving the reason or empty; nothing has changed then. */
    bool loadProgramXml (const juce::XmlElement* element);

    /** A new bank document of one bank's 75 programs, owned by the caller. */
    std::unique_ptr<juce::XmlElement> createBankXml (int bank);

    /** Loads a bank document into a bank and names the bank (unless bankName is empty).
        With finish, program 0 of the bank becomes current and the loaded programs the
        bank's revert baseline. False when it is refused, with bankLoadError giving the
        reason or empty; nothing has changed then. */
    bool loadBankXml (const juce::XmlElement* element, int bank, const juce::String& bankName,
                      bool ignoreVersion, bool finish);

    /** The name the constructor gives a bank and a program before any bank is loaded. */
    static juce::String defaultBankName (int bank);
    static juce::String defaultProgramName (int program);

private:
    //==============================================================================
    // Program, bank and state documents: building and applying them
    struct BankRevertData;

    std::unique_ptr<juce::XmlElement> buildProgramXml (int bank, int program, bool forClipboard);
    const juce::XmlElement& cachedProgramXmlOf (int bank, int program);
    void markCachedProgramXmlDirty (int bank);
    std::array<int, numParameters> controllersOfProgram (int bank, int program) const;

    void applyLoadedProgram (const ProgramTables& tables);
    void applyLoadedBank (int bank, const std::vector<ProgramTables>& loaded, const juce::String& bankName, bool finish);
    void storeProgramTables (StoredProgram& stored, const ProgramTables& tables);
    std::bitset<parameterBitCount> differsFromRevert (int bank, int program) const;

    std::unique_ptr<juce::XmlElement> createStateXml();
    std::unique_ptr<juce::XmlElement> createBankStateXml (int bank);
    void restoreState (const juce::XmlElement& state);
    bool restoreBankState (const juce::XmlElement* element, int bank);
    void applyBankRevertData (int bank, const BankRevertData& data);
    void selectFirstProgramAfterRefusal (const juce::String& message);

    // Readers of the cached documents may run together under the read locks: this keeps
    // a rebuild of a cached element and the copying of it from overlapping.
    std::mutex cachedXmlMutex;

public:
    //==============================================================================
    // Host and transport
    int cpuCount = 1;
    juce::String versionText { "1.0.0" };
    int lookaheadSamples = initialLatencySamples;
    juce::uint32 stateFlags = 0;
    double hostTempo = 120.0;
    double hostTempoInverse = 1.0 / 120.0;
    juce::AudioPlayHead::CurrentPositionInfo positionInfo;

    // Program storage: [bank][program], on the heap (it is several megabytes).
    std::vector<std::array<StoredProgram, programsPerBank>> programs { numBanks };
    std::array<juce::StringArray, numBanks> programNames, revertNames;
    juce::StringArray bankNames;

    // Views of the current program; null until the first program selection.
    std::vector<int>* currentDrawerIds = nullptr;
    std::vector<float>* currentDrawerValues = nullptr;
    std::vector<ModderMute>* currentMutes = nullptr;
    int currentProgram = -1;
    int currentBank = -1;

    // Controller map and editor-facing state
    std::array<std::bitset<parameterBitCount>, numControllers> controllerTable;
    std::bitset<parameterBitCount> learnArmed;
    std::vector<std::pair<int, int>> copiedControllerPairs;
    juce::OwnedArray<ChangeNotice> noticeQueue;
    juce::String pendingMessage, programLoadError, bankLoadError;
    juce::String browseFolder;
    std::unique_ptr<juce::XmlElement> clipboardProgram;
    bool drawerOpen = false;
    bool revertFaceShown = false;
    juce::String userProfileFolder, appDataFolder;
    juce::File settingsFile;

    // Locks and operation flags
    juce::ReadWriteLock programLock, controlLock;
    int lockOwner = 0;
    bool engineLinked = true;
    bool programLoadActive = false;
    bool bankLoadClosing = false;
    bool bulkLoadActive = false;
    bool revertActive = false;

    std::unique_ptr<SynthEngine> synthEngine;
    std::unique_ptr<BlockScheduler> blockScheduler;

    /** Events a block could not deliver (it was bypassed or a lock was taken) that must
        not be lost: note-offs, all-notes-off and the pitch wheel. The next block that
        gets its locks dispatches them first. */
    static constexpr int maxCarriedEvents = 512;
    std::array<juce::MidiMessage, maxCarriedEvents> carriedEvents;
    int numCarriedEvents = 0;

    /** MIDI controller c with value v: learns it when parameters are armed, then drives
        every parameter mapped to it. Called on the audio thread with both locks held. */
    void handleMidiController (int controller, int value);

    void assignParameterToController (int controller, int parameterId);
    void removeParameterFromController (int controller, int parameterId);
    void setLearnArmed (int parameterId, bool armed);
    int getControllerForParameter (int bank, int program, int parameterId);
    void unmapControllersOfEmptyRoutes();

    void initProgram();
    void revertProgram();
    void setModderMute (int parameterId, int slot, bool mute);
    void setModderOrder (int parameterId, const std::array<int, numModSources>& slots, int from, int to);
    void swapDrawerElements (int a, int b);
    void updateDrawerDiffers();
    void setBankRevertBaseline (int bank);

    StoredProgram& currentStoredProgram();

    /** Sets a value through setParameter and reports it to the host, as a refusal or a
        reset of another parameter must. */
    void setAndReportToHost (int parameterId, float value);

    /** Tells the host a parameter's new value. */
    void reportToHost (int parameterId, float value);

    // The host's own callback, for reporting values the processor itself changes.
    std::function<VstHostCallbackType> hostCallback;

    //==============================================================================
    // Program, bank and state documents

private:
    /** What a setting's change asks of the engine, or that the change is refused. */
    struct RestartRequest
    {
        bool restart = false;
        bool forgetGlide = false;
        bool refreshFlags = false;
        bool refused = false;
    };

    RestartRequest restartRequestFor (const PluginParameter& parameter, float newValue) const;

    void applyAssignment (int assignmentId, float newValue);
    void releaseOldTarget (int assignmentId, int oldTarget);
    void separateSiblingsFrom (int assignmentId, int target);
    void insertDrawerElement (int assignmentId, float value, int target);
    void removeDrawerElementAt (size_t position);
    void removeDrawerElementOf (int assignmentId);
    void resetRouteMaps (int assignmentId);
    void activateRouteSlots (int assignmentId, int target);
    void releaseSlot (int parameterId, int slot, bool outsideSwitch);

    int numMapsOfRoute (int assignmentId) const;
    bool isOutsideSwitch() const noexcept;
    bool sourceHasRoutedTarget (int firstAssignmentId) const;
    static bool drawerDiffersFromRevert (const StoredProgram& stored);
    static bool ordersDifferFromRevert (const StoredProgram& stored);

    // Routes whose unassignment is under way, so that loops of references end.
    std::bitset<numParameters> routesBeingUnassigned;

    void compactNotices();

    void storeLiveControllerMap (StoredProgram& stored);
    void clearRoutesOf (const StoredProgram& stored);
    void applyStoredProgram (StoredProgram& next);
    void queueSwitchNotices (StoredProgram& next, StoredProgram* previous, int newScroll, int oldScroll);
    void setSlotMuted (int parameterId, int slot, bool muted);
    bool isSlotActive (int parameterId, int slot) const;
    static bool mutesDifferFromRevert (const StoredProgram& stored);

    void changeStateFlags (juce::uint32 bits, bool set);
    bool stateFlagSet (juce::uint32 bit) const noexcept;
    void initialiseProgramStorage();
    void carryOverReleases (const juce::MidiBuffer& midiMessages);
    void dispatchCarriedEvents();
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZphsynthAAudioProcessor)
};
