/*
 * Checks the correction records that smooth an oscillator's corners, from how they are written to
 * how they are applied and merged. A step's amplitude is half the value before it minus the value
 * after, and a ramp's is an eighth of the same difference in slope, so upward changes are
 * negative. Each record acts only inside its window, and neighbouring windows in a list meet
 * half-way between their corners. Steps and ramps are kept in separate lists, each with its own
 * neighbours. The standing set describes the plain wave, the window set the wave with a stretch
 * replaced by heldLevel, and restart records an entry from silence that mergeCorrections can fit
 * into a set.
 */
#include "params/ResidualTables.h"
#include "synth/oscillator/Oscillator.h"
#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

namespace
{
    CorrectionRecord record (float position, float amplitude, float start, float end)
    {
        return { position, amplitude, start, end, true };
    }

    // Only the actual record's active flag is checked, so an unused slot fails even if its numbers
    // happen to match.
    void expectRecord (const CorrectionRecord& expected, const CorrectionRecord& actual)
    {
        EXPECT_TRUE (actual.active);
        EXPECT_NEAR (expected.position, actual.position, 1.0e-6f);
        EXPECT_NEAR (expected.amplitude, actual.amplitude, 1.0e-6f);
        EXPECT_NEAR (expected.windowStart, actual.windowStart, 1.0e-6f);
        EXPECT_NEAR (expected.windowEnd, actual.windowEnd, 1.0e-6f);
    }

    int activeCount (const CorrectionSet::List& list)
    {
        int count = 0;

        for (const auto& r : list)
            count += r.active ? 1 : 0;

        return count;
    }

    struct OscillatorCorrections : public ::testing::Test
    {
        OscillatorCorrections()
        {
            oscillator.setRole (true, nullptr);
            BandLimitRow::set (20, band);
        }

        // Sets up the wave but writes no records: a test that reads standingSet must call
        // writeStandingSet after this.
        void start (int shape, float symmetry, int polarity = 1)
        {
            oscillator.setPolarity (polarity);
            oscillator.resetShape (shape);
            oscillator.setSymmetry (symmetry);
        }

        OscillatorTiming timing;
        Oscillator oscillator { timing, true };
        BandLimitRow band;
    };
}

TEST (OscillatorMerge, EventDropsEarlierCornersAndSharesTheWayToTheNext)
{
    CorrectionSet source, merged;
    source.steps[0] = record (0.2f, 1.0f, -0.1f, 0.5f);
    source.steps[1] = record (0.8f, -1.0f, 0.5f, 1.1f);

    // The event's window arrives ending at its own position. The merge extends it to 0.65,
    // half-way to the corner at 0.8, whose window then starts there and is cut at the cycle end.
    // The empty ramp event lands nowhere, which gives the index -1.
    const auto landed = mergeCorrections (source, merged, record (0.5f, 0.3f, 0.25f, 0.5f), {});

    ASSERT_GE (landed.step, 0);
    EXPECT_EQ (-1, landed.ramp);
    EXPECT_EQ (2, activeCount (merged.steps));
    expectRecord (record (0.5f, 0.3f, 0.25f, 0.65f), merged.steps[(size_t) landed.step]);
    expectRecord (record (0.8f, -1.0f, 0.65f, 1.0f), merged.steps[1]);
}

TEST (OscillatorMerge, CornerAtTheCycleStartBecomesTheOneAtItsEnd)
{
    // Steps and ramps are merged independently: the step event sits at the cycle start, the ramp
    // event at 0.3. The old corners at 0 come after both, so they move to 1. The ramp there had a
    // window starting at 0, which becomes the empty range from 1 to 1.
    CorrectionSet source, merged;
    source.steps[0] = record (0.0f, -1.0f, -0.25f, 0.25f);
    source.ramps[0] = record (0.0f, -0.5f, 0.0f, 0.25f);
    source.ramps[1] = record (0.5f, 0.5f, 0.25f, 0.75f);

    // An event at 1 is the one at 0.
    const auto landed = mergeCorrections (source, merged, record (1.0f, 0.2f, 0.75f, 1.0f), record (0.3f, 0.1f, 0.05f, 0.3f));

    expectRecord (record (0.0f, 0.2f, -0.25f, 0.5f), merged.steps[(size_t) landed.step]);
    expectRecord (record (1.0f, -1.0f, 0.5f, 1.0f), merged.steps[0]);
    expectRecord (record (1.0f, -0.5f, 1.0f, 1.0f), merged.ramps[0]);
    expectRecord (record (0.3f, 0.1f, 0.05f, 0.4f), merged.ramps[(size_t) landed.ramp]);
    expectRecord (record (0.5f, 0.5f, 0.4f, 0.75f), merged.ramps[1]);
}

