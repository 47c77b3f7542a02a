#include "synth/oscillator/WindowArrangement.h"

#include "synth/oscillator/WaveShape.h"

#include <array>
#include <cmath>

namespace
{
    using Arrangement = WindowArrangement;

    // Phases near 1 do not round-trip exactly (1 - (1 - c) need not give c back); a
    // spacing met to within this counts as met.
    constexpr float roundingAllowance = 1.0e-6f;

    struct Window
    {
        float start, end;

        float length() const    { return end - start; }
        bool isWhole() const    { return start == 0.0f && end == 1.0f; }
        bool isEmpty() const    { return start == end; }
    };

    bool atLeast (float distance, float spacing)
    {
        return distance >= spacing - roundingAllowance;
    }

    bool onInnerCorner (float edge, const WindowSpacings& sp)
    {
        return sp.hasCorner && edge == sp.s;
    }

    bool isCorner (float edge, const WindowSpacings& sp)
    {
        return edge == 0.0f || edge == 1.0f || onInnerCorner (edge, sp);
    }

    bool clearOfInnerCorner (float edge, const WindowSpacings& sp)
    {
        return ! sp.hasCorner || edge == sp.s || atLeast (std::fabs (edge - sp.s), sp.corner);
    }

    bool startAllowed (float t, float u, const WindowSpacings& sp)
    {
        if (t == 0.0f || onInnerCorner (t, sp))
            return true;

        return atLeast (t, u == 1.0f ? sp.toOne : sp.end) && clearOfInnerCorner (t, sp);
    }

    bool endAllowed (float t, float u, const WindowSpacings& sp)
    {
        if (u == 1.0f || onInnerCorner (u, sp))
            return true;

        return atLeast (1.0f - u, t == 0.0f ? sp.fromZero : sp.end) && clearOfInnerCorner (u, sp);
    }

    bool lengthAllowed (float t, float u, const WindowSpacings& sp)
    {
        if (isCorner (t, sp) && isCorner (u, sp))
            return true;

        const auto spacing = t == 0.0f ? sp.fromZero : (u == 1.0f ? sp.toOne : sp.length);
        return atLeast (u - t, spacing);
    }

    /** The phases at which an edge's admissibility can change. */
    class Candidates
    {
    public:
        Candidates (float t, float u, const WindowSpacings& sp)
        {
            for (const auto p : { 0.0f, 1.0f, t, u, sp.end, 1.0f - sp.end, sp.fromZero, 1.0f - sp.fromZero,
                                  sp.toOne, 1.0f - sp.toOne })
                add (p);

            if (sp.hasCorner)
                for (const auto p : { sp.s, sp.s - sp.corner, sp.s + sp.corner })
                    add (p);
        }

        /** The candidate nearest to from (from itself included) in one direction that
            the test allows, else the fallback. */
        template <typename Allowed>
        float nearest (float from, bool upward, float fallback, Allowed allowed) const
        {
            auto best = fallback;

            for (int i = 0; i < count; ++i)
            {
                const auto p = points[(size_t) i];
                const bool nearer = upward ? (p >= from && p < best) : (p <= from && p > best);

                if (nearer && allowed (p))
                    best = p;
            }

            return best;
        }

        const float* begin() const  { return points.data(); }
        const float* end() const    { return points.data() + count; }

    private:
        void add (float p)
        {
            if (p >= 0.0f && p <= 1.0f)
                points[(size_t) count++] = p;
        }

        std::array<float, 13> points {};
        int count = 0;
    };

    Arrangement single (Window w, int edgeCase, bool admissible)
    {
        return { w.start, w.end, 1.0f, w.start, w.end, edgeCase, admissible };
    }

    Arrangement collapse (float midpoint)
    {
        return single ({ midpoint, midpoint }, Arrangement::collapsed, false);
    }

