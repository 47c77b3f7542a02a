#pragma once

#include "synth/engine/GlobalValueGroup.h"
#include "synth/engine/NoteVoice.h"
#include "synth/engine/ObjectStore.h"
#include "synth/modulation/Envelope.h"
#include "synth/modulation/RoutedValue.h"
#include "synth/modulation/RoutedVoice.h"
#include "synth/modulation/VoiceLfo.h"
#include "synth/modulation/VoiceSources.h"
#include "synth/oscillator/BandLimitState.h"
#include "synth/oscillator/CorrectionSet.h"
#include "synth/oscillator/Oscillator.h"
#include "synth/oscillator/SpmLink.h"
#include "synth/oscillator/WindowedOutput.h"
#include "synth/voice/HalfbandDecimator.h"
#include "synth/voice/NoiseSource.h"
#include "synth/voice/SvFilter.h"
#include "synth/voice/VoiceFrame.h"
#include "synth/voice/VoiceValues.h"

#include <array>
#include <memory>

class VoiceEngine;

/**
    One synthesis voice: a note (or one unison member of it) from its start to its end.

    Per host sample the voice advances its envelopes and LFOs, updates pitch and glide,
    reads its values through their routes, slews them, evaluates both oscillators at two
    oversampled steps and writes the result into a lookahead ring of frames. Changes the
    waves' own corners cannot cover (the note's start, a symmetry jump, the note's end)
    become band-limited transitions, whose corrections are also written back into the
    frames still waiting in the ring. The output stage reads the ring one lookahead
    behind: two state-variable filters on four lanes (each oscillator left and right),
    the halfband decimator back to the host rate, pan, and the release fade.

    Everything is allocated by the constructor; notes, ticks and renders allocate
    nothing. A voice is used by one thread at a time.
*/
class Voice : public NoteVoice,
              public RoutedVoice
{
public:
    /** Covers the largest lookahead (1024) plus the largest run (256). */
    static constexpr int ringLength = 1280;

    Voice (VoiceEngine& engine, int voiceIndex);
    ~Voice() override;

    /** The engine's voice factory. */
    static std::unique_ptr<EngineVoice> create (VoiceEngine& engine, int voiceIndex);

    void startNote (const NoteEvent& event) override;
    void prepareNote (const NoteEvent& event) override;
    void noteOff (bool noKeyWaiting) override;

    /** Starts the release fade; a leader gives its unison group id back. */
    void beginFadeOut();

    void tick (int frames, int mode) override;
    void render (float* buffer, int frames) override;

    /** Restarts the noise. The engine calls it when the sample rate changes, which also
        ends a sounding note at once. */
    void resetNoise() override;

    void setModulatedFlags (const ModulatedSet& modulated) override;

    /** The output stage's form: the four lanes as one vector (the production path) or
        lane by lane (the reference the vector form is held to). Both give the same
        samples, bit for bit. */
    void setVectorPath (bool useVectors) noexcept     { vectorPath = useVectors; }

    const VoiceValues& getValues() const noexcept     { return values; }

private:
    //==============================================================================
    /** One oscillator's values as the voice reads them: through its copy while a route
        acts on the value, else the engine-wide value. */
    struct OscillatorValues
    {
        RoutedValue gain, symmetry, spmDc, phaseOffset, noise, octave, semitones, cents, pan;
        const ModValue* wavetype = nullptr;     // engine-wide settings
        const ModValue* polarity = nullptr;
        const ModValue* startType = nullptr;
    };

    /** The old state of an oscillator, taken when a transition starts. */
    struct TransitionSnapshot
    {
        bool crossfade = false;
        float mix = 0.0f;
        float symmetry = 0.0f, rise = 1.0f, fall = 1.0f;
        float partnerSymmetry = 0.0f, partnerRise = 1.0f, partnerFall = 1.0f;
    };

    /** A transition of one oscillator: its old state, its point and its correction slots. */
    struct Transition
    {
        TransitionSnapshot old;
        WindowedOutput oldWindowed;         // the first oscillator's windowed output, with SPM on
        EventSlots slots;                   // as the walk back adds them before the point
        EventSlots evaluationSlots;         // as the evaluation merges them after it
        OscillatorEvent event;
        float point = 0.0f;
        float previousPhase = 0.0f;
        float noiseAmount = 0.0f;
        bool rolesSwapped = false;
        bool inProgress = false;
        bool walkBackPending = false;       // the second oscillator's windowed jump, after its first sub-step

        void clearSlots()     { slots.deactivateAll(); evaluationSlots.deactivateAll(); }
    };

    /** The note start of one oscillator: the corrections that lead out of silence. */
    struct Restart
    {
        EventSlots slots;                   // first oscillator
        TermRecord terms, partnerTerms;     // second oscillator
        OscillatorEvent event;
        bool pending = false;
        bool crossfade = false;
        float mix = 0.0f;
        float noiseShare = 0.0f;
    };

    /** Everything the voice keeps per oscillator. */
    struct OscillatorState
    {
        OscillatorState (const OscillatorTiming& timing, VoiceEngine& engine, OscModValues& sourceValues);

        Oscillator oscillator;
        BandLimitState band;
        OscModSource source;
        float sourceOutput = 0.0f;

        float phase = 0.0f;                 // running phase, 0..1
        float previousPhase = 0.0f;         // the last evaluated phase
        float frequency = 0.0f, increment = 0.0f, halfIncrement = 0.0f;
        float pitchSum = 0.0f, lastSum = 0.0f;
        bool pitchUnchanged = false;
        bool pitchHeld = false;             // for this run: no route acts on Octave, Semitones or Cents
        float heldPitchSum = 0.0f;          // their sum, read once for the run while held

        // Slewed values; the symmetry and SPM DC states start at values no setting gives.
        float pan = 0.0f, gain = 0.0f, symmetry = Oscillator::unset, spmDc = 3.0f, phaseOffset = 0.0f, noise = 0.0f;
        float left = 0.0f, right = 0.0f;
        float noiseAmount = 0.0f;
        float firstNoise = 0.0f;            // drawn for the note's first frame
        std::array<float, 2> noiseValues {};
        std::array<float, 2> extra {};      // a transition's own corrections of this frame

        Transition transition;
        Restart restart;
        bool transitionStarted = false;
        int settled = 0;                    // for this run, a bit per slewed value no route acts on that has arrived
    };

    /** One oscillator's view of the ring for the lookahead walks. */
    class RingView
    {
    public:
        RingView (VoiceFrame* framesToUse, int oscillatorToUse) : frames (framesToUse), oscillator (oscillatorToUse) {}

        int size() const noexcept                               { return ringLength; }
        float& phase (int frame, int subStep) noexcept          { return frames[frame].phase (oscillator, subStep); }
        float& sample (int frame, int subStep) noexcept         { return frames[frame].sample (oscillator, subStep); }

    private:
        VoiceFrame* frames;
        int oscillator;
    };

    //==============================================================================
    // Construction (Voice.cpp).
    void bindOscillatorValues (OscillatorValues& v, int firstId, const OscValueGroup& engineGroup);
    RoutedValue routed (int id) const;
    void buildSources();

    // Note start and stop (VoiceNotes.cpp).
    void setNoteValues (const NoteEvent& event);
    void setUnisonValues (const NoteEvent& event);
    void setGlideValues (const NoteEvent& event);
    void startLfos();
    float startPhaseOf (const OscillatorValues& v);
    void resetPortamentoCaches() noexcept;

    // Tick and frame computation (VoiceTick.cpp).
    bool advanceEnvelopes();
    void beginTickLfos (int mode);
    void advanceLfos (int sample, int mode);
    void primeFirstFrame();
    void primeSource (OscillatorState& o, const OscillatorValues& v, bool firstChannel);
    void updateOsc1Pitch();
    void updateOsc2Pitch();
    void setFrequency (OscillatorState& o, float frequency) noexcept;
    float glidePitch();
    void advanceGlide();
    void settleControls();
    static void holdPitch (OscillatorState& o, const OscillatorValues& v) noexcept;
    static float pitchSumOf (const OscillatorState& o, const OscillatorValues& v) noexcept;
    static float readPitchSum (const OscillatorValues& v) noexcept;
    static int settledBit (const RoutedValue& value, float state, float target, int bit) noexcept;
    static int settledValues (const OscillatorState& o, const OscillatorValues& v) noexcept;
    void computeFrame (VoiceFrame& frame);
    void slewPanAndGain (OscillatorState& o, const OscillatorValues& v);
    void slewSymmetry (OscillatorState& o, const OscillatorValues& v);
    void slewOffsets (OscillatorState& o, const OscillatorValues& v);
    void slewNoise (OscillatorState& o, const OscillatorValues& v);
    float drawNoise (OscillatorState& o, bool firstChannel, bool firstSubStep);
    bool updateOscillator (OscillatorState& o, bool blendRows);
    void updateFrequencyRatios();
    void updateSpmWindow (bool shapeChanged);
    void slewSpmWindow();
    void setRequestedWindow();
    bool outsideSpmWindow (float phase) const noexcept;
    void writeFilterSettings (VoiceFrame& frame);
    void computeSourceOutput (OscillatorState& o);
    float evaluateOsc1 (float phase, int subStep);
    float evaluateOsc2 (float phase1, float phase2, int subStep);
    void endEvaluation (OscillatorState& o) noexcept;

    // Transitions (VoiceTransitions.cpp). The kinds: the first oscillator (its main
    // share with SPM on), its "SPM Osc1" full-wave share, the second oscillator.
    enum TransitionKind { transitionOsc1 = 1, transitionFullWave = 2, transitionOsc2 = 3 };

    void snapshot (OscillatorState& o);
    void startTransitionRecord (OscillatorState& o, float phaseNow);
    void writeCorrectionPair (Transition& t, int stepSlot, int slopeSlot, float oldValue, float newValue,
                              float oldSlope, float newSlope, float gain, float heard);
    float shareGain (const OscillatorState& o, int kind) const noexcept;
    void writeTransitionCorrections (OscillatorState& o, int kind, float phaseNow);
    void endTransitionValues (const OscillatorState& o, int kind, float& value, float& slope) const;
    void handleOsc1Transition (float phaseNow);
    void handleOsc2Transition (float phaseNow);
    void writeEndTransition (OscillatorState& o, int kind, float phaseNow);
    void walkBack (OscillatorState& o, int oscillator, float (Voice::*correction) (float));
    float osc1TransitionCorrection (float phase);
    float osc2TransitionCorrection (float phase);
    float osc2JumpCorrection (float phase);
    void handleWindowedTransition (float phaseNow);
    float windowedEndValue (float& slope) const;
    float windowedEndValueOsc2 (float& slope) const;
    float transitionCorrection (OscillatorState& o, float phase);
    void fillHistory (const VoiceFrame& first);
    float restartCorrectionOsc1 (float phase);
    float restartCorrectionOsc2 (float phase);

    // Output stage (VoiceOutput.cpp).
    void setFrameCutoffs (const VoiceFrame& frame);
    void formLanes (const VoiceFrame& frame, float* first, float* second) const noexcept;
    void formLaneVectors (const VoiceFrame& frame, Float4& first, Float4& second) const noexcept;
    void processFrameSimd (const VoiceFrame& frame, float& left, float& right);
    void processFrameScalar (const VoiceFrame& frame, float& left, float& right);
    int trackedLanes() const noexcept;
    void clearDecimators() noexcept;

    //==============================================================================
    VoiceEngine& engine;
    OscillatorTiming oscillatorTiming;
    FilterConstants filterConstants;
    bool vectorPath = true;

    VoiceValues values;
    OscillatorValues osc1Values, osc2Values;
    RoutedValue spmCenterValue, spmRadiusValue, spmOsc1Value;
    RoutedValue lpfFcValue, hpfFcValue, lpfQValue, hpfQValue;
    RoutedValue portamentoShapeValue, portamentoTimeValue;
    ModValue* portamentoSyncValue = nullptr;
    ModValue* portamentoTimeRangeValue = nullptr;

    // The note's values and the sources that read them.
    int note = 0;
    float key = 0.0f, curvedKey = 0.0f;
    float velocity = 0.0f, curvedVelocity = 0.0f;
    float unisonSpread = 0.0f, unisonRandom = 0.0f;
    float randomValue = 0.0f, detunePosition = 0.0f;

    KeySource keySource;
    VelSource velSource;
    RandSource randSource;
    UnDetSource unDetSource;
    std::array<std::unique_ptr<VoiceLfo>, ModSource::numLfos> lfos;
    std::array<std::unique_ptr<Envelope>, ModSource::numEnvelopes> envelopes;
    std::array<std::unique_ptr<RouteCopies>, ModSource::numLfos> lfoRoutes;
    std::array<std::unique_ptr<RouteCopies>, ModSource::numEnvelopes> envelopeRoutes;
    std::array<LfoSteps, ModSource::numLfos> followerSteps {};  // a unison follower's copy of its leader's steps
    std::array<int, ModSource::numLfos> eventCursors {};        // the leader's next step event to replay

    OscillatorState osc1, osc2;
    SpmLink spmLink;                                // the second oscillator's view of the first one's window
    NoiseSource noise;

    // Oscillator-2 lock (fixed at the note's start).
    bool osc2Locked = false;
    float lockRatio = 0.0f, inverseLockRatio = 0.0f;
    float frequencyRatio = 1.0f, inverseFrequencyRatio = 1.0f;

    // Glide; progress and step in double, so that long glides still arrive.
    bool glideOn = false, glideUp = false;
    double glideProgress = 0.0, glideStep = 0.0;
    float glideOffset = 0.0f, glideLength = 0.0f;
    int cachedSyncChoice = -5, cachedRangeChoice = -5, cachedGlideSamples = -1;
    float cachedTime = -15.0f, cachedRawTime = -15.0f;

    // Per-tick pitch working values.
    int lastNote = -1;
    int pitchNote = 0;
    float bendOffset = 0.0f;

    // SPM.
    bool spmOn = false;
    int spmSettled = 0;                             // as an oscillator's settled bits, for the SPM values
    float spmCenter = 0.0f, spmRadius = 0.0f, spmOsc1 = 0.0f;
    float windowStart = 0.0f, windowEnd = 0.0f;     // the requested window of the first oscillator's cycle

    int oscillatorMode = 0;                         // 0 osc1 only, 1 both, 2 osc2 only
    bool osc2NoiseDrawn = false;
    bool fadeRequested = false;
    bool firstFrameDone = false;
    int endFrame = -1;                              // -1 just requested, -2 end corrections written, else ring index
    int writePosition = 0;

    std::unique_ptr<VoiceFrame[]> ring;

    // Output stage.
    bool lowpassOn = false, highpassOn = false;
    SvFilter lowpass, highpass;
    HalfbandDecimator4 decimator;
    std::array<HalfbandDecimator, SvFilter::numLanes> laneDecimators;

    // The routes of every copy, the voice's own and its sources': last, so that they go
    // before the copies and sources they read.
    ObjectStore routeStore;
};
