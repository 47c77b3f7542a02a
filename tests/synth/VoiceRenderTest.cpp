#include "VoiceTestRig.h"

#include "params/LookupTables.h"
#include "platform/CrtRandom.h"
#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

using namespace voice_test;

namespace
{
    constexpr float defaultPeak = 0.1768f;      // both triangles in phase, centre pan, Master Gain 0.5
    constexpr int second = 44100;

    // Settles past the note's start transient.
    constexpr int settled = 4000;

    /** The first frame above 1% of the buffer's peak: the note's first frame, where its
        band-limited start has risen out of the tiny ringing that leads up to it. */
    int onsetFrame (const std::vector<float>& out)
    {
        const auto threshold = 0.01f * peak (out, 0);

        for (size_t f = 0; 2 * f < out.size(); ++f)
            if (std::fabs (out[2 * f]) > threshold)
                return static_cast<int> (f);

        return -1;
    }
}

TEST (VoiceRender, DefaultProgramPlaysBothTrianglesInTheCentre)
{
    SynthRig rig;
    const auto out = renderNote (rig, 45, 0, second);

    for (size_t f = 0; 2 * f < out.size(); ++f)
        ASSERT_EQ (out[2 * f], out[2 * f + 1]) << f;

    // The band-limited corners round the peak slightly.
    EXPECT_NEAR (defaultPeak, peak (out, 0, settled), defaultPeak * 0.025f);
    EXPECT_NEAR (0.0, mean (out, 0, settled, second), 1.0e-4);
}

TEST (VoiceRender, MasterGainScalesTheMix)
{
    SynthRig reference;
    const auto base = renderNote (reference, 57, 0, 8000);

    struct Case { float masterGain; float factor; };

    for (const auto c : { Case { 1.0f, 4.0f }, Case { 0.0f, 0.0f } })
    {
        SynthRig rig;
        rig.set ("Master Gain", c.masterGain);
        const auto out = renderNote (rig, 57, 0, 8000);

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (base[i] * c.factor, out[i]) << c.masterGain << " " << i;
    }
}

TEST (VoiceRender, PulseMeanFollowsItsSymmetry)
{
    struct Case { float symmetry; float polarity; double sign; };

    for (const auto c : { Case { 0.2f, 0.0f, 1.0 }, Case { 0.5f, 0.0f, 1.0 }, Case { 0.8f, 0.0f, 1.0 }, Case { 0.8f, 1.0f, -1.0 } })
    {
        SynthRig rig;
        rig.set ({ { "Osc1 Wavetype", 0.5f }, { "Osc2 Wavetype", 0.5f }, { "Osc1 Symmetry", c.symmetry }, { "Osc2 Symmetry", c.symmetry },
                   { "Osc1 Polarity", c.polarity }, { "Osc2 Polarity", c.polarity } });
        const auto out = renderNote (rig, 45, 0, second);

        EXPECT_NEAR (c.sign * (2.0 * c.symmetry - 1.0) * defaultPeak, mean (out, 0, settled, second), 2.0e-3)
            << c.symmetry << " polarity " << c.polarity;
    }
}

TEST (VoiceRender, NoteSoundsOneLookaheadAfterItsOffset)
{
    struct Case { double rate; int lookahead; };

    for (const auto c : { Case { 44100.0, 88 }, Case { 48000.0, 96 } })
    {
        for (const auto offset : { 0, 37, 300 })
        {
            SynthRig rig (c.rate);
            ASSERT_EQ (c.lookahead, rig.lookahead);
            const auto out = renderNote (rig, 69, offset, 2000);

            EXPECT_EQ (offset + c.lookahead, onsetFrame (out)) << c.rate << " " << offset;
        }
    }
}

TEST (VoiceRender, PanLawIsConstantPower)
{
    SynthRig left;
    left.set ({ { "Osc1 Pan", 0.0f }, { "Osc2 Pan", 0.0f } });
    const auto hardLeft = renderNote (left, 45, 0, second);

    for (size_t f = 0; 2 * f < hardLeft.size(); ++f)
        ASSERT_EQ (0.0f, hardLeft[2 * f + 1]) << f;

    SynthRig centre;
    const auto centred = renderNote (centre, 45, 0, second);
    const auto dB = 20.0 * std::log10 (peak (centred, 0, settled) / peak (hardLeft, 0, settled));

    EXPECT_NEAR (-3.01, dB, 0.01);
}

