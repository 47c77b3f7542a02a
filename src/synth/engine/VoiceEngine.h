#pragma once

#include "params/ModValue.h"
#include "params/ModValueOwner.h"
#include "params/ParameterCatalogue.h"
#include "params/SampleRateSettings.h"
#include "synth/engine/EngineConstants.h"
#include "synth/engine/EngineLfo.h"
#include "synth/engine/EngineVoice.h"
#include "synth/engine/GlobalValueGroup.h"
#include "synth/engine/GroupRenderer.h"
#include "synth/engine/ObjectStore.h"
#include "synth/engine/SourceValueSets.h"
#include "synth/modulation/EngineLfoState.h"
#include "synth/modulation/ModulationTiming.h"
#include "synth/modulation/RoutedVoice.h"
#include "synth/modulation/TModderKinds.h"
#include "synth/voice/NoiseSource.h"

#include <array>
#include <bitset>
#include <memory>

class ThumbMaster;

/** One bit per parameter id. */
using ParameterSet = std::bitset<numParameters>;

/** An LFO step change a unison leader made: sample within the run, step slot 0..7, value. */
struct StepEvent
{
    int sample = 0;
    int step = 0;
    float value = 0.0f;
};

/** The step changes one leader made to one LFO in the current run. A phase enters a new
    cycle at most once per sample, so one run's worth always fits. */
class StepEventList
{
public:
    void clear() noexcept                       { count = 0; }
    void append (const StepEvent& e) noexcept;

    int size() const noexcept                   { return count; }
    const StepEvent* begin() const noexcept     { return events.data(); }
    const StepEvent* end() const noexcept       { return events.data() + count; }

private:
    std::array<StepEvent, maxRunFrames> events {};
    int count = 0;
};

/** The engine core that all voices share: the engine-wide value of every parameter with
    the source lists, the master values, value groups and source value sets, the 16
    voices, the sample-rate constants, the tempo, the processor's state flags and the
    tables through which unison members share their LFO steps. It renders voice groups
    for the ThumbMaster, ends voices, and runs the free-running LFOs block by block.

    Everything except the group functions runs on a host thread while no run is in
    progress; the group functions run on the ThumbMaster's threads, each on its own
    group's voices. */
