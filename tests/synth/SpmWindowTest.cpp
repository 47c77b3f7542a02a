/*
 * Checks how a requested window on an oscillator's cycle turns into two blended windows, A and B,
 * whose edges sit on the wave's corners or keep their distance from them. The tests follow the
 * data: a band's spacings and a wave give WindowSpacings, these and a request give a
 * WindowArrangement, and GlideState moves from one arrangement to the next in small steps. The
 * last group drives the same path through Oscillator::updateWindow, where each call stands for one
 * frame, so the results depend on the windows set by earlier calls. The tables hold cases worked
 * by hand; the grid test checks the general rules over many waves, bands and requests.
 */
#include "synth/oscillator/Oscillator.h"
#include "synth/oscillator/WaveShape.h"
#include "synth/oscillator/WindowArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;
    constexpr auto trapezoid = WaveShape::trapezoid;

    constexpr float glideStep = 1.0f / 512.0f;   // the least window glide step at 44.1 kHz

    // The five values go in by position, so their order must match CornerSpacings. Each side value
    // is the larger of one width and half the other: step 0.05 and ramp 0.03 give max (0.025,
    // 0.03) = 0.03 and max (0.015, 0.05) = 0.05.
    CornerSpacings spacingsOf (float step, float ramp)
    {
        const auto wide = std::max (step, ramp);
        return { step, wide, std::max (step * 0.5f, ramp), std::max (ramp * 0.5f, step), wide * 0.5f };
    }

    // The two windows and their weights: mix belongs to A and 1 - mix to B, so the held length is
    // mix × A's length + (1 - mix) × B's length.
    struct Expected
    {
        float aStart, aEnd, mix, bStart, bEnd;
        int edgeCase;
    };

    void expectArrangement (const Expected& e, const WindowArrangement& r, const char* what)
    {
        EXPECT_NEAR (e.aStart, r.aStart, 1.0e-6f) << what;
        // The mix gets a wider tolerance than the edges because it is a ratio of short lengths,
        // such as 0.01 / 0.05, which magnifies their rounding.
        EXPECT_NEAR (e.aEnd, r.aEnd, 1.0e-6f) << what;
        EXPECT_NEAR (e.mix, r.mix, 1.0e-5f) << what;
        EXPECT_NEAR (e.bStart, r.bStart, 1.0e-6f) << what;
        EXPECT_NEAR (e.bEnd, r.bEnd, 1.0e-6f) << what;
        EXPECT_EQ (e.edgeCase, r.edgeCase) << what;
    }

    /** The invariant the evaluation relies on, stated on its own: every edge of a window
        that is not on a corner of the wave keeps its spacing from the corners and the
        cycle's ends, and the window its length, unless both edges are on corners. */
    ::testing::AssertionResult keepsSpacings (float start, float end, const WindowSpacings& sp)
    {
        // An empty window and the whole cycle have no edges to keep apart. The comparisons are
        // exact, so an arrangement has to deliver precisely 0 and 1 here.
        if (start == end || (start == 0.0f && end == 1.0f))
            return ::testing::AssertionSuccess();

        // Written as a negated condition so that a NaN edge, for which each comparison is false,
        // fails as well.
        if (! (0.0f <= start && start < end && end <= 1.0f))
            return ::testing::AssertionFailure() << "window [" << start << ", " << end << ") out of order";

        constexpr float tolerance = 2.0e-6f;
        // Being on a corner means exact equality. An edge a hair beside the corner counts as free
        // and must keep the full spacing.
        const auto onCorner = [&sp] (float e) { return e == 0.0f || e == 1.0f || (sp.hasCorner && e == sp.s); };
        const auto fails = [&] (const char* what, float distance, float spacing) -> ::testing::AssertionResult
        {
            return ::testing::AssertionFailure() << what << " " << distance << " < " << spacing
                                                 << " in [" << start << ", " << end << ")";
        };

        if (! onCorner (start))
        {
            // Phases 0 and 1 are the same point of the cycle. When the window ends at 1, the
            // stretch from 0 to its start is therefore the whole gap between its two edges, which
            // has its own spacing.
            const auto toCycleStart = end == 1.0f ? sp.toOne : sp.end;

            if (start < toCycleStart - tolerance)
                return fails ("start to the cycle's start", start, toCycleStart);

            if (sp.hasCorner && std::fabs (start - sp.s) < sp.corner - tolerance)
                return fails ("start to the corner", std::fabs (start - sp.s), sp.corner);
        }

        if (! onCorner (end))
        {
            // The mirror image: with the window starting at 0, the stretch from its end to 1 is
            // the whole gap outside it.
            const auto toCycleEnd = start == 0.0f ? sp.fromZero : sp.end;

            if (1.0f - end < toCycleEnd - tolerance)
                return fails ("end to the cycle's end", 1.0f - end, toCycleEnd);

            if (sp.hasCorner && std::fabs (end - sp.s) < sp.corner - tolerance)
                return fails ("end to the corner", std::fabs (end - sp.s), sp.corner);
        }

        // With both edges on corners the length is free: [0, 0.03) passes on a wave with its
        // corner at 0.03, even where the least length is 0.05.
        if (! (onCorner (start) && onCorner (end)))
        {
            const auto length = start == 0.0f ? sp.fromZero : (end == 1.0f ? sp.toOne : sp.length);

            if (end - start < length - tolerance)
                return fails ("length", end - start, length);
        }

        return ::testing::AssertionSuccess();
    }
}

