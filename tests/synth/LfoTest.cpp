/*
 * Checks the voice LFO and the engine LFO against worked phases, step slots and seeded random
 * draws, all on an LfoRig. Phase runs from 0 to 8, eight cycles with one random step slot apiece.
 * The engine LFO is driven by beginRun, then advanceSample with indices from 0, then endRun; a
 * voice replays the run before endRun, through followEngineStart and followEngineSample. After a
 * phase or wave change the tests call updatePhase on the voice or updateSwing on the engine LFO
 * before they read valueAt.
 */
#include "LfoTestRig.h"

#include "params/LookupTables.h"
#include "platform/CrtRandom.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace modulationtest;

namespace
{
    // 0.25 has an exact binary form, so summed steps land on 1.0, 3.0 and 8.0 without rounding and
    // the tests can compare phases with EXPECT_EQ.
    constexpr float exactStepTime = 0.25f;   // with 1 Hz, phase steps of exactly 0.25

    float rampWave (const void*, float phase)  { return 2.0f * phase - 1.0f; }
    float heldWave (const void* group, float)  { return *static_cast<const float*> (group); }

    // GoogleTest builds a new fixture for each test, so switches, phases and timing set in one do
    // not reach the next. The random generator lives outside the fixture; tests that compare with
    // known draws seed it themselves.
    class LfoTest : public ::testing::Test
    {
    protected:
        LfoTest()
        {
            // The zph1 cases read waves[0] and the zph2 case waves[1], both rescaled from -1..1 to
            // 0..1: the ramp at phase 0.25 gives -0.5 and so 0.25, and the held level of -0.5
            // gives 0.25 too.
            rig.waves[0] = { rampWave, nullptr };
            rig.waves[1] = { heldWave, &secondOscillatorLevel };
        }

        // The voice LFO at a phase, its swing and wave brought up to date.
        void placeVoiceLfo (float phase)
        {
            rig.voiceLfo.startAt (phase);
            rig.voiceLfo.updatePhase();
        }

        // Runs the engine LFO for one block of frames, starting from its carried phase.
        void runEngineLfoState (int frames)
        {
            rig.engineLfo.beginRun();

            for (int i = 0; i < frames; ++i)
                rig.engineLfo.advanceSample (i);

            rig.engineLfo.endRun (frames);
        }

        // Declared before rig, and so destroyed after it, because rig.waves[1] keeps a pointer to
        // this float.
        float secondOscillatorLevel = -0.5f;
        LfoRig rig;
    };
}

TEST (LfoCycleIndexTest, NearestRuleKeepsExactOddIntegersInTheCycleBefore)
{
    // The expected cycles fit rounding phase - 0.5 to the nearest integer, with ties going to the
    // even one: 1.0 gives 0.5 and so 0, 2.0 gives 1.5 and so 2, 3.0 gives 2.5 and so 2.
    const std::vector<std::pair<float, int>> cases {
        { 0.0f, 0 }, { 0.5f, 0 }, { 1.0f, 0 }, { 1.25f, 1 }, { 2.0f, 2 }, { 2.5f, 2 },
        { 3.0f, 2 }, { 3.5f, 3 }, { 7.0f, 6 }, { 7.9999995f, 7 } };

    for (const auto& [phase, cycle] : cases)
        EXPECT_EQ (lfoCycleIndex (phase), cycle) << "phase " << phase;

    // The argument is the cycle being left and the result is (cycle + 6) mod 8. Leaving cycle 0
    // for cycle 1 refreshes slot 6, which is three behind the new cycle.
    EXPECT_EQ (lfoRefreshSlot (0), 6);
    EXPECT_EQ (lfoRefreshSlot (1), 7);
    EXPECT_EQ (lfoRefreshSlot (7), 5);
}

