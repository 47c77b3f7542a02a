/*
 * Disturbs sounding voices with mid-note switches, rate changes, glides, pitch bends and extreme
 * patches, then judges the result mostly from the rendered audio. Each test builds its own
 * engines, applies settings by name, plays notes and measures the returned frames. Engine state
 * carries over from one render to the next, so the order of settings, notes and renders is part of
 * what is being tested. Pitch is read either from zero crossings in the output or, where a glide
 * has barely moved or is still under way, straight from the voice's glide frequency.
 */
#include "VoiceTestRig.h"

#include "params/LookupTables.h"
#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

using namespace voice_test;

namespace
{
    /** The left channel's frequency over frames [from, to), from its rising zero crossings. */
    double frequencyOf (const std::vector<float>& out, int from, int to, double sampleRate = 44100.0)
    {
        // Positions are never negative for a non-negative start frame, so -1 can stand for no
        // crossing found yet.
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (int f = from + 1; f < to; ++f)
        {
            // The pair is the left sample of the frame before and of this one, which is why the
            // loop starts at from + 1.
            const auto a = out[2 * (size_t) f - 2], b = out[2 * (size_t) f];

            if (a < 0.0f && b >= 0.0f)
            {
                // Linear interpolation places the crossing between the two frames: a = -0.1 and b
                // = 0.3 give 0.25, a quarter of the way from f - 1 to f. Since a is strictly
                // negative and b is not, the divisor cannot be 0.
                const auto at = f - 1 + a / (a - b);

                if (first < 0.0)
                    first = at;
                else
                    ++crossings;

                last = at;
            }
        }

        // The first crossing is not counted, so crossings is the number of whole cycles between
        // first and last. Ten cycles over 1000 frames at 44100 give 441 Hz. With fewer than two
        // crossings the result is 0.
        return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
    }

    // Needed beside the peak checks: std::max (p, x) keeps p when x is NaN, so peak alone would
    // pass over such a sample.
    bool allFinite (const std::vector<float>& out)
    {
        return std::all_of (out.begin(), out.end(), [] (float x) { return std::isfinite (x); });
    }

    /** The glide frequency of the voice that took the last note, after frames more. */
    float glideFrequencyAfter (SynthRig& rig, int frames)
    {
        rig.render (frames);

        // In Mono the replaced voice can still be active while it fades, so fading voices are
        // skipped to reach the one playing the new note.
        for (int v = 0; v < numVoices; ++v)
            if (rig.voice (v).active && ! rig.voice (v).fading)
                return rig.voice (v).glideFrequency;

        // ADD_FAILURE rather than a fatal assertion, because those can only be used in functions
        // returning void.
        ADD_FAILURE() << "no voice sounds";
        return 0.0f;
    }
}

TEST (VoiceRobustness, FilterSwitchedOnMidNoteUsesTheFramesOwnSettings)
{
    // The frames already in the ring when a filter is switched on carry its settings:
    // they are written every frame, on or off.
    struct Case { const char* onOff; const char* cutoff; const char* q; float fc; };

    for (const auto c : { Case { "LPF OnOff", "LPF Fc", "LPF Q", 0.45f }, Case { "HPF OnOff", "HPF Fc", "HPF Q", 0.55f } })
    {
        SynthRig late, always;
        late.set ({ { "LPF OnOff", 0.0f }, { "HPF OnOff", 0.0f }, { c.cutoff, c.fc }, { c.q, 0.6f } });
        // Settings apply in list order, so the last entry overrides the earlier 0 for the filter
        // under test; the other filter stays off in both rigs.
        always.set ({ { "LPF OnOff", 0.0f }, { "HPF OnOff", 0.0f }, { c.cutoff, c.fc }, { c.q, 0.6f }, { c.onOff, 1.0f } });

        auto switched = renderNote (late, 50, 0, 3000);
        late.set (c.onOff, 1.0f);
        const auto rest = late.render (9000);
        switched.insert (switched.end(), rest.begin(), rest.end());

        const auto reference = renderNote (always, 50, 0, 12000);

        ASSERT_TRUE (allFinite (switched)) << c.onOff;

        // The filter comes on at frame 3000, and comparison starts at frame 9000. The 6000 frames
        // between give its state time to converge on that of the filter that ran from the start.
        for (size_t i = 2 * 9000; i < switched.size(); ++i)
            ASSERT_NEAR (reference[i], switched[i], 1.0e-3) << c.onOff << " " << i;
    }
}

