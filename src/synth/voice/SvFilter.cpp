/*
 * Runs two state-variable filter stages in series on four lanes, as lowpass or highpass. In each
 * step a stage passes the same input through its integrators twice; between the passes its
 * ResonanceLimiter follows the peaks of the stage output and turns them into the damping for the
 * second pass. That damping is kept in the stage and reused until the smoothed limiter value or
 * the resonance moves. The vector and the single-lane paths work on the same per-lane state, so a
 * change to the arithmetic of one has to be made in the other. setCutoff supplies the coefficient
 * and resonance that the steps read.
 */
#include "synth/voice/SvFilter.h"

#include "params/LookupTables.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float limiterThreshold = 0.9f;
    constexpr float limiterSlope = 9.0f;
    constexpr float limiterBase = 0.985f;
    constexpr float limiterSpan = 0.015f;
    constexpr float noDamping = 2.0f;
    constexpr float cutoffScale = 0.125f;

    // A polarity of -1 matches neither half-cycle, so the first tracked sample after a reset
    // always starts a new half.
    constexpr float fresh = -1.0f;
    constexpr float positiveHalf = 0.0f;
    constexpr float negativeHalf = 1.0f;

    float limiterTarget (float peak) noexcept
    {
        // The clipper's argument falls as the peak rises: 8.1 at peak 0, 0 at peak 0.9 and
        // negative above.
        return limiterBase + limiterSpan * softClip ((limiterThreshold - peak) * limiterSlope);
    }

    __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
    {
        // Works bit by bit, so each mask lane must be all ones (takes a) or all zeros (takes b).
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }

    /** Per lane set (bit per lane), all bits set in the lanes it holds. */
    struct LaneMasks
    {
        // The alignment is required by the aligned load in laneMask.
        alignas (16) int bits[16][ResonanceLimiter::numLanes];
    };

    constexpr LaneMasks makeLaneMasks() noexcept
    {
        LaneMasks masks {};

        // Bit n of the index stands for lane n: m = 5 sets lanes 0 and 2.
        for (int m = 0; m < 16; ++m)
            for (int lane = 0; lane < ResonanceLimiter::numLanes; ++lane)
                masks.bits[m][lane] = (m & (1 << lane)) != 0 ? -1 : 0;

        return masks;
    }

    constexpr LaneMasks laneMasks = makeLaneMasks();

    /** All bits set in the lanes whose bit is set in lanes (0..15). */
    __m128 laneMask (int lanes) noexcept
    {
        return _mm_load_ps (reinterpret_cast<const float*> (laneMasks.bits[lanes & 15]));
    }

    // Scalar std::max (a, b) is b only when a < b; _mm_max_ps (b, a) matches it lane by lane.
    __m128 maxOf (__m128 a, __m128 b) noexcept
    {
        return _mm_max_ps (b, a);
    }

    /** One Chamberlin pass: hp = x - (q bp + lp); bp += g hp; lp += g bp. */
    void pass (__m128 x, __m128 q, __m128 g, __m128& hp, __m128& bp, __m128& lp) noexcept
    {
        // The order matters: bp takes the hp just computed and lp the bp just computed. Only bp
        // and lp carry over to the next pass.
        hp = _mm_sub_ps (x, _mm_add_ps (_mm_mul_ps (q, bp), lp));
        bp = _mm_add_ps (_mm_mul_ps (g, hp), bp);
        lp = _mm_add_ps (_mm_mul_ps (g, bp), lp);
    }

    // Keeps the order of operations of pass, for a lane stepped on its own.
    void passLane (float x, float q, float g, float& hp, float& bp, float& lp) noexcept
    {
        hp = x - (q * bp + lp);
        bp = g * hp + bp;
        lp = g * bp + lp;
    }
}

//==============================================================================
void ResonanceLimiter::reset() noexcept
{
    // Target and smoothed value start equal and match peak 0, so nothing is smoothed until a peak
    // moves.
    const auto startTarget = limiterTarget (0.0f);

    for (int lane = 0; lane < numLanes; ++lane)
    {
        peak[lane] = lastPeak[lane] = 0.0f;
        // Below any magnitude, so the first sample's magnitude becomes the peak even though this
        // value moves into the previous half.
        halfPeak[lane] = previousHalfPeak[lane] = -1.0f;
        polarity[lane] = fresh;
        // Differs from any resonance of 0 or more, so the first tracked sample recomputes the
        // damping.
        lastResonance[lane] = -1.0f;
        target[lane] = smoothed[lane] = startTarget;
    }

    freshLanes = allLanes;
}