TEST_F (LfoTest, WaveValuesAndDirection)
{
    struct Case { LfoWave wave; bool reverse; float phase; float expected; };

    // Reverse reads the wave at one minus the fraction of the phase, so the ramp at 2.25 gives
    // 0.75. A fraction of exactly 0 is the edge to watch: the reversed ramp gives 1.0 there, while
    // reversed exp and zph1 give 0.0.
    const Case cases[] {
        { LfoWave::square,   false, 0.25f, 1.0f },  { LfoWave::square,   false, 0.5f,  0.0f },
        { LfoWave::square,   true,  0.5f,  1.0f },  { LfoWave::square,   true,  0.25f, 0.0f },
        { LfoWave::ramp,     false, 2.25f, 0.25f }, { LfoWave::ramp,     true,  2.0f,  1.0f },
        { LfoWave::ramp,     true,  2.25f, 0.75f },
        { LfoWave::triangle, false, 0.0f,  0.5f },  { LfoWave::triangle, false, 0.25f, 1.0f },
        { LfoWave::triangle, false, 0.75f, 0.0f },  { LfoWave::triangle, true,  0.0f,  0.5f },
        { LfoWave::triangle, true,  0.25f, 0.0f },  { LfoWave::triangle, false, 0.875f, 0.25f },
        { LfoWave::sine,     false, 4.0f,  0.5f },  { LfoWave::sine,     false, 4.25f, 1.0f },
        { LfoWave::sine,     true,  4.0f,  0.5f },  { LfoWave::sine,     true,  4.25f, 0.0f },
        { LfoWave::exp,      false, 1.0f,  0.0f },  { LfoWave::exp,      false, 1.5f,  expShapeCurve (0.5f) },
        { LfoWave::exp,      true,  1.0f,  0.0f },  { LfoWave::exp,      true,  1.25f, expShapeCurve (0.75f) },
        { LfoWave::zph1,     false, 0.25f, 0.25f }, { LfoWave::zph1,     true,  0.25f, 0.75f },
        { LfoWave::zph1,     true,  0.0f,  0.0f },  { LfoWave::zph2,     false, 0.75f, 0.25f } };

    for (const auto& c : cases)
    {
        rig.setWave (c.wave);
        rig.direction.setValue (c.reverse ? 1.0f : 0.0f);
        placeVoiceLfo (c.phase);

        EXPECT_FLOAT_EQ (rig.voiceLfo.valueAt (0.0f), c.expected)
            << "wave " << static_cast<int> (c.wave) << (c.reverse ? " reverse" : " forward") << " at " << c.phase;
    }
}

TEST_F (LfoTest, RandomWavesReadTheStepOfTheCycle)
{
    platform::crtSrand (11);
    rig.voiceLfo.drawSteps();
    const auto steps = rig.voiceLfo.getSteps();

    struct Case { LfoWave wave; bool reverse; float phase; float offset; float expected; };

    // Smooth noise blends from the previous cycle's step to the current one by the fraction, so
    // cycle 0 starts from steps[7]. The last two cases expect the same value because direction
    // does not affect this wave.
    const Case cases[] {
        { LfoWave::sampleAndHold, false, 2.5f,  0.0f, steps[2] },
        { LfoWave::sampleAndHold, false, 2.5f,  1.0f, steps[3] },   // an offset of a period reads the next cycle
        { LfoWave::sampleAndHold, false, 7.5f,  1.0f, steps[0] },   // and wraps past 8
        { LfoWave::sampleAndHold, false, 3.0f,  0.0f, steps[3] },   // truncation: cycle 3 at fraction 0
        { LfoWave::smoothNoise,   false, 0.5f,  0.0f, steps[7] + (steps[0] - steps[7]) * 0.5f },
        { LfoWave::smoothNoise,   false, 3.25f, 0.0f, steps[2] + (steps[3] - steps[2]) * 0.25f },
        { LfoWave::smoothNoise,   true,  3.25f, 0.0f, steps[2] + (steps[3] - steps[2]) * 0.25f } };

    for (const auto& c : cases)
    {
        rig.setWave (c.wave);
        rig.direction.setValue (c.reverse ? 1.0f : 0.0f);
        placeVoiceLfo (c.phase);

        EXPECT_FLOAT_EQ (rig.voiceLfo.valueAt (c.offset), c.expected) << "at " << c.phase << " + " << c.offset;
    }
}

