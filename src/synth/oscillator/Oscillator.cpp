/*
 * Fits an oscillator's symmetry to what the current band-limit row allows and, where the target
 * lies too close to 0 or 1, blends the oscillator with a partner that stands at that end. Once per
 * frame updateSymmetry compares target, row and spacings with the last frame's; a change goes
 * through applySymmetryLimit to setLimitedSymmetry, which jumps or starts glides, while an
 * unchanged band only moves running glides on. The standing corrections are then rewritten and
 * commitSymmetry stores the values the next frame glides from. Oscillator and partner trade window
 * states and lock records whenever their parts in the blend turn over, so these have to move
 * together with the mix.
 */
#include "synth/oscillator/Oscillator.h"

#include "params/LookupTables.h"
#include "synth/oscillator/ResidualTableContents.h"
#include "synth/oscillator/WaveShape.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace
{
    constexpr float halfCycle = 0.5f;

    int classOf (float s)
    {
        if (s == 0.0f)
            return Oscillator::atZero;

        return s == 1.0f ? Oscillator::atOne : Oscillator::inside;
    }

    bool isEnd (float s)
    {
        return s == 0.0f || s == 1.0f;
    }

    // The end of the cycle a target symmetry lies nearer to.
    float endNearest (float t)
    {
        // The exact middle, 0.5, goes to 0.
        return t <= halfCycle ? 0.0f : 1.0f;
    }

    /** One glide step from a value toward a target; the step becomes unset on arrival. */
    float moveToward (float from, float target, float& step)
    {
        // With step 0.1 and target 0.5, 0.2 moves to 0.3, while 0.45 would reach 0.55 and so lands
        // on 0.5 itself. Returning the target exactly is what lets callers compare with ==
        // afterwards. Equal values take the else branch and arrive at once.
        if (from < target)
        {
            const auto v = from + step;

            if (v < target)
                return v;
        }
        else
        {
            const auto v = from - step;

            if (v > target)
                return v;
        }

        step = Oscillator::unset;
        return target;
    }

    // Only the request is copied; the windows' edges and glides stay with their own state.
    void copyRequestedWindow (const GlideState& from, GlideState& to)
    {
        to.requestedStart = from.requestedStart;
        to.requestedEnd = from.requestedEnd;
    }
}

Oscillator::Oscillator (const OscillatorTiming& timingToUse, bool withPartner)
    : windowState (std::make_unique<GlideState>()),
      timing (timingToUse)
{
    fillResidualTables();

    // These pointers must be set before resetShape, which resets the records through them. Later
    // swaps exchange the pointers and leave the stored records in place.
    for (size_t i = 0; i < lockRecords.size(); ++i)
        lockRecords[i] = &lockRecordStore[i];

    resetShape (WaveShape::pulse);

    if (withPartner)
    {
        // Built without a partner of its own, which ends the recursion after one level.
        partner = std::make_unique<Oscillator> (timing, false);
        partner->partnerRole = true;
    }
}

Oscillator::~Oscillator() = default;

void Oscillator::setRole (bool isFirstOscillator, Oscillator* secondOscillatorToUse)
{
    firstOscillator = isFirstOscillator;
    secondOscillator = secondOscillatorToUse;

    if (partner != nullptr)
        partner->setRole (isFirstOscillator, secondOscillatorToUse);
}

//==============================================================================
void Oscillator::resetShape (int newShape)
{
    largestAppliedAmplitude = -1.0f;
    shape = newShape;
    updateSlopes();
    // A step counts as running while it is below unset, so this stops both glides.
    mixStep = symmetryStep = mixStart = symmetryStart = unset;
    // An unset last target differs from any target in 0 to 1, so the next updateSymmetry takes the
    // changed-target branch.
    lastHeldLevel = lastTargetSymmetry = unset;
    lastRow = -1;
    crossfadeCount = 0;

    // The references may point into the partner's records after role changes; a new
    // note starts with all of them reset.
    for (auto& record : lockRecordStore)
        record.reset();

    for (auto* record : lockRecords)
        record->reset();

    lockIndices.fill (-1);
    windowState->reset();
}