// A reset leaves the old damping in the stage, so lanes not yet tracked since then get theirs from
// the resonance here, before the first pass. They stay fresh, and are recomputed in each step,
// until they are tracked.
Float4 ResonanceLimiter::freshDamping (Float4 q, float r) const noexcept
{
    if (freshLanes == 0)
        return q;

    const auto isFresh = _mm_cmpeq_ps (_mm_load_ps (polarity), _mm_set1_ps (fresh));
    const auto damping = _mm_sub_ps (_mm_set1_ps (noDamping), _mm_mul_ps (_mm_set1_ps (noDamping - r), _mm_load_ps (smoothed)));
    return select (isFresh, damping, q.v);
}

float ResonanceLimiter::freshDampingLane (int lane, float q, float r) const noexcept
{
    return polarity[lane] == fresh ? noDamping - (noDamping - r) * smoothed[lane] : q;
}

// Inlined into each stage step, which otherwise calls it four times per frame.
template <bool everyLane>
[[gnu::always_inline]] inline Float4 ResonanceLimiter::trackLanes (Float4 a, Float4 q, int trackedLanes, float r, float smoothing) noexcept
{
    // Lanes outside this mask keep their limiter fields and get their q back; everyLane may be
    // true only when all lanes are tracked, because the stores then skip that selection.
    const auto tracked = laneMask (trackedLanes);
    freshLanes &= ~trackedLanes;
    // Zero of either sign counts as the positive half.
    const auto positive = _mm_cmpge_ps (a.v, _mm_setzero_ps());
    // Clearing the sign bit gives the absolute value.
    const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v);
    static_assert (positiveHalf == 0.0f);
    // Masking can only produce 0 for the positive lanes, which is why positiveHalf has to be 0.
    const auto newPolarity = _mm_andnot_ps (positive, _mm_set1_ps (negativeHalf));

    // A new half-cycle starts its running peak afresh (the magnitude is never below 0,
    // so the larger of it and 0 is the magnitude); the one before keeps the last peak.
    const auto newHalf = _mm_cmpneq_ps (_mm_load_ps (polarity), newPolarity);
    const auto lastHalf = _mm_load_ps (halfPeak);
    const auto half = maxOf (_mm_andnot_ps (newHalf, lastHalf), magnitude);
    const auto previousHalf = select (newHalf, lastHalf, _mm_load_ps (previousHalfPeak));
    // The peak covers the current and the previous half-cycle. After a half that reached 0.8, a
    // new one starting at 0.1 leaves it at 0.8; it can drop only when the next half begins.
    const auto pk = maxOf (previousHalf, half);

    // With every lane tracked the untracked lanes need not be kept.
    const auto keep = [tracked] (float* field, __m128 value)
    {
        _mm_store_ps (field, everyLane ? value : select (tracked, value, _mm_load_ps (field)));
    };
    keep (halfPeak, half);
    keep (previousHalfPeak, previousHalf);
    // Must be stored before updateTargets, which reads the peaks from the field.
    keep (peak, pk);
    keep (polarity, newPolarity);

    const auto changed = _mm_cmpneq_ps (pk, _mm_load_ps (lastPeak));

    if (const auto changedLanes = _mm_movemask_ps (_mm_and_ps (changed, tracked)); changedLanes != 0)
        updateTargets (changedLanes);

    // Loaded only now because updateTargets may just have rewritten it.
    const auto t = _mm_load_ps (target);
    auto s = _mm_load_ps (smoothed);
    const auto smoothing4 = _mm_set1_ps (smoothing);
    const auto smoothes = _mm_cmpneq_ps (s, t);
    // Moves part of the way to the target: with smoothing 0.9, a value of 1.0 and a target of 0.98
    // give 0.998. Lanes already at the target are left exactly as they are.
    s = select (smoothes, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.0f - smoothing), t), _mm_mul_ps (smoothing4, s)), s);

    const auto r4 = _mm_set1_ps (r);
    // The damping depends only on the smoothed value and r, so a lane needs a new one only when
    // either moved.
    const auto updates = _mm_and_ps (tracked, _mm_or_ps (smoothes, _mm_cmpneq_ps (r4, _mm_load_ps (lastResonance))));
    // A smoothed value of 1 gives r itself and smaller values give more damping: r = 0.5 and 0.98
    // give 2 - 1.5 * 0.98 = 0.53.
    const auto damping = _mm_sub_ps (_mm_set1_ps (noDamping), _mm_mul_ps (_mm_set1_ps (noDamping - r), s));

    keep (smoothed, s);

    // Mostly nothing moves: the damping then does not wait for the tracking.
    if (_mm_movemask_ps (updates) == 0)
        return q;

    _mm_store_ps (lastResonance, select (updates, r4, _mm_load_ps (lastResonance)));
    return select (updates, damping, q.v);
}

