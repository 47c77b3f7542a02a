#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

class PinkNoise;

/** One oscillator's waveform display: the shape sampled at 31 points, blended with
    fixed white or pink noise as the oscillator's Noise setting asks, as a path in the
    display's 35 × 25 box (the drawing area starts 2 pixels in). */
class WaveformPlot
{
public:
    static constexpr int numPoints = 31, height = 21, inset = 2;
    static constexpr double step = 1.0 / numPoints;

    /** The oscillator's normalised settings that the display follows. */
    struct Settings
    {
        double wavetype = 0.0, symmetry = 0.0, noise = 0.5, polarity = 0.0;
    };

    /** Fills both plots' noise from the generator, point by point in the order
        first's white, second's white, first's pink, second's pink; the pink values are
        then scaled to each plot's own peak. All in display units (0 top, height bottom). */
    static void fillNoise (PinkNoise& generator, WaveformPlot& first, WaveformPlot& second);

    /** Builds the path from the settings and the shape's value (-1..1) at a phase. */
    void rebuild (const Settings& settings, const std::function<double (double)>& shapeValueAt);

    std::array<double, numPoints> samples {}, whiteNoise {}, pinkNoise {};
    std::array<double, numPoints + 4> pointX {}, pointY {};
    juce::Path path;
    bool needsRedraw = true;

private:
    enum class Scale { plain, below, above };

    void setEnds (double first, double second, double third, double fourth);
    void widenEnds();
    void blendNoise (double k, bool white);
    void buildPath (bool pulseEdge, double edgeX);
};
