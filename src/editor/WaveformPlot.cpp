/*
 * Turns an oscillator's settings into a line path. The rebuild samples the shape, picks two extra
 * points for each end from wavetype, symmetry and polarity, converts the samples to heights, mixes
 * in noise and then joins the points. The mixing reads the arrays that fillNoise fills, so
 * fillNoise has to run before a rebuild with the noise setting off its centre.
 */
#include "editor/WaveformPlot.h"

#include "params/PinkNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int n = WaveformPlot::numPoints;
    constexpr int h = WaveformPlot::height;
    // Integer division: 21 / 2 gives 10.
    constexpr int half = h / 2;
    constexpr double fullNoise = 0.99;
}

void WaveformPlot::fillNoise (PinkNoise& generator, WaveformPlot& first, WaveformPlot& second)
{
    for (int i = 0; i < n; ++i)
    {
        first.whiteNoise[(size_t) i] = half + half * generator.nextUniform();
        second.whiteNoise[(size_t) i] = half + half * generator.nextUniform();
        first.pinkNoise[(size_t) i] = generator.next();
        second.pinkNoise[(size_t) i] = generator.next();
    }

    for (auto* plot : { &first, &second })
    {
        double peak = 0.0;

        for (auto p : plot->pinkNoise)
            peak = std::max (peak, std::abs (p));

        // The largest magnitude lands on 0 or 20 and the rest in between, around 10. If every
        // value is zero the line stays flat at 10 instead of dividing by zero.
        for (auto& p : plot->pinkNoise)
            p = half + half * (peak > 0.0 ? p / peak : 0.0);
    }
}

// The samples occupy indices 2 to n + 1, so the first two values go before them and the last two
// after them.
void WaveformPlot::setEnds (double first, double second, double third, double fourth)
{
    pointY[0] = first;
    pointY[1] = second;
    pointY[n + 2] = third;
    pointY[n + 3] = fourth;
}

void WaveformPlot::widenEnds()
{
    pointX[0] = pointX[1] = -1.0;
    pointX[n + 2] = pointX[n + 3] = n + 1.0;
}

void WaveformPlot::rebuild (const Settings& settings, const std::function<double (double)>& shapeValueAt)
{
    const double w = settings.wavetype, s = settings.symmetry, p = settings.polarity;
    const double noise = 2.0 * settings.noise - 1.0;
    const double edgeX = n * s;

    // Samples the middle of each column: the first phase is 0.5 / 31, the last 30.5 / 31.
    for (int i = 0; i < n; ++i)
        samples[(size_t) i] = shapeValueAt (i * step + step / 2.0);

    pointX[0] = pointX[1] = 0.0;
    pointX[n + 2] = pointX[n + 3] = n;

    const bool pulse = w > 0.45 && w < 0.65;
    const bool saw = ! pulse && w < 0.25;
    const bool inner = s != 0.0 && s != 1.0;
    bool pulseEdge = false;
    auto scale = Scale::plain;

    // With polarity at most 0.5 the line starts near the middle, rises to the top and, at the
    // right, goes from the bottom back to the middle. Higher polarity mirrors this.
    if (pulse && inner)
    {
        pulseEdge = true;
        if (p <= 0.5) setEnds (half + 0.5, 0.0, h, half - 0.5);
        else          setEnds (half - 0.5, h, 0.0, half + 0.5);
    }
    else if (! saw && s == 1.0)
    {
        const double y = p <= 0.5 ? 0.0 : h;
        setEnds (y, y, y, y);
        widenEnds();
    }
    else if (pulse)
    {
        const double y = p >= 0.5 ? 0.0 : h;
        setEnds (y, y, y, y);
        widenEnds();
    }
    else
    {
        const bool below = p < 0.5;
        scale = below ? Scale::below : Scale::above;
        const double outside = below ? h + 1.0 : -1.0, opposite = below ? 0.0 : h;

        if (! saw || s == 0.0)   setEnds (outside, opposite, outside, outside);
        else if (inner)          setEnds (outside, outside, outside, outside);
        else                     setEnds (outside, outside, opposite, outside);
    }

    // The two other scales stretch the range by one pixel on one side: a value from 1 to -1 maps
    // to 0..21 when plain, 0..22 for below and -1..21 for above.
    for (int i = 2; i <= n + 1; ++i)
    {
        const double v = samples[(size_t) (i - 2)];
        pointX[(size_t) i] = i - 2 + 0.5;
        pointY[(size_t) i] = scale == Scale::plain ? (0.5 - v / 2.0) * h
                           : scale == Scale::below ? (0.5 - v / 2.0) * (h + 1)
                                                   : (0.5 - v / 2.0) * (h + 1) - 1.0;
    }

    // The setting's distance from the centre is squared, so noise comes in slowly: 0.75 gives 0.5
    // and a share of 0.25. Above the centre the noise is white, below it pink.
    if (noise != 0.0)
        blendNoise (noise * noise, noise > 0.0);

    if (noise > fullNoise || noise < -fullNoise)
    {
        pulseEdge = false;

        // Moves the ends out by one pixel unless widenEnds has already done so.
        if (pointX[n + 2] < n + 0.5)
        {
            pointX[n + 2] += 1.0;
            pointX[n + 3] += 1.0;
        }

        if (pointX[0] > -0.5)
            pointX[0] = pointX[1] = -1.0;
    }

    buildPath (pulseEdge, edgeX);
}

void WaveformPlot::blendNoise (double k, bool white)
{
    const auto& source = white ? whiteNoise : pinkNoise;

    for (int i = 0; i < n + 4; ++i)
    {
        // The end points reuse the nearest noise value, so index 33 takes noise 30, the last one.
        const int j = i < 2 ? 0 : std::min (n - 1, i - 2);
        pointY[(size_t) i] = k * source[(size_t) j] + (1.0 - k) * pointY[(size_t) i];
    }
}

void WaveformPlot::buildPath (bool pulseEdge, double edgeX)
{
    auto at = [] (double v) { return (float) v + (float) inset; };

    path.clear();
    path.startNewSubPath (at (pointX[0]), at (pointY[0]));
    double previousX = pointX[0], previousY = pointY[0];

    for (int k = 1; k <= n + 3; ++k)
    {
        const double x = pointX[(size_t) k], y = pointY[(size_t) k];

        // Adds the pulse's vertical edge once, in the first segment that spans it. With symmetry
        // 0.25 the edge is at 7.75, between the points at 7.5 and 8.5; without it the step would
        // be drawn as a slope.
        if (pulseEdge && previousX <= edgeX && edgeX <= x)
        {
            path.lineTo (at (edgeX), at (previousY));
            path.lineTo (at (edgeX), at (y));
            pulseEdge = false;
        }

        path.lineTo (at (x), at (y));
        previousX = x;
        previousY = y;
    }
}