// The stage steps inline it; other callers reach it through track.
template Float4 ResonanceLimiter::trackLanes<true> (Float4, Float4, int, float, float) noexcept;
template Float4 ResonanceLimiter::trackLanes<false> (Float4, Float4, int, float, float) noexcept;

// The single-lane counterpart of trackLanes: it updates the half-cycle peaks, then the target,
// then the smoothed value, and returns either a new damping or q unchanged.
float ResonanceLimiter::trackLane (int lane, float a, float q, float r, float smoothing) noexcept
{
    freshLanes &= ~(1 << lane);

    const auto newPolarity = a >= 0.0f ? positiveHalf : negativeHalf;
    const auto magnitude = std::fabs (a);

    if (polarity[lane] != newPolarity)
    {
        // The finished half's peak has to be saved before the new half overwrites it.
        previousHalfPeak[lane] = halfPeak[lane];
        halfPeak[lane] = magnitude;
        polarity[lane] = newPolarity;
    }
    else
    {
        halfPeak[lane] = std::max (halfPeak[lane], magnitude);
    }

    peak[lane] = std::max (previousHalfPeak[lane], halfPeak[lane]);

    if (peak[lane] != lastPeak[lane])
        updateTargets (1 << lane);

    if (smoothed[lane] != target[lane])
    {
        smoothed[lane] = (1.0f - smoothing) * target[lane] + smoothing * smoothed[lane];
        // This damping already includes r, so the resonance is noted here too and does not trigger
        // another update.
        lastResonance[lane] = r;
        return noDamping - (noDamping - r) * smoothed[lane];
    }

    // Reached only once the smoothed value has settled, when a changed resonance alone calls for a
    // new damping.
    if (r != lastResonance[lane])
    {
        lastResonance[lane] = r;
        return noDamping - (noDamping - r) * smoothed[lane];
    }

    return q;
}

void ResonanceLimiter::updateTargets (int changedLanes) noexcept
{
    // Only when a lane's peak moved.
    for (int lane = 0; lane < numLanes; ++lane)
    {
        if ((changedLanes & (1 << lane)) == 0)
            continue;

        target[lane] = limiterTarget (peak[lane]);
        // Recorded together with the target, so an unchanged peak skips the clipper next time.
        lastPeak[lane] = peak[lane];
    }
}

ResonanceLimiter::Lane ResonanceLimiter::getLane (int lane) const noexcept
{
    return { target[lane], smoothed[lane], (freshLanes & (1 << lane)) != 0 };
}

//==============================================================================
SvFilter::SvFilter (Type filterType, const FilterConstants& filterConstants) noexcept
    : type (filterType), constants (filterConstants)
{
    reset();
}

void SvFilter::setCutoff (float cutoff, float newResonance) noexcept
{
    // Stored before the early return, so a new resonance takes effect even when the cutoff stays
    // the same.
    resonance = newResonance;

    if (cutoff == lastCutoff)
        return;

    // Limits the move per call to a ratio of the last cutoff. If the ratios were 0.5 and 2, going
    // from 100 to 1000 would take calls giving 200, 400, 800 and 1000.
    if (lastCutoff > 0.0f)
        cutoff = std::clamp (cutoff, lastCutoff * constants.cutoffStep, lastCutoff * constants.cutoffStepInverse);

    g = 2.0f * sinTurn (cutoffScale * cutoff);
    // Keeps the limited value, not the request, so the next call continues from where the filter
    // really is.
    lastCutoff = cutoff;
}