// A constant wave (Trapezoid at symmetry 1) shows the pan itself: atan2 (right, left) is
// 2 pi times the slewed pan, which moves by at most the slew step (0.004) per frame.
TEST (VoiceRender, PanMovesByTheSlewStepEachWay)
{
    for (const auto& [from, to] : { std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 0.0f } })
    {
        SCOPED_TRACE (std::to_string (from) + " to " + std::to_string (to));
        SynthRig rig;
        rig.set ({ { "Osc1 Wavetype", 1.0f }, { "Osc2 Wavetype", 1.0f }, { "Osc1 Symmetry", 1.0f }, { "Osc2 Symmetry", 1.0f },
                   { "LPF OnOff", 0.0f }, { "HPF OnOff", 0.0f }, { "Osc1 Pan", from }, { "Osc2 Pan", from } });
        rig.engine.noteOn (1, 45, 1.0f);
        rig.render (4000);
        rig.set ({ { "Osc1 Pan", to }, { "Osc2 Pan", to } });
        const auto out = rig.render (400);

        // Frames on the way, clear of both ends: 0.2 of the 0.25 span, at 0.004 a frame.
        int between = 0;

        for (size_t f = 0; f < out.size() / 2; ++f)
        {
            const auto pan = std::atan2 (out[2 * f + 1], out[2 * f]) / (2.0 * 3.141592653589793);
            between += pan > 0.025 && pan < 0.225 ? 1 : 0;
        }

        EXPECT_NEAR (between, 50, 2);
    }
}

TEST (VoiceRender, StolenVoiceFadesOutAndEnds)
{
    SynthRig rig;
    rig.set ("Note Mode", 0.5f);    // "Mono": a new note fades the sounding voice out
    rig.engine.noteOn (1, 60, 1.0f);
    rig.render (2000);

    int sounding = -1;

    for (int v = 0; v < numVoices; ++v)
        if (rig.voice (v).active)
            sounding = v;

    ASSERT_GE (sounding, 0);
    rig.engine.noteOn (1, 64, 1.0f);
    ASSERT_TRUE (rig.voice (sounding).fading);

    // Until the new note sounds, about one lookahead later, both channels are the old note's,
    // lowered by one fade step per frame from 1 - step.
    SynthRig unstolen;
    unstolen.set ("Note Mode", 0.5f);
    unstolen.engine.noteOn (1, 60, 1.0f);
    unstolen.render (2000);
    const auto heard = unstolen.render (rig.lookahead);
    const auto faded = rig.render (rig.lookahead);
    const auto step = rig.engine.getVoiceEngine().fadeStep;

    for (int k = 0; k + 1 < rig.lookahead; ++k)
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_NEAR (heard[(size_t) (2 * k + channel)] * (1.0f - static_cast<float> (k + 1) * step),
                         faded[(size_t) (2 * k + channel)], 1.0e-5f) << "frame " << k << ", channel " << channel;

    // 1 - k step stays above the step for k up to 248 at 44.1 kHz; the 249th frame ends the voice.
    rig.render (248 - rig.lookahead);
    EXPECT_TRUE (rig.voice (sounding).active);
    rig.render (1);
    EXPECT_FALSE (rig.voice (sounding).active);
}

TEST (VoiceRender, ReleasedNoteEndsAfterItsEndTransition)
{
    SynthRig rig;
    rig.engine.noteOn (1, 60, 1.0f);
    rig.render (2000);
    rig.engine.noteOff (60);
    const auto out = rig.render (2000);

    for (int v = 0; v < numVoices; ++v)
        EXPECT_FALSE (rig.voice (v).active) << v;

    // The note sounds on for one lookahead, then falls to silence within a quarter cycle.
    EXPECT_GT (peak (std::vector<float> (out.begin(), out.begin() + 2 * 80), 0), 0.1f);
    EXPECT_EQ (0.0f, peak (out, 0, 88 + 60));
}

