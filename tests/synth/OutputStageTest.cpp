/*
 * Measures the frequency response of a two-to-one decimator and compares the vector forms of the
 * decimator, the filter and the resonance limiter with their one-lane forms. Both forms get the
 * same samples and must return equal floats, so they have to go through equivalent arithmetic. A
 * decimator takes two inputs per output, pushEarlier and then pushLater, which returns the output.
 * A filter is given its cutoff before the samples it applies to, and reset makes its cutoff and
 * its limiters start over.
 */
#include "synth/voice/HalfbandDecimator.h"
#include "synth/voice/SvFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** The output level, in dB, of a unit sine at frequency f (a fraction of the host
        rate) fed at twice the host rate through one decimator, measured by correlating
        the output with the frequency it appears at (1 - f above the host Nyquist). */
    double decimatorGainDb (double f)
    {
        HalfbandDecimator decimator;
        // The first 4000 outputs are dropped so that the decimator's start-up doesn't count. Over
        // 40000 outputs every frequency tested here runs through whole cycles (0.491 makes 19640),
        // so the correlation has no leftover from a partial cycle.
        constexpr int settle = 4000, measure = 40000;
        // A tone above half the host rate folds back: f = 0.6 comes out at 0.4, so that is where
        // its remains are looked for.
        const double heard = f <= 0.5 ? f : 1.0 - f;
        double sine = 0.0, cosine = 0.0;

        for (int n = 0; n < settle + measure; ++n)
        {
            decimator.pushEarlier ((float) std::sin (pi * f * (2 * n)));
            const auto y = (double) decimator.pushLater ((float) std::sin (pi * f * (2 * n + 1)));

            if (n >= settle)
            {
                sine += y * std::sin (2.0 * pi * heard * n);
                cosine += y * std::cos (2.0 * pi * heard * n);
            }
        }

        // For a sine of amplitude A, the hypotenuse of the two sums is A * measure / 2 whatever
        // its phase, so doubling it and dividing by measure gives back A; a gain of 1 reads 0 dB.
        return 20.0 * std::log10 (2.0 * std::hypot (sine, cosine) / measure);
    }

    FilterConstants constantsAt44k()
    {
        FilterConstants constants;
        constants.cutoffStep = 0.995f;
        constants.cutoffStepInverse = 1.0f / 0.995f;
        constants.limiterSmoothing = 0.99f;
        return constants;
    }
}

TEST (HalfbandDecimator, IsFlatBelowAndRejectsAboveTheHostNyquist)
{
    // The passband ripple reaches 0.0107 dB at its edge.
    for (double f : { 0.01, 0.1, 0.25, 0.4, 0.45, 0.491 })
        EXPECT_GT (decimatorGainDb (f), -0.011) << f;

    for (double f : { 0.52, 0.6, 0.75, 0.9, 0.99 })
        EXPECT_LT (decimatorGainDb (f), -80.0) << f;
}

TEST (HalfbandDecimator, FourLanesComputeWhatOneLaneComputes)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    std::array<HalfbandDecimator, 4> single;
    HalfbandDecimator4 together;

    for (int n = 0; n < 5000; ++n)
    {
        float earlier[4], later[4];

        for (int lane = 0; lane < 4; ++lane)
        {
            earlier[lane] = sample (random);
            later[lane] = sample (random);
            single[(size_t) lane].pushEarlier (earlier[lane]);
        }

        together.pushEarlier (Float4::lanes (earlier[0], earlier[1], earlier[2], earlier[3]));
        const auto out = together.pushLater (Float4::lanes (later[0], later[1], later[2], later[3]));

        // The later samples reach the single decimators only here, inside the assertion, which
        // evaluates its arguments once; a second evaluation would push a sample twice and put the
        // lanes out of step.
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ (single[(size_t) lane].pushLater (later[lane]), out[lane]) << n << " " << lane;
    }
}

