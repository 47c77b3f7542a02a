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
    Keeps one lane of one filter stage from running away at high resonance: it follows
    the peaks of the stage's output half-cycle by half-cycle and, for a loud lane, adds
    a little damping, smoothly.
*/
class ResonanceLimiter
{
public:
    ResonanceLimiter() noexcept  { reset(); }

    void reset() noexcept;

    /** Whether the limiter has not tracked since its reset. */
    bool isFresh() const noexcept  { return polarity == -1; }

    /** One tracking step on the stage's output a, with the filter's coefficient g and
        resonance r; may update the lane's damping q. */
    void track (float a, float g, float r, float smoothing, float& q) noexcept;

    float getSmoothedGain() const noexcept  { return smoothed; }
    float getTargetGain() const noexcept    { return target; }

private:
    float peak = 0.0f, lastPeak = 0.0f;
    float negPeak = -1.0f, posPeak = -1.0f, halfPeak = -1.0f;
    int polarity = -1;
    float target = 1.0f, smoothed = 1.0f;
    float lastResonance = -1.0f, lastCoefficient = -1.0f;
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

    static constexpr int numLanes = 4;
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

    /** One lane through both stages, with its limiters. */
    float processLane (int lane, float input) noexcept;

    float getCoefficient() const noexcept   { return g; }
    float getResonance() const noexcept     { return resonance; }
    float getLastCutoff() const noexcept    { return lastCutoff; }
    float getDamping (int stage, int lane) const noexcept  { return stages[(size_t) stage].q[(size_t) lane]; }
    const ResonanceLimiter& getLimiter (int stage, int lane) const noexcept  { return stages[(size_t) stage].limiters[(size_t) lane]; }

private:
    struct Stage
    {
        alignas (16) float hp[numLanes] {};
        alignas (16) float lp[numLanes] {};
        alignas (16) float bp[numLanes] {};
        alignas (16) float q[numLanes] {};
        std::array<ResonanceLimiter, numLanes> limiters;
    };

    void prepareFreshDamping (Stage& stage, int lane) noexcept;
    float trackedOutput (const Stage& stage, int lane) const noexcept;
    Float4 stepStage (Stage& stage, Float4 input, int trackedLanes) noexcept;
    float stepStageLane (Stage& stage, int lane, float input) noexcept;
    static void pass (Stage& stage, Float4 input, Float4 coefficient) noexcept;
    static void passLane (Stage& stage, int lane, float input, float coefficient) noexcept;

    const Type type;
    const FilterConstants& constants;
    float g = 0.0f;
    float resonance = 2.0f;
    float lastCutoff = noCutoff;
    std::array<Stage, numStages> stages;

    static constexpr float noCutoff = -10.0f;
};