TEST (OscillatorMerge, EventOnACornerTakesItsPlace)
{
    CorrectionSet source, merged;
    source.steps[0] = record (0.0f, -1.0f, -0.25f, 0.25f);
    source.steps[1] = record (0.5f, 1.0f, 0.25f, 0.75f);

    // The corner at 0.5 is replaced, not added to: the event takes over its index and keeps its
    // own amplitude. Its window ends at 0.75, half-way to the corner that moved from 0 to 1.
    const auto landed = mergeCorrections (source, merged, record (0.5f, 0.5f, 0.25f, 0.5f), {});

    EXPECT_EQ (1, landed.step);
    expectRecord (record (0.5f, 0.5f, 0.25f, 0.75f), merged.steps[1]);
    expectRecord (record (1.0f, -1.0f, 0.75f, 1.0f), merged.steps[0]);
}

TEST_F (OscillatorCorrections, RecordWrapsAcrossTheCycleToMeetThePhase)
{
    auto r = record (0.0f, -1.0f, -0.25f, 0.25f);
    float sum = 0.0f;

    // Phase 0.9 is outside -0.25 to 0.25, so the record itself is shifted by one cycle and then
    // lies 0.1 ahead. The next call, at phase 0.1, shifts it back to 0. The correction changes
    // sign across the step.
    ASSERT_TRUE (oscillator.applyStepRecord (0.9f, r, sum, band));
    expectRecord (record (1.0f, -1.0f, 0.75f, 1.25f), r);
    EXPECT_NEAR (-BandLimitRow::stepResidual (0.1f, band), sum, 1.0e-6f);   // before the step: + amplitude

    sum = 0.0f;
    ASSERT_TRUE (oscillator.applyStepRecord (0.1f, r, sum, band));
    EXPECT_FLOAT_EQ (0.0f, r.position);
    EXPECT_NEAR (BandLimitRow::stepResidual (0.1f, band), sum, 1.0e-6f);
    EXPECT_EQ (1.0f, oscillator.largestAppliedAmplitude);
}

TEST_F (OscillatorCorrections, RecordsReachLessThanAQuarterCycle)
{
    // The windows cover the whole cycle here, so the distance alone decides: exactly 0.25 is
    // already too far, 0.2499 is not.
    auto step = record (0.5f, 1.0f, 0.0f, 1.0f);
    auto ramp = record (0.5f, 1.0f, 0.0f, 1.0f);
    float sum = 0.0f;

    EXPECT_FALSE (oscillator.applyStepRecord (0.25f, step, sum, band));
    EXPECT_FALSE (oscillator.applyRampRecord (0.75f, ramp, sum, band));
    EXPECT_TRUE (oscillator.applyStepRecord (0.2501f, step, sum, band));

    // Now the window is the tighter limit: 0.06 from the corner is well within a quarter cycle,
    // yet outside 0.45 to 0.55.
    auto outside = record (0.5f, 1.0f, 0.45f, 0.55f);
    EXPECT_FALSE (oscillator.applyStepRecord (0.44f, outside, sum, band));
    EXPECT_FALSE (oscillator.applyStepRecord (0.56f, outside, sum, band));
}