void Oscillator::setShape (int newShape)
{
    shape = newShape;
    updateSlopes();
}

void Oscillator::setPolarity (int newPolarity)
{
    // Zero counts as positive.
    polarity = newPolarity < 0 ? -1 : 1;
    polarityFactor = static_cast<float> (polarity);
}

void Oscillator::setSymmetry (float s)
{
    if (s == symmetry)
        return;

    // symmetryClass is left alone here; setSymmetryAndClass is the call that keeps the two in
    // step.
    symmetry = s;
    oneMinusSymmetry = 1.0f - s;
    updateSlopes();
}

void Oscillator::applyTargetSymmetry()
{
    setSymmetry (targetSymmetry);
}

void Oscillator::setSpacings (float stepSpacingToUse, float rampSpacingToUse)
{
    stepSpacing = stepSpacingToUse;
    rampSpacing = rampSpacingToUse;
    // For a step spacing of 0.02 and a ramp spacing of 0.03 the widths are 0.03 (wide), 0.03 (ramp
    // side), 0.02 (step side) and 0.015 (half wide).
    wideSpacing = std::max (stepSpacing, rampSpacing);
    rampSideSpacing = std::max (stepSpacing * 0.5f, rampSpacing);
    stepSideSpacing = std::max (rampSpacing * 0.5f, stepSpacing);
    halfWideSpacing = wideSpacing * 0.5f;

    // The partner sounds in the same band: its window edges keep the same distances.
    if (partner != nullptr)
        partner->setSpacings (stepSpacingToUse, rampSpacingToUse);
}

void Oscillator::stopGlides()
{
    // Mix and symmetry stay at the values they have reached, and a running crossfade goes on with
    // its present mix.
    mixStep = symmetryStep = unset;

    if (partner != nullptr)
        partner->mixStep = partner->symmetryStep = unset;
}

void Oscillator::updateSlopes()
{
    // The factors depend on both shape and symmetry, so a change of either has to come through
    // here. A factor the shape does not use keeps its old value.
    if (shape == WaveShape::triSaw)
        riseFactor = WaveShape::riseFactorFor (symmetry);

    if (shape != WaveShape::pulse)
        fallFactor = WaveShape::fallFactorFor (symmetry);
}

void Oscillator::setSymmetryAndClass (float s)
{
    setSymmetry (s);
    symmetryClass = classOf (s);
}

//==============================================================================
float Oscillator::naiveValueAt (float phase, float otherSymmetry) const
{
    return WaveShape::valueAt (shape, phase, otherSymmetry, polarityFactor);
}

float Oscillator::slopeAt (float phase, float otherSymmetry, float rise, float fall) const
{
    return WaveShape::slope (shape, phase, otherSymmetry, rise, fall, polarityFactor);
}

float Oscillator::heldOrNaiveValue (float phase, bool windowCheck) const
{
    // Empty means equal edges, so a window whose two edges are both still unset gives the held
    // level as well.
    if (windowCheck && windowState->isWindowAEmpty())
        return heldLevel;

    return naiveValue (phase);
}

float Oscillator::sineValue (float phase) const
{
    float v;

    // At the ends some shapes have no fundamental left: a pulse becomes a constant -1 or 1, and a
    // shape other than pulse and TriSaw a constant 1 at symmetry 1. A TriSaw at 1 keeps its sine,
    // half a cycle later. Polarity is applied last and flips the constants too.
    if (shape == WaveShape::pulse && symmetryClass != inside)
        v = symmetryClass == atZero ? -1.0f : 1.0f;
    else if (shape != WaveShape::triSaw && shape != WaveShape::pulse && symmetryClass == atOne)
        v = 1.0f;
    else if (shape == WaveShape::triSaw && symmetryClass == atOne)
        v = sinTurn (phase + halfCycle);
    else
        v = sinTurn (phase);

    return polarityFactor < 0.0f ? -v : v;
}