void SvFilter::reset() noexcept
{
    // The damping is left alone: the first step after a reset sets it from the resonance.
    for (auto& stage : stages)
    {
        std::fill (std::begin (stage.lp), std::end (stage.lp), 0.0f);
        std::fill (std::begin (stage.bp), std::end (stage.bp), 0.0f);
        stage.limiter.reset();
    }

    lastCutoff = noCutoff;
}

template <int count, SvFilter::Type filterType>
void SvFilter::stepStage (Stage& stage, Float4* inputs, int trackedLanes) noexcept
{
    // The lanes stay in locals from one input to the next.
    const auto coefficient = _mm_set1_ps (g);
    const auto smoothing = constants.limiterSmoothing;
    auto q = _mm_load_ps (stage.q);
    auto bp = _mm_load_ps (stage.bp);
    auto lp = _mm_load_ps (stage.lp);

    for (int i = 0; i < count; ++i)
    {
        const auto input = inputs[i].v;
        __m128 hp;
        // Needed for each input: a lane tracked on the first input is no longer fresh on the
        // second, while an untracked one still is.
        q = stage.limiter.freshDamping (q, resonance).v;

        pass (input, q, coefficient, hp, bp, lp);

        // With no lane tracked the filter still runs, but lanes that are not fresh keep their
        // damping, even if the resonance has changed.
        if (trackedLanes != 0)
            q = stage.limiter.track (filterType == Type::lowpass ? lp : hp, q, trackedLanes, resonance, smoothing).v;

        pass (input, q, coefficient, hp, bp, lp);
        // The output replaces the input, so the next stage reads it from the same array.
        inputs[i] = filterType == Type::lowpass ? lp : hp;
    }

    // All four lanes are written back: trackedLanes limits the limiter, not the filtering.
    _mm_store_ps (stage.q, q);
    _mm_store_ps (stage.bp, bp);
    _mm_store_ps (stage.lp, lp);
}

// Steps one lane and leaves the filter state of the others alone; unlike stepStage it always
// tracks.
float SvFilter::stepStageLane (Stage& stage, int lane, float input) noexcept
{
    auto q = stage.limiter.freshDampingLane (lane, stage.q[lane], resonance);
    auto bp = stage.bp[lane];
    auto lp = stage.lp[lane];
    float hp;

    passLane (input, q, g, hp, bp, lp);
    q = stage.limiter.trackLane (lane, type == Type::lowpass ? lp : hp, q, resonance, constants.limiterSmoothing);
    passLane (input, q, g, hp, bp, lp);

    stage.q[lane] = q;
    stage.bp[lane] = bp;
    stage.lp[lane] = lp;
    return type == Type::lowpass ? lp : hp;
}

template <int count>
void SvFilter::stepStages (Float4* inputs, int trackedLanes) noexcept
{
    if (type == Type::lowpass)
    {
        // The first stage may finish all inputs before the second starts, since nothing feeds back
        // from the second to the first.
        stepStage<count, Type::lowpass> (stages[0], inputs, trackedLanes);
        stepStage<count, Type::lowpass> (stages[1], inputs, trackedLanes);
    }
    else
    {
        stepStage<count, Type::highpass> (stages[0], inputs, trackedLanes);
        stepStage<count, Type::highpass> (stages[1], inputs, trackedLanes);
    }
}

Float4 SvFilter::process (Float4 input, int trackedLanes) noexcept
{
    stepStages<1> (&input, trackedLanes);
    return input;
}

// Gives what two process calls in a row would give with the same settings, but loads and stores
// each stage's state once.
void SvFilter::processPair (Float4& first, Float4& second, int trackedLanes) noexcept
{
    Float4 inputs[] = { first, second };
    stepStages<2> (inputs, trackedLanes);
    first = inputs[0];
    second = inputs[1];
}

float SvFilter::processLane (int lane, float input) noexcept
{
    // The second stage filters the first one's output, as in stepStages.
    const auto firstStage = stepStageLane (stages[0], lane, input);
    return stepStageLane (stages[1], lane, firstStage);
}