class VoiceEngine : public GroupRenderer,
                    public ModValueOwner,
                    public NoiseSource::Owner
{
public:
    /** The master settings, in the order of their ids (39-46, then 775-780). */
    enum MasterValue
    {
        masterGain, noteMode, unisonVoices, upBendRange, lpfOnOff, hpfOnOff, oscillatorMode,
        spmOnOff, downBendRange, maxPolyphony, unisonAsymmetry, keytrackCurve, velocityCurve,
        filterSmoothness
    };

    using StepTable = std::array<std::array<std::array<float, lfoStepCount>, ModSource::numLfos>, numUnisonGroups>;

    /** Builds every value in parameter-id order, then the voices; the 44.1 kHz constants
        apply until the first sample-rate change. */
    VoiceEngine (ThumbMaster& owner, VoiceFactory createVoice);
    ~VoiceEngine() override;

    VoiceEngine (const VoiceEngine&) = delete;
    VoiceEngine& operator= (const VoiceEngine&) = delete;

    /** Rescales every rate-dependent constant and the cutoff table. A rate that is not
        positive is ignored; the lookahead is held to 0..1024. */
    void setSampleRate (const SampleRateSettings& settings);

    /** Takes the processor's 7-bit word of whole-program operations. */
    void setStateFlags (int word) noexcept;

    /** The block's tempo and song position (-1: none); the beat length keeps the last
        usable tempo. */
    void setTempo (float bpm, float beatsPerSecondToUse, float position);

    //==============================================================================
    // Parameter changes. All run between renders, under the processor's locks.

    /** A value change of any parameter except a route-assignment selector: stores it
        and updates what depends on it (synced times and rates, curves, detune, the
        cutoff step limit, free-running LFO routes, the routing). Returns whether held
        notes must be restarted. */
    bool setParameterValue (int id, float value, bool restart, bool resetGlide);

    /** A route-assignment selector changed: undoes the route's old assignment, binds it
        to its new target in every voice and rebuilds the routing. Returns whether held
        notes must be restarted (only the outermost of nested calls can). A value that
        is not a selector is a plain value change. */
    bool setTargetAssignment (int id, float value);

    /** Mutes or unmutes the route of one ModSource slot on a value, engine-wide and in
        every voice. The chains stay; only which envelopes drive a gain can change. */
    void setRouteMuted (int id, int slot, bool muted);

    /** Writes a parameter's modulator order: slots in application order, ending at the
        first entry that is no slot (a repeated slot is left out). */
    void setSourceList (int id, const int* order, int length);

    /** After a program has been applied: resolves the free-running LFO routes, rebuilds
        the routing and ends the switch. */
    void finishProgramSwitch();

    //==============================================================================
    // Modulation routing.

    /** Turns every value's route slots into its chains (engine value and voice copies)
        in the order of its source list, and sets every modulated flag. */
    void rebuildModulationRouting();

    /** Undoes route assignmentId's assignment to oldTargetId, and with it every route
        that modulated the route's own maps. */
    void clearTargetAssignment (int assignmentId, int oldTargetId);

    /** Decides which routes of free-running LFOs run once for all voices, because a
        free-running LFO computes with their targets, and hands the others back to the
        voices. */
    void resolveFreeLfoRoutes();

    /** Whether a parameter can be a route's target: a modulatable value or a route map. */
    bool isRouteTarget (int id) const noexcept;

    void tickAndRenderGroup (float* buffer, int firstVoice, int frames) override;
    void tickUnisonLeaders (int firstVoice, int frames) override;
    void renderGroup (float* buffer, int firstVoice, int frames) override;
    void renderAll (float* out, int frames) override;

    /** Whether unison members share their per-voice LFO steps, which makes a run two-phase. */
    bool sharesUnisonSteps() const noexcept;

    /** Ends every finished voice of a unison group whose members have all finished, and
        any other finished single voice. */
    void endUnisonGroup (int unisonId);

    /** Starts the release fade of the voices first ... end - 1 whose bit (v - first) is set. */
    void fadeOutVoices (int firstVoice, int mask, int endVoice);

    /** Runs the free-running LFOs for the coming run (before the voices). */
    void advanceFreeLfos (int frames);

    /** Writes the free-running LFOs' new steps and phases after the run. */
    void saveFreeLfoState (int frames);

    /** Before a two-phase run: the leaders' shared steps become the block-start steps and
        every step-event list is emptied. */
    void prepareUnisonSteps();

    /** After a two-phase run: the leaders' recorded step changes go into the shared steps. */
    void applyRecordedSteps();

    /** Creates the engine-wide value with the next parameter id from its catalogue
        description and enters it in values; the caller owns it. Used only by the value
        groups and sets while the engine builds them. */
    std::unique_ptr<ModValue> createValue();

    ModValue& master (MasterValue v) noexcept                { return *masterValues[(size_t) v]; }
    const ModValue& master (MasterValue v) const noexcept    { return *masterValues[(size_t) v]; }

    EngineVoice& getVoice (int index) noexcept               { return *voices[(size_t) index]; }
    ThumbMaster& getOwner() noexcept                         { return owner; }

    const float* getCutoffTable() const override             { return cutoffTable.data(); }
    int getLfoSyncChoice (int lfoIndex) const override;
    int getLfoSyncRangeChoice (int lfoIndex) const override;
    int getPortamentoSyncChoice() const override;
    int getPortamentoSyncRangeChoice() const override;
    float getEnvelopeSyncValue (int envelopeIndex) const override;
    int getEnvelopeSyncChoice (int envelopeIndex) const override;

    float getNoiseStep() const override                      { return noiseStep; }
    float getNoiseStepInverse() const override               { return noiseStepInverse; }

    static constexpr float randomScale = ::randomScale;     // the scale of every random step draw

    // Sample-rate constants; until the first rate change the 44.1 kHz values.
    float sampleRate = 0.0f;
    float sampleTime = 0.0f;
    float nyquist = 0.0f;
    float fadeStep = 0.0f;                  // release-fade decrement per sample
    int lookahead = 0;                      // samples
    float limiterSmoothing = 0.99f;
    float slewStep = 0.004f;
    float spmSlewStep = 0.002f;
    float gainSlewStep = 0.0313f;
    float jumpThreshold = 0.05f;            // a symmetry change this large starts a transition
    float windowGlideStep = 1.0f / 512.0f;
    float windowGlideRate = 1.0f / 1024.0f;
    float cutoffStepDown = 0.0f;            // the largest per-sample fall of a cutoff, as a factor
    float cutoffStepUp = 0.0f;
    float noiseStep = 0.5f;                 // 22050 / sr
    float noiseStepInverse = 2.0f;
    std::array<float, cutoffTableSize> cutoffTable {};

    // Host tempo: 120 bpm until the host gives one; ppqPosition -100 before the first
    // block and -1 when the host gives no position.
    static constexpr float positionBeforeFirstBlock = -100.0f;
    static constexpr float noSongPosition = -1.0f;

    float tempoBpm = 120.0f;
    float beatsPerSecond = 2.0f;
    float lastBeatsPerSecond = 2.0f;
    float secondsPerBeat = 0.5f;
    float ppqPosition = positionBeforeFirstBlock;

    bool bendDown = false;
    float bendAmount = 0.0f;

    bool voiceLfosInUse = false;            // some routed LFO is not free-running
    bool freeLfosInUse = false;             // some routed LFO is free-running
    int assignmentDepth = 0;

    // The processor's whole-program operations.
    bool engineAttached = true;
    bool programSwitching = false;
    bool reverting = false;
    bool programLoading = false;
    bool valuesLoading = false;
    bool bankClosing = false;
    bool initRunning = false;

    // Unison step sharing, per unison group id and LFO.
    std::array<std::array<StepEventList, ModSource::numLfos>, numUnisonGroups> stepEvents;
    StepTable blockStartSteps {};
    StepTable sharedSteps {};
    std::array<std::array<float, ModSource::numLfos>, numUnisonGroups> startPhases {};

    /** Per parameter: the ModSource slots whose routes act on it, in modulator order, -1 after the last. */
    std::array<std::array<int, numModSources>, numParameters> sourceLists;

    /** Per parameter: its engine-wide value, owned by the group or set that created it. */
    std::array<ModValue*, numParameters> values {};

    /** Per parameter: the last normalised value the engine received. */
    std::array<float, numParameters> lastValues {};

    std::unique_ptr<GlobalValueGroup> globalValues;
    std::unique_ptr<UnDetValues> unDetValues;
    std::unique_ptr<RandValues> randValues;
    std::unique_ptr<KeyValues> keyValues;
    std::unique_ptr<VelValues> velValues;
    std::array<std::unique_ptr<EngineLfo>, ModSource::numLfos> lfos;
    std::array<std::unique_ptr<EnvelopeValues>, ModSource::numEnvelopes> envelopes;
    std::array<std::unique_ptr<OscModValues>, ModSource::numOscillators> oscSources;

    /** The sample rate and tempo as the envelopes and LFOs read them. */
    ModulationTiming modulationTiming;

    /** The oscillators' plain waves for the LFOs' ZPH shapes. */
    LfoOscillatorWaves lfoOscillatorWaves {};

    /** The run-time state of each LFO while it runs once for all voices: what the
        engine-wide routes and the voices' free-running LFOs follow. */
    std::array<std::unique_ptr<EngineLfoState>, ModSource::numLfos> lfoStates;

    /** Per parameter: a route acts on the value. Rebuilt with the routing. */
    ModulatedSet modulated;

    /** The voices the routing reaches, by index; null for a voice without routes. */
    std::array<RoutedVoice*, numVoices> routedVoices {};

private:
    // Construction of the routing's engine-wide parts.
    void createFreeLfoStates();
    void createFreeRoutes();

    // Parameter changes.
    void storeValue (ModValue& v, float value);
    void remapAndInvalidate (ModValue& v);
    void refreshSyncedTimes (const ModValue& syncSwitch);
    void refreshSyncedRate (const ModValue& syncSetting);
    void restartFreeLfo (int lfoIndex);
    void updateDetunePositions();
    void updateCurvedValues (const ModValue& curve);
    void forgetGlides();
    void unassignRoute (int assignmentId, int targetId, bool keepLists);
    void bindVoiceRoutes (int targetId, int assignmentId);
    void refreshActiveSources();
    void refreshGainDrive();

    // Routing.
    int validTarget (int id) const noexcept;
    int targetOfValue (float v) const noexcept;
    bool isLfoRoute (int assignmentId) const noexcept;
    int numRouteMaps (int assignmentId) const noexcept;
    int owningLfo (int id) const noexcept;
    int owningEnvelope (int id) const noexcept;
    bool isFreeLfoValue (int id) const noexcept;
    bool hasAssignedRoute (const SourceValueSet& set) const noexcept;
    const SourceValueSet& sourceSet (int slot) const noexcept;
    int routeOnTarget (int slot, int targetId) const noexcept;
    ParameterSet findCyclicRoutes() const;
    void removeFromSourceList (int id, int slot) noexcept;
    void appendToSourceList (int id, int slot) noexcept;
    void clearSlot (ModValue& v, int slot, bool keepLists);
    void dropStepHolds (const ModValue& target, int lfoIndex);
    void buildChains (ModValue& v, int id, const ParameterSet& cyclic, bool unisonRoutesOff);

    /** Rebuilds the chains of the values whose routes or source lists changed since the
        last rebuild, and the flags they feed: the routing a full rebuild would give. */
    void rebuildTouchedRouting();

    /** Sets every flag the chains feed; the route map flags only of the routes on the
        values given. */
    void setRoutingFlags (const ParameterSet& routedValues);

    /** Notes that a value's chains may have changed: its routes, its source list, or the
        route that acts on it from a source. */
    void touchRouting (int id) noexcept;
    void setMapFlags (TRouteModder& route) const;
    void setSourceFlags (RoutedVoice& voice) const;
    TRouteModder::MapSet voiceMaps (int assignmentId, size_t voiceIndex) const;
    TRouteModder::MapSet engineMaps (int assignmentId) const;
    void markFreeClosure (ParameterSet frontier, std::bitset<ModSource::numLfos>& reached);
    void handBackFreeRoute (ModValue& x, int lfoIndex, TLFOModderFree& route);

    static TLFOModderFree* freeRouteAt (ModValue& v, int slot) noexcept;

    /** The id of a route's Low Map, High Map, Amount or Phase Offset (TRouteModder::Map). */
    static int routeMapId (int assignmentId, int map) noexcept;

    /** An envelope's Attack, Decay or Release time: an LFO route on it is a step hold. */
    static bool isStepHoldTime (const ModValue& v) noexcept;

    /** Calls f (ModValue&) for every value of an LFO that holds free routes: its Rate,
        Swing and Wavetype, then its 48 route maps. */
    template <typename Function>
    void forEachFreeRouteValue (EngineLfo& lfo, Function&& f);

    void storeRateInputs (const SampleRateSettings& settings);
    void fillCutoffTable (const SampleRateSettings& settings);
    void updateCutoffSteps();
    void remapCutoff (ModValue& cutoff);

    void takeRunRoles (int firstVoice, int endVoice);
    void tickLeaders (int firstVoice, int endVoice, int frames);
    void tickFollowersAndSingles (int firstVoice, int endVoice, int frames);
    void renderAndEndVoices (float* buffer, int firstVoice, int endVoice, int frames);
    void applyMasterGain (float* buffer, int frames) const;
    int groupEnd (int firstVoice) const noexcept;

    /** Calls f (run-time state) for every free-running LFO in voice 0's active list. */
    template <typename Function>
    void forEachFreeLfo (Function&& f);

    /** Calls f (voice, lfoIndex) for every active leader and each of its LFOs that is not free-running. */
    template <typename Function>
    void forEachLeaderLfo (Function&& f);

    ThumbMaster& owner;
    int idCounter = 0;

    /** The free LFO routes of the LFO values, built once with the engine. After the LFO
        values and states they read, before the voices whose chains hold them. */
    ObjectStore freeRoutes;

    std::array<std::unique_ptr<ModValue>, numMasterSettings> masterValues;
    std::array<std::unique_ptr<EngineVoice>, numVoices> voices;

    /** Per Assignment id: the route's assignment is being undone, so the cascade of
        unassignments does not come back to it. */
    ParameterSet clearingRoutes;

    // What the last rebuild of the routing built from, so that the next can rebuild only
    // what has changed since: the values touched, the routes in rings of routes that read
    // each other's maps, and whether unison detune routes were left out of the chains.
    ParameterSet routingTouched;
    ParameterSet cyclicRoutes;
    bool unisonRoutesWereOff = false;
    bool routingBuilt = false;

    /** Each voice's unison role at the start of the current run: a leader that starts
        fading during the first pass becomes single, and must not be ticked again. */
    std::array<int, numVoices> runRoles {};
};
