/*
 * Checks that settings and player inputs arrive in the synth as the values its note handling works
 * with. A test pushes in a stored parameter value, a wheel position, a tempo or a sample rate,
 * then reads the result from the synth's getters or the VoiceEngine's fields. Where a change
 * should play held notes again, the recorded voice calls are counted, so the setup's calls have to
 * be taken out first. The last test uses SilentVoice and renders whole blocks, so fades and note
 * ends run by themselves.
 */
#include "NotesTestRig.h"

#include "synth/engine/SilentVoice.h"

#include <algorithm>
#include <functional>

namespace
{
    using notes_test::NotesRig;
    using notes_test::Step;

    // One stored value and the setting it should turn into. read returns int for every setting, so
    // modes, counts and on/off flags fit one table, with the flags as 1 or 0.
    struct MirrorCase
    {
        SynthEngine::TrackedParameter parameter;
        float value;
        int expected;
        std::function<int (const SynthEngine&)> read;
    };

    int noteModeOf (const SynthEngine& s)         { return s.getNoteMode(); }
    int unisonOf (const SynthEngine& s)           { return s.getUnisonVoices(); }
    int polyphonyOf (const SynthEngine& s)        { return s.getMaxPolyphony(); }
    int portamentoOf (const SynthEngine& s)       { return s.isPortamentoOn() ? 1 : 0; }
    int originOf (const SynthEngine& s)           { return s.glidesFromCurrentPitch() ? 1 : 0; }