//==============================================================================
TEST (SpmWindowSpacings, FollowTheWave)
{
    const auto c = spacingsOf (0.05f, 0.03f);   // wide 0.05, ramp side 0.03, step side 0.05, half wide 0.025

    // With s at 0 or 1 the corner falls together with the cycle's ends, so hasCorner is false and
    // the corner spacing 0. What is left of the shape shows in fromZero and toOne, where the
    // falling and the rising saw swap 0.03 and 0.05.
    const struct
    {
        const char* wave;
        int shape;
        float s;
        float fromZero, toOne, length, end, corner;
        bool hasCorner;
    } cases[] =
    {
        { "pulse",              pulse,     0.5f,  0.05f,  0.05f,  0.05f,  0.05f,  0.05f,  true },
        { "triangle",           triSaw,    0.5f,  0.05f,  0.05f,  0.05f,  0.05f,  0.03f,  true },
        { "trapezoid",          trapezoid, 0.5f,  0.05f,  0.05f,  0.05f,  0.05f,  0.025f, true },
        { "constant pulse",     pulse,     0.0f,  0.05f,  0.05f,  0.05f,  0.05f,  0.0f,   false },
        { "constant trapezoid", trapezoid, 1.0f,  0.05f,  0.05f,  0.05f,  0.05f,  0.0f,   false },
        { "falling saw",        triSaw,    0.0f,  0.03f,  0.05f,  0.05f,  0.05f,  0.0f,   false },
        { "rising saw",         triSaw,    1.0f,  0.05f,  0.03f,  0.05f,  0.05f,  0.0f,   false },
        { "falling trapezoid",  trapezoid, 0.0f,  0.03f,  0.05f,  0.05f,  0.05f,  0.0f,   false },
    };

    for (const auto& w : cases)
    {
        const auto sp = WindowSpacings::forWave (w.shape, w.s, c);
        // Exact comparison holds because the expected values are the inputs or their halves, and
        // halving a float loses nothing: 0.05f * 0.5f is 0.025f.
        EXPECT_EQ (w.fromZero, sp.fromZero) << w.wave;
        EXPECT_EQ (w.toOne, sp.toOne) << w.wave;
        EXPECT_EQ (w.length, sp.length) << w.wave;
        EXPECT_EQ (w.end, sp.end) << w.wave;
        EXPECT_EQ (w.corner, sp.corner) << w.wave;
        EXPECT_EQ (w.hasCorner, sp.hasCorner) << w.wave;
    }
}

