/*
 * Plays notes through a SynthRig and checks what modulation routes do to gain, note length,
 * oscillator pitch and unison LFOs. A test sets parameters and routes first, then starts notes,
 * renders, and measures the interleaved output or reads the voices directly. Tests that compare
 * settings or group counts build a new rig for each one, so no voice or LFO state carries over.
 */
#include "VoiceTestRig.h"

#include "params/LookupTables.h"
#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace voice_test;

namespace
{
    /** The Assignment value that selects a target parameter. */
    float targetValue (const std::string& target)
    {
        // The + 1 moves parameter 0 off the value 0: it becomes 1 / numParameters, and the last
        // parameter becomes 1.
        return static_cast<float> (parameterId (target) + 1) / static_cast<float> (numParameters);
    }

    void route (SynthRig& rig, const std::string& assignment, const std::string& target)
    {
        rig.engine.setTargetAssignment (parameterId (assignment), targetValue (target));
    }

    int activeVoices (SynthRig& rig)
    {
        int n = 0;

        for (int v = 0; v < numVoices; ++v)
            n += rig.voice (v).active ? 1 : 0;

        return n;
    }

    // Measures the left channel, at the even indices, from frame from up to but not including to.
    // The range must not be empty, as its length is the divisor.
    double rms (const std::vector<float>& out, int from, int to)
    {
        double sum = 0.0;

        for (int f = from; f < to; ++f)
            sum += (double) out[2 * (size_t) f] * out[2 * (size_t) f];

        return std::sqrt (sum / (to - from));
    }
}

TEST (VoiceModulation, GainEnvelopeCarriesTheNotePastItsKeyUp)
{
    SynthRig rig;
    rig.set ("Env1 Release", 0.4f);
    route (rig, "Env1 Target1", "Osc1 Gain");
    // Both oscillators sound, so both gains are routed and the whole output follows the envelope.
    route (rig, "Env1 Target2", "Osc2 Gain");

    const auto release = rig.engine.getVoiceEngine().values[(size_t) parameterId ("Env1 Release")]->mapped;
    const auto releaseFrames = static_cast<int> (release * 44100.0f);
    // Above 2000 frames the late window, which ends at releaseFrames / 2 + 1000, still lies inside
    // the release. The upper bound keeps the render short.
    ASSERT_GT (releaseFrames, 2000);
    ASSERT_LT (releaseFrames, 40000);

    rig.engine.noteOn (1, 57, 1.0f);
    const auto held = rig.render (4000);
    rig.engine.noteOff (57);
    const auto released = rig.render (releaseFrames + 4000);

    // Held, the envelope sits at its sustain of 1: the default level.
    EXPECT_NEAR (0.1768, peak (held, 0, 2000), 0.005);

    // Released, it sounds on and fades, and the voice ends once the envelope has.
    const auto early = rms (released, 200, 1200);
    const auto late = rms (released, releaseFrames / 2, releaseFrames / 2 + 1000);
    EXPECT_GT (early, 0.05);
    EXPECT_LT (late, early * 0.9);
    EXPECT_EQ (0, activeVoices (rig));
    // Read from 2000 frames after the release to the end of the output, where an ended voice
    // leaves exact silence.
    EXPECT_EQ (0.0f, peak (released, 0, releaseFrames + 2000));
}

TEST (VoiceModulation, AnEnvelopeOnAValueOtherThanAGainLetsTheNoteEndAtItsKeyUp)
{
    SynthRig rig;
    rig.set ("Env1 Release", 0.4f);
    route (rig, "Env1 Target1", "Osc1 Pan");

    rig.engine.noteOn (1, 57, 1.0f);
    rig.render (4000);
    rig.engine.noteOff (57);
    // Shorter than the same release setting lasts in the test above, so the voice has ended
    // although its envelope is still running.
    rig.render (2000);
    EXPECT_EQ (0, activeVoices (rig));
}

TEST (VoiceModulation, VelocityRouteScalesTheGain)
{
    double levels[2] {};

    for (int i = 0; i < 2; ++i)
    {
        SynthRig rig;
        route (rig, "Vel Target1", "Osc1 Gain");
        route (rig, "Vel Target2", "Osc2 Gain");
        rig.engine.noteOn (1, 57, i == 0 ? 1.0f : 0.5f);
        // Read from frame 3000 on, so the start of the note does not affect the level.
        levels[i] = peak (rig.render (6000), 0, 3000);
    }

    // Gain maps x^2: velocity 0.5 gives a quarter of the level.
    EXPECT_NEAR (0.25, levels[1] / levels[0], 0.01);
}

