/*
 * Moves two windows, A and B, and the mix between them toward their targets in small steps. Each
 * quantity has a From value, a target, a step and a current value: startGlide sets the steps and
 * takes the first one, step takes the later ones, and commit makes the current values the next
 * From values. Without a commit in between, step computes the same values again. A step equal to
 * unset marks a quantity at rest, so active steps must be smaller than unset.
 */
#include "synth/oscillator/GlideState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    /** A value moved one step from where it was toward its target; arriving at or
        passing the target ends the glide there. */
    float glideToward (float from, float target, float& step)
    {
        // From 0.2 toward 0.25 with step 0.02, and a commit after each step, the values are 0.22,
        // 0.24 and then 0.25, since 0.26 would pass the target.
        if (from < target)
        {
            if (const auto v = from + step; v < target)
                return v;
        }
        else if (from > target)
        {
            if (const auto v = from - step; v > target)
                return v;
        }

        step = GlideState::unset;
        return target;
    }

    float stepFor (float from, float target, float minimumStep)
    {
        // The distance counts once it exceeds 2: with a minimum step of 0.01, a distance of 0.5
        // gives 0.01 and a distance of 4 gives 0.02.
        return std::max (std::fabs (target - from) * minimumStep * 0.5f, minimumStep);
    }
}

void GlideState::reset()
{
    bLive = false;
    lastRow = -1;
    lastStepSpacing = -1.0f;
    lastRampSpacing = -1.0f;
    // Makes followRequest leave the From values alone until a commit has stored a request.
    lastRequestedStart = lastRequestedEnd = unset;
    aStart = aEnd = bStart = bEnd = unset;
    aStartFrom = aEndFrom = bStartFrom = bEndFrom = unset;
    aStartStep = aEndStep = bStartStep = bEndStep = mixStep = unset;
    edgeCase = -3;
}

bool GlideState::startGlide (float minimumStep)
{
    // A value already at its target gets a step too; glideToward sets it back to unset at once.
    aStartStep = stepFor (aStartFrom, aStartTarget, minimumStep);
    aEndStep = stepFor (aEndFrom, aEndTarget, minimumStep);
    bStartStep = stepFor (bStartFrom, bStartTarget, minimumStep);
    bEndStep = stepFor (bEndFrom, bEndTarget, minimumStep);
    mixStep = stepFor (mixFrom, mixTarget, minimumStep);

    aStart = glideToward (aStartFrom, aStartTarget, aStartStep);
    aEnd = glideToward (aEndFrom, aEndTarget, aEndStep);
    bStart = glideToward (bStartFrom, bStartTarget, bStartStep);
    bEnd = glideToward (bEndFrom, bEndTarget, bEndStep);
    mix = glideToward (mixFrom, mixTarget, mixStep);
    gliding = isGliding();

    // True while the mix is still moving or rests short of 1, the value at which B can be dropped.
    if (mixStep < unset || mix != 1.0f)
        return true;

    dropBWhenMixIsFull();
    return false;
}

void GlideState::step()
{
    if (aStartStep < unset)
        aStart = glideToward (aStartFrom, aStartTarget, aStartStep);

    if (aEndStep < unset)
        aEnd = glideToward (aEndFrom, aEndTarget, aEndStep);

    if (bStartStep < unset)
        bStart = glideToward (bStartFrom, bStartTarget, bStartStep);

    if (bEndStep < unset)
        bEnd = glideToward (bEndFrom, bEndTarget, bEndStep);

    if (mixStep < unset)
        mix = glideToward (mixFrom, mixTarget, mixStep);

    gliding = isGliding();

    if (mixStep == unset && mix == 1.0f)
        dropBWhenMixIsFull();
}

void GlideState::dropBWhenMixIsFull()
{
    if (! dropBAtFullMix)
        return;

    bLive = false;

    // A single empty window has nothing left to glide toward.
    if (aStart == aEnd)
        finishGlides();
}

bool GlideState::isGliding() const
{
    return aStartStep < unset || aEndStep < unset || bStartStep < unset || bEndStep < unset || mixStep < unset;
}

void GlideState::finishGlides()
{
    aStartStep = aEndStep = bStartStep = bEndStep = mixStep = unset;
    gliding = false;
}

void GlideState::commit()
{
    aStartFrom = aStart;
    aEndFrom = aEnd;
    bStartFrom = bStart;
    bEndFrom = bEnd;
    mixFrom = mix;
    lastRequestedStart = requestedStart;
    lastRequestedEnd = requestedEnd;
}

// Renames A as B and B as A. The mix turns into its complement, 0.3 becoming 0.7, but mixStep
// stays, because it is a size without a sign and glideToward takes the direction from mixFrom and
// mixTarget.
void GlideState::exchangeWindows()
{
    std::swap (aStart, bStart);
    std::swap (aEnd, bEnd);
    std::swap (aStartFrom, bStartFrom);
    std::swap (aEndFrom, bEndFrom);
    std::swap (aStartStep, bStartStep);
    std::swap (aEndStep, bEndStep);
    std::swap (aStartTarget, bStartTarget);
    std::swap (aEndTarget, bEndTarget);
    std::swap (setA, setB);
    std::swap (writtenA, writtenB);
    mix = 1.0f - mix;
    mixFrom = 1.0f - mixFrom;
    mixTarget = 1.0f - mixTarget;
}

void GlideState::settle()
{
    // With the targets at the current values, a running glide goes no further: the next step
    // arrives at once and sets its step to unset.
    aStartTarget = aStart;
    aEndTarget = aEnd;
    bStartTarget = bStart;
    bEndTarget = bEnd;
    mixTarget = mix;
}

// Shifts each From value with its target when the target moved no further than the request did,
// which keeps the remaining distance. Call it before the new targets are stored, as it compares
// against the old ones. If the request goes from 0.2 and 0.6 to 0.25 and 0.65, moved is about 0.1:
// a target moving by 0.05 takes its From value along, while one jumping by 0.4 leaves it behind to
// glide.
void GlideState::followRequest (float aStartTo, float aEndTo, float bStartTo, float bEndTo)
{
    if (lastRequestedStart == unset)
        return;

    // Phases round to within this when a window moves with the request.
    constexpr float roundingAllowance = 1.0e-6f;
    const auto moved = std::fabs (requestedStart - lastRequestedStart) + std::fabs (requestedEnd - lastRequestedEnd)
                     + roundingAllowance;

    const auto follow = [moved] (float& from, float oldTarget, float newTarget)
    {
        if (std::fabs (newTarget - oldTarget) <= moved)
            from += newTarget - oldTarget;
    };

    follow (aStartFrom, aStartTarget, aStartTo);
    follow (aEndFrom, aEndTarget, aEndTo);
    follow (bStartFrom, bStartTarget, bStartTo);
    follow (bEndFrom, bEndTarget, bEndTo);
}
