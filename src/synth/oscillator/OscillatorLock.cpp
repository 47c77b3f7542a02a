#include "synth/oscillator/Oscillator.h"

#include "synth/oscillator/SpmLink.h"
#include "synth/oscillator/WaveShape.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
    constexpr float edgeReach = Oscillator::residualReach;   // second-oscillator cycles an edge's residual reaches
    constexpr float phaseSnap = 5.0e-8f;
    constexpr float belowOne = 0.99999994f;

    // A variant that was wide enough stays so down to this share of the spacing, and one
    // that was not needs this much more before it sounds.
    constexpr float keepWide = 0.9375f;
    constexpr float keepNarrow = 1.0625f;

    constexpr float stepAmplitudeScale = -0.5f;     // a jump from old to new: (old - new) / 2
    constexpr float slopeAmplitudeScale = -0.125f;

    float fraction (float v)
    {
        return v - std::floor (v);
    }

    /** A window [start, end) of the first oscillator's cycle as the second oscillator
        meets it at one sample. The window repeats every cycle of the first oscillator,
        but at other phases of the second one unless the ratio is a whole number: a sample
        belongs to the window that holds it, or in the gap to the nearer of the two windows
        around it, whose edges are then both behind or both ahead of it. */
    struct Edges
    {
        float start, end;           // first-oscillator phase; start may lie below 0, end above 1
        float cycle;                // which repetition of the window, in cycles of the first oscillator
        float width, gap;           // second-oscillator cycles inside and outside the window
        float toStart, toEnd;       // second-oscillator cycles from the sample to each edge, negative behind it
        float startPhase, endPhase; // the second oscillator's phase at each edge
        bool inside;
    };

    /** The repetition of the window [t, u) that holds the phase a, or in the gap the
        nearer of the two around it. */
    float windowCycle (float a, float t, float u)
    {
        // Repetition k covers [t + k, u + k); k is the last one that has ended by a.
        const auto k = std::floor (a - u) ;

        if (a < t + k + 1.0f)
            return a - (u + k) <= (t + k + 1.0f) - a ? k : k + 1.0f;

        return k + 1.0f;
    }

    /** One windowed evaluation of the second oscillator or its partner at one sample. */
    class WindowedEvaluation
    {
    public:
        WindowedEvaluation (Oscillator& oscillatorToUse, float firstPhase, float phase, int type,
                            const BandLimitRow& bandToUse, SpmLink& linkToUse, OscillatorEvent& eventToUse, float& extraToUse)
            : o (oscillatorToUse),
              first (*linkToUse.first),
              a (firstPhase),
              x (phase),
              form (formOf (type)),
              band (bandToUse),
              link (linkToUse),
              side (linkToUse.sideOf (oscillatorToUse)),
              event (eventToUse),
              extra (extraToUse),
              h (oscillatorToUse.heldLevel),
              d (oscillatorToUse.wideSpacing),
              m (edgeSpacing (oscillatorToUse)),
              naive (oscillatorToUse.naiveValue (phase))
        {
        }

        float run()
        {
            updateLockRecords();
            const auto& second = *link.second;
            blendShare = o.partnerRole ? second.crossfadeMix : (second.crossfadeCount > 0 ? 1.0f - second.crossfadeMix : 1.0f);

            if (form != Form::start)
            {
                side.log = { 0.0f, 0.0f, blendShare, true };

                // The partner logs its own sample when it is evaluated after the oscillator.
                if (! o.partnerRole)
                    link.sides[1].log.logged = false;
            }

            const bool crossfade = first.crossfadeCount > 0;
            const auto k = first.crossfadeMix;
            auto v = sourceValue (first, 0, crossfade ? 1.0f - k : 1.0f);

            if (crossfade)
                v += (sourceValue (*first.partner, 1, k) - v) * k;

            if (form == Form::start)
                return 0.0f;

            side.log.value = v;

            if (form == Form::transition)
            {
                side.jumpPending = false;
                applyJump();
            }

            return v;
        }

    private:
        enum class Form
        {
            steady,
            restart,
            start,
            transition
        };

        static Form formOf (int type)
        {
            switch (type)
            {
                case Oscillator::restartType:
                case Oscillator::partnerRestartType:        return Form::restart;
                case Oscillator::startType:
                case Oscillator::partnerStartType:          return Form::start;
                case Oscillator::transitionType:
                case Oscillator::secondTransitionType:      return Form::transition;
                default:                                    return Form::steady;
            }
        }

        /** How far an edge keeps from the wave's own breakpoints. */
        static float edgeSpacing (const Oscillator& o)
        {
            const bool inner = o.symmetry > 0.0f && o.symmetry < 1.0f;

            if (o.shape == WaveShape::pulse)
                return o.stepSpacing;

            if (o.shape == WaveShape::triSaw)
                return inner ? o.rampSideSpacing : o.stepSideSpacing;

            if (inner)
                return o.wideSpacing;

            return o.symmetry == 0.0f ? o.stepSideSpacing : o.stepSpacing;
        }

        /** A lock record starts afresh when its window comes into use. */
        void updateLockRecords()
        {
            const bool crossfade = first.crossfadeCount > 0;
            const int sources = crossfade ? 2 : 1;
            const int firstWindows = first.windowState->bLive ? 2 : 1;
            const int partnerWindows = crossfade && first.partner->windowState->bLive ? 2 : 1;
            auto& known = o.lockIndices;

            if (firstWindows == 2 && known[1] < 2)
                o.lockRecords[1]->reset();

            if (sources == 2 && known[0] < 2)
            {
                o.lockRecords[2]->reset();
                o.lockRecords[3]->reset();
            }
            else if (partnerWindows == 2 && known[2] < 2)
            {
                o.lockRecords[3]->reset();
            }

            known = { sources, firstWindows, partnerWindows };
        }

        float sourceValue (const Oscillator& source, int sourceIndex, float share)
        {
            const auto& g = *source.windowState;
            const bool aEmpty = g.isWindowAEmpty();

            if (! g.bLive)
                return instanceValue (2 * sourceIndex, g.aStart, g.aEnd, false, aEmpty, share);

            const auto va = instanceValue (2 * sourceIndex, g.aStart, g.aEnd, false, aEmpty, share * g.mix);
            const auto vb = instanceValue (2 * sourceIndex + 1, g.bStart, g.bEnd, true, aEmpty, share * (1.0f - g.mix));
            return vb + (va - vb) * g.mix;
        }

        float instanceValue (int index, float t, float u, bool isB, bool aEmpty, float weight)
        {
            instance = index;
            lock = o.lockRecords[(size_t) index];

            if (t == u || (t == 0.0f && u == 1.0f))
            {
                lock->lastRegime = LockRecord::heldRegime;
                const bool holdsLevel = t == u || (isB && aEmpty);
                return holdsLevel ? heldLeaf (weight, 0) : waveLeaf (o.standingSet, weight, 0);
            }

            const auto ratio = link.ratio;
            const auto width = (u - t) * ratio;
            const auto gap = ratio - width;
            const auto margin = Oscillator::spacingMargin;

            if (form == Form::steady)
            {
                // Too narrow a window sounds widened to the spacing, at the share of it that
                // it covers; too narrow a gap likewise.
                if (width < d - margin && d < gap - (d - width))
                {
                    const auto shift = (d - width) * 0.5f * link.inverseRatio;
                    const auto share = width / d;
                    const auto held = heldLeaf (weight * (1.0f - share), 0);
                    return held + (exactValue (t - shift, u + shift, weight * share) - held) * share;
                }

                if (gap < d - margin && d < width - (d - gap))
                {
                    const auto shift = (d - gap) * 0.5f * link.inverseRatio;
                    const auto share = gap / d;
                    const auto wave = waveLeaf (o.standingSet, weight * (1.0f - share), 0);
                    return wave + (exactValue (t + shift, u - shift, weight * share) - wave) * share;
                }
            }

            const auto threshold = lock->windowDecided ? d * (lock->windowWide ? keepWide : keepNarrow) : d;
            lock->windowWide = width >= threshold - margin;
            lock->windowDecided = true;

            if (! lock->windowWide)
            {
                lock->lastRegime = LockRecord::heldRegime;
                return heldLeaf (weight, 0);
            }

            return exactValue (t, u, weight);
        }

        Edges edgesOf (float t, float u) const
        {
            return edgesAt (t, u, windowCycle (a, t, u));
        }

        Edges edgesAt (float t, float u, float cycle) const
        {
            const auto ratio = link.ratio;
            Edges e {};
            e.start = t;
            e.end = u;
            e.cycle = cycle;
            e.width = (u - t) * ratio;
            e.gap = ratio - e.width;
            e.toStart = (t + cycle - a) * ratio;
            e.toEnd = (u + cycle - a) * ratio;
            e.inside = t + cycle <= a && a < u + cycle;

            const bool inner = o.symmetry > 0.0f && o.symmetry < 1.0f;
            const auto nearCorner = [&] (float p) { return inner && std::fabs (p - o.symmetry) < phaseSnap; };

            e.startPhase = fraction (e.toStart + x);

            if (e.startPhase < phaseSnap || e.startPhase > belowOne)
                e.startPhase = 0.0f;
            else if (nearCorner (e.startPhase))
                e.startPhase = o.symmetry;

            e.endPhase = fraction (e.toEnd + x);

            if (nearCorner (e.endPhase))
                e.endPhase = o.symmetry;
            else if (e.endPhase < phaseSnap || e.endPhase > belowOne)
                e.endPhase = 1.0f;

            return e;
        }

        /** The window with its start moved to a phase of the second oscillator. */
        Edges withStartAt (const Edges& e, float startPhase) const
        {
            auto moved = edgesAt (e.start + (startPhase - e.startPhase) * link.inverseRatio, e.end, e.cycle);
            moved.startPhase = fraction (startPhase);
            moved.endPhase = e.endPhase;
            return moved;
        }

        Edges withEndAt (const Edges& e, float endPhase) const
        {
            auto moved = edgesAt (e.start, e.end + (endPhase - e.endPhase) * link.inverseRatio, e.cycle);
            moved.startPhase = e.startPhase;
            moved.endPhase = endPhase > 1.0f ? endPhase - 1.0f : endPhase;
            return moved;
        }

        /** The exact window: its edges where they fall, or, where an edge comes too near
            one of the wave's breakpoints, a blend of the edge moved onto the breakpoint
            and moved the spacing away from it. */
        float exactValue (float t, float u, float weight)
        {
            const auto e = edgesOf (t, u);
            const auto s = o.symmetry;
            const bool inner = s > 0.0f && s < 1.0f;
            const bool constant = (o.shape == WaveShape::pulse && ! inner) || (o.shape != WaveShape::triSaw && s == 1.0f);

            // Distances from the start edge to the next breakpoint and from the breakpoint
            // before the end edge to it. A pulse's steps count as breakpoints too: an edge
            // just before one would otherwise leave that step's residual out on the held side.
            float toNext = 1.0f, fromPrevious = 1.0f;

            if (constant)
            {
            }
            else if (! inner)
            {
                toNext = e.startPhase == 0.0f ? 1.0f : 1.0f - e.startPhase;
                fromPrevious = e.endPhase;
            }
            else
            {
                toNext = (e.startPhase < s ? s : 1.0f) - e.startPhase;
                fromPrevious = e.endPhase - (e.endPhase > s ? s : 0.0f);
            }

            const auto margin = Oscillator::spacingMargin;
            const bool startConflict = m - margin > std::min (e.width, toNext);
            const bool endConflict = m - margin > std::min (e.width, fromPrevious);
            const int regime = startConflict ? (endConflict ? 2 : 3) : (endConflict ? 4 : 1);

            if (regime != lock->lastRegime)
                lock->invalidate();

            lock->regime = regime;

            if (regime == 1)
            {
                const auto v = variantValue (e, 0, weight);
                lock->lastRegime = regime;
                return v;
            }

            // The breakpoint after the start edge and the one before the end edge, and the
            // places the spacing away from them.
            float next, nextAway, previous, previousAway;

            if (inner)
            {
                next = e.startPhase < s ? s : 1.0f;
                const auto segmentStart = next == s ? 0.0f : s;
                nextAway = m > next - segmentStart ? segmentStart - m : next - m;

                previous = e.endPhase > s ? s : 0.0f;
                const auto segmentEnd = previous == 0.0f ? s : 1.0f;
                previousAway = m > segmentEnd - previous ? segmentEnd + m : previous + m;
            }
            else
            {
                next = 1.0f;
                nextAway = 1.0f - m;
                previous = 0.0f;
                previousAway = m;
            }

            const auto startShare = std::clamp ((e.startPhase - nextAway) / (next - nextAway), 0.0f, 1.0f);
            const auto endShare = std::clamp ((previousAway - e.endPhase) / (previousAway - previous), 0.0f, 1.0f);

            float v;

            if (regime == 3)
            {
                const auto away = variantValue (withStartAt (e, nextAway), 0, weight * (1.0f - startShare));
                const auto on = variantValue (withStartAt (e, next), 1, weight * startShare);
                v = away + (on - away) * startShare;
            }
            else if (regime == 4)
            {
                const auto away = variantValue (withEndAt (e, previousAway), 0, weight * (1.0f - endShare));
                const auto on = variantValue (withEndAt (e, previous), 1, weight * endShare);
                v = away + (on - away) * endShare;
            }
            else
            {
                const auto startAway = withStartAt (e, nextAway);
                const auto startOn = withStartAt (e, next);
                const auto offEnd = [&] (const Edges& w) { return withEndAt (w, previousAway); };
                const auto onEnd = [&] (const Edges& w) { return withEndAt (w, previous); };
                const auto ws = startShare, we = endShare;

                const auto v00 = variantValue (offEnd (startAway), 0, weight * (1.0f - ws) * (1.0f - we));
                const auto v10 = variantValue (offEnd (startOn), 1, weight * ws * (1.0f - we));
                const auto v01 = variantValue (onEnd (startAway), 2, weight * (1.0f - ws) * we);
                const auto v11 = variantValue (onEnd (startOn), 3, weight * ws * we);
                const auto c1 = v00 + (v10 - v00) * ws;
                const auto c2 = v01 + (v11 - v01) * ws;
                v = c1 + (c2 - c1) * we;
            }

            lock->lastRegime = regime;
            return v;
        }

        /** One variant of a window: held, sounding, or near an edge with that edge's
            corrections. */
        float variantValue (const Edges& e, int variant, float weight)
        {
            lock->variant = variant;

            if (e.end <= e.start)
                return heldLeaf (weight, variant);

            if (e.end - e.start >= 1.0f)
                return waveLeaf (o.standingSet, weight, variant);

            const auto margin = Oscillator::spacingMargin;
            const auto v = (size_t) variant;
            const auto threshold = lock->decided[v] ? d * (lock->wideEnough[v] ? keepWide : keepNarrow) : d;
            lock->wideEnough[v] = e.end >= 0.0f && e.width >= threshold - margin;
            lock->decided[v] = true;

            if (! lock->wideEnough[v])
                return heldLeaf (weight, variant);

            if (e.gap < d - margin)
                return waveLeaf (o.standingSet, weight, variant);

            // A quarter cycle or more from both edges: in the gap the level, inside the wave.
            const auto nearest = std::min (std::fabs (e.toStart), std::fabs (e.toEnd));

            if (nearest >= edgeReach && ! e.inside)
                return heldLeaf (weight, variant);

            if (e.toStart <= -edgeReach && e.toEnd >= edgeReach)
                return waveLeaf (o.standingSet, weight, variant);

            const bool nearStart = std::fabs (e.toEnd) > std::fabs (e.toStart);
            const auto kind = nearStart ? Oscillator::startEdge : Oscillator::endEdge;
            const bool sampleAfterEdge = nearStart == e.inside;
            o.writeEdgeRecords (x, kind, nearStart ? e.startPhase : e.endPhase, sampleAfterEdge);
            return leaf (e.inside ? naive : h, o.resetSet, ! e.inside, weight, variant);
        }

        float heldLeaf (float weight, int variant)
        {
            return leaf (h, o.noCorners, true, weight, variant);
        }

        float waveLeaf (CorrectionSet& set, float weight, int variant)
        {
            return leaf (naive, set, false, weight, variant);
        }

        /** One term of the output: the held level or the wave, corrected by the set, with
            its share of the output. */
        float leaf (float base, CorrectionSet& set, bool held, float weight, int variant)
        {
            auto& terms = side.terms[(size_t) instance];
            const auto v = (size_t) variant;

            if (form == Form::start)
            {
                o.writeRestartRecords (x, terms.steps[v], terms.ramps[v], held);
                terms.weights[v] = weight;
                terms.variants = std::max (terms.variants, variant + 1);
                terms.state = TermRecord::preparedState;
                return base;
            }

            auto value = base;

            if (form == Form::restart && terms.isPrepared())
                o.addRestartOsc2 (x, band, set, terms.steps[v], terms.ramps[v], event, value);
            else
                o.applyCorrections (x, band, value, set);

            const auto slope = held ? 0.0f : o.slopeAt (x, o.symmetry, o.riseFactor, o.fallFactor);
            side.log.slope += weight * slope;

            if (form == Form::transition && side.jumpPending)
                writeJump (value, slope, weight, v);

            return value;
        }

        /** This term's share of the jump from the old output to the new one, both as
            they sound, corrections included. */
        void writeJump (float newValue, float newSlope, float weight, size_t variant)
        {
            const auto& requested = *first.windowState;
            const bool noiseBlended = link.jumpNoiseAmount > 0.0f
                                   && requested.requestedStart <= a && a < requested.requestedEnd;
            const auto gain = weight * blendShare * (noiseBlended ? 1.0f - link.jumpNoiseAmount : 1.0f);
            const auto point = link.jumpPoint;

            const auto add = [point] (CorrectionRecord& record, float amplitude)
            {
                if (amplitude == 0.0f)
                    return;

                if (! record.active)
                    record = { point, 0.0f, point - edgeReach, point, true };

                record.amplitude += amplitude;
            };

            add (side.block.steps[(size_t) instance][variant], (newValue - link.jumpOldValue) * stepAmplitudeScale * gain);
            add (side.block.ramps[(size_t) instance][variant], (newSlope - link.jumpOldSlope) * slopeAmplitudeScale * gain);
        }

        /** The jump's corrections after its point, into the extra output. */
        void applyJump()
        {
            if (event.distance > edgeReach)
                return;

            const auto afterPoint = [] (CorrectionRecord record)
            {
                record.windowStart = record.position;
                record.windowEnd = record.position + edgeReach;
                return record;
            };

            for (int i = 0; i < SpmLink::windowInstances; ++i)
            {
                for (int v = 0; v < LockRecord::variantCount; ++v)
                {
                    const auto& step = side.block.steps[(size_t) i][(size_t) v];
                    const auto& ramp = side.block.ramps[(size_t) i][(size_t) v];

                    if (step.active)
                    {
                        auto record = afterPoint (step);
                        o.applyStepRecord (x, record, extra, band);
                        event.busy = true;
                    }

                    if (ramp.active)
                    {
                        auto record = afterPoint (ramp);
                        o.applyRampRecord (x, record, extra, band);
                        event.busy = true;
                    }
                }
            }
        }

        Oscillator& o;
        const Oscillator& first;
        const float a, x;
        const Form form;
        const BandLimitRow& band;
        SpmLink& link;
        SpmLink::Side& side;
        OscillatorEvent& event;
        float& extra;
        const float h, d, m;
        const float naive;

        float blendShare = 1.0f;
        int instance = 0;
        LockRecord* lock = nullptr;
    };
}

float Oscillator::evaluate (float firstPhase, float phase, int type, const BandLimitRow& band, SpmLink& link,
                            OscillatorEvent& event, bool endRequested, float& extra)
{
    assert (link.first != nullptr && link.second != nullptr);

    // After the note's end only the end's own corrections are left to add.
    if (endRequested && (type == transitionType || type == secondTransitionType))
        return evaluate (phase, type, band, link.sideOf (*this).terms[0], event, endRequested, extra);

    WindowedEvaluation evaluation (*this, firstPhase, phase, type, band, link, event, extra);
    return evaluation.run();
}