TEST (VoiceRender, VectorPathMatchesScalarPathExactly)
{
    const std::vector<std::vector<Setting>> patches
    {
        {},
        { { "Oscillator Mode", 0.0f }, { "LPF OnOff", 0.0f } },
        { { "Oscillator Mode", 1.0f }, { "Osc2 Pan", 0.9f }, { "HPF OnOff", 1.0f }, { "HPF Fc", 0.4f }, { "HPF Q", 0.8f } },
        { { "Osc1 Wavetype", 0.5f }, { "Osc2 Wavetype", 1.0f }, { "Osc2 Semitones", 0.7f }, { "Osc1 Pan", 0.2f },
          { "LPF Fc", 0.55f }, { "LPF Q", 0.95f }, { "HPF OnOff", 1.0f }, { "HPF Fc", 0.2f }, { "Osc1 Gain", 0.7f } },
    };

    for (size_t p = 0; p < patches.size(); ++p)
    {
        std::vector<float> outputs[2];

        for (int vector = 0; vector < 2; ++vector)
        {
            SynthRig rig;
            rig.set (patches[p]);
            rig.useVectorPath (vector == 1);
            rig.engine.noteOn (1, 40, 1.0f);
            rig.engine.noteOn (1, 47, 0.8f);
            outputs[vector] = rig.render (3000);
            rig.set ("Osc1 Symmetry", 0.9f);     // a jump, with its transition
            rig.engine.noteOff (40);
            const auto rest = rig.render (3000);
            outputs[vector].insert (outputs[vector].end(), rest.begin(), rest.end());
        }

        ASSERT_EQ (outputs[0].size(), outputs[1].size());

        for (size_t i = 0; i < outputs[0].size(); ++i)
            ASSERT_EQ (outputs[0][i], outputs[1][i]) << "patch " << p << " sample " << i;
    }
}

// Once a slewed value has arrived the voice leaves it alone for the rest of a run, and
// it reads the pitch values no route acts on once per run; a change of any one of them,
// or a new route on one, made between runs, must still be heard from the next run, and
// slewing toward it over many short runs must give what one long run gives. (The noise
// amounts are left out: the rigs share one random sequence.)
TEST (VoiceRender, EachValueHeldForARunFollowsAChangeMadeBetweenRuns)
{
    const auto targetOf = [] (const char* name) { return static_cast<float> (parameterId (name) + 1) / static_cast<float> (numParameters); };

    const std::vector<Setting> plain { { "Osc1 Wavetype", 0.5f }, { "Osc2 Semitones", 0.6f } };
    const std::vector<Setting> windowed { { "SPM OnOff", 1.0f }, { "SPM Center", 0.5f }, { "SPM Radius", 0.2f },
                                          { "Osc1 Wavetype", 1.0f }, { "Osc1 Symmetry", 0.3f }, { "Osc2 Semitones", 0.7f } };

    struct Case { const std::vector<Setting>* patch; Setting change; };

    const Case cases[] =
    {
        { &plain, { "Osc1 Gain", 0.6f } },        { &plain, { "Osc2 Gain", 0.6f } },
        { &plain, { "Osc1 Pan", 0.3f } },         { &plain, { "Osc2 Pan", 0.8f } },
        { &plain, { "Osc1 Symmetry", 0.45f } },   { &plain, { "Osc2 Symmetry", 0.55f } },
        { &plain, { "Osc1 Phase Offset", 0.2f } }, { &plain, { "Osc2 Phase Offset", 0.2f } },
        { &windowed, { "Osc1 SPM DC", 0.8f } },   { &windowed, { "Osc2 SPM DC", 0.2f } },
        { &windowed, { "SPM Center", 0.6f } },    { &windowed, { "SPM Radius", 0.3f } },
        { &plain, { "Osc1 Octave", 0.75f } },     { &plain, { "Osc1 Semitones", 0.55f } },
        { &plain, { "Osc2 Cents", 0.7f } },       { &plain, { "Lfo1 Target1", targetOf ("Osc1 Cents") } },
        { &windowed, { "Osc2 Octave", 0.25f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change.name);
        SynthRig still, moved, shortRuns;

        for (auto* rig : { &still, &moved, &shortRuns })
        {
            rig->set (*c.patch);
            rig->engine.noteOn (1, 45, 1.0f);
            rig->render (6000);
        }

        moved.set (c.change.name, c.change.value);
        shortRuns.set (c.change.name, c.change.value);
        const auto unchanged = still.render (1024);
        const auto inLongRuns = moved.render (1024);
        std::vector<float> inShortRuns;

        for (int run = 0; run < 64; ++run)
        {
            const auto part = shortRuns.render (16);
            inShortRuns.insert (inShortRuns.end(), part.begin(), part.end());
        }

        EXPECT_NE (unchanged, inLongRuns);
        EXPECT_EQ (inLongRuns, inShortRuns);
    }
}
