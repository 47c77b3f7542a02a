#pragma once

#include "synth/voice/Float4.h"

#include <array>

/** The engine constants a filter reads: how far its cutoff may move in one step
    (the cutoff step factor and its reciprocal) and the limiter's smoothing factor.
    The engine keeps them for its sample rate and filter smoothness. */
struct FilterConstants
{
    float cutoffStep = 1.0f;
    float cutoffStepInverse = 1.0f;
    float limiterSmoothing = 0.0f;
};

/**
    Keeps the four lanes of one filter stage from running away at high resonance: each
    lane follows the peaks of the stage's output half-cycle by half-cycle and, for a loud
    lane, adds a little damping, smoothly.

    The lanes run side by side (track) or one at a time (trackLane); a lane computes
    exactly the same numbers either way.
*/
class ResonanceLimiter
{
public:
    static constexpr int numLanes = 4;

    /** One lane's state as it can be read. */
    struct Lane
    {
        float target, smoothed;
        bool fresh;     // not tracked since the reset

        float getTargetGain() const noexcept    { return target; }
        float getSmoothedGain() const noexcept  { return smoothed; }
        bool isFresh() const noexcept           { return fresh; }
    };

    ResonanceLimiter() noexcept  { reset(); }

    void reset() noexcept;

    /** The damping q of the stage's lanes before its first pass: fresh lanes take theirs
        from the resonance r. */
    Float4 freshDamping (Float4 q, float r) const noexcept;
    float freshDampingLane (int lane, float q, float r) const noexcept;

    /** One tracking step of the lanes set in trackedLanes (bit per lane) on the stage's
        output a, with the filter's resonance r; returns the damping q, changed where the
        limiter acts. */
    Float4 track (Float4 a, Float4 q, int trackedLanes, float r, float smoothing) noexcept
    {
        return trackedLanes == allLanes ? trackLanes<true> (a, q, trackedLanes, r, smoothing)
                                        : trackLanes<false> (a, q, trackedLanes, r, smoothing);
    }

    float trackLane (int lane, float a, float q, float r, float smoothing) noexcept;

    Lane getLane (int lane) const noexcept;

private:
    static constexpr int allLanes = (1 << numLanes) - 1;

    template <bool everyLane>
    Float4 trackLanes (Float4 a, Float4 q, int trackedLanes, float r, float smoothing) noexcept;

    void updateTargets (int changedLanes) noexcept;

    // The peak is the larger of the running half-cycle's peak and the one before it;
    // the target gain follows from the last peak.
    alignas (16) float peak[numLanes];
    alignas (16) float lastPeak[numLanes];
    alignas (16) float halfPeak[numLanes];
    alignas (16) float previousHalfPeak[numLanes];
    alignas (16) float polarity[numLanes];     // -1 fresh, 0 in a positive half-cycle, 1 in a negative one
    alignas (16) float target[numLanes];
    alignas (16) float smoothed[numLanes];
    alignas (16) float lastResonance[numLanes];
    int freshLanes;     // bit per lane not tracked since the reset
};

/**
    The voice's state-variable filter (Chamberlin form), lowpass or highpass, on four
    lanes: two cascaded stages, each stepping twice per input sample, with a resonance
    limiter per lane and stage.

    The four lanes can run together (process) or one at a time (processLane); both give
    the same numbers for the lanes they process.
*/
class SvFilter
{
public:
    enum class Type { lowpass, highpass };

    static constexpr int numLanes = ResonanceLimiter::numLanes;
    static constexpr int numStages = 2;

    SvFilter (Type type, const FilterConstants& constants) noexcept;

    /** Sets the cutoff (a fraction of the host rate) and the resonance (damping: 2 none,
        0 unlimited). After the first cutoff the cutoff moves by at most the cutoff step
        factor per call. */
    void setCutoff (float cutoff, float resonance) noexcept;

    /** Clears the lanes and the limiters, and forgets the last cutoff. */
    void reset() noexcept;

    /** Four lanes through both stages; only the lanes set in trackedLanes (bit per lane)
        run their limiters. Returns the filter's output lanes. */
    Float4 process (Float4 input, int trackedLanes) noexcept;

    /** Two inputs in turn, as two calls of process would take them, in place. */
    void processPair (Float4& first, Float4& second, int trackedLanes) noexcept;

    /** One lane through both stages, with its limiters. */
    float processLane (int lane, float input) noexcept;

    float getCoefficient() const noexcept   { return g; }
    float getResonance() const noexcept     { return resonance; }
    float getLastCutoff() const noexcept    { return lastCutoff; }
    float getDamping (int stage, int lane) const noexcept  { return stages[(size_t) stage].q[lane]; }
    ResonanceLimiter::Lane getLimiter (int stage, int lane) const noexcept  { return stages[(size_t) stage].limiter.getLane (lane); }

private:
    struct Stage
    {
        alignas (16) float lp[numLanes] {};
        alignas (16) float bp[numLanes] {};
        alignas (16) float q[numLanes] {};
        ResonanceLimiter limiter;
    };

    template <int count, Type filterType>
    void stepStage (Stage& stage, Float4* inputs, int trackedLanes) noexcept;

    template <int count>
    void stepStages (Float4* inputs, int trackedLanes) noexcept;
    float stepStageLane (Stage& stage, int lane, float input) noexcept;

    const Type type;
    const FilterConstants& constants;
    float g = 0.0f;
    float resonance = 2.0f;
    float lastCutoff = noCutoff;
    std::array<Stage, numStages> stages;

    static constexpr float noCutoff = -10.0f;
};