TEST_F (LfoTest, PeriodicWavesRepeatAfterAPhaseOffsetOfOne)
{
    // Sample and hold cannot join this list: an offset of one moves it to the next cycle's step,
    // as the case 2.5 + 1.0 above shows.
    for (const auto wave : { LfoWave::sine, LfoWave::ramp, LfoWave::triangle, LfoWave::exp })
    {
        rig.setWave (wave);
        placeVoiceLfo (2.3f);
        EXPECT_NEAR (rig.voiceLfo.valueAt (1.0f), rig.voiceLfo.valueAt (0.0f), 1.0e-6f) << static_cast<int> (wave);
    }
}

TEST_F (LfoTest, StepsComeFromTheProjectGenerator)
{
    platform::crtSrand (5);
    rig.voiceLfo.drawSteps();

    // The same seed replays the same sequence, so the loop proves that drawSteps takes one draw
    // per slot, in slot order.
    platform::crtSrand (5);

    for (const auto step : rig.voiceLfo.getSteps())
        EXPECT_EQ (step, static_cast<float> (platform::crtRand()) * randomScale);
}

TEST_F (LfoTest, UnisonFollowerReadsSharedStepsUnlessFreeRunning)
{
    platform::crtSrand (3);
    rig.voiceLfo.drawSteps();
    const LfoSteps shared { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };

    rig.setWave (LfoWave::sampleAndHold);
    rig.voiceLfo.setSharedSteps (shared.data());
    placeVoiceLfo (4.5f);
    EXPECT_EQ (rig.voiceLfo.valueAt (0.0f), 0.5f);

    // No updatePhase follows this change: valueAt has to notice the switch by itself and go from
    // shared step 4, which is 0.5, to the voice's own step 4.
    rig.freerun.setValue (1.0f);
    EXPECT_EQ (rig.voiceLfo.valueAt (0.0f), rig.voiceLfo.getSteps()[4]);
}

TEST_F (LfoTest, SwingStretchesTheFirstCycleOfEachPair)
{
    struct Case { float swing; float phase; float swung; };

    // The expected values fit a ratio r = 1 + 2 * swing, where the first cycle takes 2r / (1 + r)
    // of each pair. At swing 1, r is 3 and the first cycle lasts 1.5, so 0.75 maps to 0.5. The
    // second cycle keeps the other 0.5, so 1.75, halfway through it, maps to 1.5. 6.75 does the
    // same as 0.75 in the pair that starts at 6.
    const Case cases[] {
        { 0.0f, 0.75f, 0.75f }, { 0.0f, 1.75f, 1.75f },
        { 1.0f, 0.75f, 0.5f },  { 1.0f, 1.5f, 1.0f }, { 1.0f, 1.75f, 1.5f }, { 1.0f, 6.75f, 6.5f },
        { 0.5f, 1.0f, 0.75f },     // ratio 2: the first cycle spans 4/3
        { 0.1f, 0.5f, 0.4583333f } };   // ratio 1.2: 12/11

    for (const auto& c : cases)
    {
        rig.swing.setValue (c.swing);
        placeVoiceLfo (c.phase);
        EXPECT_FLOAT_EQ (rig.voiceLfo.getSwungPhase(), c.swung) << "swing " << c.swing << " at " << c.phase;
    }
}