//==============================================================================
bool Oscillator::updateSymmetry (int newRow)
{
    row = newRow;
    glidesRunning = mixStep < unset || symmetryStep < unset;
    // Any difference in row or spacing counts as a new band, because the allowed symmetry range
    // follows the spacings.
    const bool sameBand = row == lastRow && rampSpacing == lastRampSpacing && stepSpacing == lastStepSpacing;

    if (targetSymmetry == lastTargetSymmetry)
    {
        if (sameBand && ! glidesRunning)
        {
            applyAtOnce = false;
            return false;
        }

        if (sameBand)
            stepCrossfade();
        else
            applySymmetryLimit();
    }
    else
    {
        // The symmetry jumps to the target first; symmetryStart still holds last frame's value,
        // from which the glides set up below begin.
        setSymmetryAndClass (targetSymmetry);
        applySymmetryLimit();
        // Stored only after the limit was applied: the code below applySymmetryLimit reads the
        // class of the previous target to tell which of the two oscillators stands at an end.
        classAtTargetChange = symmetryClass;
    }

    applyAtOnce = false;
    writeStandingSet();
    return commitSymmetry();
}

float Oscillator::symmetryLimit() const
{
    if (shape == WaveShape::pulse)
        return stepSpacing;

    return shape == WaveShape::triSaw ? rampSpacing : rampSideSpacing;
}

void Oscillator::applySymmetryLimit()
{
    // Without a crossfade or glide the symmetry already equals the target, so an allowed target
    // needs no further work.
    const bool idle = crossfadeCount == 0 && ! glidesRunning;

    if (symmetryClass != inside)
    {
        if (idle)
            return;

        inRange = true;
        setLimitedSymmetry (symmetry);
        return;
    }

    const auto w = symmetryLimit();
    const auto t = targetSymmetry;

    if (t >= w && 1.0f - t >= w)
    {
        if (idle)
            return;

        inRange = true;
        setLimitedSymmetry (t);
        return;
    }

    inRange = false;
    // With w = 0.04, a target of 0.01 is held at 0.04 and one of 0.99 at 0.96.
    setLimitedSymmetry (w > t ? w : 1.0f - w);
}

void Oscillator::setLimitedSymmetry (float x)
{
    const auto t = targetSymmetry;

    // The partner's share: 0 at the allowed symmetry x, rising to 1 as t reaches the end.
    const auto distance = [t] (float y) { return t <= halfCycle ? y : 1.0f - y; };
    const auto dx = distance (x);
    // For t = 0.01 and x = 0.04, k is 1 - 0.01 / 0.04 = 0.75; the weighted mean of the symmetries,
    // 0.25 * 0.04 + 0.75 * 0, is then t again. When x is itself an end, dx is 0 and k is 1; when x
    // equals t, k is 0.
    const auto k = dx > 0.0f ? 1.0f - distance (t) / dx : 1.0f;

    if (applyAtOnce)
        setLimitedSymmetryAtOnce (x, t, k);
    else if (lastRow < 0 && x != t)
        startCrossfadeAtOnce (x, t, k);
    else
        setLimitedSymmetryByGlides (x, t, k);
}

void Oscillator::startCrossfadeAtOnce (float x, float t, float k)
{
    partnerSymmetry = endNearest (t);
    crossfadeMix = k;
    setSymmetryAndClass (x);
    startPartner (partnerSymmetry, false, false);
    // Comes after startPartner, which resets the partner's window state on this path.
    copyRequestedWindow (*windowState, *partner->windowState);
    crossfadeCount = 1;
}

