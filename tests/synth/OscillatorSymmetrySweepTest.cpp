#include "OscillatorTestSupport.h"

#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace oscillator_test;

namespace
{
    constexpr float frequency = 1000.0f;
    constexpr float halfIncrement = frequency / oscillatorRate;

    struct Sweep
    {
        float largestStateJump = 0.0f;    // change of the output at one phase across an update
        float largestSampleStep = 0.0f;   // change between successive sub-steps
    };

    /** Moves the target symmetry from one value to another in equal steps, one per frame,
        rendering two sub-steps per frame as a voice does. */
    Sweep sweep (OscillatorRig& rig, float from, float to, int frames, float& phase)
    {
        Sweep result;
        auto previous = rig.output (phase);

        for (int i = 0; i <= frames; ++i)
        {
            const auto before = rig.output (phase);
            rig.oscillator.targetSymmetry = from + (to - from) * static_cast<float> (i) / static_cast<float> (frames);
            rig.update (frequency);
            const auto after = rig.output (phase);
            result.largestStateJump = std::max (result.largestStateJump, std::fabs (after - before));

            for (int subStep = 0; subStep < 2; ++subStep)
            {
                const auto v = rig.output (phase);
                result.largestSampleStep = std::max (result.largestSampleStep, std::fabs (v - previous));
                previous = v;
                phase += halfIncrement;
                phase -= std::floor (phase);
            }
        }

        return result;
    }

    /** The largest change between successive sub-steps of the wave held at a symmetry,
        over enough cycles for the sub-steps to meet its corners at every offset. */
    float steadyLargestStep (int shape, float symmetry)
    {
        OscillatorRig rig (shape, symmetry);
        rig.update (frequency);
        auto largest = 0.0f;
        auto phase = 0.0f;
        auto previous = rig.output (phase);

        for (int n = 0; n < 20000; ++n)
        {
            phase += halfIncrement;
            phase -= std::floor (phase);
            const auto v = rig.output (phase);
            largest = std::max (largest, std::fabs (v - previous));
            previous = v;
        }

        return largest;
    }
}

// A slow sweep into an end of the symmetry range and back: near the end the wave hands
// over to its partner and back, and the partner's and the oscillator's roles change at
// the end itself. None of that may show as a jump: across each frame's update the output
// at the current phase moves only by a glide step's worth, and the sampled output never
// steps further than the steady waves the sweep passes through.
TEST (OscillatorSymmetrySweep, HandOversNearTheEndsStayContinuous)
{
    const struct { int shape; float inside; float end; } cases[] =
    {
        { WaveShape::triSaw, 0.15f, 0.0f }, { WaveShape::triSaw, 0.85f, 1.0f },
        { WaveShape::pulse, 0.15f, 0.0f }, { WaveShape::pulse, 0.85f, 1.0f },
        { WaveShape::trapezoid, 0.15f, 0.0f }, { WaveShape::trapezoid, 0.85f, 1.0f },
    };

    for (const auto& c : cases)
    {
        OscillatorRig rig (c.shape, c.inside);
        rig.update (frequency);
        auto phase = 0.0f;

        const auto in = sweep (rig, c.inside, c.end, 6000, phase);
        const auto hold = sweep (rig, c.end, c.end, 1000, phase);
        const auto out = sweep (rig, c.end, c.inside, 6000, phase);

        const auto allowed = std::max ({ steadyLargestStep (c.shape, c.inside), steadyLargestStep (c.shape, c.end),
                                         steadyLargestStep (c.shape, 0.5f * (c.inside + c.end)) });

        for (const auto& s : { in, hold, out })
        {
            EXPECT_LT (s.largestStateJump, 0.01f) << c.shape << " toward " << c.end;
            EXPECT_LT (s.largestSampleStep, allowed + 0.01f) << c.shape << " toward " << c.end;
        }

        EXPECT_EQ (0, rig.oscillator.crossfadeCount);
        EXPECT_FLOAT_EQ (c.inside, rig.oscillator.symmetry);
    }
}
