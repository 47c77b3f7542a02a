/*
 * Checks what a voice takes over when a note starts: key, velocity and random sources in the first
 * test, oscillator phase in the second. The first reads the sources of voice 0 right after each
 * noteOn, without rendering. The second renders the same note with two phase settings and compares
 * the audio sample by sample.
 */
#include "VoiceTestRig.h"

#include "params/LookupTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace
{
    using voice_test::SynthRig;

    TEST (VoiceNoteStart, KeyAndVelocityPassTheirCurvesAtAStartAndALegatoRetarget)
    {
        SynthRig rig;
        rig.set ({ { "Note Mode", 1.0f }, { "Keytrack Curve", 0.0f }, { "Velocity Curve", 1.0f } });   // Mono(Legato)
        // One reference serves both notes, because in this mode the second is a retarget of voice
        // 0 and not a new voice.
        const auto& voice = rig.voice (0);
        float lastRandom = -1.0f;

        // The second note arrives while the first is held: the same voice takes it.
        for (const auto& [note, velocity] : { std::pair { 100, 0.5f }, std::pair { 40, 0.25f } })
        {
            SCOPED_TRACE ("note " + std::to_string (note));
            rig.engine.noteOn (1, note, velocity);
            const auto& sources = voice.routeSources;

            const auto key = static_cast<float> (note) / 127.0f;
            EXPECT_FLOAT_EQ (sources.key->key, key);
            EXPECT_FLOAT_EQ (sources.key->curvedKey, expShapeCurve (key)) << "convex at 0";
            // The raw velocity stays as played; only curvedVelocity goes through the curve.
            EXPECT_EQ (sources.vel->velocity, velocity);
            // The concave curve is the convex one mirrored in both axes: velocity 0.25 gives 1 -
            // expShapeCurve (0.75).
            EXPECT_FLOAT_EQ (sources.vel->curvedVelocity, 1.0f - expShapeCurve (1.0f - velocity)) << "concave at 1";

            // Holds for the legato retarget too, so the random source is drawn again although the
            // voice goes on sounding.
            EXPECT_NE (sources.rand->randomValue, lastRandom) << "each note draws its own";
            lastRandom = sources.rand->randomValue;
        }
    }

    // A note that starts at the wave's zero crossing sounds as one that starts at phase 0
    // with the crossing as its phase offset.
    TEST (VoiceNoteStart, ZeroCrossingStartIsTheCrossingOfTheWave)
    {
        constexpr float triSaw = 0.0f, pulse = 0.5f, trapezoid = 1.0f;   // "Wavetype"
        constexpr float atStart = 0.0f, atZeroCrossing = 0.5f;           // "Start Type"

        struct Case { float wave, symmetry, crossing; };
        // A crossing lies in the middle of the longer segment. With symmetry 0.3 the wave falls
        // from 0.3 to 1, so it is (0.3 + 1) / 2 = 0.65; with 0.7 it rises from 0 to 0.7, giving
        // 0.35. At 0.5 both are equally long and the rising one is taken, giving 0.25.
        const Case cases[] =
        {
            { triSaw, 0.3f, 0.65f },        // on the longer, falling segment
            { triSaw, 0.7f, 0.35f },        // on the longer, rising segment
            { triSaw, 0.5f, 0.25f },
            { pulse, 0.3f, 0.0f },
            { trapezoid, 0.3f, 0.65f },
            { trapezoid, 1.0f, 0.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("wave " + std::to_string (c.wave) + ", symmetry " + std::to_string (c.symmetry));

            // Both oscillators get the same settings, so neither can mask a wrong start of the
            // other. A new rig for each call keeps phases from an earlier note out of the
            // comparison.
            const auto play = [&c] (float startType, float offset)
            {
                SynthRig rig;
                rig.set ({ { "Osc1 Wavetype", c.wave }, { "Osc2 Wavetype", c.wave },
                           { "Osc1 Symmetry", c.symmetry }, { "Osc2 Symmetry", c.symmetry },
                           { "Osc1 Start Type", startType }, { "Osc2 Start Type", startType },
                           { "Osc1 Phase Offset", offset }, { "Osc2 Phase Offset", offset } });
                return voice_test::renderNote (rig, 57, 0, 2000);
            };

            const auto crossing = play (atZeroCrossing, 0.0f);
            // The expected crossing is given as the offset here, while the first call leaves it to
            // the voice to find.
            const auto shifted = play (atStart, c.crossing);
            float largest = 0.0f;

            for (size_t i = 0; i < crossing.size(); ++i)
                largest = std::max (largest, std::abs (crossing[i] - shifted[i]));

            // A small margin, as a computed crossing and an offset that went through a parameter
            // may differ by rounding.
            EXPECT_LT (largest, 1.0e-4f);
        }
    }
}
