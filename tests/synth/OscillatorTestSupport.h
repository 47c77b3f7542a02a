#pragma once

#include "synth/oscillator/BandLimitState.h"
#include "synth/oscillator/Oscillator.h"

#include <vector>

namespace oscillator_test
{
    constexpr float hostRate = 44100.0f;
    constexpr float hostNyquist = hostRate * 0.5f;
    constexpr float oscillatorRate = 2.0f * hostRate;   // the oscillators run at twice the host rate

    /** One first oscillator with its partner and its band-limit state, driven the way a
        voice drives it. */
    struct OscillatorRig
    {
        OscillatorRig (int shape, float symmetry, int polarity = 1);

        /** Sets the frequency (Hz) and runs one frame's update. */
        void update (float frequency);

        /** The corrected output at a phase, blended with the partner while it sounds. */
        float output (float phase);

        OscillatorTiming timing;
        Oscillator oscillator { timing, true };
        BandLimitState band;
    };

    /** One exactly periodic tone: cycles per FFT frame, at the oscillator rate. */
    std::vector<float> renderPeriodic (OscillatorRig& rig, int cycles, int length);

    /** The same wave without any correction. */
    std::vector<float> renderNaive (OscillatorRig& rig, int cycles, int length);

    /** Energy of the bins below the host's Nyquist frequency that are not harmonics of the
        tone, relative to the fundamental's, in dB. The tone repeats exactly over the
        frame, so every harmonic and every alias falls on a bin of its own and no window
        is needed. */
    double nonHarmonicLevel (const std::vector<float>& signal, int cycles);
}
