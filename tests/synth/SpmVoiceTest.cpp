#include "SpmTestSupport.h"
#include "VoiceTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

using namespace voice_test;

namespace
{
    constexpr int settled = 6000;   // past the note's start and the first window's arrival
    constexpr int noteA3 = 57;      // 220 Hz
    constexpr float a3 = 220.0f;
    constexpr double pi = 3.141592653589793;

    // "Oscillator Mode" choices.
    constexpr float firstOnly = 0.0f, both = 0.5f, secondOnly = 1.0f;

    const std::vector<Setting> spmPatch
    {
        { "SPM OnOff", 1.0f }, { "LPF OnOff", 0.0f }, { "HPF OnOff", 0.0f },
        { "Osc1 SPM DC", 0.7f }, { "Osc2 SPM DC", 0.35f }
    };

    /** The largest step from one sample to the next. */
    float largestStep (const std::vector<float>& signal)
    {
        float largest = 0.0f;

        for (size_t n = 1; n < signal.size(); ++n)
            largest = std::max (largest, std::fabs (signal[n] - signal[n - 1]));

        return largest;
    }

    /** A held note of the SPM patch, with the window and the oscillators given. */
    struct SpmVoice
    {
        SpmVoice (float mode, float centre, float radius, const std::vector<Setting>& extra = {})
        {
            rig.set (spmPatch);
            rig.set ({ { "Oscillator Mode", mode }, { "SPM Center", centre }, { "SPM Radius", radius } });
            rig.set (extra);
            rig.engine.noteOn (1, noteA3, 1.0f);
            rig.render (settled);
        }

        /** Left channel, frames long, with the changes a callback makes before each run
            of 64 frames. */
        std::vector<float> render (int frames, const std::function<void (int run)>& change = {})
        {
            constexpr int run = 64;
            std::vector<float> out;

            for (int r = 0; r * run < frames; ++r)
            {
                if (change)
                    change (r);

                const auto part = channelOf (rig.render (run), 0);
                out.insert (out.end(), part.begin(), part.end());
            }

            return out;
        }

        SynthRig rig;
    };

    struct Wave
    {
        const char* what;
        std::vector<Setting> settings;
    };

    const Wave spmWaves[] =
    {
        { "triangles", {} },
        { "pulse and TriSaw locked x2", { { "Osc1 Wavetype", 0.5f }, { "Osc1 Symmetry", 0.4f }, { "Osc2 Symmetry", 0.8f },
                                          { "SPM Osc2 Lock", 5.0f / 7.0f } } },
        { "trapezoid and pulse, free, with SPM Osc1", { { "Osc1 Wavetype", 1.0f }, { "Osc1 Symmetry", 0.3f },
                                                        { "Osc2 Wavetype", 0.5f }, { "Osc2 Semitones", 0.7f },
                                                        { "SPM Osc1", 0.4f } } },
    };

    /** Energy below 20 kHz away from the harmonics of a fundamental, relative to the
        strongest harmonic, in dB: the aliasing of a tone that is not exactly periodic in
        the stretch, seen through a Blackman-Harris window whose leakage lies below -92 dB
        beyond a few bins. */
    double aliasingLevel (const std::vector<float>& signal, double fundamental)
    {
        constexpr size_t length = 1 << 16;
        constexpr double guardBins = 8.0;
        constexpr double highestHz = 20000.0;
        std::vector<float> windowed (length);

        for (size_t n = 0; n < length; ++n)
        {
            const auto x = 2.0 * pi * (double) n / (double) length;
            const auto w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
            windowed[n] = static_cast<float> (signal[n] * w);
        }

        const auto magnitudes = spm_test::spectrum (windowed);
        const auto binWidth = 44100.0 / (double) length;
        std::vector<double> lines ((size_t) (highestHz / fundamental) + 2, 0.0);
        double other = 0.0;

        for (size_t k = 1; (double) k * binWidth < highestHz; ++k)
        {
            const auto f = (double) k * binWidth;
            const auto harmonic = std::round (f / fundamental);
            const auto energy = magnitudes[k] * magnitudes[k];

            if (std::fabs (f - harmonic * fundamental) > guardBins * binWidth)
                other += energy;
            else if (harmonic >= 1.0)
                lines[(size_t) harmonic] += energy;     // the held levels' DC is no line of interest
        }

        return 10.0 * std::log10 (other / *std::max_element (lines.begin(), lines.end()));
    }

