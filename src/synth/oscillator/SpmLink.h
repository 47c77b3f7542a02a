#pragma once

#include "synth/oscillator/BandLimitRow.h"
#include "synth/oscillator/CorrectionSet.h"
#include "synth/oscillator/LockRecord.h"

#include <array>

class Oscillator;

/** The corrections of a jump of the second oscillator's windowed output: one step and
    one slope record per window instance and edge variant, weighted by that variant's
    share of the output. */
struct CorrectionBlock
{
    static constexpr int instanceCount = 4;

    using Records = std::array<std::array<CorrectionRecord, LockRecord::variantCount>, instanceCount>;

    void reset();

    Records steps, ramps;
};

/** What the last windowed evaluation of an oscillator gave: its output (corrections
    included), the slope of its naive output, and the share of that evaluation in the
    voice's blend of the oscillator and its partner. A jump is measured from here. */
struct TermLog
{
    float value = 0.0f;
    float slope = 0.0f;
    float blendShare = 1.0f;
    bool logged = false;
};

/** The voice's side of the second oscillator with the Sub-Period Mixer: the first
    oscillator whose windows gate it, the frequency ratio between the two, and per
    evaluated oscillator (the second oscillator, then its partner) the note-start records
    of each window instance, the corrections of a jump and the log of its last sample.

    Window instances, in order: the first oscillator's window A and B, then its partner's
    window A and B. Nothing here allocates. */
struct SpmLink
{
    static constexpr int windowInstances = CorrectionBlock::instanceCount;

    struct Side
    {
        std::array<TermRecord, windowInstances> terms;   // the first also serves the SPM off
        CorrectionBlock block;
        TermLog log;
        bool jumpPending = false;                        // the next transition evaluation writes the jump
    };

    /** The voice's two oscillators; call once after building them. */
    void bind (const Oscillator& firstOscillator, Oscillator& secondOscillator);

    /** The ratio of the second oscillator's frequency to the first's, and its reciprocal. */
    void setRatio (float ratioToUse, float inverseRatioToUse);

    /** At a note's start, before the start evaluations: every term record reset. */
    void resetTerms();

    /** The second oscillator's output and slope at its last evaluated sample, over the
        oscillator and its partner as the voice blended them (before noise). */
    void lastOutput (float& value, float& slope) const;

    /** A jump of the second oscillator at the transition point from the given old output
        and slope: the next transition evaluations of the oscillator and its partner write
        its corrections. noiseAmount is the oscillator's noise share, which does not jump. */
    void startJump (float point, float oldValue, float oldSlope, float noiseAmount);

    /** The jump's corrections at a phase before the point: what the walk back adds to the
        frames in the lookahead ring. */
    float jumpCorrection (float phase, const BandLimitRow& band);

    /** The note start's corrections at a phase before the first sample: the records of
        every window instance by their weights, the partner's blended in by the second
        oscillator's crossfade mix at the start while that crossfade ran. */
    float startCorrection (float phase, const BandLimitRow& band, bool partnerSounded, float partnerMix);

    Side& sideOf (const Oscillator& evaluated);

    const Oscillator* first = nullptr;
    Oscillator* second = nullptr;
    float ratio = 1.0f;          // second oscillator's frequency / first oscillator's
    float inverseRatio = 1.0f;
    std::array<Side, 2> sides;

    float jumpPoint = 0.0f;
    float jumpOldValue = 0.0f, jumpOldSlope = 0.0f;
    float jumpNoiseAmount = 0.0f;

private:
    float sideCorrection (Oscillator& oscillator, const Side& side, float phase, const BandLimitRow& band) const;
};
