/*
 * Keeps the second oscillator's corrections at a note start and at a jump, and sums them for
 * phases before the event. Side 0 belongs to the oscillator itself and side 1 to its partner. For
 * a jump, lastOutput reads the logs, startJump stores the old output and marks both sides pending,
 * and jumpCorrection sums the blocks once they are written. bind must come before any of the sums.
 */
#include "synth/oscillator/SpmLink.h"

#include "synth/oscillator/Oscillator.h"

#include <cassert>

void CorrectionBlock::reset()
{
    for (auto* records : { &steps, &ramps })
        for (auto& instance : *records)
            for (auto& record : instance)
                record.active = false;
}

//==============================================================================
void SpmLink::bind (const Oscillator& firstOscillator, Oscillator& secondOscillator)
{
    first = &firstOscillator;
    second = &secondOscillator;
}

void SpmLink::setRatio (float ratioToUse, float inverseRatioToUse)
{
    ratio = ratioToUse;
    inverseRatio = inverseRatioToUse;
}

void SpmLink::resetTerms()
{
    for (auto& side : sides)
    {
        for (auto& terms : side.terms)
            terms.reset();

        side.block.reset();
        side.log = {};
        side.jumpPending = false;
    }
}

SpmLink::Side& SpmLink::sideOf (const Oscillator& evaluated)
{
    return sides[evaluated.partnerRole ? 1 : 0];
}

void SpmLink::lastOutput (float& value, float& slope) const
{
    assert (second != nullptr);
    value = 0.0f;
    slope = 0.0f;

    for (const auto& side : sides)
    {
        const auto& log = side.log;

        // A side that has not logged since the reset adds nothing, so with neither logged the
        // result is 0 and 0. Values 0.8 and 0.4 with shares 0.75 and 0.25 give 0.7.
        if (log.logged)
        {
            value += log.blendShare * log.value;
            slope += log.blendShare * log.slope;
        }
    }
}

void SpmLink::startJump (float point, float oldValue, float oldSlope, float noiseAmount)
{
    jumpPoint = point;
    jumpOldValue = oldValue;
    jumpOldSlope = oldSlope;
    jumpNoiseAmount = noiseAmount;

    for (auto& side : sides)
    {
        // Drops the previous jump's records, so they cannot be summed with the new ones; the
        // note-start terms stay.
        side.block.reset();
        side.jumpPending = true;
    }
}

float SpmLink::jumpCorrection (float phase, const BandLimitRow& band)
{
    assert (second != nullptr);
    float sum = 0.0f;

    // No weights or mix are applied here, because the block's records already carry their share of
    // the output.
    for (const auto& side : sides)
        for (int i = 0; i < windowInstances; ++i)
            for (int v = 0; v < LockRecord::variantCount; ++v)
                sum += second->eventCorrection (phase, side.block.steps[(size_t) i][(size_t) v],
                                                side.block.ramps[(size_t) i][(size_t) v], band);

    return sum;
}

float SpmLink::sideCorrection (Oscillator& oscillator, const Side& side, float phase, const BandLimitRow& band) const
{
    float sum = 0.0f;

    for (const auto& terms : side.terms)
    {
        if (! terms.isPrepared())
            continue;

        for (int v = 0; v < terms.variants; ++v)
            sum += terms.weights[(size_t) v]
                 * oscillator.eventCorrection (phase, terms.steps[(size_t) v], terms.ramps[(size_t) v], band);
    }

    return sum;
}

float SpmLink::startCorrection (float phase, const BandLimitRow& band, bool partnerSounded, float partnerMix)
{
    assert (second != nullptr);
    const auto own = sideCorrection (*second, sides[0], phase, band);

    if (! partnerSounded)
        return own;

    // The partner is dereferenced only here, so it must exist whenever partnerSounded is true.
    const auto partner = sideCorrection (*second->partner, sides[1], phase, band);
    // A full mix returns the partner's sum untouched by rounding; own 0.2 and partner 0.6 at mix
    // 0.25 give 0.3.
    return partnerMix == 1.0f ? partner : own + (partner - own) * partnerMix;
}