TEST (SpmWindowArrangement, WindowsAtTheCycleEndsBlendTwoAdmissibleWindows)
{
    const auto c = spacingsOf (0.05f, 0.03f);
    const auto constant = WindowSpacings::forWave (pulse, 0.0f, c);
    const auto square = WindowSpacings::forWave (pulse, 0.5f, c);
    // The corner at 0.08 with a spacing of 0.05 forbids free edges between 0.03 and 0.13, and the
    // least length is 0.05 as well. A window from 0 thus finds no place for a free end below the
    // corner.
    const auto nearCorner = WindowSpacings::forWave (pulse, 0.08f, c);
    constexpr auto none = WindowArrangement::noArrangement;

    // Each mix follows from the held length. For the end just before the corner, A is [0, 0.5) and
    // B is [0, 0.45): 0.4 × 0.5 + 0.6 × 0.45 = 0.47, as requested. Where B is empty the mix is the
    // request over A's length, as in 0.02 / 0.08 = 0.25.
    const struct
    {
        const char* what;
        WindowSpacings spacings;
        float start, end;
        // The edge case of the previous arrangement can decide the new one. The request [0, 0.035)
        // lies nearer 0 than the corner at 0.08 and collapses when nothing came before, but after
        // edge case 1 it stays a blend with mix 0.035 / 0.08 = 0.4375.
        int lastEdgeCase;
        Expected expected;
    } cases[] =
    {
        { "short, from 0",                  constant,   0.0f,  0.01f,  none, { 0.0f, 0.05f, 0.2f, 0.005f, 0.005f, 1 } },
        { "nearly whole, from 0",           constant,   0.0f,  0.97f,  none, { 0.0f, 0.95f, 0.6f, 0.0f, 1.0f, 1 } },
        { "nearly whole, to 1",             constant,   0.02f, 1.0f,   none, { 0.05f, 1.0f, 0.4f, 0.0f, 1.0f, 2 } },
        { "short, to 1",                    constant,   0.98f, 1.0f,   none, { 0.95f, 1.0f, 0.4f, 0.99f, 0.99f, 2 } },
        { "end just before the corner",     square,     0.0f,  0.47f,  none, { 0.0f, 0.5f, 0.4f, 0.0f, 0.45f, 1 } },
        { "start just after the corner",    square,     0.53f, 1.0f,   none, { 0.5f, 1.0f, 0.4f, 0.55f, 1.0f, 2 } },
        { "short, corner far",              square,     0.0f,  0.02f,  none, { 0.0f, 0.05f, 0.4f, 0.01f, 0.01f, 1 } },
        { "short, widened onto the corner", nearCorner, 0.0f,  0.02f,  none, { 0.0f, 0.08f, 0.25f, 0.01f, 0.01f, 1 } },
        { "short and near the corner",      nearCorner, 0.0f,  0.045f, none, { 0.0f, 0.08f, 0.5625f, 0.0225f, 0.0225f, 1 } },
        { "nearer 0 than the corner",       nearCorner, 0.0f,  0.035f, none, { 0.0175f, 0.0175f, 1.0f, 0.0175f, 0.0175f, -2 } },
        { "kept while it was carried",      nearCorner, 0.0f,  0.035f, 1,    { 0.0f, 0.08f, 0.4375f, 0.0175f, 0.0175f, 1 } },

        // Long enough, but the window pulled back from the corner would be too short: the
        // mix keeps the held length as requested.
        { "no room below the corner",       nearCorner, 0.0f,  0.06f,  none, { 0.0f, 0.08f, 0.75f, 0.0f, 0.0f, 1 } },
    };

    for (const auto& t : cases)
        expectArrangement (t.expected, WindowArrangement::forRequest (t.start, t.end, t.spacings, t.lastEdgeCase), t.what);
}

TEST (SpmWindowArrangement, WindowsInsideTheCycle)
{
    const auto c = spacingsOf (0.05f, 0.03f);
    const auto square = WindowSpacings::forWave (pulse, 0.5f, c);
    constexpr auto none = WindowArrangement::noArrangement;

    // A short window is widened about its midpoint, with B empty there: [0.2, 0.23) gives [0.19,
    // 0.24) and 0.6 × 0.05 = 0.03. Near the corner the widened window is moved to end on it
    // instead, as [0.45, 0.5) for [0.49, 0.505).
    const struct
    {
        const char* what;
        float start, end;
        Expected expected;
    } cases[] =
    {
        { "start near the cycle start",  0.02f, 0.3f,  { 0.05f, 0.3f, 0.4f, 0.0f, 0.3f, 3 } },
        { "end near the corner",         0.2f,  0.48f, { 0.2f, 0.5f, 0.6f, 0.2f, 0.45f, 3 } },
        { "both ends near the cycle end", 0.01f, 0.98f, { 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, -1 } },
        { "short",                       0.2f,  0.23f, { 0.19f, 0.24f, 0.6f, 0.215f, 0.215f, 3 } },
        { "short at the corner",         0.49f, 0.505f, { 0.45f, 0.5f, 0.3f, 0.4975f, 0.4975f, 3 } },
    };

    for (const auto& t : cases)
        expectArrangement (t.expected, WindowArrangement::forRequest (t.start, t.end, square, none), t.what);
}