TEST (VoiceRobustness, SampleRateChangeSilencesSoundingVoices)
{
    SynthRig rig;
    rig.engine.noteOn (1, 60, 1.0f);
    rig.engine.noteOn (1, 64, 1.0f);
    rig.render (1000);

    const auto s = SampleRateSettings::forRate (48000.0);
    // This goes to the engine directly, so rig.lookahead still holds the value for the old rate
    // and must not be used for measuring below.
    rig.engine.setSampleRate (s.lowestCutoff, s.highestCutoff, s.fadeStep, s.cutoffDecades, s.sampleTime, s.sampleRate, s.lookahead);

    for (int v = 0; v < numVoices; ++v)
        EXPECT_FALSE (rig.voice (v).active) << v;

    const auto after = rig.render (2000);
    EXPECT_EQ (0.0f, peak (after, 0));
    EXPECT_EQ (0.0f, peak (after, 1));

    // The held keys' voices are free again; a new note starts at the new rate's lookahead.
    rig.engine.noteOff (60);
    rig.engine.noteOff (64);
    const auto next = renderNote (rig, 69, 10, 1000);
    EXPECT_GT (peak (next, 0), 0.1f);
}

TEST (VoiceRobustness, GlideMovesThePitchFromTheLastNoteToTheNew)
{
    SynthRig rig;
    const auto timeId = parameterId ("Portamento Time");
    rig.set ({ { "Note Mode", 0.5f }, { "Portamento OnOff", 1.0f }, { "Portamento Time", 0.3f } });
    const auto seconds = rig.engine.getVoiceEngine().values[(size_t) timeId]->mapped;
    const auto glide = static_cast<int> (seconds * 44100.0f + 0.5f);
    // The mid-glide window reaches 600 frames to each side of the middle. A glide above 4000
    // frames has more than 2000 on each side, so that window stays inside it.
    ASSERT_GT (glide, 4000);

    // An octave up and an octave down.
    for (const auto& [from, to] : { std::pair { 48, 60 }, std::pair { 60, 48 } })
    {
        SCOPED_TRACE (std::to_string (from) + " to " + std::to_string (to));
        rig.engine.noteOn (1, from, 1.0f);
        rig.render (4000);
        rig.engine.noteOff (from);
        const auto out = renderNote (rig, to, 0, glide + 8000);
        rig.engine.noteOff (to);

        const auto lookahead = rig.lookahead;
        // The window opens 500 frames after the glide has ended and closes before the buffer does:
        // 88 + 7500 is below the 8000 frames rendered beyond the glide.
        EXPECT_NEAR (noteFrequencyTable[(size_t) to], frequencyOf (out, lookahead + glide + 500, lookahead + glide + 7500), 0.5);

        // Shape 0.5 glides linearly in pitch: half way, half the octave.
        const auto middle = lookahead + glide / 2;
        const auto halfOctave = to > from ? std::sqrt (2.0) : 1.0 / std::sqrt (2.0);
        // The pitch is still moving here, so this is an average over 1200 frames centred on the
        // middle, hence the wider tolerance.
        EXPECT_NEAR (noteFrequencyTable[(size_t) from] * halfOctave, frequencyOf (out, middle - 600, middle + 600), 3.0);
    }
}

TEST (VoiceRobustness, PortamentoTimesAboveTheThresholdNeverLeaveTheStart)
{
    struct Case { float time; bool moves; };

    for (const auto c : { Case { 0.996f, true }, Case { 0.997f, false } })
    {
        SynthRig rig;
        rig.set ({ { "Note Mode", 0.5f }, { "Portamento OnOff", 1.0f }, { "Portamento Time", c.time } });
        rig.engine.noteOn (1, 48, 1.0f);
        rig.render (100);
        rig.engine.noteOn (1, 60, 1.0f);

        // A ratio of 1 means the pitch is still at the start note; the full octave would be 2.
        // Even the moving case must stay below 1.01, as 2000 frames are only about 45 ms of a very
        // long glide.
        const auto ratio = glideFrequencyAfter (rig, 2000) / noteFrequencyTable[48];
        EXPECT_EQ (ratio > 1.0001f, c.moves) << c.time << ": " << ratio;
        EXPECT_LT (ratio, 1.01f) << c.time;
    }
}

TEST (VoiceRobustness, TimeRangeMakesThePortamentoTimeOneForEachSixthOfAnOctave)
{
    SynthRig rig;
    rig.set ({ { "Note Mode", 0.5f }, { "Portamento OnOff", 1.0f }, { "Portamento Time", 0.2f },
               { "Portamento Time Range", 1.0f } });
    const auto seconds = rig.engine.getVoiceEngine().values[(size_t) parameterId ("Portamento Time")]->mapped;
    // An octave holds six steps of two half-steps each, so the whole glide lasts six times the set
    // time.
    const auto octaveGlide = static_cast<int> (6.0f * seconds * 44100.0f + 0.5f);

    rig.engine.noteOn (1, 48, 1.0f);
    rig.render (100);
    rig.engine.noteOn (1, 60, 1.0f);

    // Shape 0.5: half way through, half the octave.
    EXPECT_NEAR (noteFrequencyTable[48] * std::sqrt (2.0), glideFrequencyAfter (rig, octaveGlide / 2), 0.2);
}