void Oscillator::setLimitedSymmetryAtOnce (float x, float t, float k)
{
    rolesSwapped = false;
    inRange = false;

    if (x == t)
    {
        // After an inside target the partner of a running crossfade stands at an end; after an end
        // target it holds the inside symmetry. If that is the kind of symmetry now wanted, its
        // window state and lock records pass to the oscillator, whose own symmetry is already the
        // target.
        const bool partnerHoldsTarget = crossfadeCount > 0
                                         && (isEnd (x) ? classAtTargetChange == inside : classAtTargetChange != inside);

        if (partnerHoldsTarget)
        {
            exchangeRoles();
            exchangeLockRecords();
        }
        else
        {
            crossfadeMix = 0.0f;
        }

        crossfadeCount = 0;
        return;
    }

    if (crossfadeCount == 0)
    {
        startCrossfadeAtOnce (x, t, k);
        return;
    }

    // The oscillator moves to x and its partner to the end; the mix is the partner's share
    // either way, so the output is the blend the target asks for.
    crossfadeMix = k;
    bool exchanged = false;

    if (classAtTargetChange == inside)
    {
        partnerSymmetry = endNearest (t);
    }
    else
    {
        // The order matters: symmetryStart still names the end the oscillator stood at and is
        // overwritten below, and partner->symmetry must be read before startPartner replaces it.
        partnerSymmetry = endNearest (symmetryStart);
        mixStart = 1.0f - mixStart;
        exchangeRoles();
        exchanged = true;
        symmetryStart = partner->symmetry;
    }

    setSymmetryAndClass (x);
    startPartner (partnerSymmetry, true, exchanged);
    copyRequestedWindow (*windowState, *partner->windowState);
}

void Oscillator::setLimitedSymmetryByGlides (float x, float t, float k)
{
    bool exchanged = false;
    bool mixTowardZero = false;

    if (isEnd (x))
    {
        // The oscillator already took the end; the partner takes over its old symmetry
        // and fades out.
        partnerSymmetry = symmetryStart;
        // If the partner at the end had a share of 0.75, the oscillator now has that end and the
        // partner, at the old symmetry, goes on with 0.25.
        mixStart = 1.0f - mixStart;
        exchangeRoles();
        exchanged = true;
        symmetryStep = unset;
        mixTowardZero = true;
        mixTarget = 0.0f;
    }
    else if (x == t)
    {
        // The target is allowed by itself, so the partner stays where it is and fades out while
        // the oscillator glides to the target.
        partnerSymmetry = partner->symmetry;
        mixTowardZero = true;
        mixTarget = 0.0f;
        symmetryTarget = x;
        symmetryStep = glideStep (symmetryStart, x);
    }
    else
    {
        if (crossfadeCount > 0 && classAtTargetChange == inside)
        {
            partnerSymmetry = endNearest (t);
        }
        else if (crossfadeCount > 0)
        {
            partnerSymmetry = endNearest (symmetryStart);
            crossfadeMix = 1.0f - crossfadeMix;
            mixStart = 1.0f - mixStart;
            exchangeRoles();
            exchanged = true;
            symmetryStart = partner->symmetry;
        }
        else if (classAtTargetChange == inside)
        {
            // Nothing but the oscillator sounded, so the partner enters with no share.
            mixStart = 0.0f;
            partnerSymmetry = endNearest (t);
        }
        else
        {
            // The oscillator alone sounded at an end. The partner takes over that end with the
            // full share, and the oscillator waits at x unheard until the mix falls, for example
            // from 1 to 0.75.
            symmetryStart = x;
            mixStart = 1.0f;
            partnerSymmetry = classAtTargetChange == atZero ? 0.0f : 1.0f;
        }

        mixTarget = k;
        symmetryTarget = x;
        symmetryStep = glideStep (symmetryStart, x);
    }

    mixStep = glideStep (mixStart, mixTarget);
    crossfadeMix = moveToward (mixStart, mixTarget, mixStep);

    if (! isEnd (x))
        setSymmetryAndClass (moveToward (symmetryStart, symmetryTarget, symmetryStep));

    if (mixTowardZero && mixStep == unset)
    {
        // The fade ended with its first step, so startPartner, which otherwise exchanges the lock
        // records, is not reached; they still have to follow the window states exchanged above.
        if (exchanged)
            exchangeLockRecords();

        crossfadeCount = 0;
        return;
    }

    // crossfadeCount is read before it is raised below, so a newly joining partner starts with
    // fresh records and a running one keeps its own.
    startPartner (partnerSymmetry, crossfadeCount > 0, exchanged);
    copyRequestedWindow (*windowState, *partner->windowState);

    if (crossfadeCount == 0)
        crossfadeCount = 1;
}