    /** The strongest line below 4 kHz of a Blackman-windowed stretch, in Hz. */
    float strongestLine (const std::vector<float>& signal)
    {
        constexpr size_t length = 1 << 15;
        std::vector<float> windowed (length);

        for (size_t n = 0; n < length; ++n)
        {
            const auto x = 2.0 * pi * (double) n / (double) (length - 1);
            windowed[n] = signal[n] * static_cast<float> (0.42 - 0.5 * std::cos (x) + 0.08 * std::cos (2.0 * x));
        }

        const auto magnitudes = spm_test::spectrum (windowed);
        const auto binWidth = 44100.0 / (double) length;
        const auto last = (size_t) (4000.0 / binWidth);
        const auto strongest = std::max_element (magnitudes.begin() + 1, magnitudes.begin() + (long) last);
        return static_cast<float> ((double) (strongest - magnitudes.begin()) * binWidth);
    }
}

// A window over the whole cycle makes the first oscillator hold its level all through; an
// empty one leaves the second oscillator outside the window all through, where it holds
// its own. Either way the note is a constant: the level, scaled like any sample.
TEST (SpmVoice, OutsideItsWindowAnOscillatorHoldsItsLevel)
{
    struct Case
    {
        const char* what;
        float mode;
        float centre, radius;
        const char* level;
    };

    const Case cases[] =
    {
        { "first oscillator, whole-cycle window", firstOnly, 0.5f, 0.5f, "Osc1 SPM DC" },
        { "second oscillator, empty window", secondOnly, 0.5f, 0.0f, "Osc2 SPM DC" },
    };

    for (const auto& c : cases)
    {
        std::vector<double> perUnit;

        for (const auto dc : { 0.2f, 0.65f, 1.0f })
        {
            SpmVoice voice (c.mode, c.centre, c.radius, { { c.level, dc } });
            const auto out = voice.render (4096);
            const auto [low, high] = std::minmax_element (out.begin(), out.end());
            EXPECT_LT (*high - *low, 1.0e-5f) << c.what << " at " << dc;

            const auto level = 2.0 * dc - 1.0;
            perUnit.push_back (*high / level);
        }

        // The same scaling at every level, and a sound one (a pan gain times the default gains).
        for (const auto p : perUnit)
            EXPECT_NEAR (perUnit.front(), p, 1.0e-4 * std::fabs (perUnit.front())) << c.what;

        EXPECT_GT (std::fabs (perUnit.front()), 0.05) << c.what;
    }

    // With a window of a fifth of the cycle, the second oscillator (locked 1:1) sits exactly
    // on that level wherever the edges' residuals (a quarter of its cycle on either side)
    // and the decimator's reach leave it alone: a good part of every cycle.
    SpmVoice empty (secondOnly, 0.5f, 0.0f);
    const auto level = empty.render (64).back();
    SpmVoice windowed (secondOnly, 0.5f, 0.1f, { { "SPM Osc2 Lock", 4.0f / 7.0f } });
    const auto out = windowed.render (8192);
    const auto atLevel = std::count_if (out.begin(), out.end(), [level] (float x) { return std::fabs (x - level) < 1.0e-6f; });
    EXPECT_GT (atLevel, (long) out.size() / 5);
    EXPECT_LT (atLevel, (long) out.size() * 4 / 5);
}

