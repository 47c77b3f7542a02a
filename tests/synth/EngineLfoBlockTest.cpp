#include "RoutingTestRig.h"

#include "platform/CrtRandom.h"

#include <set>

namespace
{
    using engine_test::EngineRig;
    using routing_test::RoutingRig;

    constexpr float referenceSampleTime = 1.0f / 44100.0f;

    TEST (EngineLfoBlockTest, SwingStretchesTheFirstCycleOfEachPair)
    {
        EngineRig rig (1);
        auto& engine = rig.engine();
        auto& lfo = *engine.lfos[0];
        auto& state = *engine.lfoStates[0];

        // Synced at half a period per beat, song position p places the phase at p / 2.
        lfo[EngineLfo::sync].setValue (1.0f);
        lfo[EngineLfo::rate].setValue (0.25f);

        const struct { float swing; float phase; float swung; } cases[] =
        {
            { 0.0f, 0.75f, 0.75f },     // ratio 1: no swing
            { 1.0f, 0.75f, 0.5f },      // ratio 3: the first cycle spans 0..1.5
            { 1.0f, 1.75f, 1.5f },
            { 1.0f, 3.75f, 3.5f },
        };

        for (const auto& c : cases)
        {
            lfo[EngineLfo::swing].setValue (c.swing);
            engine.setTempo (120.0f, 2.0f, 2.0f * c.phase);
            state.beginRun();
            ASSERT_EQ (state.getPhase(), c.phase);
            state.updateSwing();
            EXPECT_FLOAT_EQ (state.getSwungPhase(), c.swung) << c.swing << " " << c.phase;
        }

        lfo[EngineLfo::wavetype].setValue (0.875f);
        state.updateSwing();
        EXPECT_EQ (state.getWaveIndex(), 7);
    }

    class FreeLfoBlockTest : public ::testing::Test
    {
    protected:
        FreeLfoBlockTest()
        {
            engine.freeLfosInUse = true;
            rig.voice (0).activeLfoList = { 1, -1, -1, -1 };
            lfo[EngineLfo::freerun].setValue (1.0f);
        }

        void runBlock (int frames)
        {
            engine.advanceFreeLfos (frames);
            engine.saveFreeLfoState (frames);
        }

        EngineRig rig { 1 };
        VoiceEngine& engine = rig.engine();
        EngineLfo& lfo = *engine.lfos[1];
        EngineLfoState& state = *engine.lfoStates[1];
    };

    TEST_F (FreeLfoBlockTest, PhaseRunsAtTheRateAndCarriesOverBetweenBlocks)
    {
        lfo[EngineLfo::rate].setValue (0.5f);   // 1 Hz

        runBlock (256);
        const auto* buffer = state.getPhaseBuffer();
        EXPECT_NEAR (buffer[1], referenceSampleTime, 1e-8f);
        EXPECT_NEAR (buffer[256], 256.0f * referenceSampleTime, 1e-6f);
        EXPECT_EQ (state.getPhase(), buffer[256]);
        EXPECT_EQ (state.getPreviousPhase(), buffer[255]);
        const auto carried = state.getPhase();

        runBlock (100);
        EXPECT_EQ (buffer[0], carried);
        EXPECT_NEAR (state.getPhase(), 356.0f * referenceSampleTime, 1e-6f);
    }

    TEST_F (FreeLfoBlockTest, NewStepsAreDrawnDuringTheRunAndWrittenAfterIt)
    {
        // Synced at song position 1.998 and 0.5 periods per beat, the run starts at
        // 0.999; at 20 beats per second the phase leaves cycle 0 within a few samples.
        lfo[EngineLfo::sync].setValue (1.0f);
        lfo[EngineLfo::rate].setValue (0.25f);
        engine.setTempo (1200.0f, 20.0f, 1.998f);
        const auto before = state.getSteps();

        platform::crtSrand (7);
        const auto firstDraw = static_cast<float> (platform::crtRand()) * randomScale;
        platform::crtSrand (7);

        engine.advanceFreeLfos (64);
        EXPECT_EQ (state.getSteps(), before);         // the routes read the block-start steps all run
        ASSERT_EQ (state.getRunStepCount(), 1);
        EXPECT_EQ (state.getRunStepValue (0), firstDraw);

        engine.saveFreeLfoState (64);

        // Leaving cycle 0 refreshes slot (0 - 2) mod 8 = 6, which is not read for five cycles.
        auto expected = before;
        expected[6] = firstDraw;
        EXPECT_EQ (state.getSteps(), expected);
    }

    TEST_F (FreeLfoBlockTest, ASyncedLfoStartsEachBlockAtTheSongPosition)
    {
        lfo[EngineLfo::sync].setValue (1.0f);
        lfo[EngineLfo::rate].setValue (0.25f);  // row "1x", position 2: half a period per beat
        const auto perSample = 0.5f * 2.0f * referenceSampleTime;

        const struct { float position; float start; } cases[] =
        {
            { 10.0f, 5.0f },
            { 21.0f, 2.5f },        // 10.5 wraps past 8
            { -3.0f, 6.5f },        // a pre-roll position wraps into the phase range
        };

        for (const auto& c : cases)
        {
            engine.setTempo (120.0f, 2.0f, c.position);
            runBlock (10);
            EXPECT_EQ (state.getPhaseBuffer()[0], c.start) << c.position;
            EXPECT_NEAR (state.getPhase(), c.start + 10.0f * perSample, 1e-5f);
        }

        // Without a position the phase runs on from where it stopped.
        for (const auto noPosition : { VoiceEngine::noSongPosition, VoiceEngine::positionBeforeFirstBlock })
        {
            const auto carried = state.getPhase();
            engine.setTempo (120.0f, 2.0f, noPosition);
            runBlock (10);
            EXPECT_EQ (state.getPhaseBuffer()[0], carried);
        }
    }