TEST (VoiceModulation, EveryGroupCountRendersWhatOneGroupRenders)
{
    const int processorCounts[] = { 1, 2, 4, 8 };
    std::vector<std::vector<float>> outputs;

    for (const auto processors : processorCounts)
    {
        SynthRig rig (44100.0, processors);

        // Eight notes at once put work into several groups at the higher processor counts.
        for (const auto note : { 48, 52, 55, 59, 62, 65, 69, 72 })
            rig.engine.noteOn (1, note, 0.9f);

        auto output = rig.render (3000);
        // Two notes end midway, so the comparison also covers groups that lose voices while others
        // play on.
        rig.engine.noteOff (52);
        rig.engine.noteOff (62);
        const auto rest = rig.render (3000);
        output.insert (output.end(), rest.begin(), rest.end());
        outputs.push_back (output);
    }

    // The groups' buffers are mixed in the order they finish, so sums may round apart.
    for (size_t i = 1; i < outputs.size(); ++i)
        for (size_t s = 0; s < outputs[0].size(); ++s)
            ASSERT_NEAR (outputs[0][s], outputs[i][s], 1.0e-6) << processorCounts[i] << " processors, sample " << s;
}

TEST (VoiceModulation, LockedSecondOscillatorRunsAtItsRatio)
{
    SynthRig rig;
    rig.set ({ { "SPM OnOff", 1.0f }, { "SPM Osc2 Lock", 0.7f }, { "Oscillator Mode", 1.0f }, { "Osc2 Octave", 0.0f } });
    const auto out = renderNote (rig, 45, 0, 20000);

    // "2": the lock ignores the second oscillator's own pitch.
    int crossings = 0;

    // Counts rising zero crossings in the left channel, one per cycle, after 4000 frames of
    // settling. Index 2 * f - 2 is the same channel one frame earlier.
    for (int f = 4001; f < 20000; ++f)
        if (out[2 * (size_t) f - 2] < 0.0f && out[2 * (size_t) f] >= 0.0f)
            ++crossings;

    // About 16000 frames are counted. Note 45 is 110 Hz, so at twice that 220 * 16000 / 44100
    // gives about 80 crossings; the margin of 2 allows for partial cycles at the ends.
    EXPECT_NEAR (2.0 * noteFrequencyTable[45] * 16000.0 / 44100.0, crossings, 2.0);
}

TEST (VoiceModulation, UnisonMembersStartTheirLfoAtTheLeadersRandomPhase)
{
    SynthRig rig;
    rig.set ({ { "Max Polyphony", 1.0f }, { "Unison Voices", 2.0f / 3.0f }, { "Lfo1 Phase Start", 1.0f } });
    route (rig, "Lfo1 Target1", "Osc1 Pan");
    rig.engine.noteOn (1, 60, 1.0f);

    // One voice group: the four members are voices 0 to 3, the leader first.
    const auto leaderPhase = rig.voice (0).routeSources.lfos[0]->getPhase();
    // Without this, four LFOs that all started at 0 would pass the comparison below. Nothing has
    // been rendered yet, so the phases are still the starting ones.
    EXPECT_GT (leaderPhase, 0.0f);

    for (int v = 1; v < 4; ++v)
        EXPECT_EQ (rig.voice (v).routeSources.lfos[0]->getPhase(), leaderPhase) << v;
}

TEST (VoiceModulation, UnisonMembersShareTheirLfoInTwoPassRuns)
{
    // A routed per-voice LFO with unison makes every run two-pass: leaders first, then
    // the members that replay their steps. Spread over four voice groups the members
    // render what one group renders.
    std::vector<float> outputs[2];
    const int processorCounts[2] = { 1, 4 };

    for (int i = 0; i < 2; ++i)
    {
        SynthRig rig (44100.0, processorCounts[i]);
        rig.set ({ { "Unison Voices", 0.4f }, { "Lfo1 Wavetype", 0.125f }, { "Lfo1 Rate", 0.8f } });
        route (rig, "Lfo1 Target1", "Osc1 Pan");
        route (rig, "Lfo1 Target2", "Osc2 Symmetry");
        // Stops here if the routes did not turn sharing on; the outputs could then agree without
        // the two-pass path having run.
        ASSERT_TRUE (rig.engine.getVoiceEngine().sharesUnisonSteps());

        rig.engine.noteOn (1, 50, 1.0f);
        rig.engine.noteOn (1, 57, 1.0f);
        outputs[i] = rig.render (4000);
        // Two notes with two unison members each.
        EXPECT_EQ (4, activeVoices (rig));

        rig.engine.noteOff (50);
        rig.engine.noteOff (57);
        const auto rest = rig.render (2000);
        outputs[i].insert (outputs[i].end(), rest.begin(), rest.end());
        // Pan and symmetry routes do not hold a note past its key up, so 2000 frames are enough
        // for all four voices to end.
        EXPECT_EQ (0, activeVoices (rig));
    }

    for (size_t s = 0; s < outputs[0].size(); ++s)
        ASSERT_NEAR (outputs[0][s], outputs[1][s], 1.0e-5) << s;
}