TEST_F (OscillatorCorrections, CorrectedStepMeetsZeroAtTheCorner)
{
    start (WaveShape::pulse, 0.5f);
    oscillator.writeStandingSet();

    // One phase on the corner and one just before it. The naive wave is at opposite extremes
    // there, and the correction must bring both to the middle of the jump.
    for (const auto phase : { 0.5f, 0.49999f })
    {
        auto v = oscillator.naiveValue (phase);
        oscillator.applyCorrections (phase, band, v, oscillator.standingSet);
        EXPECT_NEAR (0.0f, v, 0.001f) << phase;
    }
}

TEST_F (OscillatorCorrections, StandingSetsHoldTheWavesCorners)
{
    start (WaveShape::pulse, 0.5f);
    oscillator.writeStandingSet();
    expectRecord (record (0.0f, -1.0f, -0.25f, 0.25f), oscillator.standingSet.steps[0]);
    expectRecord (record (0.5f, 1.0f, 0.25f, 0.75f), oscillator.standingSet.steps[1]);
    EXPECT_EQ (0, activeCount (oscillator.standingSet.ramps));

    start (WaveShape::triSaw, 0.25f, -1);
    oscillator.writeStandingSet();
    EXPECT_EQ (0, activeCount (oscillator.standingSet.steps));
    // With symmetry 0.25 the slopes are 8 and 8/3 in size. Inverted, the slope goes from 8/3 to -8
    // at 0, a difference of 32/3, and an eighth of that is 4/3. The window starts half-way to the
    // previous cycle's corner at -0.75.
    expectRecord (record (0.0f, (4.0f + 4.0f / 3.0f) / 4.0f, -0.375f, 0.125f), oscillator.standingSet.ramps[0]);
    expectRecord (record (0.25f, -(4.0f + 4.0f / 3.0f) / 4.0f, 0.125f, 0.625f), oscillator.standingSet.ramps[1]);

    start (WaveShape::trapezoid, 0.5f);
    oscillator.writeStandingSet();
    // This wave jumps up at 0, stays flat for half the cycle and then falls with slope -4. The
    // corner at 0 therefore needs both a step and a ramp record.
    expectRecord (record (0.0f, -1.0f, -0.25f, 0.25f), oscillator.standingSet.steps[0]);
    expectRecord (record (0.0f, -0.5f, -0.25f, 0.25f), oscillator.standingSet.ramps[0]);
    expectRecord (record (0.5f, 0.5f, 0.25f, 0.75f), oscillator.standingSet.ramps[1]);

    start (WaveShape::trapezoid, 1.0f);
    oscillator.writeStandingSet();
    EXPECT_EQ (0, activeCount (oscillator.standingSet.steps) + activeCount (oscillator.standingSet.ramps));
}

TEST_F (OscillatorCorrections, WindowSetHoldsTheOutputsCorners)
{
    start (WaveShape::triSaw, 0.0f);
    oscillator.heldLevel = 0.2f;
    CorrectionSet set;
    oscillator.writeWindowSet (set, 0.3f, 0.6f);

    // The falling ramp's step at 0, and the edges: into the level at 0.3, back at 0.6.
    expectRecord (record (0.0f, -1.0f, -0.2f, 0.15f), set.steps[0]);
    // The falling ramp is 1 - 2 * phase: 0.4 on entering at 0.3 and -0.2 on leaving at 0.6,
    // against the held 0.2. Its slope of -2 stops and resumes at the edges, which gives the ramps
    // of -0.25 and 0.25. The cycle start has no ramp record, as the slope is the same on both
    // sides.
    expectRecord (record (0.3f, (0.4f - 0.2f) * 0.5f, 0.15f, 0.45f), set.steps[1]);
    expectRecord (record (0.6f, (0.2f + 0.2f) * 0.5f, 0.45f, 0.8f), set.steps[2]);
    expectRecord (record (0.3f, -0.25f, -0.05f, 0.45f), set.ramps[0]);
    expectRecord (record (0.6f, 0.25f, 0.45f, 0.95f), set.ramps[1]);
    EXPECT_EQ (3, activeCount (set.steps));
    EXPECT_EQ (2, activeCount (set.ramps));
}