// Over every wave, symmetry, band and a grid of requests: the windows keep their
// spacings, the mix lies in 0..1, and (unless the window collapses or becomes the whole
// cycle) the held length is the requested one, so the output follows the request.
TEST (SpmWindowArrangement, EveryArrangementKeepsTheSpacingsAndTheHeldLength)
{
    // The steps reach from under a thousandth of the cycle to nearly half of it. In the last band
    // a free edge that must stay 0.488 from both cycle ends has only 0.488 to 0.512 left.
    const struct { float step, ramp; } bands[] =
    {
        { 0.000915884f, 0.00992f }, { 0.0101588f, 0.0102f }, { 0.054609f, 0.0354f },
        { 0.125793f, 0.0787f }, { 0.232497f, 0.13f }, { 0.488f, 0.402f }
    };

    constexpr int steps = 120;
    int checked = 0, blended = 0;

    for (const auto shape : { triSaw, pulse, trapezoid })
    {
        for (const auto s : { 0.0f, 0.03f, 0.2f, 0.5f, 0.77f, 0.99f, 1.0f })
        {
            for (const auto& band : bands)
            {
                const auto sp = WindowSpacings::forWave (shape, s, spacingsOf (band.step, band.ramp));

                for (int i = 0; i <= steps; ++i)
                {
                    for (int j = i; j <= steps; ++j)
                    {
                        // Dividing 0 and 120 by 120 gives exactly 0 and 1, so the grid includes
                        // requests that touch the cycle's ends, and with j = i the empty ones.
                        const auto start = static_cast<float> (i) / steps;
                        const auto end = static_cast<float> (j) / steps;

                        // A previous edge case of 1 or 2 may keep a blend that would otherwise
                        // collapse, so the rules have to hold for those histories too.
                        for (const auto last : { (int) WindowArrangement::noArrangement, 1, 2 })
                        {
                            const auto r = WindowArrangement::forRequest (start, end, sp, last);
                            // A lambda, because the text after an assertion is evaluated only when
                            // it fails; building it for some 2.8 million arrangements would be
                            // slow.
                            const auto where = [&]
                            {
                                return ::testing::Message() << "shape " << shape << " s " << s << " step "
                                                            << band.step << " request [" << start << ", " << end << ")";
                            };

                            ASSERT_TRUE (keepsSpacings (r.aStart, r.aEnd, sp)) << where();
                            ASSERT_TRUE (keepsSpacings (r.bStart, r.bEnd, sp)) << where();
                            ASSERT_GE (r.mix, 0.0f) << where();
                            ASSERT_LE (r.mix, 1.0f) << where();

                            // These two give up the requested length for 0 or 1, as when [0,
                            // 0.035) collapses, so the held length has nothing to match.
                            if (r.edgeCase != WindowArrangement::collapsed && r.edgeCase != WindowArrangement::wholeCycle)
                            {
                                const auto held = r.mix * (r.aEnd - r.aStart) + (1.0f - r.mix) * (r.bEnd - r.bStart);
                                ASSERT_NEAR (end - start, held, 2.0e-6f) << where();
                            }

                            // An admissible request must come through untouched, hence the exact
                            // comparison. The else belongs to this if: GoogleTest's macros are
                            // built not to capture it.
                            if (r.admissible)
                                ASSERT_TRUE (r.aStart == start && r.aEnd == end && r.mix == 1.0f) << where();
                            else
                                ++blended;

                            ++checked;
                        }
                    }
                }
            }
        }
    }

    // Guards against a grid that passes without testing much: more than a twentieth of the
    // arrangements must differ from a plain admissible window.
    EXPECT_GT (blended, checked / 20);
}