TEST (SvFilter, FourLanesComputeWhatOneLaneComputes)
{
    const auto constants = constantsAt44k();
    std::mt19937 random (11);
    std::uniform_real_distribution<float> sample (-1.5f, 1.5f);

    // One oscillator's lanes, the other's, and both (every lane tracked).
    for (const int tracked : { 0b0011, 0b1100, 0b1111 })
    {
        for (auto type : { SvFilter::Type::lowpass, SvFilter::Type::highpass })
        {
            // Each filter carries its own state, so all three need the same setCutoff calls and,
            // in the tracked lanes, the same samples.
            SvFilter vectorFilter (type, constants), pairFilter (type, constants), laneFilter (type, constants);

            for (int n = 0; n < 4000; ++n)
            {
                // The cutoff target steps through 0.01, 0.21, 0.41 and 0.61 every 500 rounds, the
                // resonance every 700. A climb from 0.01 to 0.21 by a factor of 1 / 0.995 per call
                // takes about 608 calls, so the next target arrives while the cutoff is still
                // moving.
                const auto cutoff = 0.01f + 0.2f * (float) ((n / 500) % 4);
                const auto resonance = 0.1f * (float) ((n / 700) % 5);
                vectorFilter.setCutoff (cutoff, resonance);
                pairFilter.setCutoff (cutoff, resonance);
                laneFilter.setCutoff (cutoff, resonance);

                float in[2][4];

                for (auto& step : in)
                    for (int lane = 0; lane < 4; ++lane)
                        step[lane] = (tracked & (1 << lane)) != 0 ? sample (random) : 0.0f;

                Float4 first = Float4::lanes (in[0][0], in[0][1], in[0][2], in[0][3]);
                Float4 second = Float4::lanes (in[1][0], in[1][1], in[1][2], in[1][3]);
                const auto out0 = vectorFilter.process (first, tracked);
                const auto out1 = vectorFilter.process (second, tracked);
                // processPair writes its results over its two arguments, so process must have read
                // them first.
                pairFilter.processPair (first, second, tracked);

                for (int lane = 0; lane < 4; ++lane)
                {
                    if ((tracked & (1 << lane)) == 0)
                        continue;

                    ASSERT_EQ (laneFilter.processLane (lane, in[0][lane]), out0[lane]) << tracked << " " << n << " " << lane;
                    ASSERT_EQ (laneFilter.processLane (lane, in[1][lane]), out1[lane]) << tracked << " " << n << " " << lane;
                    ASSERT_EQ (out0[lane], first[lane]) << tracked << " " << n << " " << lane;
                    ASSERT_EQ (out1[lane], second[lane]) << tracked << " " << n << " " << lane;
                }
            }
        }
    }
}

TEST (SvFilter, CutoffMovesByTheStepFactorAfterTheFirstOne)
{
    const auto constants = constantsAt44k();
    SvFilter filter (SvFilter::Type::lowpass, constants);

    filter.setCutoff (0.01f, 2.0f);
    EXPECT_EQ (0.01f, filter.getLastCutoff());

    float expected = 0.01f;

    for (int step = 0; step < 5; ++step)
    {
        filter.setCutoff (0.1f, 2.0f);
        // Each call moves the cutoff by one factor at most: 0.01 becomes about 0.01005, and after
        // five calls about 0.01025, still far from the target of 0.1.
        expected = expected * constants.cutoffStepInverse;
        EXPECT_FLOAT_EQ (expected, filter.getLastCutoff());
    }

    filter.reset();
    filter.setCutoff (0.1f, 2.0f);
    EXPECT_EQ (0.1f, filter.getLastCutoff());

    // Down by the other factor.
    expected = 0.1f;

    for (int step = 0; step < 5; ++step)
    {
        filter.setCutoff (0.01f, 2.0f);
        expected = expected * constants.cutoffStep;
        EXPECT_FLOAT_EQ (expected, filter.getLastCutoff());
    }
}

