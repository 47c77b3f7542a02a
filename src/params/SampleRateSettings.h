#pragma once

/** Everything that follows from the host's sample rate outside the per-sample constants
    the engine scales itself: the cutoff range and its logarithmic mapping, the release
    fade step, the lookahead. The processor computes it once per rate and hands it to the
    engine and the parameter model. */
struct SampleRateSettings
{
    /** The lookahead never exceeds this many samples. */
    static constexpr int maxLookahead = 1024;

    float lowestCutoff = 0.0f;      // 7 Hz as a fraction of the rate
    float highestCutoff = 0.0f;     // 20 kHz as a fraction, at most 20000 / 44100
    float fadeStep = 0.0f;          // 176.4 / sr
    float cutoffDecades = 0.0f;     // cutoffLogRange in single precision
    float sampleTime = 0.0f;        // 1 / sr
    float sampleRate = 0.0f;
    int lookahead = 0;              // 2 ms rounded to samples, at most maxLookahead

    // The cutoff mapping: a value v stands for 10^(cutoffLogBase + cutoffLogRange v) of the rate.
    double cutoffLogBase = 0.0;
    double cutoffLogRange = 0.0;

    /** The settings for a sample rate above 0. */
    static SampleRateSettings forRate (double sampleRate);
};