//==============================================================================
TEST (SpmWindowGlide, StepsTowardItsTargetsAndDropsWindowBAtFullMix)
{
    GlideState g;
    g.reset();
    g.aStartFrom = 0.2f;
    g.aEndFrom = 0.3f;
    g.bStartFrom = g.bEndFrom = 0.25f;
    g.mixFrom = 0.5f;
    g.aStartTarget = 0.2f;
    g.aEndTarget = 0.31f;
    g.bStartTarget = g.bEndTarget = 0.25f;
    g.mixTarget = 1.0f;
    g.bLive = true;
    // Asks for B to go once the mix reaches 1, where its weight is 0 and dropping it cannot be
    // heard.
    g.dropBAtFullMix = true;

    EXPECT_TRUE (g.startGlide (glideStep));
    EXPECT_EQ (0.2f, g.aStart);                     // already there: finished at once
    EXPECT_EQ (0.3f + glideStep, g.aEnd);
    EXPECT_EQ (0.5f + glideStep, g.mix);            // 0.5 × the step per unit of distance is below the least step
    EXPECT_TRUE (g.isGliding());

    // startGlide has already taken the first step, so the count begins at 1.
    int updates = 1;

    // The limit keeps a glide that never arrives from hanging the test. The mix moves in 512ths,
    // which floats hold exactly, so the count has no rounding in it. The end of A arrives far
    // sooner: five steps reach about 0.3098 and the sixth stops at 0.31.
    while (g.isGliding() && updates < 1000)
    {
        g.commit();
        g.step();
        ++updates;
    }

    EXPECT_EQ (0.31f, g.aEnd);
    EXPECT_EQ (1.0f, g.mix);
    EXPECT_EQ (256, updates);                        // 0.5 / (1/512)
    EXPECT_FALSE (g.bLive);
}

TEST (SpmWindowGlide, LongGlidesTakeLargerSteps)
{
    GlideState g;
    g.reset();
    // The edges already rest on their targets, so the mix alone has a distance to cover.
    g.aStartFrom = g.aEndFrom = g.bStartFrom = g.bEndFrom = 0.0f;
    g.mixFrom = 0.0f;
    g.mixTarget = 1.0f;
    g.aStartTarget = g.aEndTarget = g.bStartTarget = g.bEndTarget = 0.0f;

    constexpr float largeStep = 0.5f;   // an unusually low sample rate, to see the distance term
    g.startGlide (largeStep);
    EXPECT_EQ (largeStep, g.mix);        // max (1 × 0.25, 0.5)
    // No commit lies between the two calls, so this glide again covers the full distance of 1. A
    // step beyond the target stops on it, and false reports that nothing is left to glide.
    EXPECT_FALSE (g.startGlide (4.0f));  // max (1 × 2, 4) passes the target: the mix is full at once
}

//==============================================================================
namespace
{
    /** A first oscillator with a band whose spacings are set by hand. */
    struct SpmWindowUpdate : ::testing::Test
    {
        SpmWindowUpdate()
        {
            // A pulse with symmetry 0 is constant and has no corner, so just the cycle's ends and
            // the least length limit the window. With these spacings the results match the rows
            // for the constant wave above.
            oscillator.setRole (true, nullptr);
            oscillator.resetShape (pulse);
            oscillator.setSymmetry (0.0f);
            oscillator.setSpacings (0.05f, 0.03f);
            oscillator.heldLevel = 0.25f;
        }

        // One frame: set the request, then update. The result tells whether the windows changed;
        // new correction records alone still give false.
        bool update (float start, float end, bool force = false)
        {
            oscillator.setWindow (start, end);
            return oscillator.updateWindow (row, force);
        }

        // Members are built in this order: the oscillator takes the timing, and g refers into the
        // oscillator's window state. Reordering them would use objects before they exist.
        OscillatorTiming timing;
        Oscillator oscillator { timing, true };
        GlideState& g = *oscillator.windowState;
        static constexpr int row = 40;
    };

    bool sameRecords (const CorrectionSet& a, const CorrectionSet& b)
    {
        const auto same = [] (const CorrectionRecord& x, const CorrectionRecord& y)
        {
            // Two inactive records are equal whatever their other fields still hold; active ones
            // must match exactly.
            return x.active == y.active && (! x.active || (x.position == y.position && x.amplitude == y.amplitude
                                                           && x.windowStart == y.windowStart && x.windowEnd == y.windowEnd));
        };

        for (size_t i = 0; i < CorrectionSet::listLength; ++i)
            if (! same (a.steps[i], b.steps[i]) || ! same (a.ramps[i], b.ramps[i]))
                return false;

        return true;
    }
}

