/*
 * Splits a windowed oscillator's output into weighted parts and shares the output before a jump
 * out over the parts that sound after it. A snapshot copies the window and mix values of the
 * oscillator and its partner; Parts evaluates it at one phase, at sums the result, and
 * transitionPairs evaluates an old and a new snapshot and matches them. The wave itself is read
 * through the oscillator passed in, with each source's own symmetry and slopes. The old snapshot
 * has to be renamed for swapped roles and windows before its parts are matched.
 */
#include "synth/oscillator/WindowedOutput.h"

#include "synth/oscillator/Oscillator.h"

#include <utility>

namespace
{
    using Point = WindowedOutput::Point;
    using Source = WindowedOutput::Source;

    // Bit 0 of a part index picks the source and bit 1 the window, which sourceOf, windowOf and
    // partOf rely on.
    constexpr int ownA = 0, partnerA = 1, ownB = 2, partnerB = 3;
    constexpr int firstGroup = EventSlots::mainGroup, secondGroup = EventSlots::windowBGroup;
    // The two sources' step slots are adjacent, so their slope slots start two further on.
    constexpr int slopeOffset = 2;

    int sourceOf (int part)     { return part & 1; }
    int windowOf (int part)     { return part >> 1; }
    int partOf (int source, int window)     { return source + 2 * window; }

    // The interval is half-open: an empty window (start equal to end) holds no phase.
    bool holds (float start, float end, float phase)
    {
        return start <= phase && phase < end;
    }

    Source sourceOf (const Oscillator& o)
    {
        const auto& g = *o.windowState;
        // The initialiser follows the field order of Source, so reordering those fields would
        // silently mix up the floats.
        return { g.aStart, g.aEnd, g.bStart, g.bEnd, g.mix, g.bLive, g.requestedStart, g.requestedEnd,
                 o.symmetry, o.riseFactor, o.fallFactor };
    }

    /** The parts of one state at one phase, each weighted; absent parts weigh 0. */
    struct Parts
    {
        Parts (const Oscillator& first, const WindowedOutput& state, float phase, float heldLevel, float noiseAmount)
        {
            for (int part = 0; part < WindowedOutput::partCount; ++part)
            {
                const auto& source = sourceOf (part) == 0 ? state.own : state.partner;
                // The partner counts only while the crossfade runs, and window B only while its
                // source has it live.
                present[(size_t) part] = (sourceOf (part) == 0 || state.crossfade) && (windowOf (part) == 0 || source.bLive);

                if (! present[(size_t) part])
                    continue;

                const bool isA = windowOf (part) == 0;
                const auto start = isA ? source.aStart : source.bStart;
                const auto end = isA ? source.aEnd : source.bEnd;
                // The held level is flat, hence slope 0 inside the window.
                Point p { heldLevel, 0.0f };

                if (! holds (start, end, phase))
                    p = { first.naiveValueAt (phase, source.symmetry), first.slopeAt (phase, source.symmetry, source.rise, source.fall) };

                // Without noise the weights add up to 1. With crossfade mix 0.25, own mix 0.6 and
                // a partner without B, they are 0.45, 0.3 and 0.25.
                auto weight = 1.0f;

                if (state.crossfade)
                    weight *= sourceOf (part) == 0 ? 1.0f - state.crossfadeMix : state.crossfadeMix;

                if (source.bLive)
                    weight *= isA ? source.mix : 1.0f - source.mix;

                // The requested window decides here, not A or B, so both parts of a source get the
                // same noise factor.
                if (noiseAmount > 0.0f && ! holds (source.requestedStart, source.requestedEnd, phase))
                    weight *= 1.0f - noiseAmount;

                points[(size_t) part] = { p.value * weight, p.slope * weight };
                weights[(size_t) part] = weight;
            }
        }

        std::array<Point, WindowedOutput::partCount> points {};
        std::array<float, WindowedOutput::partCount> weights {};
        std::array<bool, WindowedOutput::partCount> present {};
    };
}

WindowedOutput WindowedOutput::of (const Oscillator& first)
{
    WindowedOutput state;
    state.own = sourceOf (first);
    // The partner is read even when no crossfade runs, so it and its window state must exist.
    state.partner = sourceOf (*first.partner);
    state.crossfade = first.crossfadeCount > 0;
    state.crossfadeMix = first.crossfadeMix;
    return state;
}