float Oscillator::glideStep (float from, float to) const
{
    // A fixed share of the distance, but no less than the minimum step, so that short glides also
    // arrive.
    return std::max (std::fabs (to - from) * timing.windowGlideRate, timing.windowGlideStep);
}

void Oscillator::startPartner (float p, bool keepRecords, bool swapLocks)
{
    assert (partner != nullptr);
    auto& q = *partner;

    q.shape = shape;
    q.symmetry = p;
    q.oneMinusSymmetry = 1.0f - p;
    // Needs the shape and symmetry set above, just as writeStandingSet below needs the partner's
    // wave complete.
    q.updateSlopes();
    q.polarity = polarity;
    q.polarityFactor = polarityFactor;
    q.heldLevel = heldLevel;
    q.symmetryClass = classOf (p);
    q.writeStandingSet();

    if (swapLocks)
        exchangeLockRecords();

    if (keepRecords)
        return;

    if (! firstOscillator)
    {
        q.lockIndices.fill (-1);

        for (auto* record : q.lockRecords)
            record->reset();
    }

    q.windowState->reset();
    q.lastRow = row;
}

void Oscillator::exchangeRoles()
{
    std::swap (windowState, partner->windowState);
    // The states have changed hands, so this frame's request is brought back from the partner's
    // state, which was the oscillator's own until now.
    copyRequestedWindow (*partner->windowState, *windowState);
    rolesSwapped = true;
}

void Oscillator::exchangeLockRecords()
{
    if (! firstOscillator)
    {
        swapLockRecordsWithPartner();
        return;
    }

    // The second oscillator keeps one lock record per window of the first oscillator and
    // of its partner; when those two exchange roles, so do the records.
    if (secondOscillator == nullptr)
        return;

    secondOscillator->swapLockRecordPairs();

    if (secondOscillator->partner != nullptr)
        secondOscillator->partner->swapLockRecordPairs();
}

void Oscillator::swapLockRecordPairs()
{
    // Records 0 and 1 trade places with 2 and 3 as pairs; a second call restores the order.
    std::swap (lockRecords[0], lockRecords[2]);
    std::swap (lockRecords[1], lockRecords[3]);
}

void Oscillator::swapLockRecordsWithPartner()
{
    if (partner == nullptr)
        return;

    std::swap (lockIndices, partner->lockIndices);
    // Afterwards each oscillator may point into the other's record store.
    std::swap (lockRecords, partner->lockRecords);
}

void Oscillator::stepCrossfade()
{
    if (mixStep < unset)
        crossfadeMix = moveToward (mixStart, mixTarget, mixStep);

    if (symmetryStep < unset)
        setSymmetry (moveToward (symmetryStart, symmetryTarget, symmetryStep));

    // Only a target within the limits ends the crossfade; outside them the partner is still
    // needed. The test for exactly 0 works because moveToward returns the target itself on
    // arrival.
    if (mixStep == unset && inRange && crossfadeCount > 0 && crossfadeMix == 0.0f)
        crossfadeCount = 0;
}

bool Oscillator::commitSymmetry()
{
    lastRampSpacing = rampSpacing;
    lastRow = row;
    lastStepSpacing = stepSpacing;
    symmetryStart = symmetry;
    lastTargetSymmetry = targetSymmetry;

    if (crossfadeCount > 0)
    {
        mixStart = crossfadeMix;
        partner->symmetryStart = partner->symmetry;
    }
    else
    {
        // With no crossfade the partner has no share, so the next one fades in from 0.
        mixStart = 0.0f;
    }

    return true;
}
