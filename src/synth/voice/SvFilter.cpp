#include "synth/voice/SvFilter.h"

#include "params/LookupTables.h"

#include <algorithm>

namespace
{
    constexpr float limiterThreshold = 0.9f;
    constexpr float limiterSlope = 9.0f;
    constexpr float limiterBase = 0.985f;
    constexpr float limiterSpan = 0.015f;
    constexpr float noDamping = 2.0f;
    constexpr float cutoffScale = 0.125f;

    float limiterTarget (float peak) noexcept
    {
        return limiterBase + limiterSpan * softClip ((limiterThreshold - peak) * limiterSlope);
    }
}

//==============================================================================
void ResonanceLimiter::reset() noexcept
{
    peak = lastPeak = 0.0f;
    negPeak = posPeak = halfPeak = -1.0f;
    polarity = -1;
    lastResonance = lastCoefficient = -1.0f;
    target = smoothed = limiterTarget (0.0f);
}

void ResonanceLimiter::track (float a, float g, float r, float smoothing, float& q) noexcept
{
    if (a >= 0.0f)
    {
        halfPeak = std::max (halfPeak, a);

        if (polarity != 0)
        {
            halfPeak = a;
            posPeak = a;
            peak = negPeak;
        }

        peak = std::max (peak, halfPeak);
        posPeak = std::max (posPeak, halfPeak);
        polarity = 0;
    }
    else
    {
        const auto magnitude = -a;
        halfPeak = std::max (halfPeak, magnitude);

        if (polarity != 1)
        {
            halfPeak = magnitude;
            negPeak = magnitude;
            peak = posPeak;
        }

        peak = std::max (peak, halfPeak);
        negPeak = std::max (negPeak, halfPeak);
        polarity = 1;
    }

    if (peak != lastPeak || g != lastCoefficient)
    {
        lastCoefficient = g;
        target = limiterTarget (peak);
        lastPeak = peak;
    }

    if (smoothed != target)
    {
        smoothed = (1.0f - smoothing) * target + smoothing * smoothed;
        q = noDamping - (noDamping - r) * smoothed;
        lastResonance = r;
    }
    else if (r != lastResonance)
    {
        q = noDamping - (noDamping - r) * smoothed;
        lastResonance = r;
    }
}

//==============================================================================
SvFilter::SvFilter (Type filterType, const FilterConstants& filterConstants) noexcept
    : type (filterType), constants (filterConstants)
{
    reset();
}

void SvFilter::setCutoff (float cutoff, float newResonance) noexcept
{
    resonance = newResonance;

    if (cutoff == lastCutoff)
        return;

    if (lastCutoff > 0.0f)
        cutoff = std::clamp (cutoff, lastCutoff * constants.cutoffStep, lastCutoff * constants.cutoffStepInverse);

    g = 2.0f * sinTurn (cutoffScale * cutoff);
    lastCutoff = cutoff;
}

void SvFilter::reset() noexcept
{
    // The damping is left alone: the first step after a reset sets it from the resonance.
    for (auto& stage : stages)
    {
        std::fill (std::begin (stage.hp), std::end (stage.hp), 0.0f);
        std::fill (std::begin (stage.lp), std::end (stage.lp), 0.0f);
        std::fill (std::begin (stage.bp), std::end (stage.bp), 0.0f);

        for (auto& limiter : stage.limiters)
            limiter.reset();
    }

    lastCutoff = noCutoff;
}

void SvFilter::prepareFreshDamping (Stage& stage, int lane) noexcept
{
    const auto& limiter = stage.limiters[(size_t) lane];

    if (limiter.isFresh())
        stage.q[lane] = noDamping - (noDamping - resonance) * limiter.getSmoothedGain();
}

float SvFilter::trackedOutput (const Stage& stage, int lane) const noexcept
{
    return type == Type::lowpass ? stage.lp[lane] : stage.hp[lane];
}

void SvFilter::pass (Stage& stage, Float4 x, Float4 coefficient) noexcept
{
    const Float4 q = _mm_load_ps (stage.q);
    Float4 hp, bp = _mm_load_ps (stage.bp), lp = _mm_load_ps (stage.lp);

    hp = x - (q * bp + lp);
    bp = coefficient * hp + bp;
    lp = coefficient * bp + lp;

    _mm_store_ps (stage.hp, hp.v);
    _mm_store_ps (stage.bp, bp.v);
    _mm_store_ps (stage.lp, lp.v);
}

void SvFilter::passLane (Stage& stage, int lane, float x, float coefficient) noexcept
{
    stage.hp[lane] = x - (stage.q[lane] * stage.bp[lane] + stage.lp[lane]);
    stage.bp[lane] = coefficient * stage.hp[lane] + stage.bp[lane];
    stage.lp[lane] = coefficient * stage.bp[lane] + stage.lp[lane];
}

Float4 SvFilter::stepStage (Stage& stage, Float4 input, int trackedLanes) noexcept
{
    for (int lane = 0; lane < numLanes; ++lane)
        prepareFreshDamping (stage, lane);

    const auto coefficient = Float4::fill (g);
    pass (stage, input, coefficient);

    for (int lane = 0; lane < numLanes; ++lane)
        if ((trackedLanes & (1 << lane)) != 0)
            stage.limiters[(size_t) lane].track (trackedOutput (stage, lane), g, resonance,
                                                  constants.limiterSmoothing, stage.q[lane]);

    pass (stage, input, coefficient);
    return _mm_load_ps (type == Type::lowpass ? stage.lp : stage.hp);
}

float SvFilter::stepStageLane (Stage& stage, int lane, float input) noexcept
{
    prepareFreshDamping (stage, lane);
    passLane (stage, lane, input, g);
    stage.limiters[(size_t) lane].track (trackedOutput (stage, lane), g, resonance, constants.limiterSmoothing, stage.q[lane]);
    passLane (stage, lane, input, g);
    return trackedOutput (stage, lane);
}

Float4 SvFilter::process (Float4 input, int trackedLanes) noexcept
{
    const auto firstStage = stepStage (stages[0], input, trackedLanes);
    return stepStage (stages[1], firstStage, trackedLanes);
}

float SvFilter::processLane (int lane, float input) noexcept
{
    const auto firstStage = stepStageLane (stages[0], lane, input);
    return stepStageLane (stages[1], lane, firstStage);
}