WindowedOutput::Point WindowedOutput::at (const Oscillator& first, float phase, float heldLevel, float noiseAmount) const
{
    const Parts parts (first, *this, phase, heldLevel, noiseAmount);
    Point sum;

    for (const auto& p : parts.points)
    {
        sum.value += p.value;
        sum.slope += p.slope;
    }

    return sum;
}

int WindowedOutput::transitionPairs (const Oscillator& first, const WindowedOutput& now, float previousPhase, float phaseNow,
                                     float heldLevel, float noiseAmount, bool rolesSwapped, bool ownWindowsSwapped,
                                     bool partnerWindowsSwapped, Pairs& pairs) const
{
    // The old state under the names the parts have now.
    auto before = *this;

    // Each part keeps its old weight under its new name; an oscillator that sounded alone
    // and is now the partner sounds as a partner at full mix.
    if (rolesSwapped)
    {
        // An old mix of 0.3 gave the oscillator weight 0.7; as the partner it keeps 0.7 through
        // the new mix. The mix must be computed before the crossfade flag is overwritten.
        std::swap (before.own, before.partner);
        before.crossfadeMix = before.crossfade ? 1.0f - before.crossfadeMix : 1.0f;
        before.crossfade = true;
    }

    // This follows the role swap, so each mark applies to the oscillator that has that role now.
    for (const auto& [source, swapped] : { std::pair<Source*, bool> { &before.own, ownWindowsSwapped },
                                           std::pair<Source*, bool> { &before.partner, partnerWindowsSwapped } })
    {
        // A mark means something only where window B sounded.
        if (! swapped || ! source->bLive)
            continue;

        std::swap (source->aStart, source->bStart);
        std::swap (source->aEnd, source->bEnd);
        source->mix = 1.0f - source->mix;
    }

    const Parts old (first, before, previousPhase, heldLevel, noiseAmount);
    const Parts fresh (first, now, phaseNow, heldLevel, noiseAmount);

    // What of the old output each new part takes over.
    const auto oldShare = [&] (int part)
    {
        const auto source = sourceOf (part);
        const auto window = windowOf (part);
        Point sum;

        const auto addSource = [&] (int oldSource, float sourceFactor)
        {
            const auto& oldLive = (oldSource == 0 ? before.own : before.partner).bLive;
            const auto& newSource = source == 0 ? now.own : now.partner;

            const auto addPart = [&] (int oldWindow, float factor)
            {
                const auto& p = old.points[(size_t) partOf (oldSource, oldWindow)];
                sum.value += p.value * sourceFactor * factor;
                sum.slope += p.slope * sourceFactor * factor;
            };

            // Same number of windows: each takes over its namesake.
            if (oldLive == newSource.bLive)
            {
                addPart (window, 1.0f);
            }
            else if (newSource.bLive)
            {
                // Window B has just started: a new mix of 0.7 gives A 70% of the old part and B
                // 30%.
                addPart (0, window == 0 ? newSource.mix : 1.0f - newSource.mix);
            }
            else
            {
                addPart (0, 1.0f);
                addPart (1, 1.0f);
            }
        };

        if (before.crossfade == now.crossfade)
        {
            addSource (source, 1.0f);
        }
        else if (now.crossfade)
        {
            // The crossfade has just started, so the old oscillator, which sounded alone, is
            // divided by the new mix.
            addSource (0, source == 0 ? 1.0f - now.crossfadeMix : now.crossfadeMix);
        }
        else
        {
            addSource (0, 1.0f);
            addSource (1, 1.0f);
        }

        return sum;
    };

    int count = 0;

    for (const auto part : { ownA, partnerA, ownB, partnerB })
    {
        if (! fresh.present[(size_t) part])
            continue;

        // Pairs are packed from index 0 and absent parts leave no gap; entries past the returned
        // count are not written.
        auto& pair = pairs[(size_t) count++];
        pair.stepSlot = (windowOf (part) == 0 ? firstGroup : secondGroup) + sourceOf (part);
        pair.slopeSlot = pair.stepSlot + slopeOffset;
        pair.before = oldShare (part);
        pair.after = fresh.points[(size_t) part];
        pair.share = fresh.weights[(size_t) part];
    }

    return count;
}