TEST_F (LfoTest, NewCyclesRefreshTheSlotThreeCyclesBack)
{
    rig.timing.sampleTime = exactStepTime;
    rig.voiceLfo.resetPhase();

    std::vector<std::pair<int, int>> refreshes;   // (sample, slot)

    // A negative result means that no new cycle began. Samples count from 1 because the phase has
    // already moved when the slot is returned: sample 5 stands at 1.25, the first phase that
    // belongs to cycle 1.
    for (int sample = 1; sample <= 32; ++sample)
        if (const auto slot = rig.voiceLfo.advancePhase(); slot >= 0)
            refreshes.emplace_back (sample, slot);

    // Phase 1.0 and 3.0 still belong to cycles 0 and 2; 8.0 wraps to 0.
    const std::vector<std::pair<int, int>> expected {
        { 5, 6 }, { 8, 7 }, { 13, 0 }, { 16, 1 }, { 21, 2 }, { 24, 3 }, { 29, 4 }, { 32, 5 } };

    EXPECT_EQ (refreshes, expected);
    EXPECT_EQ (rig.voiceLfo.getPhase(), 0.0f);
}

TEST_F (LfoTest, SyncedRateIsPeriodsPerBeat)
{
    rig.timing.sampleTime = exactStepTime;
    rig.timing.beatsPerSecond = 2.0f;
    rig.sync.setValue (1.0f);
    rig.rate.setValue (0.25f);   // x1 row, position 2: half a period per beat
    rig.voiceLfo.resetPhase();

    // Half a period per beat, times 2 beats per second, times 0.25 seconds, gives a step of 0.25.
    rig.voiceLfo.advancePhase();
    EXPECT_EQ (rig.voiceLfo.getPhase(), 0.25f);
}

// In single precision these stop at phase 4 (0.01 Hz at 44.1 and 48 kHz) or earlier,
// and rates just above the stop run up to twice too fast.
TEST_F (LfoTest, SlowRatesKeepTheirSpeedPastPhaseFour)
{
    struct Case { float sampleRate; float rateValue; };

    const Case cases[] { { 44100.0f, 0.0f }, { 48000.0f, 0.0f }, { 96000.0f, 0.0f }, { 192000.0f, 0.0f },
                         { 48000.0f, 0.02f }, { 192000.0f, 0.08f } };

    constexpr int samples = 200000;
    // Starting 0.001 below 4 makes the cases cross it: even 0.01 Hz at 192 kHz covers about 0.0104
    // in 200000 samples. At 48 kHz that rate adds 2.08e-7 per sample, less than half the float
    // spacing of 4.77e-7 above 4, so a float sum would stand still there.
    constexpr float start = 3.999f;

    for (const auto& c : cases)
    {
        LfoRig slow (c.sampleRate);
        slow.rate.setValue (c.rateValue);
        // Worked out here because the engine part below borrows both the rate and sampleTime to
        // reach its start.
        const auto expected = static_cast<double> (samples) * slow.rate.mapped * slow.timing.sampleTime;

        slow.voiceLfo.startAt (start);

        for (int i = 0; i < samples; ++i)
            slow.voiceLfo.advancePhase();

        EXPECT_NEAR (slow.voiceLfo.getPhase() - start, expected, expected * 1.0e-3)
            << "voice LFO, " << slow.rate.mapped << " Hz at " << c.sampleRate;

        // The engine LFO reaches the same start in one long step at 1 Hz, then carries
        // its phase from run to run.
        slow.rate.setValue (0.5f);
        slow.timing.sampleTime = start;
        slow.engineLfo.beginRun();
        slow.engineLfo.advanceSample (0);
        slow.engineLfo.endRun (1);
        slow.rate.setValue (c.rateValue);
        // Puts sampleTime back to one sample; left at 3.999 it would make each advance a jump of
        // 3.999 seconds.
        slow.setSampleRate (c.sampleRate);
        const auto engineStart = slow.engineLfo.getPhase();
        ASSERT_EQ (engineStart, start);

        // Sample indices restart at 0 in each run and endRun carries the phase over. The sample
        // count has to stay a multiple of 250, or the engine would cover less than the expected
        // distance.
        for (int run = 0; run < samples / 250; ++run)
        {
            slow.engineLfo.beginRun();

            for (int i = 0; i < 250; ++i)
                slow.engineLfo.advanceSample (i);

            slow.engineLfo.endRun (250);
        }

        EXPECT_NEAR (slow.engineLfo.getPhase() - engineStart, expected, expected * 1.0e-3)
            << "engine LFO, " << slow.rate.mapped << " Hz at " << c.sampleRate;
    }
}

