/*
 * Produces one envelope level per advance call from a stage machine in which a finished stage
 * hands over within the same sample. noteOn must come first, as it clears the segments and fixes
 * the shape, repeat and clamp choices for the note; noteOff moves to release from whatever level
 * was last output. Each segment keeps a progress from 0 to 1 while its time is read again every
 * sample, so modulation and tempo changes act in mid-segment. Ramp levels can then be held in
 * steps by LFO phase before they become the output.
 */
#include "synth/modulation/Envelope.h"

#include "params/LookupTables.h"
#include "params/SyncTables.h"
#include "synth/modulation/VoiceLfo.h"

namespace
{
    constexpr float infiniteTimeThreshold = 0.996f;   // raw unsynced time value that never ends
    constexpr float unsetInitialLevel = -0.5f;        // below this the next Attack reads the Initial level
    constexpr float unsetReleaseStart = 2.5f;
    constexpr float releaseStartCaptured = 2.0f;      // at or below this the release start is set
    constexpr int maxStagePasses = 2;                 // a repeat runs the stage machine once more

    // The largest float below 2^32 converts; from 2^32 on the length saturates, so an
    // absurd tempo gives the longest segment instead of undefined behaviour.
    constexpr float segmentLengthLimit = 4294967296.0f;

    // Rounds to the nearest sample: 100.6 samples give 101, and anything under half a sample gives
    // 0, which the callers treat as a stage to skip.
    uint32_t segmentLength (float seconds, float sampleRate)
    {
        const auto samples = seconds * sampleRate + 0.5f;

        if (! (samples >= 0.0f))   // negative, or NaN from 0 beats of an infinite beat
            return 0;

        if (samples >= segmentLengthLimit)
            return UINT32_MAX;

        return static_cast<uint32_t> (samples);
    }
}

Envelope::Envelope (const ModulationTiming& timingToUse, const EnvelopeInputs& inputsToUse)
    : inputs (inputsToUse), timing (timingToUse)
{
}

void Envelope::noteOn()
{
    stage = EnvelopeStage::delay;
    ended = false;
    exponential = inputs.shape->choice == 0;
    repeat = inputs.repeat->choice == 1;
    clampMode = inputs.clampMode->choice > 0;

    for (auto& segment : segments)
        segment = Segment {};

    // Lies below unsetInitialLevel, so the first attack sample reads the Initial level.
    initialLevel = -1.0f;
    releaseStart = unsetReleaseStart;
    anyStepHold = false;

    for (auto& group : stepHolds)
    {
        // No step index from phase 0 upwards equals -1, so the first ramp sample captures a level
        // to hold.
        group.lastIndices.fill (-1);

        for (const auto* hold : group.holds)
            anyStepHold = anyStepHold || hold != nullptr;
    }
}

void Envelope::advance()
{
    // Relies on the enum placing delay, attack, hold and decay before sustain.
    if (stage < EnvelopeStage::sustain)
    {
        // A repeating decay returns to attack, which the second pass runs in the same sample. The
        // limit also ends the loop when attack, hold and decay all have zero length.
        for (int pass = 0; pass < maxStagePasses; ++pass)
        {
            if (stage == EnvelopeStage::delay && ! runDelay())
                break;

            if (stage == EnvelopeStage::attack && ! runAttack())
                break;

            if (stage == EnvelopeStage::hold && ! runHold())
                break;

            if (stage == EnvelopeStage::decay && ! runDecay())
                break;
        }
    }

    if (stage == EnvelopeStage::sustain)
        output = inputs.sustain.readRaw();

    if (stage == EnvelopeStage::release && ! ended)
        runRelease();
}

void Envelope::noteOff()
{
    // The attack has not begun, so there is no level to release from; setting ended keeps
    // runRelease from running.
    if (stage == EnvelopeStage::delay)
    {
        output = 0.0f;
        ended = true;
    }

    stage = EnvelopeStage::release;

    // Captured once per note: after a first noteOff at 0.7, a second one at 0.3 leaves the start
    // at 0.7, which the progress already made is scaled against.
    if (releaseStart > releaseStartCaptured)
        releaseStart = output;
}

// Stores the pointer without taking ownership, so the route must outlive its use here; null
// removes it. Set holds before noteOn, which works out whether there are any to apply.
void Envelope::setStepHold (EnvelopeStage segment, int lfoIndex, const StepHoldRoute* hold)
{
    if (lfoIndex < 0 || lfoIndex >= lfoCount)
        return;

    switch (segment)
    {
        case EnvelopeStage::attack:   stepHolds[attackHold].holds[(size_t) lfoIndex] = hold; break;
        case EnvelopeStage::decay:    stepHolds[decayHold].holds[(size_t) lfoIndex] = hold; break;
        case EnvelopeStage::release:  stepHolds[releaseHold].holds[(size_t) lfoIndex] = hold; break;
        case EnvelopeStage::delay:
        case EnvelopeStage::hold:
        case EnvelopeStage::sustain:  break;
    }
}

// The stage functions return true when their stage is done and the machine goes on
// with the next one in the same sample.

bool Envelope::runDelay()
{
    output = 0.0f;

    if (waitSegment (segments[delaySegment], inputs.delay))
        return false;

    stage = EnvelopeStage::attack;
    return true;
}

