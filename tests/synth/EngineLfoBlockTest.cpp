#include "EngineTestRig.h"

#include "platform/CrtRandom.h"

namespace
{
    using engine_test::EngineRig;

    TEST (EngineLfoBlockTest, CycleIndexTakesTheNearestIntegerBelowHalfAndStepSlotsWrap)
    {
        const struct { float phase; int cycle; } cycles[] =
        {
            { 0.0f, 0 }, { 0.5f, 0 }, { 1.0f, 0 }, { 1.01f, 1 }, { 2.0f, 2 }, { 3.0f, 2 }, { 3.5f, 3 }, { 7.99f, 7 },
        };

        for (const auto& c : cycles)
            EXPECT_EQ (EngineLfo::cycleIndex (c.phase), c.cycle) << c.phase;

        const struct { int cycle; int step; } steps[] = { { 0, 6 }, { 1, 7 }, { 2, 0 }, { 5, 3 }, { 7, 5 } };

        for (const auto& s : steps)
            EXPECT_EQ (EngineLfo::refreshedStep (s.cycle), s.step) << s.cycle;
    }

    TEST (EngineLfoBlockTest, SwingStretchesTheFirstCycleOfEachPair)
    {
        EngineRig rig (1);
        auto& lfo = *rig.engine().lfos[0];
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
            lfo.phase = c.phase;
            lfo.updateSwing();
            EXPECT_FLOAT_EQ (lfo.swungPhase, c.swung) << c.swing << " " << c.phase;
        }

        lfo[EngineLfo::wavetype].setValue (0.875f);
        lfo.updateSwing();
        EXPECT_EQ (lfo.waveIndex, 7);
    }

    class FreeLfoBlockTest : public ::testing::Test
    {
    protected:
        FreeLfoBlockTest()
        {
            engine.freeLfosInUse = true;
            rig.voice (0).activeLfoList = { 1, -1, -1, -1 };
            lfo[EngineLfo::freerun].setValue (1.0f);
            lfo.steps = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
        }

        void runBlock (int frames)
        {
            engine.advanceFreeLfos (frames);
            engine.saveFreeLfoState (frames);
        }

        EngineRig rig { 1 };
        VoiceEngine& engine = rig.engine();
        EngineLfo& lfo = *engine.lfos[1];
    };

    TEST_F (FreeLfoBlockTest, PhaseRunsAtTheRateAndCarriesOverBetweenBlocks)
    {
        lfo[EngineLfo::rate].setValue (0.5f);   // 1 Hz
        const auto step = 1.0f / 44100.0f;

        runBlock (256);
        EXPECT_NEAR (lfo.phaseBuffer[1], step, 1e-8f);
        EXPECT_NEAR (lfo.phaseBuffer[256], 256.0f * step, 1e-6f);
        EXPECT_EQ (lfo.phase, lfo.phaseBuffer[256]);
        EXPECT_EQ (lfo.previousPhase, lfo.phaseBuffer[255]);
        EXPECT_EQ (lfo.carriedPhase, lfo.phase);

        runBlock (100);
        EXPECT_NEAR (lfo.phase, 356.0f * step, 1e-6f);
    }

    TEST_F (FreeLfoBlockTest, NewStepsAreDrawnDuringTheRunAndWrittenAfterIt)
    {
        lfo[EngineLfo::rate].setValue (1.0f);   // 100 Hz: a cycle every 441 samples
        lfo.carriedPhase = 0.999f;
        const auto before = lfo.steps;

        platform::crtSrand (7);
        const auto firstDraw = static_cast<float> (platform::crtRand()) * VoiceEngine::randomScale;
        platform::crtSrand (7);

        engine.advanceFreeLfos (64);
        EXPECT_EQ (lfo.steps, before);         // the routes read the block-start steps all run
        ASSERT_EQ (lfo.newStepCount, 1);
        EXPECT_EQ (lfo.newSteps[0], firstDraw);

        engine.saveFreeLfoState (64);

        // Leaving cycle 0 refreshes slot (0 - 2) mod 8 = 6, which is not read for five cycles.
        auto expected = before;
        expected[6] = firstDraw;
        EXPECT_EQ (lfo.steps, expected);
    }

    TEST_F (FreeLfoBlockTest, ASyncedLfoStartsEachBlockAtTheSongPosition)
    {
        lfo[EngineLfo::sync].setValue (1.0f);
        lfo[EngineLfo::rate].setValue (0.25f);  // row "1x", position 2: half a period per beat
        engine.beatsPerSecond = 2.0f;
        const auto perSample = 0.5f * 2.0f / 44100.0f;

        const struct { float position; float start; } cases[] =
        {
            { 10.0f, 5.0f },
            { 21.0f, 2.5f },        // 10.5 wraps past 8
            { -3.0f, 6.5f },        // a pre-roll position wraps into the phase range
        };

        for (const auto& c : cases)
        {
            engine.ppqPosition = c.position;
            runBlock (10);
            EXPECT_EQ (lfo.phaseBuffer[0], c.start) << c.position;
            EXPECT_NEAR (lfo.phase, c.start + 10.0f * perSample, 1e-5f);
        }

        // Without a position the phase runs on from where it stopped.
        for (const auto noPosition : { VoiceEngine::noSongPosition, VoiceEngine::positionBeforeFirstBlock })
        {
            const auto carried = lfo.carriedPhase;
            engine.ppqPosition = noPosition;
            runBlock (10);
            EXPECT_EQ (lfo.phaseBuffer[0], carried);
        }
    }

    TEST_F (FreeLfoBlockTest, OnlyFreeRunningLfosInVoiceZerosListAdvance)
    {
        lfo[EngineLfo::rate].setValue (0.5f);
        auto& other = *engine.lfos[2];
        other[EngineLfo::freerun].setValue (1.0f);   // free-running, but nothing routes it

        runBlock (32);
        EXPECT_GT (lfo.phase, 0.0f);
        EXPECT_EQ (other.phase, 0.0f);

        lfo[EngineLfo::freerun].setValue (0.0f);
        const auto stopped = lfo.phase;
        runBlock (32);
        EXPECT_EQ (lfo.phase, stopped);

        lfo[EngineLfo::freerun].setValue (1.0f);
        engine.freeLfosInUse = false;
        runBlock (32);
        EXPECT_EQ (lfo.phase, stopped);
    }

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
