/*
 * Takes an oscillator's window from where it sounds to where it is requested, gliding and blending
 * up to two windows, A and B, when the request cannot be taken at once. setWindow stores the
 * request; updateWindow then takes it directly, steps a running glide or has the edges arranged
 * anew. A new arrangement goes through updateWindowEdges to setWindowTargets, which pairs the new
 * windows with the sounding ones. Correction sets are written from the resulting edges, and the
 * commit comes last because it stores the held level that the next call compares with.
 */
#include "synth/oscillator/Oscillator.h"

#include <cmath>
#include <utility>

namespace
{
    // The comparison is exact: 0.3 to 0.3 is empty and 0 to 1 is whole, but -0.25 to 0.75, though
    // one cycle long, is neither and has to be arranged.
    bool isEmptyOrWhole (float start, float end)
    {
        return start == end || (start == 0.0f && end == 1.0f);
    }

    // The second oscillator keeps one lock record per window: A and B of the first
    // oscillator, then A and B of its partner.
    constexpr int firstWindowA = 0, firstWindowB = 1, partnerWindowA = 2, partnerWindowB = 3;
}

// The sounding edges stay put until updateWindow runs, so of several calls before it only the last
// counts.
void Oscillator::setWindow (float start, float end)
{
    windowState->requestedStart = start;
    windowState->requestedEnd = end;
}

WindowSpacings Oscillator::windowSpacings() const
{
    return WindowSpacings::forWave (shape, symmetry, { stepSpacing, wideSpacing, rampSideSpacing, stepSideSpacing, halfWideSpacing });
}

//==============================================================================
bool Oscillator::updateWindow (int newRow, bool force)
{
    auto& g = *windowState;
    const bool requestChanged = g.requestChanged();

    if (requestChanged || force)
    {
        g.aStart = g.requestedStart;
        g.aEnd = g.requestedEnd;

        if (isEmptyOrWhole (g.requestedStart, g.requestedEnd))
        {
            takeRequestAtOnce (newRow);
            commitWindow();
            return true;
        }
    }

    g.gliding = g.isGliding();
    // The arrangement depends on the spacings, so when the row or a spacing changes, the targets
    // are worked out again instead of the glide taking one more step.
    const bool sameBand = newRow == g.lastRow && stepSpacing == g.lastStepSpacing && rampSpacing == g.lastRampSpacing;

    if (! requestChanged && ! force)
    {
        if (sameBand && ! g.gliding)
        {
            if (heldLevel == lastHeldLevel)
                return false;

            // Only the level inside the window moved: the edges' steps change size.
            writeWindowSets();
            // Stores the level just used; without this the sets would be rewritten on every later
            // call.
            commitWindow();
            return false;
        }

        if (sameBand)
            g.step();
        else
            updateWindowEdges();
    }
    else
    {
        updateWindowEdges();
    }

    writeWindowSets();
    // Must follow updateWindowEdges: setWindowTargets reads a negative lastRow as no window having
    // sounded since the reset.
    g.lastRow = newRow;
    g.lastStepSpacing = stepSpacing;
    g.lastRampSpacing = rampSpacing;
    commitWindow();
    return true;
}

// Expects an empty or whole request, which both callers check: any window with unequal edges is
// recorded here as the whole cycle.
void Oscillator::takeRequestAtOnce (int newRow)
{
    auto& g = *windowState;
    g.aStart = g.requestedStart;
    g.aEnd = g.requestedEnd;
    g.mix = 1.0f;
    g.edgeCase = g.aStart == g.aEnd ? WindowArrangement::collapsed : WindowArrangement::wholeCycle;
    g.bLive = false;
    g.finishGlides();
    g.settle();
    g.lastRow = newRow;
    g.lastStepSpacing = stepSpacing;
    g.lastRampSpacing = rampSpacing;
}

void Oscillator::writeWindowSets()
{
    auto& g = *windowState;
    updateWindowSet (g.setA, g.writtenA, g.aStart, g.aEnd);

    if (g.bLive)
        updateWindowSet (g.setB, g.writtenB, g.bStart, g.bEnd);
}

void Oscillator::commitWindow()
{
    windowState->commit();
    lastHeldLevel = heldLevel;
}

//==============================================================================
void Oscillator::updateWindowEdges()
{
    auto& g = *windowState;

    if (isEmptyOrWhole (g.requestedStart, g.requestedEnd))
    {
        takeRequestAtOnce (g.lastRow);
        return;
    }

    const auto arrangement = WindowArrangement::forRequest (g.requestedStart, g.requestedEnd, windowSpacings(), g.edgeCase);
    g.edgeCase = arrangement.edgeCase;

    if (arrangement.admissible)
    {
        g.dropBAtFullMix = true;

        if (g.bLive || g.isGliding())
        {
            // B gets its present targets back, so it fades out without being sent elsewhere.
            setWindowTargets (g.requestedStart, g.requestedEnd, 1.0f, g.bStartTarget, g.bEndTarget);
            return;
        }

        g.aStart = g.requestedStart;
        g.aEnd = g.requestedEnd;
        g.mix = 1.0f;
        g.bLive = false;
        g.settle();
        return;
    }

    // A collapsed window or the whole cycle is one window; window B only fades out.
    g.dropBAtFullMix = arrangement.isSingle();
    setWindowTargets (arrangement.aStart, arrangement.aEnd, arrangement.mix, arrangement.bStart, arrangement.bEnd);
}