bool Envelope::runAttack()
{
    if (initialLevel < unsetInitialLevel)
        initialLevel = inputs.initial.read();

    auto& segment = segments[attackSegment];

    if (rampSegment (segment, inputs.attack))
    {
        // From an initial level of 0.2, progress 0.5 gives 0.2 + 0.8 * 0.5 = 0.6.
        setRampOutput (initialLevel + (1.0f - initialLevel) * static_cast<float> (segment.progress), attackHold);
        return false;
    }

    output = 1.0f;
    stage = EnvelopeStage::hold;
    return true;
}

bool Envelope::runHold()
{
    if (waitSegment (segments[holdSegment], inputs.hold))
        return false;

    stage = EnvelopeStage::decay;
    return true;
}

bool Envelope::runDecay()
{
    auto& segment = segments[decaySegment];

    if (rampSegment (segment, inputs.decay))
    {
        // Read every sample, so the decay heads for a moving sustain level and meets it without a
        // jump.
        const auto sustainLevel = inputs.sustain.readRaw();
        setRampOutput (1.0f - (1.0f - sustainLevel) * static_cast<float> (segment.progress), decayHold);
        return false;
    }

    if (repeat)
    {
        restart();
        return true;
    }

    output = inputs.sustain.readRaw();
    stage = EnvelopeStage::sustain;
    return false;
}

// Goes back to attack, so the delay is not repeated. Initial is read afresh for each repeat, and
// the segments keep their cached lengths.
void Envelope::restart()
{
    initialLevel = inputs.initial.read();
    stage = EnvelopeStage::attack;
    segments[attackSegment].progress = 0.0;
    segments[holdSegment].progress = 0.0;
    segments[decaySegment].progress = 0.0;
    output = initialLevel;
}

void Envelope::runRelease()
{
    auto& segment = segments[releaseSegment];

    if (rampSegment (segment, inputs.release))
    {
        setRampOutput (releaseStart * (1.0f - static_cast<float> (segment.progress)), releaseHold);
        return;
    }

    output = 0.0f;
    ended = true;
}

// Returns true while the wait lasts. A length of 4 steps progress to 0.25, 0.5, 0.75 and 1.0, all
// still waiting, and the fifth call reaches 1.25 and ends it.
bool Envelope::waitSegment (Segment& segment, const RoutedValue& time)
{
    setUpSegment (segment, time);

    if (segment.infinite)
        return true;

    if (segment.length == 0)
        return false;

    stepProgress (segment);
    return segment.progress <= 1.0;
}

bool Envelope::rampSegment (Segment& segment, const RoutedValue& time)
{
    setUpSegment (segment, time);

    if (segment.length == 0)
        return false;

    // An infinite time holds the ramp where it is.
    if (! segment.infinite)
        stepShapedProgress (segment);

    return segment.progress <= 1.0;
}

void Envelope::setRampOutput (float level, StepHoldIndex holdGroup)
{
    output = level;

    if (anyStepHold)
        applyStepHolds (stepHolds[holdGroup], output);
}

void Envelope::setUpSegment (Segment& segment, const RoutedValue& time)
{
    // The same row decision as the time's own mapping, so a time the mapping gives in
    // beats is always scaled by the tempo here.
    const auto syncRow = envelopeSyncRow (inputs.sync->value, inputs.sync->choice);
    auto seconds = time.read();

    if (syncRow >= 0)
        seconds *= timing.secondsPerBeat;

    // Recomputes the length only when the time in seconds or the sync row changes. Progress is
    // kept: going from 1000 to 2000 samples at progress 0.5 leaves 1000 samples to run in a linear
    // segment.
    if (seconds != segment.cachedTime || syncRow != segment.cachedSyncRow)
    {
        segment.length = segmentLength (seconds, timing.sampleRate);

        // A zero length leaves the old step in place, which is harmless because both callers
        // return before stepping.
        if (segment.length != 0)
            segment.step = 1.0 / static_cast<double> (segment.length);

        segment.cachedRaw = time.readRaw();
        segment.cachedTime = seconds;
        segment.cachedSyncRow = syncRow;
    }

    segment.infinite = syncRow < 0 && segment.cachedRaw >= infiniteTimeThreshold;
}

void Envelope::stepProgress (Segment& segment) const
{
    segment.progress += segment.step;
}

void Envelope::stepShapedProgress (Segment& segment) const
{
    // The curve is looked up by the fraction still to go, so the rate varies along the segment and
    // the length acts as a time scale.
    if (exponential)
        segment.progress += static_cast<double> (expRateCurve (static_cast<float> (1.0 - segment.progress))) * segment.step;
    else
        stepProgress (segment);
}

// Level is the plain ramp value, copied before any hold alters output, so each LFO captures the
// ramp itself and not the result of an earlier hold.
void Envelope::applyStepHolds (StepHoldGroup& group, float level)
{
    for (size_t j = 0; j < group.holds.size(); ++j)
    {
        const auto* hold = group.holds[j];

        if (hold == nullptr || (hold->route != nullptr && hold->route->muted))
            continue;

        // Truncation gives the step number: offset 0.25 plus phase 2.9 is 3.15, step 3. A new
        // level is captured only when this number changes.
        const auto index = static_cast<int> (hold->phaseOffset->readRaw() + hold->lfo->getSwungPhase());

        if (index != group.lastIndices[j])
        {
            group.heldLevels[j] = level;
            group.lastIndices[j] = index;
        }

        const auto amount = hold->amount->readRaw();
        // Holds blend in LFO order, each on top of the last. With output 0.4, held level 0.8 and
        // amount 0.5 the result is 0.6; an amount of exactly 1 replaces the output outright.
        output = amount == 1.0f ? group.heldLevels[j] : output + (group.heldLevels[j] - output) * amount;
    }
}
