#include "VoiceTestRig.h"

#include "platform/CrtRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace voice_test;

namespace
{
    constexpr int settled = 6000;   // past the note's start
    constexpr int noteA3 = 57;
    constexpr int run = 64;
    constexpr int jumpAt = 2048;    // into the measured stretch, at the start of a run
    constexpr int frames = 4096;
    constexpr unsigned noiseSeed = 12345;

    /** A symmetry jump; near the ends the oscillator crossfades with its partner. */
    struct Jump
    {
        const char* what;
        float from, to;
    };

    const Jump plainJump { "plain", 0.3f, 0.75f };

    const Jump jumps[] =
    {
        plainJump,
        { "into a crossfade", 0.3f, 0.995f },
        { "out of a crossfade", 0.995f, 0.3f },
        { "across, crossfading on both sides", 0.002f, 0.997f },
    };

    // "Oscillator Mode" choices.
    constexpr float firstOnly = 0.0f, secondOnly = 1.0f;

    const std::vector<Setting> dryPatch { { "LPF OnOff", 0.0f }, { "HPF OnOff", 0.0f } };

    /** The left channel of a held note, its symmetry jumping part-way through or not at
        all. The noise is drawn from a fixed seed, so renders of one patch hear the same
        noise and differ only by the jump. */
    std::vector<float> render (const std::vector<Setting>& patch, const char* symmetry, const Jump& jump, bool jumping)
    {
        SynthRig rig;
        rig.set (dryPatch);
        rig.set (patch);
        rig.set (symmetry, jump.from);
        platform::crtSrand (noiseSeed);
        rig.engine.noteOn (1, noteA3, 1.0f);
        rig.render (settled);

        std::vector<float> out;

        for (int r = 0; r * run < frames; ++r)
        {
            if (jumping && r * run == jumpAt)
                rig.set (symmetry, jump.to);

            const auto left = channelOf (rig.render (run), 0);
            out.insert (out.end(), left.begin(), left.end());
        }

        return out;
    }

    std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
    {
        std::vector<float> d (a.size());

        for (size_t n = 0; n < a.size(); ++n)
            d[n] = a[n] - b[n];

        return d;
    }

    /** The largest distance of a transition from w times the reference transition,
        relative to the reference's size. */
    float deviation (const std::vector<float>& transition, const std::vector<float>& reference, float w)
    {
        float largest = 0.0f;

        for (size_t n = 0; n < transition.size(); ++n)
            largest = std::max (largest, std::fabs (transition[n] - w * reference[n]));

        return largest / largestMagnitude (reference);
    }

    /** The setting of a noise amount: the bipolar range's centre is none. */
    float noiseSetting (float amount)
    {
        return 0.5f + 0.5f * amount;
    }

    constexpr float weights[] = { 0.25f, 0.5f, 0.75f, 1.0f };
    constexpr float tolerance = 1.0e-5f;
}

// An oscillator's noise takes a share of its output, and a symmetry jump then moves only
// the rest: the jump's band-limited transition, heard against the same note and noise
// without the jump, is that share of the transition without noise, before the jump's
// point (where the walk back corrects the history) and after it (where the evaluation
// does) alike. Were the two halves weighted differently, the output would keep a step
// at the point.
TEST (VoiceTransitions, NoiseShareWeighsBothHalvesOfASymmetryJumpOnce)
{
    struct Source
    {
        const char* what;
        float mode;
        const char* symmetry;
        const char* noise;
    };

    const Source sources[] =
    {
        { "first oscillator", firstOnly, "Osc1 Symmetry", "Osc1 Noise" },
        { "second oscillator", secondOnly, "Osc2 Symmetry", "Osc2 Noise" },
    };

    for (const auto& s : sources)
    {
        for (const auto& jump : jumps)
        {
            const auto transitionAt = [&] (const std::vector<Setting>& patch)
            {
                return difference (render (patch, s.symmetry, jump, true), render (patch, s.symmetry, jump, false));
            };

            const auto reference = transitionAt ({ { "Oscillator Mode", s.mode } });

            for (const auto w : weights)
            {
                const auto noise = std::sqrt (1.0f - w);
                const auto transition = transitionAt ({ { "Oscillator Mode", s.mode }, { s.noise, noiseSetting (noise) } });
                EXPECT_LE (deviation (transition, reference, 1.0f - noise * noise), tolerance)
                    << s.what << ", " << jump.what << ", weight " << w;
            }
        }
    }
}

// With the window on, "SPM Osc1" blends the first oscillator's full wave into its
// windowed output, and a symmetry jump moves both. The output is linear in the blend, and
// so must be the jump's transition: at each share it lies between the transitions of the
// windowed output alone and of the full wave alone, which each sound at full weight.
TEST (VoiceTransitions, SpmOsc1ShareWeighsBothHalvesOfASymmetryJumpOnce)
{
    const auto patch = [] (float share)
    {
        return std::vector<Setting> { { "SPM OnOff", 1.0f }, { "Oscillator Mode", firstOnly }, { "Osc1 SPM DC", 0.7f },
                                      { "SPM Center", 0.5f }, { "SPM Radius", 0.15f }, { "SPM Osc1", share } };
    };

    const auto windowed = render (patch (0.0f), "Osc1 Symmetry", plainJump, true);
    const auto fullWave = render (patch (1.0f), "Osc1 Symmetry", plainJump, true);
    const auto reference = difference (fullWave, windowed);

    for (const auto w : weights)
    {
        const auto transition = difference (render (patch (w), "Osc1 Symmetry", plainJump, true), windowed);
        EXPECT_LE (deviation (transition, reference, w), tolerance) << "SPM Osc1 " << w;
    }
}