TEST_F (OscillatorCorrections, WindowEdgeOnTheCycleStartCombinesWithItsCorner)
{
    start (WaveShape::pulse, 0.5f);
    oscillator.heldLevel = 0.0f;
    CorrectionSet set;
    oscillator.writeWindowSet (set, 0.0f, 0.25f);

    // Entering at 0 from the wave's -1 to the level 0; leaving at 0.25 from 0 to +1; the
    // step down at 0.5 stays.
    EXPECT_EQ (3, activeCount (set.steps));
    EXPECT_FLOAT_EQ (-0.5f, set.steps[0].amplitude);
    EXPECT_FLOAT_EQ (-0.5f, set.steps[1].amplitude);
    EXPECT_FLOAT_EQ (1.0f, set.steps[2].amplitude);

    // A window ending at 1 has its closing edge at position 0, where it merges with the wave's own
    // step instead of adding a second record.
    oscillator.writeWindowSet (set, 0.75f, 1.0f);
    EXPECT_EQ (3, activeCount (set.steps));
    EXPECT_FLOAT_EQ (0.0f, set.steps[0].position);
    EXPECT_FLOAT_EQ (-0.5f, set.steps[0].amplitude);   // from the level 0 up to +1
}

TEST_F (OscillatorCorrections, EmptyOrWholeWindowsHaveNoCorners)
{
    start (WaveShape::triSaw, 0.5f);
    CorrectionSet set;

    for (const auto& [a, b] : { std::pair { 0.4f, 0.4f }, std::pair { 0.0f, 1.0f } })
    {
        // Fills the set first, so that the empty or whole window has to clear records left from an
        // earlier call.
        oscillator.writeWindowSet (set, 0.2f, 0.7f);
        oscillator.writeWindowSet (set, a, b);
        EXPECT_EQ (0, activeCount (set.steps) + activeCount (set.ramps)) << a << " " << b;
    }
}

TEST_F (OscillatorCorrections, RestartRecordsLeadFromSilence)
{
    CorrectionRecord step, ramp;

    start (WaveShape::triSaw, 0.5f);
    // The return value is the step's amplitude, half of silence minus the starting value. The wave
    // crosses zero at 0.25, so it is 0, yet the step record is still active.
    EXPECT_FLOAT_EQ (0.0f, oscillator.writeRestartRecords (0.25f, step, ramp, false));
    expectRecord (record (0.25f, 0.0f, 0.0f, 0.25f), step);
    expectRecord (record (0.25f, -0.5f, 0.0f, 0.25f), ramp);   // slope 4 from 0

    start (WaveShape::pulse, 0.5f);
    // The pulse is at -1 here, so the step is (0 + 1) / 2. It has no slope, and the ramp record
    // left active by the call before must be switched off.
    EXPECT_FLOAT_EQ (0.5f, oscillator.writeRestartRecords (0.7f, step, ramp, false));
    EXPECT_FALSE (ramp.active);

    oscillator.heldLevel = 0.4f;
    // With the last argument true the start is from silence into heldLevel: (0 - 0.4) / 2, and no
    // ramp because the level is flat.
    EXPECT_FLOAT_EQ (-0.2f, oscillator.writeRestartRecords (0.1f, step, ramp, true));
    expectRecord (record (0.1f, -0.2f, -0.15f, 0.1f), step);
    EXPECT_FALSE (ramp.active);
}

TEST (OscillatorEventSlots, ModesReadTheirComponents)
{
    // Modes 1 and 2 use step slots 4 and 5, moved up by 4 inside the window; modes 3 and 4 use 0
    // and 1. The slope slot is two above the step slot in each case.
    const struct { int mode; int window; int step; int slope; } cases[] =
    {
        { 1, 0, 4, 6 }, { 2, 0, 5, 7 }, { 1, 1, 8, 10 }, { 2, 1, 9, 11 }, { 3, 0, 0, 2 }, { 4, 0, 1, 3 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.step, EventSlots::stepSlot (c.mode, c.window)) << c.mode << " " << c.window;
        EXPECT_EQ (c.slope, EventSlots::slopeSlot (c.mode, c.window)) << c.mode << " " << c.window;
    }
}