    /** The request rendered between a window that pushes its offending edges outward and
        one that pulls them inward (or an empty window), mixed so that the held length is
        the request's. Window A is the outward one unless that one reached a cycle end
        (and so became the whole cycle or a window from 0 or to 1): then the inward one.
        An empty inward window always goes to B, so that a whole cycle mixed with nothing
        sits in A, where both oscillators read it as the blend it is. */
    Arrangement mixed (Window request, Window outward, Window inward, int edgeCase)
    {
        const auto length = request.length();
        const auto outwardShare = (length - inward.length()) / (outward.length() - inward.length());
        const bool reachedCycleEnd = (outward.start == 0.0f && request.start > 0.0f)
                                  || (outward.end == 1.0f && request.end < 1.0f);

        if (reachedCycleEnd && ! inward.isEmpty())
            return { inward.start, inward.end, 1.0f - outwardShare, outward.start, outward.end, edgeCase, false };

        return { outward.start, outward.end, outwardShare, inward.start, inward.end, edgeCase, false };
    }

    Arrangement arrangeFromZero (float u, const WindowSpacings& sp, int lastEdgeCase)
    {
        const auto midpoint = u * 0.5f;
        const bool tooShort = ! atLeast (u, sp.fromZero);

        // An end too near both the cycle's start and the corner: [0, s] carries it while
        // it lies nearer s than 0, or while this arrangement already carried it.
        if (sp.hasCorner && u < sp.s && tooShort && ! atLeast (sp.s - u, sp.corner))
        {
            if (lastEdgeCase == Arrangement::startsAtZero || u > sp.s - u)
                return mixed ({ 0.0f, u }, { 0.0f, sp.s }, { midpoint, midpoint }, Arrangement::startsAtZero);

            return collapse (midpoint);
        }

        const Candidates candidates (0.0f, u, sp);
        const auto allowed = [&sp] (float x) { return endAllowed (0.0f, x, sp) && lengthAllowed (0.0f, x, sp); };
        const auto outward = candidates.nearest (u, true, 1.0f, allowed);
        const auto inward = candidates.nearest (u, false, 0.0f, allowed);

        Window in { 0.0f, inward };

        if (inward == 0.0f && tooShort)
            in = { midpoint, midpoint };

        return mixed ({ 0.0f, u }, { 0.0f, outward }, in, Arrangement::startsAtZero);
    }

    Arrangement arrangeToOne (float t, const WindowSpacings& sp, int lastEdgeCase)
    {
        const auto length = 1.0f - t;
        const auto midpoint = (t + 1.0f) * 0.5f;
        const bool tooShort = ! atLeast (length, sp.toOne);

        if (sp.hasCorner && t > sp.s && tooShort && ! atLeast (t - sp.s, sp.corner))
        {
            if (lastEdgeCase == Arrangement::endsAtOne || length > t - sp.s)
                return mixed ({ t, 1.0f }, { sp.s, 1.0f }, { midpoint, midpoint }, Arrangement::endsAtOne);

            return collapse (midpoint);
        }

        const Candidates candidates (t, 1.0f, sp);
        const auto allowed = [&sp] (float x) { return startAllowed (x, 1.0f, sp) && lengthAllowed (x, 1.0f, sp); };
        const auto outward = candidates.nearest (t, false, 0.0f, allowed);
        const auto inward = candidates.nearest (t, true, 1.0f, allowed);

        Window in { inward, 1.0f };

        if (inward == 1.0f && tooShort)
            in = { midpoint, midpoint };

        return mixed ({ t, 1.0f }, { outward, 1.0f }, in, Arrangement::endsAtOne);
    }

    /** A window shorter than its spacing: the nearest admissible window at least that
        long that still holds the request's midpoint, mixed with an empty window there. */
    Arrangement shortWindow (float t, float u, const WindowSpacings& sp)
    {
        const auto length = u - t;
        const auto midpoint = (t + u) * 0.5f;
        const auto wanted = sp.length;

        Window best { 0.0f, 0.0f };
        auto bestDistance = 2.0f;

        const auto consider = [&] (float a, float b)
        {
            if (a < 0.0f || b > 1.0f || (a == 0.0f && b == 1.0f) || a > midpoint || b < midpoint || b - a < length)
                return;

            if (! WindowArrangement::isAdmissible (a, b, sp))
                return;

            const auto distance = std::fabs ((a + b) * 0.5f - midpoint);

            if (distance < bestDistance || (distance == bestDistance && b - a < best.length()))
            {
                best = { a, b };
                bestDistance = distance;
            }
        };

        consider (midpoint - wanted * 0.5f, midpoint + wanted * 0.5f);

        for (const auto p : Candidates (t, u, sp))
        {
            consider (p, p + wanted);
            consider (p - wanted, p);
        }

        consider (0.0f, sp.fromZero);
        consider (1.0f - sp.toOne, 1.0f);

        if (sp.hasCorner)
        {
            consider (0.0f, sp.s);
            consider (sp.s, 1.0f);
        }

        if (bestDistance > 1.0f)
            return collapse (midpoint);

        return mixed ({ t, u }, best, { midpoint, midpoint }, Arrangement::insideCycle);
    }

