/*
 * Drives an oscillator rig frame by frame, renders exactly periodic tones from it and measures
 * their aliasing with an FFT. The constructor sets only a target symmetry, so an update has to
 * come before any output is read.
 */
#include "OscillatorTestSupport.h"

#include "Fft.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <utility>

namespace oscillator_test
{
    namespace
    {

        // Integer arithmetic keeps rounding from building up over the tone: sample 100 at 51
        // cycles in 4096 gives 5100 % 4096 = 1004, phase 0.245. The 64-bit sample keeps the
        // product from overflowing.
        float phaseOf (int64_t sample, int cycles, int length)
        {
            return static_cast<float> ((sample * cycles) % length) / static_cast<float> (length);
        }
    }

    OscillatorRig::OscillatorRig (int shape, float symmetry, int polarity)
    {
        oscillator.setRole (true, nullptr);
        oscillator.setPolarity (polarity);
        oscillator.resetShape (shape);
        oscillator.targetSymmetry = symmetry;
        band.resetForNote();
    }

    void OscillatorRig::update (float frequency)
    {
        band.select (frequency, hostNyquist, true, oscillator);
        oscillator.updateSymmetry (band.voiceRow);
    }

    float OscillatorRig::output (float phase)
    {
        auto v = oscillator.evaluateSteady (phase, false, band.record);

        if (oscillator.crossfadeCount > 0)
        {
            const auto p = oscillator.partner->evaluateSteady (phase, false, band.record);
            // At a full mix the partner is taken directly, since v + (p - v) can differ from p by
            // rounding.
            v = oscillator.crossfadeMix == 1.0f ? p : v + (p - v) * oscillator.crossfadeMix;
        }

        return v;
    }

    std::vector<float> renderPeriodic (OscillatorRig& rig, int cycles, int length)
    {
        rig.update (oscillatorRate * static_cast<float> (cycles) / static_cast<float> (length));
        std::vector<float> signal ((size_t) length);

        for (int n = 0; n < length; ++n)
            signal[(size_t) n] = rig.output (phaseOf (n, cycles, length));

        return signal;
    }

    std::vector<float> renderNaive (OscillatorRig& rig, int cycles, int length)
    {
        // Runs no update, so it renders the symmetry that an earlier one left in effect.
        std::vector<float> signal ((size_t) length);

        for (int n = 0; n < length; ++n)
            signal[(size_t) n] = rig.oscillator.naiveValue (phaseOf (n, cycles, length));

        return signal;
    }

    double nonHarmonicLevel (const std::vector<float>& signal, int cycles)
    {
        std::vector<std::complex<double>> bins (signal.begin(), signal.end());
        fftInPlace (bins);

        const auto length = static_cast<double> (signal.size());
        const auto lastBin = static_cast<size_t> (length * hostNyquist / oscillatorRate);
        double other = 0.0;

        // Skips bin 0, the constant part. With 51 cycles in 4096, harmonic 79 falls on bin 4029
        // and folds to 67, which is counted. If cycles divided the length, aliases would land on
        // harmonic bins and be missed.
        for (size_t k = 1; k <= lastBin; ++k)
            if (k % (size_t) cycles != 0)
                other += std::norm (bins[k]);

        return 10.0 * std::log10 (other / std::norm (bins[(size_t) cycles]));
    }
}
