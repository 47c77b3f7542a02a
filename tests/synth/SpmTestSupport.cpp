/*
 * Drives a pair of oscillators through their per-frame updates and per-sample evaluations, and
 * measures how much aliasing the rendered signals carry. A window request comes first, then
 * update() prepares both oscillators, their band-limit rows and the link, and first() and second()
 * read that state for each sample. The measuring functions are independent of the rig and work on
 * finished sample vectors, one in the time domain and two through an FFT.
 */
#include "SpmTestSupport.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace spm_test
{
    namespace
    {
        constexpr double pi = 3.141592653589793;


        /** A Blackman-windowed high-pass from 0.3 of the oversampled rate: everything
            below the host's Nyquist frequency (0.25) is removed to well below -100 dB. */
        std::vector<double> highPassTaps()
        {
            constexpr int length = 255;
            constexpr double cutoff = 0.3;
            std::vector<double> taps (length);
            const auto middle = (length - 1) / 2;

            for (int i = 0; i < length; ++i)
            {
                const auto k = i - middle;
                // At k = 0 the quotient would be 0 / 0, so its limit, 2 * 0.3 = 0.6, is used.
                const auto sinc = k == 0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * k) / (pi * k);
                const auto window = 0.42 - 0.5 * std::cos (2.0 * pi * i / (length - 1)) + 0.08 * std::cos (4.0 * pi * i / (length - 1));
                taps[(size_t) i] = -sinc * window;
            }

            // The loop stored a negated low-pass; adding a unit impulse at the centre turns it
            // into input minus low-pass, which is the high-pass. The odd length gives the
            // whole-number centre, 127, that this needs.
            taps[(size_t) middle] += 1.0;
            return taps;
        }
    }

    SpmRig::SpmRig (int firstShape, float firstSymmetry, int secondShape, float secondSymmetry)
    {
        osc1.setRole (true, &osc2);
        osc2.setRole (false, nullptr);
        osc1.resetShape (firstShape);
        osc2.resetShape (secondShape);
        osc1.targetSymmetry = firstSymmetry;
        osc2.targetSymmetry = secondSymmetry;
        band1.resetForNote();
        band2.resetForNote();
        link.bind (osc1, osc2);
        link.resetTerms();
        slots.deactivateAll();
        event.slots = &slots;
    }

    void SpmRig::request (float start, float end)
    {
        osc1.setWindow (start, end);
        // The partner gets the same window, so that a crossfade blends two waves gated at the same
        // edges.
        osc1.partner->setWindow (start, end);
    }

    void SpmRig::requestAround (float centre, float radius)
    {
        // The window is clamped to the cycle and does not wrap: centre 0.1 with radius 0.25 gives
        // [0, 0.35).
        request (centre - radius > 0.0f ? centre - radius : 0.0f, centre + radius < 1.0f ? centre + radius : 1.0f);
    }

    void SpmRig::update (float firstFrequency, float secondFrequency)
    {
        // Copied every frame, so a test sets heldLevel on osc1 and osc2 alone and the partners
        // follow.
        for (auto* o : { &osc1, &osc2 })
            o->partner->heldLevel = o->heldLevel;

        band1.select (firstFrequency, hostNyquist, true, osc1);
        const bool changed = osc1.updateSymmetry (band1.voiceRow);
        osc1.updateWindow (band1.voiceRow, changed);

        if (osc1.crossfadeCount > 0)
            osc1.partner->updateWindow (band1.voiceRow, changed);

        band2.select (secondFrequency, hostNyquist, false, osc2);
        osc2.updateSymmetry (band2.voiceRow);
        // The link takes the ratio and its reciprocal, 2 and 0.5 for a 2:1 lock, so neither
        // frequency may be zero.
        link.setRatio (secondFrequency / firstFrequency, firstFrequency / secondFrequency);
    }

    float SpmRig::first (float phase)
    {
        auto v = osc1.evaluateSteady (phase, true, band1.record);

        if (osc1.crossfadeCount > 0)
        {
            const auto p = osc1.partner->evaluateSteady (phase, true, band1.record);
            // A finished mix returns the partner's value itself, free of the rounding in v + (p -
            // v).
            v = osc1.crossfadeMix == 1.0f ? p : v + (p - v) * osc1.crossfadeMix;
        }

        return v;
    }

    float SpmRig::second (float firstPhase, float secondPhase, int type)
    {
        // Cleared for each sample, because it is added to the result after the crossfade, unscaled
        // by the mix.
        extra = 0.0f;
        auto v = osc2.evaluate (firstPhase, secondPhase, type, band2.record, link, event, false, extra);

        if (osc2.crossfadeCount > 0)
        {
            const auto partnerType = type == Oscillator::restartType ? Oscillator::partnerRestartType
                                   : type == Oscillator::startType   ? Oscillator::partnerStartType
                                                                      : type;
            const auto p = osc2.partner->evaluate (firstPhase, secondPhase, partnerType, band2.record, link, event, false, extra);
            v = osc2.crossfadeMix == 1.0f ? p : v + (p - v) * osc2.crossfadeMix;
        }

        return v + extra;
    }

    float outOfBandPeak (const std::vector<float>& signal)
    {
        static const auto taps = highPassTaps();
        double peak = 0.0;

        // Starting at 255 gives each sum a full history; a signal of 255 samples or fewer yields
        // 0.
        for (size_t n = taps.size(); n < signal.size(); ++n)
        {
            double sum = 0.0;

            for (size_t k = 0; k < taps.size(); ++k)
                sum += taps[k] * signal[n - k];

            peak = std::max (peak, std::fabs (sum));
        }

        return static_cast<float> (peak);
    }

    std::vector<double> spectrum (const std::vector<float>& signal)
    {
        std::vector<std::complex<double>> bins (signal.begin(), signal.end());
        fftInPlace (bins);
        std::vector<double> magnitudes (bins.size() / 2);

        for (size_t k = 0; k < magnitudes.size(); ++k)
            magnitudes[k] = std::abs (bins[k]);

        return magnitudes;
    }

    double nonHarmonicLevel (const std::vector<float>& signal, int line)
    {
        const auto magnitudes = spectrum (signal);
        // For 65536 samples there are 32768 magnitudes, and bin 16384 is a quarter of the
        // oversampled rate.
        const auto lastBin = magnitudes.size() / 2;   // the host's Nyquist frequency
        double other = 0.0, strongest = 0.0;

        for (size_t k = 1; k <= lastBin; ++k)
        {
            const auto energy = magnitudes[k] * magnitudes[k];

            if (k % (size_t) line != 0)
                other += energy;
            else
                strongest = std::max (strongest, energy);
        }

        // These are energies, hence the factor 10: a ratio of one millionth reads -60 dB.
        return 10.0 * std::log10 (other / strongest);
    }
}