TEST_F (SpmWindowUpdate, FirstWindowAfterAResetIsTakenAtOnce)
{
    // The same request as the first row for windows from 0: A is widened to 0.05, B is empty at
    // the midpoint 0.005, and the mix is 0.01 / 0.05 = 0.2. With no earlier window to move from,
    // there is no glide.
    EXPECT_TRUE (update (0.0f, 0.01f));
    EXPECT_EQ (0.0f, g.aStart);
    EXPECT_EQ (0.05f, g.aEnd);
    EXPECT_EQ (0.005f, g.bStart);
    EXPECT_EQ (0.005f, g.bEnd);
    EXPECT_FLOAT_EQ (0.2f, g.mix);
    EXPECT_TRUE (g.bLive);
    EXPECT_FALSE (g.isGliding());
    EXPECT_EQ (WindowArrangement::startsAtZero, g.edgeCase);
}

TEST_F (SpmWindowUpdate, NothingChangedRewritesNothing)
{
    update (0.2f, 0.4f);
    // A copy, not a reference, since the following updates may rewrite setA in place.
    const auto before = g.setA;

    EXPECT_FALSE (update (0.2f, 0.4f));
    EXPECT_TRUE (sameRecords (before, g.setA));

    // A new level changes the edges' steps, though the windows stay.
    oscillator.heldLevel = -0.5f;
    EXPECT_FALSE (update (0.2f, 0.4f));
    EXPECT_FALSE (sameRecords (before, g.setA));

    // A changed band refits the window.
    oscillator.setSpacings (0.3f, 0.03f);
    // The window of length 0.2 was long enough for a spacing of 0.05 but is too short for 0.3, so
    // it now needs a blend and B comes alive.
    EXPECT_TRUE (update (0.2f, 0.4f));
    EXPECT_TRUE (g.bLive);
}

TEST_F (SpmWindowUpdate, AdmissibleMovesAreTakenAtOnceWithoutAGlide)
{
    update (0.2f, 0.4f);

    // The window shrinks from 0.2 to about 0.1, still above the least length of 0.05, and its
    // start stays clear of 0. Each request is thus taken exactly as it is.
    for (auto start = 0.2f; start < 0.3f; start += 0.01f)
    {
        update (start, 0.4f);
        ASSERT_EQ (start, g.aStart);
        ASSERT_FALSE (g.bLive);
        ASSERT_FALSE (g.isGliding());
    }
}

TEST_F (SpmWindowUpdate, AWindowThatBecomesAdmissibleGlidesBackAndDropsWindowB)
{
    update (0.0f, 0.01f);
    // This request is admissible by itself, but B still carries most of the blend (mix 0.2).
    // Jumping to it would drop that share at once, so the window glides there instead.
    update (0.0f, 0.2f);

    EXPECT_TRUE (g.isGliding());
    EXPECT_EQ (1.0f, g.mixTarget);
    EXPECT_TRUE (g.dropBAtFullMix);

    int frames = 1;

    // Repeating an unchanged request is what moves the glide on, one step a call. The mix has 0.8
    // to cover at 1/512 a step, about 410 frames, while A's end needs only about 77 for its 0.15.
    while (g.bLive && frames < 2000)
    {
        EXPECT_LT (g.mix, 1.0f);
        update (0.0f, 0.2f);
        ++frames;
    }

    EXPECT_EQ (1.0f, g.mix);
    EXPECT_EQ (0.2f, g.aEnd);
    EXPECT_FALSE (g.bLive);
    EXPECT_NEAR (0.8f / glideStep, static_cast<float> (frames), 2.0f);
}

TEST_F (SpmWindowUpdate, EmptyAndWholeRequestsNeedNoEdges)
{
    update (0.2f, 0.4f);
    // The contrast to what follows: an ordinary window inside the cycle has active edge
    // corrections.
    EXPECT_TRUE (g.setA.steps[0].active);

    EXPECT_TRUE (update (0.3f, 0.3f));
    EXPECT_EQ (WindowArrangement::collapsed, g.edgeCase);
    EXPECT_FALSE (g.bLive);

    EXPECT_TRUE (update (0.0f, 1.0f));
    EXPECT_EQ (WindowArrangement::wholeCycle, g.edgeCase);
    EXPECT_TRUE (g.isWindowAWhole());
    // With the window over the whole cycle the first oscillator holds its level at each phase. No
    // edge adds a correction, so the result is exact even with a default row.
    EXPECT_EQ (oscillator.heldLevel, oscillator.evaluateSteady (0.7f, true, BandLimitRow {}));
}