// With the window over the whole cycle the second oscillator sounds all through: locked,
// its fundamental lies at the ratio times the first one's, whatever its own pitch
// offsets say; free, it follows them.
TEST (SpmVoice, SecondOscillatorRunsAtItsLockedRatio)
{
    struct Case
    {
        float lock;         // "SPM Osc2 Lock"
        float ratio;
    };

    const Case cases[] =
    {
        { 1.0f / 7.0f, 0.25f }, { 2.0f / 7.0f, 1.0f / 3.0f }, { 3.0f / 7.0f, 0.5f }, { 4.0f / 7.0f, 1.0f },
        { 5.0f / 7.0f, 2.0f }, { 6.0f / 7.0f, 3.0f }, { 1.0f, 4.0f },
    };

    constexpr float binWidth = 44100.0f / 32768.0f;

    for (const auto& c : cases)
    {
        SpmVoice voice (secondOnly, 0.5f, 0.5f, { { "SPM Osc2 Lock", c.lock }, { "Osc2 Semitones", 0.8f } });
        EXPECT_NEAR (c.ratio * a3, strongestLine (voice.render (1 << 15)), binWidth) << "lock " << c.ratio;
    }

    // Free: an octave up from the second oscillator's own setting.
    SpmVoice free (secondOnly, 0.5f, 0.5f, { { "SPM Osc2 Lock", 0.0f }, { "Osc2 Octave", 0.75f } });
    EXPECT_NEAR (2.0f * a3, strongestLine (free.render (1 << 15)), binWidth);

    // With SPM off at the note's start nothing is locked: the same.
    SpmVoice spmOff (secondOnly, 0.5f, 0.5f, { { "SPM Osc2 Lock", 1.0f }, { "Osc2 Octave", 0.75f }, { "SPM OnOff", 0.0f } });
    EXPECT_NEAR (2.0f * a3, strongestLine (spmOff.render (1 << 15)), binWidth);
}

// Moving the window slowly or jumping its knobs (which the voice slews at its fastest):
// neither puts a step into the output that is larger than the window's own band-limited
// edges make while it stands still along the way, nor a peak above theirs, beyond a small
// margin. Each oscillator alone and both together.
TEST (SpmVoice, WindowSweepsAndKnobJumpsStayContinuous)
{
    constexpr float from = 0.3f, to = 0.7f, radius = 0.15f;
    constexpr int frames = 16384;

    for (const auto& wave : spmWaves)
    {
        for (const auto mode : { firstOnly, both, secondOnly })
        {
            SCOPED_TRACE (::testing::Message() << wave.what << ", oscillator mode " << mode);

            // The bound: the window standing at points along the path.
            float stepBound = 0.0f, peakBound = 0.0f;

            for (int k = 0; k <= 8; ++k)
            {
                const auto c = from + (to - from) * static_cast<float> (k) / 8.0f;

                for (const auto r : { radius, 2.0f * radius })
                {
                    SpmVoice still (mode, c, r, wave.settings);
                    const auto out = still.render (4096);
                    stepBound = std::max (stepBound, largestStep (out));
                    peakBound = std::max (peakBound, largestMagnitude (out));
                }
            }

            // Slowly across and back, the radius breathing.
            SpmVoice swept (mode, from, radius, wave.settings);
            const auto slow = swept.render (frames, [&] (int run)
            {
                const auto t = static_cast<float> (run) / static_cast<float> (frames / 64);
                const auto x = t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
                swept.rig.set ("SPM Center", from + (to - from) * x);
                swept.rig.set ("SPM Radius", radius * (1.0f + x));
            });

            // Knobs jumping back and forth, every 1024 frames.
            SpmVoice jumped (mode, from, radius, wave.settings);
            const auto jumps = jumped.render (frames, [&] (int run)
            {
                if (run % 16 != 0)
                    return;

                const bool there = (run / 16) % 2 == 0;
                jumped.rig.set ("SPM Center", there ? to : from);
                jumped.rig.set ("SPM Radius", there ? 2.0f * radius : radius);
            });

            using Named = std::tuple<const char*, const std::vector<float>*, float>;

            // Edges that move by up to 0.004 cycle a frame crowd their residuals a little.
            for (const auto& [what, out, margin] : { Named { "slow sweep", &slow, 1.1f }, Named { "knob jumps", &jumps, 1.25f } })
            {
                EXPECT_LE (largestStep (*out), margin * stepBound) << what;
                EXPECT_LE (largestMagnitude (*out), margin * peakBound) << what;
            }
        }
    }
}