    Arrangement arrangeInside (float t, float u, const WindowSpacings& sp)
    {
        const auto length = u - t;
        const auto midpoint = (t + u) * 0.5f;

        // Too little of the wave is left around the cycle's ends to sound on its own.
        if (! atLeast (t + (1.0f - u), sp.end))
            return single ({ 0.0f, 1.0f }, Arrangement::wholeCycle, false);

        if (! atLeast (length, sp.length))
            return shortWindow (t, u, sp);

        const Candidates candidates (t, u, sp);
        const auto startOk = [&] (float x) { return x < u && startAllowed (x, u, sp); };
        const auto endOk = [&] (float x) { return x > t && endAllowed (t, x, sp); };

        Window outward { candidates.nearest (t, false, 0.0f, startOk), candidates.nearest (u, true, 1.0f, endOk) };

        if (! WindowArrangement::isAdmissible (outward.start, outward.end, sp))
            outward = { 0.0f, 1.0f };

        Window inward { candidates.nearest (t, true, 1.0f, startOk), candidates.nearest (u, false, 0.0f, endOk) };

        if (! (inward.start < inward.end) || ! WindowArrangement::isAdmissible (inward.start, inward.end, sp))
            inward = { midpoint, midpoint };

        return mixed ({ t, u }, outward, inward, Arrangement::insideCycle);
    }
}

WindowSpacings WindowSpacings::forWave (int shape, float s, const CornerSpacings& c)
{
    WindowSpacings sp;
    const bool inner = s > 0.0f && s < 1.0f;

    if (inner)
    {
        sp.hasCorner = true;
        sp.s = s;
        float edges;

        if (shape == WaveShape::pulse)
        {
            edges = c.step;
            sp.corner = c.step;
        }
        else if (shape == WaveShape::triSaw)
        {
            edges = c.wide;
            sp.corner = c.rampSide;
        }
        else
        {
            edges = c.stepSide;
            sp.corner = c.halfWide;
        }

        sp.fromZero = sp.toOne = sp.length = sp.end = edges;
    }
    else if (shape == WaveShape::pulse || (shape != WaveShape::triSaw && s == 1.0f))
    {
        // A constant wave.
        sp.fromZero = sp.toOne = sp.length = sp.end = c.step;
    }
    else
    {
        // A ramp, with its step at the cycle's start.
        sp.fromZero = s == 0.0f ? c.rampSide : c.wide;
        sp.toOne = s == 1.0f ? c.rampSide : c.wide;
        sp.length = c.wide;
        sp.end = c.stepSide;
    }

    return sp;
}

bool WindowArrangement::isAdmissible (float t, float u, const WindowSpacings& sp)
{
    if (t == u || (t == 0.0f && u == 1.0f))
        return true;

    return t < u && startAllowed (t, u, sp) && endAllowed (t, u, sp) && lengthAllowed (t, u, sp);
}

WindowArrangement WindowArrangement::forRequest (float t, float u, const WindowSpacings& sp, int lastEdgeCase)
{
    if (t == u)
        return single ({ t, u }, collapsed, true);

    if (t == 0.0f && u == 1.0f)
        return single ({ t, u }, wholeCycle, true);

    const auto family = t == 0.0f ? startsAtZero : (u == 1.0f ? endsAtOne : insideCycle);

    if (isAdmissible (t, u, sp))
        return single ({ t, u }, family, true);

    if (family == startsAtZero)
        return arrangeFromZero (u, sp, lastEdgeCase);

    if (family == endsAtOne)
        return arrangeToOne (t, sp, lastEdgeCase);

    return arrangeInside (t, u, sp);
}