void Oscillator::setWindowTargets (float aStartToUse, float aEndToUse, float mixToUse, float bStartToUse, float bEndToUse)
{
    auto& g = *windowState;
    auto a = std::make_pair (aStartToUse, aEndToUse);
    auto b = std::make_pair (bStartToUse, bEndToUse);
    auto m = mixToUse;
    const bool aIsRequest = a.first == g.requestedStart && a.second == g.requestedEnd;

    if (! aIsRequest && g.lastRow < 0)
    {
        // The first window after a reset sounds at once.
        g.aStart = a.first;
        g.aEnd = a.second;
        g.mix = m;
        g.bStart = b.first;
        g.bEnd = b.second;
        g.bLive = m != 1.0f;

        if (! g.bLive && isEmptyOrWhole (a.first, a.second))
            g.finishGlides();

        g.settle();
        return;
    }

    const auto distance = [] (float s0, float e0, std::pair<float, float> w)
    {
        return std::fabs (s0 - w.first) + std::fabs (e0 - w.second);
    };

    // A single window is reached from whichever sounding window lies nearer to it; the
    // other fades out where it is. A window that moves while it sounds may pass closer
    // to a corner than its spacing; one that fades does not.
    if (m == 1.0f && g.bLive && distance (g.bStartFrom, g.bEndFrom, a) < distance (g.aStartFrom, g.aEndFrom, a))
    {
        g.exchangeWindows();
        windowsSwapped = true;
        swapWindowLockRecords();
    }

    // An empty B that is to stay empty keeps its role, so the pairing below is skipped.
    const bool bLeftEmpty = b.first == b.second && g.bLive && g.bStartFrom == g.bEndFrom;

    if (m < 1.0f && b != a && ! bLeftEmpty)
    {
        // Each window glides to the new window nearer to it, weighed by how much it
        // sounds now: a window that has faded out may go anywhere.
        const auto aShare = g.bLive ? g.mixFrom : 1.0f;
        // With A at 0.1 to 0.5 sounding at 0.8, B at 0.3 to 0.7, and the new pair the other way
        // round, straight is 0.8 * 0.4 + 0.2 * 0.4 = 0.4 and swapped is 0, so the new windows
        // change places.
        const auto straight = aShare * distance (g.aStartFrom, g.aEndFrom, a)
                            + (1.0f - aShare) * distance (g.bStartFrom, g.bEndFrom, b);
        const auto swapped = aShare * distance (g.aStartFrom, g.aEndFrom, b)
                           + (1.0f - aShare) * distance (g.bStartFrom, g.bEndFrom, a);

        if (straight > swapped)
        {
            std::swap (a, b);
            // The mix is A's share, so it turns into its complement when the targets change
            // places: 0.7 becomes 0.3.
            m = 1.0f - m;
            windowsSwapped = true;
            swapWindowLockRecords();
        }
    }

    if (! g.isGliding())
    {
        if (! g.bLive)
        {
            // A silent B starts at its new place and fades in there; A holds the full share until
            // then.
            g.mixFrom = 1.0f;
            g.bStartFrom = b.first;
            g.bEndFrom = b.second;
        }

        // Makes a difference only for a live B, since a silent one was placed just above.
        if (isEmptyOrWhole (g.aStartFrom, g.aEndFrom))
        {
            g.bStartFrom = b.first;
            g.bEndFrom = b.second;
        }
    }

    if (aIsRequest)
        g.followRequest (a.first, a.second, g.bStartTarget, g.bEndTarget);
    else
        g.followRequest (a.first, a.second, b.first, b.second);

    g.aStartTarget = a.first;
    g.aEndTarget = a.second;

    if (aIsRequest)
    {
        g.mixTarget = 1.0f;
    }
    else
    {
        g.bStartTarget = b.first;
        g.bEndTarget = b.second;
        g.mixTarget = m;
    }

    g.bLive = g.startGlide (timing.windowGlideStep);
}

// The second oscillator's lock records remember earlier width decisions by window index, so they
// must move with the windows. Otherwise, at a spacing of 0.2, a window already wide would need
// about 0.2125 to sound instead of staying wide down to about 0.1875.
void Oscillator::swapWindowLockRecords()
{
    if (secondOscillator == nullptr)
        return;

    const auto a = partnerRole ? partnerWindowA : firstWindowA;
    const auto b = partnerRole ? partnerWindowB : firstWindowB;

    for (auto* second : { secondOscillator, secondOscillator->partner.get() })
        if (second != nullptr)
            std::swap (second->lockRecords[(size_t) a], second->lockRecords[(size_t) b]);
}