    TEST_F (FreeLfoBlockTest, OnlyFreeRunningLfosInVoiceZerosListAdvance)
    {
        lfo[EngineLfo::rate].setValue (0.5f);
        auto& other = *engine.lfos[2];
        other[EngineLfo::freerun].setValue (1.0f);   // free-running, but nothing routes it

        runBlock (32);
        EXPECT_GT (state.getPhase(), 0.0f);
        EXPECT_EQ (engine.lfoStates[2]->getPhase(), 0.0f);

        lfo[EngineLfo::freerun].setValue (0.0f);
        const auto stopped = state.getPhase();
        runBlock (32);
        EXPECT_EQ (state.getPhase(), stopped);

        lfo[EngineLfo::freerun].setValue (1.0f);
        engine.freeLfosInUse = false;
        runBlock (32);
        EXPECT_EQ (state.getPhase(), stopped);
    }

    //==============================================================================
    /** Free-running Lfo1 (a ramp) drives free-running Lfo2's Rate through a route that
        runs once for all voices, and voice 0 reads Lfo2's Rate through its chain. Lfo2
        runs only while it drives something itself. */
    class FreeLfoRoutingTest : public ::testing::Test
    {
    protected:
        FreeLfoRoutingTest()
        {
            rig.setFreerun (0, true);
            rig.setFreerun (1, true);
            engine.setParameterValue (rig.lfo (0, EngineLfo::wavetype), 0.375f, true, false);   // "Ramp"
            engine.setParameterValue (rig.lfo (0, EngineLfo::rate), 0.75f, false, false);       // 10 Hz
            rig.route (ModSource::lfo1, 0, rig.lfo (1, EngineLfo::rate));
            rig.route (ModSource::lfo1 + 1, 0, rig.osc1 (OscValueGroup::pan));

            auto& voice = rig.voice (0);
            voice.probes.push_back (&voice.copyOf (rig.lfo (1, EngineLfo::rate)));
            rig.start (0);
        }

        /** One run as the synth engine does it; returns the voice's first output sample. */
        float run()
        {
            std::array<float, 2 * frames> out {};
            engine.advanceFreeLfos (frames);
            rig.thumb.render (out.data(), frames);
            engine.saveFreeLfoState (frames);
            return out[0];
        }

        static constexpr int frames = 64;
        RoutingRig rig;
        VoiceEngine& engine = rig.engine();
    };

    TEST_F (FreeLfoRoutingTest, AFreeRunningLfoMovesTheValuesItIsRoutedTo)
    {
        ASSERT_TRUE (engine.freeLfosInUse);
        ASSERT_TRUE (rig.value (rig.lfo (1, EngineLfo::rate)).routeSlots[(size_t) ModSource::lfo1]->active);

        std::set<float> seen;

        for (int i = 0; i < 6; ++i)
            seen.insert (run());

        EXPECT_EQ (seen.size(), 6u) << "the routed value stood still";
        EXPECT_GT (engine.lfoStates[0]->getPhase(), 0.0f);
    }

    TEST_F (FreeLfoRoutingTest, ARouteBetweenFreeLfosActsSampleBySample)
    {
        const auto* buffer = engine.lfoStates[1]->getPhaseBuffer();
        run();

        // Lfo2's step follows Lfo1's rising ramp within the run, not only from run to run:
        // 0.01 Hz at the run's start, about 0.0114 Hz at its end.
        const auto firstStep = buffer[1] - buffer[0];
        const auto lastStep = buffer[frames] - buffer[frames - 1];
        EXPECT_GT (firstStep, 0.0f);
        EXPECT_GT (lastStep, 1.1f * firstStep);
    }

    //==============================================================================
    TEST (EngineUnisonStepsTest, LeadersStepsStartEachRunAndTheirEventsAreKeptInOrder)
    {
        EngineRig rig (4);
        auto& engine = rig.engine();
        auto& leader = rig.start (6, UnisonRole::leader, 2);
        leader.activeLfoList = { 0, 2, -1, -1 };
        (*engine.lfos[2])[EngineLfo::freerun].setValue (1.0f);   // free-running steps are not shared

        engine.sharedSteps[2][0] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        engine.sharedSteps[2][2] = { 9, 9, 9, 9, 9, 9, 9, 9 };
        engine.stepEvents[5][1].append ({ 0, 0, 1.0f });

        engine.prepareUnisonSteps();
        EXPECT_EQ (engine.blockStartSteps[2][0], engine.sharedSteps[2][0]);
        EXPECT_EQ (engine.blockStartSteps[2][2][0], 0.0f);
        EXPECT_EQ (engine.stepEvents[5][1].size(), 0);

        engine.stepEvents[2][0].append ({ 3, 4, 0.25f });
        engine.stepEvents[2][0].append ({ 9, 4, 0.75f });
        engine.stepEvents[2][0].append ({ 9, 0, 0.5f });
        engine.stepEvents[2][2].append ({ 1, 1, 0.5f });
        engine.applyRecordedSteps();

        EXPECT_EQ (engine.sharedSteps[2][0], (std::array<float, lfoStepCount> { 0.5f, 2, 3, 4, 0.75f, 6, 7, 8 }));
        EXPECT_EQ (engine.sharedSteps[2][2][1], 9.0f);
    }
}
