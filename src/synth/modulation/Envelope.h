#pragma once

#include "params/TModder.h"
#include "synth/modulation/ModulationTiming.h"
#include "synth/modulation/RoutedValue.h"

#include <array>
#include <cstdint>

class VoiceLfo;

/** Envelope stage codes; the same codes mark the segment values' envelopeStage. */
enum class EnvelopeStage { delay = 10, attack = 11, hold = 12, decay = 13, sustain = 14, release = 15 };

/** The settings of one envelope that its generator reads. Times are mapped to seconds,
    or beats while synced; the switches and Sync are engine-wide values. */
struct EnvelopeInputs
{
    RoutedValue delay;
    RoutedValue initial;
    RoutedValue attack;
    RoutedValue hold;
    RoutedValue decay;
    RoutedValue sustain;
    RoutedValue release;
    const ModValue* shape = nullptr;       // choice 0 "Exp"
    const ModValue* sync = nullptr;        // base value and choice: "Off", "1x".."8x"
    const ModValue* clampMode = nullptr;
    const ModValue* repeat = nullptr;
};

/** An LFO route assigned to an envelope's Attack, Decay or Release time: instead of
    modulating the time it holds the segment's level between the LFO's cycle steps. */
struct StepHoldRoute
{
    const TModder* route = nullptr;             // skipped while muted
    const VoiceLfo* lfo = nullptr;              // whose swung phase marks the steps
    const RoutedValue* phaseOffset = nullptr;   // read raw
    const RoutedValue* amount = nullptr;        // read raw; 1 holds fully
};

/** One envelope of one voice: Delay, Attack, Hold, Decay, Sustain and Release, with an
    optional Attack-Hold-Decay repeat while the key is held.

    Segment progress and step are kept in double precision: in single precision a long
    exponential segment's last increments fall below half an ulp of the progress, which
    then sticks at 1 without passing it (from about 21.8 s at 44.1 kHz) and the segment
    never ends. */
class Envelope
{
public:
    static constexpr int lfoCount = 3;

    Envelope (const ModulationTiming& timing, const EnvelopeInputs& inputs);

    /** Starts the envelope for a new note; the first advance writes the output. */
    void noteOn();

    /** One sample; not called once the envelope has ended. */
    void advance();

    /** Starts the release; during the Delay the envelope ends at once. */
    void noteOff();

    /** Sets or, with null, clears the step hold of an LFO (0..2) on the Attack, Decay or
        Release; other stages have none. Holds act only while one was set at the last
        note-on. */
    void setStepHold (EnvelopeStage segment, int lfoIndex, const StepHoldRoute* hold);

    float getOutput() const         { return output; }
    bool hasEnded() const           { return ended; }
    bool isClampMode() const        { return clampMode; }
    EnvelopeStage getStage() const  { return stage; }

    EnvelopeInputs inputs;

    /** One of the envelope's unmuted routes drives an oscillator's Gain. */
    bool drivesGain = false;

private:
    static constexpr int unsetSyncRow = -2;   // matches no row, nor the unsynced -1

    enum SegmentIndex { delaySegment, attackSegment, holdSegment, decaySegment, releaseSegment, segmentCount };
    enum StepHoldIndex { attackHold, decayHold, releaseHold, stepHoldCount };

    struct Segment
    {
        uint32_t length = UINT32_MAX;
        double step = -1.0;
        double progress = 0.0;
        float cachedTime = -10.0f;
        float cachedRaw = -1.0f;
        int cachedSyncRow = unsetSyncRow;
        bool infinite = false;
    };

    struct StepHoldGroup
    {
        std::array<const StepHoldRoute*, lfoCount> holds {};
        std::array<float, lfoCount> heldLevels { 1.5f, 1.5f, 1.5f };
        std::array<int, lfoCount> lastIndices { -1, -1, -1 };
    };

    bool runDelay();
    bool runAttack();
    bool runHold();
    bool runDecay();
    void restart();
    void runRelease();

    bool waitSegment (Segment& segment, const RoutedValue& time);   // true while the wait goes on
    bool rampSegment (Segment& segment, const RoutedValue& time);   // true while the ramp goes on
    void setRampOutput (float level, StepHoldIndex holdGroup);
    void setUpSegment (Segment& segment, const RoutedValue& time);
    void stepProgress (Segment& segment) const;
    void stepShapedProgress (Segment& segment) const;   // exponential with "Exp"
    void applyStepHolds (StepHoldGroup& group, float level);

    const ModulationTiming& timing;
    std::array<Segment, segmentCount> segments;
    std::array<StepHoldGroup, stepHoldCount> stepHolds;
    EnvelopeStage stage = EnvelopeStage::delay;
    bool ended = false;
    float output = 0.0f;
    float initialLevel = -1.0f;
    float releaseStart = 0.0f;
    bool exponential = true;
    bool repeat = false;
    bool clampMode = false;
    bool anyStepHold = false;
};