TEST (VoiceRobustness, PitchWheelBendsByTheRangeOfItsDirection)
{
    // "Up Bend Range" 0.5: six half-steps; "Down Bend Range" 0.125: three.
    struct Case { int wheel; double octaves; };

    // The wheel is a 14-bit value centred on 8192. Six half-steps up are 6 / 12 = 0.5 octave,
    // three down are -0.25.
    for (const auto c : { Case { 16383, 0.5 }, Case { 0, -0.25 }, Case { 8192, 0.0 } })
    {
        SynthRig rig;
        rig.set ({ { "Up Bend Range", 0.5f }, { "Down Bend Range", 0.125f } });
        rig.engine.setPitchWheel (c.wheel);
        const auto out = renderNote (rig, 57, 0, 8000);

        EXPECT_NEAR (noteFrequencyTable[57] * std::pow (2.0, c.octaves), frequencyOf (out, 2000, 8000), 0.5) << c.wheel;
    }
}

TEST (VoiceRobustness, AbsurdlyLongGlideHoldsItsStartPitch)
{
    // Synced to a tempo of almost nothing the glide lasts longer than an int counts samples.
    SynthRig rig;
    rig.set ({ { "Note Mode", 0.5f }, { "Portamento OnOff", 1.0f }, { "Portamento Sync", 1.0f }, { "Portamento Time", 1.0f },
               { "Portamento Time Range", 1.0f } });
    // At 0.0001 beats a minute one beat lasts 600,000 seconds, about 26 billion samples at 44.1
    // kHz, while a 32-bit int ends near 2.1 billion.
    rig.engine.setTempo (1.0e-4f, 1.0e-4f / 60.0f, -1.0f);

    rig.engine.noteOn (1, 48, 1.0f);
    rig.render (2000);
    rig.engine.noteOff (48);
    const auto out = renderNote (rig, 72, 0, 20000);

    ASSERT_TRUE (allFinite (out));
    // The target is two octaves up, so a glide that finished at once would read four times this
    // frequency.
    EXPECT_NEAR (noteFrequencyTable[48], frequencyOf (out, 2000, 20000), 0.5);
}

TEST (VoiceRobustness, DemandingPatchesStayFiniteAndBounded)
{
    // Symmetries at and near the ends (crossfades with the partner), jumps, SPM, noise,
    // resonant filters and unison.
    const std::vector<std::vector<Setting>> patches
    {
        { { "Osc1 Symmetry", 0.0f }, { "Osc2 Symmetry", 1.0f }, { "Osc2 Wavetype", 1.0f }, { "LPF Q", 1.0f }, { "LPF Fc", 0.3f } },
        { { "Osc1 Symmetry", 0.999f }, { "Osc1 Wavetype", 0.5f }, { "Osc2 Symmetry", 0.002f }, { "HPF OnOff", 1.0f }, { "HPF Q", 1.0f } },
        { { "SPM OnOff", 1.0f }, { "SPM Center", 0.5f }, { "SPM Radius", 0.2f }, { "SPM Osc1", 0.5f }, { "SPM Osc2 Lock", 0.5f },
          { "Osc1 Noise", 0.9f }, { "Osc2 Noise", 0.1f }, { "Unison Voices", 1.0f }, { "Unison Asymmetry", 1.0f } },
    };

    for (size_t p = 0; p < patches.size(); ++p)
    {
        SynthRig rig;
        rig.set (patches[p]);
        rig.engine.noteOn (1, 96, 1.0f);
        rig.engine.noteOn (1, 30, 1.0f);
        auto out = rig.render (3000);

        // The oscillators jump in mirror image, 0.5/0.5, 0/1, 1/0 and 0.3/0.7, so both ends are
        // reached by each while the notes are held.
        for (const auto s : { 0.5f, 0.0f, 1.0f, 0.3f })
        {
            rig.set ("Osc1 Symmetry", s);
            rig.set ("Osc2 Symmetry", 1.0f - s);
            const auto more = rig.render (1500);
            out.insert (out.end(), more.begin(), more.end());
        }

        rig.engine.noteOff (96);
        rig.engine.noteOff (30);
        // The tail joins the same buffer, so the release is held to the same limits as the held
        // notes.
        const auto tail = rig.render (3000);
        out.insert (out.end(), tail.begin(), tail.end());

        ASSERT_TRUE (allFinite (out)) << p;
        EXPECT_LT (peak (out, 0), 4.0f) << p;
        EXPECT_LT (peak (out, 1), 4.0f) << p;
    }
}
