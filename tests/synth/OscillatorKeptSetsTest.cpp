// The oscillators keep a copy of each correction set they write and copy it back when
// the same wave and window come again, instead of writing the set anew. These tests drive
// the sets through the changes that must not find a stale copy: the band moving every
// frame (vibrato), the symmetry, polarity, shape and held level changing while the band
// does, the window moving, and the records having been moved by whole cycles while
// applied. After every frame each set must hold, bit for bit, what writing it afresh gives.
#include "synth/oscillator/Oscillator.h"
#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;
    constexpr auto trapezoid = WaveShape::trapezoid;
    constexpr int row = 40;

    bool sameBits (const CorrectionRecord& a, const CorrectionRecord& b)
    {
        const float x[] = { a.position, a.amplitude, a.windowStart, a.windowEnd };
        const float y[] = { b.position, b.amplitude, b.windowStart, b.windowEnd };
        return a.active == b.active && (! a.active || std::memcmp (x, y, sizeof (x)) == 0);
    }

    ::testing::AssertionResult sameSet (const CorrectionSet& expected, const CorrectionSet& actual)
    {
        for (size_t i = 0; i < CorrectionSet::listLength; ++i)
        {
            if (! sameBits (expected.steps[i], actual.steps[i]))
                return ::testing::AssertionFailure() << "step record " << i << " differs";

            if (! sameBits (expected.ramps[i], actual.ramps[i]))
                return ::testing::AssertionFailure() << "ramp record " << i << " differs";
        }

        return ::testing::AssertionSuccess();
    }

    /** One frame's settings. */
    struct Frame
    {
        int shape;
        float symmetry;
        int polarity;
        float heldLevel;
        float start, end;
    };

    struct OscillatorKeptSets : ::testing::Test
    {
        OscillatorKeptSets()
        {
            oscillator.setRole (true, nullptr);
            oscillator.resetShape (pulse);
        }

        /** One frame as the voice runs it: spacings, symmetry, then the window. */
        void run (const Frame& f, int frame)
        {
            // A band whose weight moves every frame, as under vibrato.
            const auto wobble = 1.0e-4f * static_cast<float> (frame % 7);
            oscillator.setShape (f.shape);
            oscillator.setPolarity (f.polarity);
            oscillator.targetSymmetry = f.symmetry;
            oscillator.heldLevel = f.heldLevel;
            oscillator.setSpacings (0.02f + wobble, 0.015f + wobble);
            const bool changed = oscillator.updateSymmetry (row);
            oscillator.setWindow (f.start, f.end);
            oscillator.updateWindow (row, changed);
        }

        /** Applies the sets over a cycle, which moves records by whole cycles. */
        void applySets()
        {
            auto& g = *oscillator.windowState;

            for (auto phase = 0.0f; phase < 1.0f; phase += 0.0371f)
            {
                auto sum = 0.0f;
                oscillator.applyCorrections (phase, band, sum, oscillator.standingSet);
                oscillator.applyCorrections (phase, band, sum, g.setA);
                oscillator.applyCorrections (phase, band, sum, g.setB);
            }
        }

        void expectFreshSets()
        {
            // The wave's own corners, written afresh into an empty set.
            oscillator.resetSet = CorrectionSet();
            oscillator.writeCornerRecords();
            EXPECT_TRUE (sameSet (oscillator.resetSet, oscillator.standingSet));

            // An empty or whole window reads no set of its own, and none is written for it.
            const auto& g = *oscillator.windowState;
            const auto expectFresh = [this] (const CorrectionSet& set, float start, float end)
            {
                if (start == end || (start == 0.0f && end == 1.0f))
                    return;

                CorrectionSet fresh;
                oscillator.writeWindowSet (fresh, start, end);
                EXPECT_TRUE (sameSet (fresh, set));
            };

            expectFresh (g.setA, g.aStart, g.aEnd);

            if (g.bLive)
                expectFresh (g.setB, g.bStart, g.bEnd);
        }

        OscillatorTiming timing;
        Oscillator oscillator { timing, true };
        BandLimitRow band;   // no row: applying moves the records but adds nothing
    };
}

TEST_F (OscillatorKeptSets, MatchFreshlyWrittenSetsWhateverChanges)
{
    const Frame frames[] =
    {
        { pulse,     0.5f,   1,  0.25f, 0.2f,  0.4f },
        { pulse,     0.5f,   1,  0.25f, 0.2f,  0.4f },    // only the band moves
        { pulse,     0.5f,   1, -0.5f,  0.2f,  0.4f },    // the held level
        { pulse,     0.5f,  -1, -0.5f,  0.2f,  0.4f },    // the polarity
        { pulse,     0.3f,  -1, -0.5f,  0.2f,  0.4f },    // the symmetry
        { triSaw,    0.3f,  -1, -0.5f,  0.2f,  0.4f },    // the shape
        { triSaw,    0.3f,  -1, -0.5f,  0.2f,  0.45f },   // the window
        { triSaw,    0.3f,  -1, -0.5f,  0.0f,  0.01f },   // a window needing two
        { trapezoid, 0.3f,   1,  0.0f,  0.0f,  0.01f },
        { trapezoid, 0.7f,   1, -0.0f,  0.0f,  0.01f },   // -0 is not 0 to the copy
        { trapezoid, 0.0f,   1,  0.1f,  0.6f,  1.0f },
        { triSaw,    0.99f,  1,  0.1f,  0.6f,  1.0f },    // a crossfade with the partner
        { triSaw,    0.5f,   1,  0.1f,  0.3f,  0.3f },
        { pulse,     0.5f,   1,  0.25f, 0.2f,  0.4f },    // back to the first frame's sets
    };

    int frame = 0;

    for (const auto& f : frames)
    {
        // Each setting holds a few frames, so that kept sets are copied back.
        for (int repeat = 0; repeat < 3; ++repeat, ++frame)
        {
            SCOPED_TRACE (frame);
            run (f, frame);
            expectFreshSets();
            applySets();
        }
    }
}