TEST_F (LfoTest, EngineLfoReadsExactOddPhasesInTheCycleBefore)
{
    rig.timing.sampleTime = exactStepTime;

    for (int run = 0; run < 8; ++run)   // fills every step slot
        runEngineLfoState (16);

    const auto steps = rig.engineLfo.getSteps();
    rig.setWave (LfoWave::sampleAndHold);
    rig.engineLfo.beginRun();

    for (int i = 0; i < 12; ++i)   // from phase 0 (after 32 cycles) to exactly 3.0
        rig.engineLfo.advanceSample (i);

    // valueAt works from the swung phase, which has to be brought up to the advanced phase first.
    // At exactly 3.0 the engine LFO is still at the end of cycle 2, hence steps[2] and a ramp of
    // 1.0, whereas the voice LFO placed at 3.0 in the random wave test reads steps[3].
    rig.engineLfo.updateSwing();
    ASSERT_EQ (rig.engineLfo.getSwungPhase(), 3.0f);
    EXPECT_EQ (rig.engineLfo.valueAt (0.0f), steps[2]);

    rig.setWave (LfoWave::ramp);
    rig.engineLfo.updateSwing();
    EXPECT_EQ (rig.engineLfo.valueAt (0.0f), 1.0f);
}

TEST_F (LfoTest, EngineLfoStepsChangeOnlyAfterTheRun)
{
    rig.timing.sampleTime = exactStepTime;
    const auto before = rig.engineLfo.getSteps();

    rig.engineLfo.beginRun();

    for (int i = 0; i < 12; ++i)   // 0 to 3.0: new cycles at 1.25 and 2.0
        rig.engineLfo.advanceSample (i);

    // During the run the new values wait in the run's own list, and endRun writes them to the
    // slots. Entering cycles 1 and 2 refreshes slots 6 and 7; 3.0 still counts as cycle 2 and
    // draws nothing.
    EXPECT_EQ (rig.engineLfo.getSteps(), before);
    ASSERT_EQ (rig.engineLfo.getRunStepCount(), 2);

    rig.engineLfo.endRun (12);

    auto expected = before;
    expected[6] = rig.engineLfo.getRunStepValue (0);
    expected[7] = rig.engineLfo.getRunStepValue (1);
    EXPECT_EQ (rig.engineLfo.getSteps(), expected);
    EXPECT_EQ (rig.engineLfo.getPhase(), 3.0f);
    EXPECT_EQ (rig.engineLfo.getPreviousPhase(), 2.75f);
}

// Runs that end on an exact odd phase draw no step there; a voice that counted cycles by
// another rule would take a step value the run never drew.
TEST_F (LfoTest, VoicesReplayingARunKeepTheEngineSteps)
{
    rig.timing.sampleTime = exactStepTime;

    // The runs end at phases 3, 6, 1, 4, 7 and 2 after wrapping, so three of them stop on an exact
    // odd phase.
    for (int run = 0; run < 6; ++run)
    {
        rig.engineLfo.beginRun();

        for (int i = 0; i < 12; ++i)
            rig.engineLfo.advanceSample (i);

        // The replay has to come before endRun, while the engine's steps are still those the run
        // started with. The voice then takes the run's new values sample by sample and must end
        // with the same steps and phase as the engine.
        rig.voiceLfo.followEngineStart();

        for (int i = 0; i < 12; ++i)
        {
            rig.voiceLfo.updatePhase();
            rig.voiceLfo.followEngineSample (i);
        }

        rig.engineLfo.endRun (12);

        EXPECT_EQ (rig.voiceLfo.getSteps(), rig.engineLfo.getSteps()) << "run " << run;
        EXPECT_EQ (rig.voiceLfo.getPhase(), rig.engineLfo.getPhase()) << "run " << run;
    }
}