    TEST (NoteSettings, TrackedSettingsUseTheNoteHandlingsThresholds)
    {
        // The rows sit on or just beside the switching points. The voice counts change at
        // quarters: 0.24 gives 1, 0.25 gives 2, 0.5 gives 4 and 0.75 gives 8, so the stored steps
        // 0, 1/3, 2/3 and 1 land inside their bands. The portamento switches turn on at exactly
        // 0.5, and note mode leaves poly between 0.32 and 0.33.
        const MirrorCase cases[] =
        {
            { SynthEngine::noteMode, 0.0f, SynthEngine::poly, noteModeOf },
            { SynthEngine::noteMode, 0.32f, SynthEngine::poly, noteModeOf },
            { SynthEngine::noteMode, 0.33f, SynthEngine::mono, noteModeOf },
            { SynthEngine::noteMode, 0.5f, SynthEngine::mono, noteModeOf },
            { SynthEngine::noteMode, 0.67f, SynthEngine::monoLegato, noteModeOf },
            { SynthEngine::noteMode, 1.0f, SynthEngine::monoLegato, noteModeOf },
            { SynthEngine::unisonVoices, 0.0f, 1, unisonOf },
            { SynthEngine::unisonVoices, 0.2f, 1, unisonOf },       // the engine value's choice is 2 here
            { SynthEngine::unisonVoices, 0.25f, 2, unisonOf },
            { SynthEngine::unisonVoices, 1.0f / 3.0f, 2, unisonOf },
            { SynthEngine::unisonVoices, 0.5f, 4, unisonOf },
            { SynthEngine::unisonVoices, 0.75f, 8, unisonOf },
            { SynthEngine::maxPolyphony, 0.24f, 1, polyphonyOf },
            { SynthEngine::maxPolyphony, 0.49f, 2, polyphonyOf },
            { SynthEngine::maxPolyphony, 2.0f / 3.0f, 4, polyphonyOf },
            { SynthEngine::maxPolyphony, 0.74f, 4, polyphonyOf },
            { SynthEngine::maxPolyphony, 1.0f, 8, polyphonyOf },
            { SynthEngine::portamentoOnOff, 0.49f, 0, portamentoOf },
            { SynthEngine::portamentoOnOff, 0.5f, 1, portamentoOf },
            { SynthEngine::portamentoOrigin, 0.49f, 0, originOf },
            { SynthEngine::portamentoOrigin, 0.5f, 1, originOf },
            { SynthEngine::portamentoOrigin, 1.0f, 1, originOf },
        };

        NotesRig rig;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (notes_test::trackedParameterNames[c.parameter]) + " at " + std::to_string (c.value));
            rig.set (c.parameter, c.value);
            EXPECT_EQ (c.read (rig.synth), c.expected);
        }
    }

    TEST (NoteSettings, StartsWithPolyOneUnisonVoiceAndEightVoicesANote)
    {
        // Only the parameter ids are set here, so the checks see the synth's own defaults. No
        // sample rate has been given yet, hence 0.
        NotesRig rig;
        EXPECT_EQ (rig.synth.getNoteMode(), SynthEngine::poly);
        EXPECT_EQ (rig.synth.getUnisonVoices(), 1);
        EXPECT_EQ (rig.synth.getMaxPolyphony(), 8);
        EXPECT_FALSE (rig.synth.isPortamentoOn());
        EXPECT_FALSE (rig.synth.glidesFromCurrentPitch());
        EXPECT_EQ (rig.synth.getSampleRate(), 0.0f);
    }

    TEST (NoteSettings, ValuesReachTheEngineTable)
    {
        NotesRig rig;
        const auto gainId = notes_test::parameterId ("Master Gain");
        rig.synth.setParameter (gainId, 1.0f, false, false);

        const auto& engine = rig.synth.getVoiceEngine();
        EXPECT_EQ (engine.values[(size_t) gainId]->value, 1.0f);
        EXPECT_EQ (engine.lastValues[(size_t) gainId], 1.0f);
        EXPECT_EQ (engine.master (VoiceEngine::masterGain).mapped, 1.0f);
    }

    TEST (NoteSettings, RestartRebuildsHeldNotesUnlessAWholeProgramIsBeingApplied)
    {
        struct Case
        {
            const char* name;
            std::uint32_t stateFlags;
            bool restarts;
        };

        // Bits 1, 4 and 6 hold a restart back, while bits 0 and 2 let it through.
        const Case cases[] =
        {
            { "no operation", 0, true },
            { "editor creation", 1u << 0, true },
            { "revert", 1u << 2, true },
            { "program switch", 1u << 1, false },
            { "loading stored values", 1u << 4, false },
            { "Init", 1u << 6, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            NotesRig rig;
            // The higher key goes down first, so the replay order checked below tells the order of
            // the presses from the order of pitch.
            rig.play ({ { Step::on, 62 }, { Step::on, 60 } });
            rig.takeCalls();
            rig.synth.setStateFlags (c.stateFlags);

            // Poly is already the mode, so the restart follows from the request and not from a
            // changed value.
            rig.set (SynthEngine::noteMode, 0.0f, true);

            const auto calls = rig.takeCalls();
            ASSERT_EQ (calls.size(), c.restarts ? 2u : 0u);

            if (c.restarts)
            {
                EXPECT_EQ (calls[0].event.note, 62);
                EXPECT_EQ (calls[1].event.note, 60);
            }
        }
    }

    TEST (NoteSettings, MutesAndModulatorOrdersRestartUnlessInitRuns)
    {
        for (const bool init : { false, true })
        {
            NotesRig rig;
            rig.play ({ { Step::on, 60 } });
            rig.takeCalls();
            rig.synth.setStateFlags (init ? 1u << 6 : 0u);

            // Each of the two changes asks for its own restart, even though the order set below is
            // empty. One held key with one unison voice gives one start per restart, so 2 calls in
            // all.
            rig.synth.setRouteMuted (5, ModSource::lfo1, true);
            std::array<int, numModSources> order;
            order.fill (-1);
            rig.synth.setModderOrder (5, order);

            EXPECT_EQ (rig.takeCalls().size(), init ? 0u : 2u);
        }
    }

    TEST (NoteSettings, SourceListsEndAtTheFirstEntryThatIsNoSource)
    {
        NotesRig rig;
        const auto& lists = rig.synth.getVoiceEngine().sourceLists;

        rig.synth.applyStoredSourceList (12, { ModSource::lfo1, ModSource::env1 });
        EXPECT_EQ (lists[12][0], ModSource::lfo1);
        EXPECT_EQ (lists[12][1], ModSource::env1);
        EXPECT_EQ (lists[12][2], -1);

        // A damaged stored order cannot name a slot outside the 13 sources.
        rig.synth.applyStoredSourceList (12, { ModSource::key, 13, ModSource::vel });
        // 13 is one past the last valid index, 12, so the list is cut there. The vel after it is
        // dropped too and does not move up.
        EXPECT_EQ (lists[12][0], ModSource::key);
        EXPECT_EQ (lists[12][1], -1);

        std::array<int, numModSources> order;
        order.fill (-1);
        order[0] = ModSource::osc1;
        rig.synth.setModderOrder (30, order);
        EXPECT_EQ (lists[30][0], ModSource::osc1);
        EXPECT_EQ (lists[30][1], -1);

        rig.synth.applyStoredSourceList (numParameters, { ModSource::key });   // no such parameter: ignored
    }

    TEST (NoteSettings, FinishingAProgramSwitchClearsItsState)
    {
        NotesRig rig;
        rig.synth.setStateFlags (1u << 1);
        // Without this, the checks after finishProgramSwitch could pass on a flag that was never
        // set.
        ASSERT_TRUE (rig.synth.getVoiceEngine().programSwitching);

        rig.synth.finishProgramSwitch();

        EXPECT_FALSE (rig.synth.getVoiceEngine().programSwitching);
        EXPECT_EQ (rig.synth.getVoiceEngine().assignmentDepth, 0);
    }

    //==============================================================================
    TEST (NoteInputs, PitchWheelGivesDirectionAndAmount)
    {
        struct Case
        {
            int wheel;
            bool down;
            float amount;
        };

        // 8192 is the centre. Below it the amount is (8192 - wheel) / 8192, above it (wheel -
        // 8192) / 8191, as the upper side has one step fewer: 4096 gives 0.5 and 12287 gives 4095
        // / 8191. Both ends thus reach a full 1. The centre itself counts as not down.
        const Case cases[] =
        {
            { 0, true, 1.0f },
            { 4096, true, 0.5f },
            { 8191, true, 1.0f / 8192.0f },
            { 8192, false, 0.0f },
            { 12287, false, 4095.0f / 8191.0f },
            { 16383, false, 1.0f },
            { 20000, false, 1.0f },         // beyond the 14 bits: a full bend, no more
        };

        NotesRig rig;
        const auto& engine = rig.synth.getVoiceEngine();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.wheel);
            rig.synth.setPitchWheel (c.wheel);
            EXPECT_EQ (engine.bendDown, c.down);
            EXPECT_EQ (engine.bendAmount, c.amount);
        }
    }

    TEST (NoteInputs, TempoKeepsTheLastNonZeroBeatLength)
    {
        NotesRig rig;
        const auto& engine = rig.synth.getVoiceEngine();

        rig.synth.setTempo (90.0f, 1.5f, 8.0f);
        EXPECT_EQ (engine.tempoBpm, 90.0f);
        EXPECT_EQ (engine.beatsPerSecond, 1.5f);
        EXPECT_EQ (engine.ppqPosition, 8.0f);
        EXPECT_EQ (engine.secondsPerBeat, 1.0f / 1.5f);

        // A beat rate of 0 has no finite beat length. The rate and the position are still taken
        // over, but secondsPerBeat and lastBeatsPerSecond keep what 1.5 gave them.
        rig.synth.setTempo (0.0f, 0.0f, -1.0f);
        EXPECT_EQ (engine.beatsPerSecond, 0.0f);
        EXPECT_EQ (engine.ppqPosition, -1.0f);
        EXPECT_EQ (engine.secondsPerBeat, 1.0f / 1.5f);
        EXPECT_EQ (engine.lastBeatsPerSecond, 1.5f);

        rig.synth.setTempo (240.0f, 4.0f, 0.0f);
        EXPECT_EQ (engine.secondsPerBeat, 0.25f);
    }

    TEST (NoteInputs, SampleRateReachesTheEngineOnlyWhenItChanges)
    {
        NotesRig rig;
        const auto& engine = rig.synth.getVoiceEngine();
        const auto s = SampleRateSettings::forRate (48000.0);

        // The same rate goes in twice. The first call is a change from 0, the second is not, so
        // the voice's noise is reset only once.
        for (int i = 0; i < 2; ++i)
            rig.synth.setSampleRate (s.lowestCutoff, s.highestCutoff, s.fadeStep, s.cutoffDecades,
                                     s.sampleTime, s.sampleRate, s.lookahead);

        EXPECT_EQ (rig.synth.getSampleRate(), 48000.0f);
        EXPECT_EQ (engine.sampleRate, 48000.0f);
        EXPECT_EQ (engine.lookahead, 96);
        EXPECT_EQ (rig.voice (3).noiseResets, 1);
    }

    //==============================================================================
    TEST (NoteRendering, SilentVoicesLiveAndEndAcrossTheVoiceGroups)
    {
        SynthEngine synth (4, &SilentVoice::create);
        const auto ids = engineTrackedIds();
        synth.setParameterIds (ids);
        synth.setParameter (ids[SynthEngine::unisonVoices], notes_test::voiceCountValue (2), false, false);

        const auto sounding = [&synth]
        {
            int n = 0;

            for (const auto mask : synth.getVoiceSlots().sounding)
                n += __builtin_popcount ((unsigned) mask);

            return n;
        };

        // Room for 600 frames in two channels, filled with 0.25 so that the all-zero check fails
        // if render leaves a sample unwritten.
        std::vector<float> out (2 * 600, 0.25f);

        // Six notes of two members ask for 12 voices against a limit of 8, so four voices have to
        // be gone after the render.
        for (int note = 60; note < 66; ++note)
            synth.noteOn (1, note, 1.0f);

        synth.render (out.data(), 600);
        EXPECT_EQ (sounding(), 8);      // four notes of two at the limit, two stolen ones faded out
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; }));

        for (int note = 60; note < 66; ++note)
            synth.noteOff (note);

        // Released voices end while rendering, so the count falls only with this call. The ids are
        // checked as well, since an id that is not handed back would be missing for later unison
        // notes.
        synth.render (out.data(), 600);
        EXPECT_EQ (sounding(), 0);

        for (int id = 0; id < numUnisonGroups; ++id)
            EXPECT_FALSE (synth.isUnisonIdTaken (id));
    }
}