// A symmetry jump with the window on is a band-limited transition from the old output to
// the new one: until the quarter cycle that leads up to it the note sounds exactly as with
// the old symmetries, and once its corrections have run out as with the new ones. The
// note's end then falls to silence and the voice stops.
TEST (SpmVoice, SymmetryJumpsLeadFromTheOldOutputToTheNew)
{
    constexpr int jumpAt = 2048, frames = 8192;
    constexpr int approach = 120;   // the walk back's quarter cycle and the decimator
    constexpr int settle = 160;     // the corrections after the point and the decimator
    constexpr float radius = 0.15f;

    for (const auto& wave : spmWaves)
    {
        for (const auto mode : { firstOnly, both, secondOnly })
        {
            SCOPED_TRACE (::testing::Message() << wave.what << ", oscillator mode " << mode);

            const auto withSymmetries = [&wave] (float s1, float s2)
            {
                auto settings = wave.settings;
                settings.push_back ({ "Osc1 Symmetry", s1 });
                settings.push_back ({ "Osc2 Symmetry", s2 });
                return settings;
            };

            SpmVoice jumping (mode, 0.5f, radius, withSymmetries (0.3f, 0.6f));
            const auto out = jumping.render (frames, [&] (int run)
            {
                if (run * 64 == jumpAt)
                    jumping.rig.set ({ { "Osc1 Symmetry", 0.75f }, { "Osc2 Symmetry", 0.2f } });
            });

            SpmVoice oldShape (mode, 0.5f, radius, withSymmetries (0.3f, 0.6f));
            SpmVoice newShape (mode, 0.5f, radius, withSymmetries (0.75f, 0.2f));
            const auto oldOut = oldShape.render (frames);
            const auto newOut = newShape.render (frames);
            const auto heard = jumpAt + jumping.rig.lookahead;

            for (int n = 0; n < heard - approach; ++n)
                ASSERT_EQ (oldOut[(size_t) n], out[(size_t) n]) << "before the jump, at " << n;

            for (int n = heard + settle; n < frames; ++n)
                ASSERT_NEAR (newOut[(size_t) n], out[(size_t) n], 1.0e-4f) << "after the jump, at " << n;

            jumping.rig.engine.noteOff (noteA3);
            const auto tail = channelOf (jumping.rig.render (4096), 0);
            EXPECT_EQ (0.0f, largestMagnitude (std::vector<float> (tail.end() - 1024, tail.end()))) << "the note ended";
            EXPECT_LE (largestMagnitude (tail), 1.05f * largestMagnitude (out)) << "the end";

            for (int v = 0; v < numVoices; ++v)
                EXPECT_FALSE (jumping.rig.voice (v).active) << v;
        }
    }
}

// Both oscillators with the window on, locked at whole ratios so that the whole output is
// harmonic on the first oscillator's pitch: what lies between the harmonics is aliasing,
// and it stays within the oscillators' own bound for waves with steps (-60 dB).
TEST (SpmVoice, BothOscillatorsWithTheWindowKeepTheAliasingBound)
{
    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
    };

    const Case cases[] =
    {
        { "triangles, x2", { { "SPM Osc2 Lock", 5.0f / 7.0f } } },
        { "saw and pulse, x3", { { "Osc1 Symmetry", 1.0f }, { "Osc2 Wavetype", 0.5f }, { "SPM Osc2 Lock", 6.0f / 7.0f } } },
        { "pulse and trapezoid, x1, with SPM Osc1", { { "Osc1 Wavetype", 0.5f }, { "Osc2 Wavetype", 1.0f }, { "Osc2 Symmetry", 0.3f },
                                                      { "SPM Osc2 Lock", 4.0f / 7.0f }, { "SPM Osc1", 0.3f } } },
    };

    for (const auto& c : cases)
    {
        for (const auto note : { 45, 57, 69 })
        {
            SpmVoice voice (both, 0.45f, 0.15f, c.settings);
            voice.rig.engine.noteOff (noteA3);
            voice.rig.engine.noteOn (1, note, 1.0f);
            voice.render (settled);
            const auto fundamental = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            const auto level = aliasingLevel (voice.render (1 << 16), fundamental);
            EXPECT_LE (level, -60.0) << c.what << ", note " << note;
        }
    }
}