TEST (SvFilter, LimiterAddsDampingOnlyToLoudLanes)
{
    const auto constants = constantsAt44k();
    const float resonance = 0.0f;

    struct Case { float amplitude; float expectedTarget; };

    // The curve in the limiter test below gives about 0.9992 for a peak of 0.1 and 0.9702 for a
    // peak of 2, both within the 1e-3 allowed here.
    for (const auto& c : { Case { 0.1f, 1.0f }, Case { 2.0f, 0.97f } })
    {
        SvFilter filter (SvFilter::Type::lowpass, constants);
        filter.setCutoff (0.05f, resonance);

        for (int n = 0; n < 20000; ++n)
            filter.processLane (0, c.amplitude * (float) std::sin (2.0 * pi * 0.002 * n));

        EXPECT_NEAR (c.expectedTarget, filter.getLimiter (0, 0).getTargetGain(), 1e-3) << c.amplitude;

        // The damping follows 2 - (2 - r) * smoothed gain.
        const auto smoothed = filter.getLimiter (0, 0).getSmoothedGain();
        // With resonance 0, a gain of 1 gives damping 0 and a gain of 0.97 gives 0.06.
        EXPECT_FLOAT_EQ (2.0f - (2.0f - resonance) * smoothed, filter.getDamping (0, 0));

        // A reset (a note start) starts the limiters afresh, as in a new filter.
        filter.reset();
        const SvFilter fresh (SvFilter::Type::lowpass, constants);

        for (int stage = 0; stage < 2; ++stage)
        {
            EXPECT_TRUE (filter.getLimiter (stage, 0).isFresh()) << stage;
            EXPECT_EQ (fresh.getLimiter (stage, 0).getTargetGain(), filter.getLimiter (stage, 0).getTargetGain()) << stage;
            EXPECT_EQ (fresh.getLimiter (stage, 0).getSmoothedGain(), filter.getLimiter (stage, 0).getSmoothedGain()) << stage;
        }
    }
}

TEST (ResonanceLimiter, TargetGainFollowsTheCurveAroundItsThreshold)
{
    // 0.985 + 0.015 tanh ((0.9 - peak) * 9 / 4): the base at the threshold, flattening
    // towards 1 below it and 0.97 above it.
    const auto curve = [] (double peak) { return 0.985 + 0.015 * std::tanh ((0.9 - peak) * 9.0 / 4.0); };
    const float smoothing = 0.99f, r = 0.5f;

    for (const float peak : { 0.5f, 0.8f, 0.9f, 0.95f, 1.0f, 1.2f })
    {
        // The lane form and the vector form, each through one whole cycle at the peak.
        ResonanceLimiter laneLimiter, vectorLimiter;
        const auto before = laneLimiter.getLane (0).getSmoothedGain();
        float q = 0.0f;
        Float4 q4 = Float4::lanes (0.0f, 0.0f, 0.0f, 0.0f);

        for (const float a : { peak, -peak })
        {
            q = laneLimiter.trackLane (0, a, q, r, smoothing);
            // Only lane 0 is in the mask, so only q4[0] is compared below. The damping one call
            // returns is handed to the next.
            q4 = vectorLimiter.track (Float4::lanes (a, a, a, a), q4, 0b0001, r, smoothing);
        }

        const auto target = laneLimiter.getLane (0).getTargetGain();
        EXPECT_NEAR (target, curve (peak), 2e-6) << peak;
        EXPECT_EQ (vectorLimiter.getLane (0).getTargetGain(), target) << peak;

        // Two smoothing steps from the start towards the target, and the damping they give.
        const auto once = (1.0f - smoothing) * target + smoothing * before;
        // Both steps use the same target because peak and -peak have the same size. Written out,
        // twice is 0.9801 * before + 0.0199 * target.
        const auto twice = (1.0f - smoothing) * target + smoothing * once;
        EXPECT_FLOAT_EQ (laneLimiter.getLane (0).getSmoothedGain(), twice) << peak;
        EXPECT_FLOAT_EQ (q, 2.0f - (2.0f - r) * twice) << peak;
        EXPECT_EQ (q4[0], q) << peak;
    }
}
