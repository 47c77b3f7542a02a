#pragma once

#include "synth/oscillator/BandLimitState.h"
#include "synth/oscillator/Oscillator.h"
#include "synth/oscillator/PhaseWrap.h"
#include "synth/oscillator/SpmLink.h"

#include <vector>

namespace spm_test
{
    constexpr float hostRate = 44100.0f;
    constexpr float hostNyquist = hostRate * 0.5f;
    constexpr float spmSlewStep = 88.2f / hostRate;   // how fast the voice lets the window's centre and radius move

    /** The voice's two oscillators with the Sub-Period Mixer on, driven frame by frame
        the way the voice drives them: band-limit rows, symmetry, the first oscillator's
        window (and its partner's), then two evaluations per frame. */
    struct SpmRig
    {
        SpmRig (int firstShape, float firstSymmetry, int secondShape, float secondSymmetry);

        /** The requested window of the first oscillator's cycle, as [start, end). */
        void request (float start, float end);

        /** The window from a centre and a radius, as the voice forms it. */
        void requestAround (float centre, float radius);

        /** One frame's updates at the given frequencies (Hz). */
        void update (float firstFrequency, float secondFrequency);

        /** The first oscillator's output at a phase, with its partner blended in. */
        float first (float phase);

        /** The second oscillator's output at its phase and the first one's. */
        float second (float firstPhase, float secondPhase, int type = Oscillator::steadyType);

        OscillatorTiming timing;
        Oscillator osc1 { timing, true };
        Oscillator osc2 { timing, true };
        BandLimitState band1, band2;
        SpmLink link;
        OscillatorEvent event;
        EventSlots slots;
        float extra = 0.0f;
    };

    /** Renders both oscillators over frames at the host rate, two samples per frame, while
        the centre and radius move toward the targets a callback gives per frame at the
        voice's slew rate. Phases run freely from 0; the second at ratio times the first.
        With gateOnly the requested window merely switches between the naive waves and the
        levels, as a reference of what an uncorrected window would do. */
    struct SweepResult
    {
        std::vector<float> first, second;
    };

    template <typename Targets>
    SweepResult renderSweep (SpmRig& rig, float frequency, float ratio, int frames, float centre, float radius, Targets targets,
                             bool gateOnly = false);

    /** The largest magnitude of what lies above the host's Nyquist frequency (a quarter of
        the oversampled rate): a band-limited output has next to nothing there, while a
        raw jump puts about a quarter of its height there. */
    float outOfBandPeak (const std::vector<float>& signal);

    /** Energy of the bins below the host's Nyquist frequency that are not multiples of
        the given line, relative to the strongest line, in dB. */
    double nonHarmonicLevel (const std::vector<float>& signal, int line);

    /** Magnitudes of an exactly periodic signal's bins. */
    std::vector<double> spectrum (const std::vector<float>& signal);

    //==============================================================================
    inline float slewToward (float value, float target, float step)
    {
        if (target > value + step)
            return value + step;

        if (target < value - step)
            return value - step;

        return target;
    }

    template <typename Targets>
    SweepResult renderSweep (SpmRig& rig, float frequency, float ratio, int frames, float centre, float radius, Targets targets,
                             bool gateOnly)
    {
        SweepResult result;
        result.first.reserve ((size_t) frames * 2);
        result.second.reserve ((size_t) frames * 2);

        const auto increment = frequency / hostRate;
        const auto half = increment * 0.5f;
        auto phase1 = 0.0f, phase2 = 0.0f;
        rig.requestAround (centre, radius);

        for (int n = 0; n < frames; ++n)
        {
            float targetCentre, targetRadius;
            targets (n, targetCentre, targetRadius);
            centre = slewToward (centre, targetCentre, spmSlewStep);
            radius = slewToward (radius, targetRadius, spmSlewStep);
            rig.requestAround (centre, radius);
            rig.update (frequency, frequency * ratio);

            for (int sub = 0; sub < 2; ++sub)
            {
                const auto p1 = sub == 0 ? phase1 : advancePhase (phase1, half);
                const auto p2 = sub == 0 ? phase2 : advancePhase (phase2, half * ratio);
                if (gateOnly)
                {
                    const auto& g = *rig.osc1.windowState;
                    const bool inside = g.requestedStart <= p1 && p1 < g.requestedEnd;
                    result.first.push_back (inside ? rig.osc1.heldLevel : rig.osc1.naiveValue (p1));
                    result.second.push_back (inside ? rig.osc2.naiveValue (p2) : rig.osc2.heldLevel);
                    continue;
                }

                result.first.push_back (rig.first (p1));
                result.second.push_back (rig.second (p1, p2));
            }

            phase1 = advancePhase (phase1, increment);
            phase2 = advancePhase (phase2, increment * ratio);
        }

        return result;
    }
}
