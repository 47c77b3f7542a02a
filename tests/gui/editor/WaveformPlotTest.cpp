// The oscillator waveform displays' points and paths, from the settings and a stand-in
// shape, and their fixed noise.
#include "editor/WaveformPlot.h"

#include "params/PinkNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int n = WaveformPlot::numPoints;
    constexpr double h = WaveformPlot::height;

    /** The path's points in order, its start included. */
    std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;

        // For start and line elements JUCE keeps the end point in x1, y1, but for curves those
        // hold a control point, so this suits paths of straight lines only.
        for (juce::Path::Iterator it (path); it.next();)
            points.emplace_back (it.x1, it.y1);

        return points;
    }

    // White values cycle through 1, 2, 3 and pink through 15, 14, 13, 12. The two ranges never
    // meet and neighbours differ, so a blend from the wrong source or the wrong index misses its
    // expected value.
    WaveformPlot plotWithNoise()
    {
        WaveformPlot plot;

        for (int i = 0; i < n; ++i)
        {
            plot.whiteNoise[(size_t) i] = 1.0 + (i % 3);
            plot.pinkNoise[(size_t) i] = 15.0 - (i % 4);
        }

        return plot;
    }
}

TEST (WaveformPlotTest, EndPointsAndScaleFollowTheWaveClassSymmetryAndPolarity)
{
    // The two points at either end depend on the wave class, symmetry and polarity, so each row
    // lists them, while the inner points follow one formula with the row's scale and shift.
    struct Case
    {
        const char* what;
        double wavetype, symmetry, polarity;
        std::array<double, 4> endsY;   // points 0, 1, N + 2, N + 3
        double firstX, lastX;
        double scale, shift;           // inner y = (0.5 - v / 2) × scale + shift
    };

    // With the shape 2x - 1, a sample at x = 0.25 gives v = -0.5 and a factor of 0.75. A pulse row
    // then expects y = 0.75 × h, a high saw row 0.75 × (h + 1) - 1.
    const Case cases[]
    {
        { "pulse, low polarity",    0.5, 0.3, 0.0, { 10.5, 0, h, 9.5 }, 0, n, h, 0 },
        { "pulse, high polarity",   0.5, 0.3, 1.0, { 9.5, h, 0, 10.5 }, 0, n, h, 0 },
        { "trapezoid, full",        1.0, 1.0, 0.0, { 0, 0, 0, 0 }, -1, n + 1, h, 0 },
        { "pulse at symmetry 0",    0.5, 0.0, 1.0, { 0, 0, 0, 0 }, -1, n + 1, h, 0 },
        { "pulse at 0, low",        0.5, 0.0, 0.0, { h, h, h, h }, -1, n + 1, h, 0 },
        { "trapezoid, inner",       0.9, 0.4, 0.0, { h + 1, 0, h + 1, h + 1 }, 0, n, h + 1, 0 },
        { "saw at 0, high",         0.1, 0.0, 1.0, { -1, h, -1, -1 }, 0, n, h + 1, -1 },
        { "saw, inner, low",        0.1, 0.6, 0.0, { h + 1, h + 1, h + 1, h + 1 }, 0, n, h + 1, 0 },
        { "saw at 1, high",         0.1, 1.0, 1.0, { -1, -1, h, -1 }, 0, n, h + 1, -1 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WaveformPlot plot;
        // The third setting is the noise. At 0.5 its weight, (2 × 0.5 - 1)², is zero, so the shape
        // alone sets the points.
        plot.rebuild ({ c.wavetype, c.symmetry, 0.5, c.polarity }, [] (double x) { return 2.0 * x - 1.0; });

        EXPECT_DOUBLE_EQ (plot.pointY[0], c.endsY[0]);
        EXPECT_DOUBLE_EQ (plot.pointY[1], c.endsY[1]);
        EXPECT_DOUBLE_EQ (plot.pointY[n + 2], c.endsY[2]);
        EXPECT_DOUBLE_EQ (plot.pointY[n + 3], c.endsY[3]);
        EXPECT_DOUBLE_EQ (plot.pointX[0], c.firstX);
        EXPECT_DOUBLE_EQ (plot.pointX[n + 3], c.lastX);

        // Index 2 is the first inner point and n + 1 the last. Each is sampled in the middle of
        // its step: index 2 sits at x = 0.5 and reads the shape at step / 2.
        for (int i : { 2, 17, n + 1 })
        {
            const double v = 2.0 * ((i - 2) * WaveformPlot::step + WaveformPlot::step / 2.0) - 1.0;
            EXPECT_DOUBLE_EQ (plot.pointX[(size_t) i], i - 2 + 0.5);
            EXPECT_NEAR (plot.pointY[(size_t) i], (0.5 - v / 2.0) * c.scale + c.shift, 1e-12);
        }
    }
}

TEST (WaveformPlotTest, PulseEdgeIsAVerticalStepAtTheSymmetryPoint)
{
    WaveformPlot plot;
    // The shape drops where the symmetry setting puts the edge, so the level is flat on both sides
    // of it.
    plot.rebuild ({ 0.5, 0.3, 0.5, 0.0 }, [] (double x) { return x < 0.3 ? 1.0 : -1.0; });
    const auto points = pathPoints (plot.path);
    // The path is the points moved by 2 in x and y: the first one, (0, 10.5) in the table above,
    // becomes (2, 12.5). The search below compares floats exactly, so this has to round as the
    // path does.
    const float edge = (float) (n * 0.3) + 2.0f;

    // The plot's n + 4 points, and two more for the top and bottom of the edge.
    ASSERT_EQ (points.size(), (size_t) (n + 4 + 2));
    EXPECT_EQ (points.front(), juce::Point<float> (2.0f, 12.5f));
    const auto step = std::find_if (points.begin(), points.end(), [edge] (auto p) { return p.x == edge; });
    ASSERT_NE (step, points.end());
    ASSERT_NE (step + 1, points.end());
    EXPECT_EQ (step[1].x, edge);
    EXPECT_FLOAT_EQ (step[0].y, 2.0f);       // the high level before the edge
    EXPECT_FLOAT_EQ (step[1].y, 23.0f);      // the low level after it

    // Full noise leaves the edge out.
    auto noisy = plotWithNoise();
    noisy.rebuild ({ 0.5, 0.3, 1.0, 0.0 }, [] (double) { return 0.0; });
    EXPECT_EQ (pathPoints (noisy.path).size(), (size_t) (n + 4));
}

TEST (WaveformPlotTest, NoiseBlendsTowardsWhiteOrPinkBySquaredAmount)
{
    struct Case { double noise; bool white; };

    for (const auto& c : { Case { 1.0, true }, Case { 0.75, true }, Case { 0.0, false }, Case { 0.25, false } })
    {
        SCOPED_TRACE (c.noise);
        auto clean = plotWithNoise(), noisy = plotWithNoise();
        const WaveformPlot::Settings settings { 0.1, 0.6, 0.5, 0.0 };
        auto shape = [] (double x) { return std::sin (6.0 * x); };
        // Noise 0.5 has no weight, so this plot holds the bare shape that the noisy one is blended
        // from.
        clean.rebuild (settings, shape);
        auto withNoise = settings;
        withNoise.noise = c.noise;
        noisy.rebuild (withNoise, shape);

        // The weight is 1 at either extreme of the setting. Both 0.75 and 0.25 give 0.5² = 0.25: a
        // quarter noise, white or pink, and three quarters shape.
        const double k = (2.0 * c.noise - 1.0) * (2.0 * c.noise - 1.0);
        const auto& source = c.white ? clean.whiteNoise : clean.pinkNoise;

        for (int i = 0; i < n + 4; ++i)
        {
            // End points borrow the nearest noise value: indices 0 and 1 use entry 0, n + 2 and n
            // + 3 use entry n - 1, and an inner index i uses i - 2.
            const int j = i < 2 ? 0 : std::min (n - 1, i - 2);
            EXPECT_NEAR (noisy.pointY[(size_t) i], k * source[(size_t) j] + (1.0 - k) * clean.pointY[(size_t) i], 1e-12) << i;
        }
    }
}

TEST (WaveformPlotTest, NoiseIsDrawnInTurnsAndPinkIsScaledToItsPeak)
{
    // Equal seeds give equal sequences, so replay predicts what fillNoise draws.
    PinkNoise generator (1234), replay (1234);
    WaveformPlot first, second;
    WaveformPlot::fillNoise (generator, first, second);

    constexpr int half = WaveformPlot::height / 2;
    // The first two draws must go to different plots; filling one plot completely before the other
    // would give the second a later value.
    EXPECT_DOUBLE_EQ (first.whiteNoise[0], half + half * replay.nextUniform());
    EXPECT_DOUBLE_EQ (second.whiteNoise[0], half + half * replay.nextUniform());

    for (const auto* plot : { &first, &second })
    {
        double peak = 0.0;

        for (int i = 0; i < n; ++i)
        {
            EXPECT_GE (plot->whiteNoise[(size_t) i], 0.0);
            EXPECT_LE (plot->whiteNoise[(size_t) i], 2.0 * half);
            peak = std::max (peak, std::abs (plot->pinkNoise[(size_t) i] - half));
        }

        // Exact for both plots, so each one's pink noise has to be scaled by its own peak.
        EXPECT_DOUBLE_EQ (peak, half);
    }
}