TEST_F (LfoTest, VoiceTakesNoStepBeyondThoseTheRunDrew)
{
    rig.timing.sampleTime = exactStepTime;
    runEngineLfoState (12);   // leaves phases up to 3.0 in the buffer

    rig.engineLfo.beginRun();
    rig.engineLfo.advanceSample (0);   // 3.0 to 3.25: one new cycle
    ASSERT_EQ (rig.engineLfo.getRunStepCount(), 1);

    rig.voiceLfo.followEngineStart();
    const auto start = rig.voiceLfo.getSteps();

    for (int i = 0; i < 12; ++i)   // past the one sample the run holds
        rig.voiceLfo.followEngineSample (i);

    // Entering cycle 3 refreshes slot 0. The older phases still in the buffer pass through further
    // cycles, but following them must not change another slot, since this run drew just one value.
    auto expected = start;
    expected[0] = rig.engineLfo.getRunStepValue (0);
    EXPECT_EQ (rig.voiceLfo.getSteps(), expected);
}

TEST_F (LfoTest, FreeRunningStartFollowsTheSongPosition)
{
    // Sync is set before the rate because the rate's mapping asks the engine for the sync choice.
    rig.sync.setValue (1.0f);
    rig.rate.setValue (0.25f);   // half a period per beat
    ASSERT_EQ (rig.rate.read(), 0.5f);

    struct Case { float ppq; float phase; };

    // A pre-roll's negative position wraps into 0..8 instead of giving a negative phase.
    const Case cases[] { { 10.0f, 5.0f }, { 17.0f, 0.5f }, { -3.0f, 6.5f }, { -16.0f, 0.0f }, { -0.5f, 7.75f } };

    for (const auto& c : cases)
    {
        rig.timing.ppqPosition = c.ppq;
        rig.engineLfo.beginRun();
        EXPECT_EQ (rig.engineLfo.getPhase(), c.phase) << "ppq " << c.ppq;
        EXPECT_EQ (rig.engineLfo.getPhaseBuffer()[0], c.phase) << "ppq " << c.ppq;
    }
}

TEST_F (LfoTest, WithoutASongPositionTheFreeRunningPhaseCarriesOn)
{
    rig.sync.setValue (1.0f);
    rig.rate.setValue (0.25f);
    rig.timing.ppqPosition = 10.0f;
    rig.engineLfo.beginRun();
    rig.engineLfo.endRun (1);

    for (const auto position : { positionUnknown, positionBeforeFirstBlock })
    {
        rig.timing.ppqPosition = position;
        rig.engineLfo.beginRun();
        EXPECT_EQ (rig.engineLfo.getPhase(), 5.0f) << "ppq " << position;
    }

    // With sync off, even a known song position is ignored: 3.0 would give phase 1.5 at half a
    // period per beat, but the carried 5.0 stays.
    rig.sync.setValue (0.0f);
    rig.timing.ppqPosition = 3.0f;
    rig.engineLfo.beginRun();
    EXPECT_EQ (rig.engineLfo.getPhase(), 5.0f);
}

TEST_F (LfoTest, PreRollReadsStepsInRange)
{
    rig.timing.sampleTime = exactStepTime;

    for (int run = 0; run < 8; ++run)
        runEngineLfoState (16);

    rig.sync.setValue (1.0f);
    rig.rate.setValue (0.25f);
    rig.setWave (LfoWave::sampleAndHold);
    // Unwrapped, the phase would be -1.5 and point outside the eight steps. Both LFOs have to read
    // slot 6 instead.
    rig.timing.ppqPosition = -3.0f;   // phase 6.5

    const auto steps = rig.engineLfo.getSteps();
    rig.engineLfo.beginRun();
    rig.engineLfo.updateSwing();
    EXPECT_EQ (rig.engineLfo.valueAt (0.0f), steps[6]);

    rig.engineLfo.advanceSample (0);
    rig.voiceLfo.followEngineStart();
    rig.voiceLfo.followEngineSample (0);
    rig.voiceLfo.updatePhase();
    EXPECT_EQ (rig.voiceLfo.valueAt (0.0f), steps[6]);
}
