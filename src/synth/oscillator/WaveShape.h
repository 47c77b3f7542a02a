#pragma once

/** The piecewise-linear waves of the oscillators over one cycle of phase x (0 <= x < 1),
    shaped by the symmetry s (the inner corner) and the polarity factor (+1 or -1). */
namespace WaveShape
{
    /** Shape codes; any other code behaves as trapezoid. */
    enum
    {
        triSaw = 1,
        pulse = 2,
        trapezoid = 3
    };

    /** Slope factors are capped here so that corner amplitudes stay finite. */
    constexpr float slopeFactorCap = 1000.0f;
    constexpr float slopeFactorLimit = 0.001f;

    /** 1 / s, or the cap when s is 0.001 or less. */
    float riseFactorFor (float s);

    /** 1 / (1 - s), or the cap when 1 - s is 0.001 or less. */
    float fallFactorFor (float s);

    /** The falling segment after s. */
    inline float fallingPart (float x, float s, float oneMinusS, float fall)
    {
        if (fall < slopeFactorCap)
            return 1.0f - 2.0f * (x - s) * fall;

        return 1.0f - 2.0f * (x - s) / oneMinusS;
    }

    /** The wave with cached slope factors; a capped factor makes the wave divide
        directly instead, so it still reaches -1..1. Inline: the oscillators evaluate it
        for every sample. */
    inline float value (int shape, float x, float s, float oneMinusS, float rise, float fall, float polarityFactor)
    {
        const bool firstSegment = x < s;
        float v;

        if (shape == triSaw)
        {
            if (firstSegment)
                v = rise < slopeFactorCap ? 2.0f * x * rise - 1.0f : 2.0f * x / s - 1.0f;
            else
                v = oneMinusS > 0.0f ? fallingPart (x, s, oneMinusS, fall) : -1.0f;
        }
        else if (shape == pulse)
        {
            v = firstSegment ? 1.0f : -1.0f;
        }
        else
        {
            v = (firstSegment || oneMinusS <= 0.0f) ? 1.0f : fallingPart (x, s, oneMinusS, fall);
        }

        return polarityFactor < 0.0f ? -v : v;
    }

    /** The wave for a symmetry b, dividing directly. */
    float valueAt (int shape, float x, float b, float polarityFactor);

    /** The slope in output units per cycle. */
    float slope (int shape, float x, float s, float rise, float fall, float polarityFactor);

    /** The wave of an oscillator's unmodulated settings as the LFO shapes read it:
        Wavetype choice 0 TriSaw, 1 Pulse, others Trapezoid; Polarity choice 1 negates.
        The reciprocals are computed per call, so every render thread may call it at once. */
    float settingsWaveAt (int wavetypeChoice, float s, int polarityChoice, float x);
}
