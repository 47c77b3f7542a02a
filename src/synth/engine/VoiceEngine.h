#pragma once

#include "params/ModValue.h"
#include "params/ModValueOwner.h"
#include "params/NoiseSource.h"
#include "params/ParameterCatalogue.h"
#include "synth/engine/EngineConstants.h"
#include "synth/engine/EngineLfo.h"
#include "synth/engine/EngineVoice.h"
#include "synth/engine/GlobalValueGroup.h"
#include "synth/engine/GroupRenderer.h"
#include "synth/engine/SourceValueSets.h"

#include <array>
#include <memory>

class ThumbMaster;

/** The sample-rate dependent inputs of the engine, as the processor computes them. */
struct SampleRateSettings
{
    float lowestCutoff = 0.0f;      // 7 / sr
    float highestCutoff = 0.0f;     // min (20000 / sr, 20000 / 44100)
    float fadeStep = 0.0f;          // 176.4 / sr
    float cutoffDecades = 0.0f;     // log10 (highestCutoff) - log10 (lowestCutoff)
    float sampleTime = 0.0f;        // 1 / sr
    float sampleRate = 0.0f;
    int lookahead = 0;              // round (0.002 sr), at most 1024

    /** The settings for a sample rate above 0, computed in double precision. */
    static SampleRateSettings forRate (double sampleRate);
};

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

    static constexpr float randomScale = 1.0f / 32767.0f;   // crtRand() * randomScale lies in 0..1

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

private:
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

    /** Calls f (lfo) for every free-running LFO in voice 0's active list. */
    template <typename Function>
    void forEachFreeLfo (Function&& f);

    /** Calls f (voice, lfoIndex) for every active leader and each of its LFOs that is not free-running. */
    template <typename Function>
    void forEachLeaderLfo (Function&& f);

    bool hasSongPosition() const noexcept;
    float syncedStartPhase (EngineLfo& lfo) const;

    ThumbMaster& owner;
    int idCounter = 0;
    std::array<std::unique_ptr<ModValue>, numMasterSettings> masterValues;
    std::array<std::unique_ptr<EngineVoice>, numVoices> voices;

    /** Each voice's unison role at the start of the current run: a leader that starts
        fading during the first pass becomes single, and must not be ticked again. */
    std::array<int, numVoices> runRoles {};
};
