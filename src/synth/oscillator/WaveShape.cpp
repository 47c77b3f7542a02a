/*
 * Evaluates the triangle-saw, pulse and trapezoid waves and their slopes at a single phase. The
 * two factor functions give the capped reciprocals that slope expects, whereas valueAt and
 * settingsWaveAt work from the symmetry alone. Nothing is stored between calls.
 */
#include "synth/oscillator/WaveShape.h"

namespace WaveShape
{
    float riseFactorFor (float s)
    {
        return s > slopeFactorLimit ? 1.0f / s : slopeFactorCap;
    }

    float fallFactorFor (float s)
    {
        const auto oneMinusS = 1.0f - s;
        return oneMinusS > slopeFactorLimit ? 1.0f / oneMinusS : slopeFactorCap;
    }

    float valueAt (int shape, float x, float b, float polarityFactor)
    {
        // With b = 0 no phase is below b, so the division by b is never reached; with b = 1 the
        // oneMinusB test guards the other one. A triSaw with b = 0.25 at x = 0.5 gives 1 - 0.5 /
        // 0.75 = 0.333.
        const auto oneMinusB = 1.0f - b;
        float v;

        if (shape == triSaw)
            v = x < b ? 2.0f * x / b - 1.0f : (oneMinusB > 0.0f ? 1.0f - 2.0f * (x - b) / oneMinusB : -1.0f);
        else if (shape == pulse)
            v = x < b ? 1.0f : -1.0f;
        else
            v = (x < b || oneMinusB <= 0.0f) ? 1.0f : 1.0f - 2.0f * (x - b) / oneMinusB;

        return polarityFactor < 0.0f ? -v : v;
    }

    float slope (int shape, float x, float s, float rise, float fall, float polarityFactor)
    {
        float v = 0.0f;

        if (shape == triSaw)
        {
            // The end cases ignore x: at s = 1 and x = 1 the general branch would return the
            // capped fall, -2000, instead of 2.
            if (s == 0.0f)
                v = -2.0f;
            else if (s == 1.0f)
                v = 2.0f;
            else
                v = x < s ? 2.0f * rise : -2.0f * fall;
        }
        else if (shape != pulse)
        {
            // Before s the trapezoid is flat, and at s = 1 it is flat throughout, so v stays 0.
            if (s == 0.0f)
                v = -2.0f;
            else if (s < 1.0f && x >= s)
                v = -2.0f * fall;
        }

        return polarityFactor < 0.0f ? -v : v;
    }

    float settingsWaveAt (int wavetypeChoice, float s, int polarityChoice, float x)
    {
        const auto oneMinusS = 1.0f - s;
        float v;

        if (wavetypeChoice == 0)
        {
            if (x < s)
                v = 2.0f * x * (1.0f / s) - 1.0f;
            else
                v = oneMinusS > 0.0f ? 1.0f - 2.0f * (x - s) * (1.0f / oneMinusS) : -1.0f;
        }
        else if (wavetypeChoice == 1)
        {
            v = x < s ? 1.0f : -1.0f;
        }
        else
        {
            v = (x < s || oneMinusS <= 0.0f) ? 1.0f : 1.0f - 2.0f * (x - s) * (1.0f / oneMinusS);
        }

        return polarityChoice == 1 ? -v : v;
    }
}
