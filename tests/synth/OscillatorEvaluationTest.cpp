#include "OscillatorTestSupport.h"

#include "synth/oscillator/LookaheadWalk.h"
#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace oscillator_test;

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;

    /** One oscillator's lanes of a lookahead ring. */
    struct FakeRing
    {
        explicit FakeRing (int frames) : phases ((size_t) frames * 2, 0.0f), samples ((size_t) frames * 2, 0.0f) {}

        int size() const                              { return static_cast<int> (phases.size() / 2); }
        float& phase (int frame, int subStep)         { return phases[(size_t) (frame * 2 + subStep)]; }
        float& sample (int frame, int subStep)        { return samples[(size_t) (frame * 2 + subStep)]; }

        std::vector<float> phases, samples;
    };

    constexpr int ringLength = 1280;
    constexpr int lookahead = 88;
}

TEST (OscillatorEvaluation, RowTwoBlendsTheSineIntoTheWave)
{
    OscillatorRig rig (triSaw, 0.5f);
    rig.update (7350.0f);   // three harmonics fit exactly
    ASSERT_EQ (2, rig.band.record.row);

    for (const auto phase : { 0.1f, 0.3f, 0.8f })
    {
        rig.band.record.weight = 0.0f;
        EXPECT_EQ (rig.oscillator.sineValue (phase), rig.oscillator.evaluateSteady (phase, false, rig.band.record));

        rig.band.record.weight = 1.0f;
        auto corrected = rig.oscillator.naiveValue (phase);
        rig.oscillator.applyCorrections (phase, rig.band.record, corrected, rig.oscillator.standingSet);
        EXPECT_EQ (corrected, rig.oscillator.evaluateSteady (phase, false, rig.band.record));
    }
}

TEST (OscillatorEvaluation, ConstantPulseStaysConstantAtHighPitch)
{
    for (const auto polarity : { 1, -1 })
    {
        OscillatorRig rig (pulse, 0.0f, polarity);
        rig.update (10000.0f);
        ASSERT_EQ (1, rig.band.record.row);

        for (const auto phase : { 0.0f, 0.4f, 0.9f })
            EXPECT_EQ (-1.0f * static_cast<float> (polarity), rig.oscillator.evaluateSteady (phase, false, rig.band.record));
    }
}

TEST (OscillatorEvaluation, SpmWindowHoldsTheLevelInsideAndSmoothsItsEdges)
{
    OscillatorRig rig (triSaw, 0.5f);
    rig.update (100.0f);
    auto& osc = rig.oscillator;
    auto& g = *osc.windowState;
    osc.heldLevel = 0.3f;

    g.aStart = 0.0f;
    g.aEnd = 1.0f;
    EXPECT_EQ (0.3f, osc.evaluateSteady (0.6f, true, rig.band.record));

    g.aStart = g.aEnd = 0.4f;
    EXPECT_EQ (osc.evaluateSteady (0.6f, false, rig.band.record), osc.evaluateSteady (0.6f, true, rig.band.record));

    g.aStart = 0.25f;
    g.aEnd = 0.75f;
    osc.writeWindowSet (g.setA, g.aStart, g.aEnd);

    float previous = osc.evaluateSteady (0.0f, true, rig.band.record);
    float largestStep = 0.0f;

    for (int i = 1; i < 882; ++i)
    {
        const auto phase = static_cast<float> (i) / 882.0f;
        const auto v = osc.evaluateSteady (phase, true, rig.band.record);
        largestStep = std::max (largestStep, std::fabs (v - previous));
        previous = v;

        if (phase > 0.3f && phase < 0.7f)
        {
            ASSERT_NEAR (0.3f, v, 0.002f) << phase;
        }
        else if (phase < 0.2f || phase > 0.8f)
        {
            ASSERT_NEAR (osc.evaluateSteady (phase, false, rig.band.record), v, 0.002f) << phase;
        }
    }

    // The edges jump by 0.3 and 0.7 without corrections.
    EXPECT_LT (largestStep, 0.5f);
}

// The note start's residual runs on both sides of the start: into the history frames that
// wait in the lookahead ring and on into the first quarter cycle. A band-limited step
// mirrors around its midpoint, so samples at equal distances before and after the start
// add up to the wave's value there.
TEST (OscillatorEvaluation, NoteStartIsBandLimitedOnBothSides)
{
    OscillatorRig rig (pulse, 0.5f);
    const auto frequency = 200.0f;
    rig.update (frequency);
    auto& osc = rig.oscillator;

    const auto startPhase = 0.1f;
    const auto halfIncrement = frequency / oscillatorRate;
    EventSlots restart;
    const auto mode = Oscillator::ownMode;
    osc.writeRestartRecords (startPhase, restart.slots[(size_t) EventSlots::stepSlot (mode, 0)],
                             restart.slots[(size_t) EventSlots::slopeSlot (mode, 0)], false);

    FakeRing ring (ringLength);
    const int writePosition = 500;
    LookaheadWalk::backFromStart (ring, writePosition, lookahead, startPhase, halfIncrement, [&] (float phase)
    {
        return osc.eventCorrection (phase, restart.slots[4], restart.slots[6], rig.band.record);
    });

    // The start's corrections reach half-way to the next corner (0.5) after it.
    constexpr int compared = 80;
    OscillatorEvent event { &restart, 0.0f, false };
    std::vector<float> after;

    for (auto phase = startPhase; after.size() <= compared; phase += halfIncrement)
    {
        event.busy = false;
        after.push_back (osc.evaluateAfterRestart (phase, false, rig.band.record, mode, event));
        ASSERT_TRUE (event.busy);
        event.distance += halfIncrement;
    }

    EXPECT_NEAR (0.5f, after[0], 0.0001f);

    for (int k = 1; k <= compared; ++k)
    {
        const auto frame = writePosition - 1 - (k - 1) / 2;
        const auto subStep = 1 - (k - 1) % 2;
        const auto before = ring.sample (frame, subStep);
        ASSERT_NEAR (1.0f, before + after[(size_t) k], 0.0005f) << k;
    }

    // A quarter cycle on, the start's work is done and the steady wave sounds.
    event.distance = 0.2501f;
    event.busy = false;
    const auto later = startPhase + 0.2501f;
    EXPECT_EQ (osc.evaluateSteady (later, false, rig.band.record), osc.evaluateAfterRestart (later, false, rig.band.record, mode, event));
    EXPECT_FALSE (event.busy);
}

// At a note's end the output falls from its last value to silence: the walk-back adds the
// first half of the fall to the frames in the ring, the evaluation the second half.
TEST (OscillatorEvaluation, NoteEndFallsToSilenceOnBothSides)
{
    OscillatorRig rig (pulse, 0.5f);
    const auto frequency = 200.0f;
    rig.update (frequency);
    auto& osc = rig.oscillator;
    const auto halfIncrement = frequency / oscillatorRate;
    const auto point = 0.2f;

    EventSlots transition;
    auto& step = transition.slots[4];
    step = { point, 0.5f, point - 0.25f, point, true };   // from +1 to 0

    FakeRing ring (ringLength);
    const int writePosition = 300;

    for (int k = 1; k <= 2 * lookahead; ++k)
    {
        const auto frame = writePosition - 1 - (k - 1) / 2;
        const auto subStep = 1 - (k - 1) % 2;
        ring.phase (frame, subStep) = point - (static_cast<float> (k) - 0.5f) * halfIncrement;
        ring.sample (frame, subStep) = 1.0f;
    }

    LookaheadWalk::backFromPoint (ring, writePosition, lookahead, point, [&] (float phase)
    {
        auto record = step;
        float sum = 0.0f;
        osc.applyStepRecord (phase, record, sum, rig.band.record);
        return sum;
    });

    OscillatorEvent event { &transition, 0.5f * halfIncrement, false };

    for (int k = 1; k <= 100; ++k)   // within a quarter cycle of the point
    {
        const auto frame = writePosition - 1 - (k - 1) / 2;
        const auto subStep = 1 - (k - 1) % 2;
        float extra = 0.0f;
        event.busy = false;
        const auto phase = point + (static_cast<float> (k) - 0.5f) * halfIncrement;

        EXPECT_EQ (0.0f, osc.evaluateInTransition (phase, false, rig.band.record, Oscillator::ownMode, event, true, extra));
        EXPECT_TRUE (event.busy);
        ASSERT_NEAR (1.0f, ring.sample (frame, subStep) + extra, 0.0005f) << k;
        event.distance += halfIncrement;
    }

    float extra = 0.0f;
    event.distance = 0.26f;
    event.busy = false;
    osc.evaluateInTransition (point + 0.26f, false, rig.band.record, Oscillator::ownMode, event, true, extra);
    EXPECT_FALSE (event.busy);
    EXPECT_EQ (0.0f, extra);
}

TEST (OscillatorEvaluation, WalkBackStopsAQuarterCycleBeforeThePoint)
{
    FakeRing ring (8);

    for (int frame = 0; frame < 8; ++frame)
        for (int subStep = 0; subStep < 2; ++subStep)
            ring.phase (frame, subStep) = 0.05f * static_cast<float> (2 * frame + subStep);

    // Writing at frame 2 with the point at 0.16: frames 1 and 0 lie within a quarter
    // cycle before it, frame 7 (0.7, 0.75) does not.
    const auto one = [] (float) { return 1.0f; };
    LookaheadWalk::backFromPoint (ring, 2, 8, 0.16f, one);

    const std::vector<float> expected { 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (expected, ring.samples);

    FakeRing shortWalk (8);
    shortWalk.phases = ring.phases;
    LookaheadWalk::backFromPoint (shortWalk, 2, 1, 0.16f, one);   // a lookahead of one frame
    EXPECT_EQ (1.0f, shortWalk.sample (1, 0));
    EXPECT_EQ (0.0f, shortWalk.sample (0, 1));
}

TEST (OscillatorEvaluation, SecondOscillatorWithoutSpm)
{
    OscillatorRig rig (triSaw, 0.3f);
    rig.update (300.0f);
    auto& osc = rig.oscillator;
    TermRecord terms;
    terms.reset();
    EventSlots slots;
    OscillatorEvent event { &slots, 0.0f, false };
    float extra = 0.0f;

    for (const auto phase : { 0.05f, 0.3f, 0.77f })
        EXPECT_EQ (osc.evaluateSteady (phase, false, rig.band.record),
                   osc.evaluate (phase, Oscillator::steadyType, rig.band.record, terms, event, false, extra));

    // Before its start records exist, the restart type is the steady wave.
    EXPECT_EQ (osc.evaluateSteady (0.4f, false, rig.band.record),
               osc.evaluate (0.4f, Oscillator::restartType, rig.band.record, terms, event, false, extra));

    EXPECT_EQ (0.0f, osc.evaluate (0.4f, Oscillator::startType, rig.band.record, terms, event, false, extra));
    EXPECT_TRUE (terms.isPrepared());
    EXPECT_TRUE (terms.steps[0].active);

    const auto first = osc.evaluate (0.4f, Oscillator::restartType, rig.band.record, terms, event, false, extra);
    EXPECT_NEAR (0.5f * osc.naiveValue (0.4f), first, 0.01f);
    EXPECT_TRUE (event.busy);
    EXPECT_EQ (0.0f, extra);
}

TEST (OscillatorEvaluation, SecondOscillatorTransitionPutsItsJumpIntoExtra)
{
    OscillatorRig rig (pulse, 0.5f);
    rig.update (300.0f);
    auto& osc = rig.oscillator;
    TermRecord terms;
    EventSlots slots;
    slots.slots[4] = { 0.2f, -1.0f, -0.05f, 0.2f, true };   // a jump from -1 up to +1 at 0.2
    OscillatorEvent event { &slots, 0.001f, false };
    float extra = 0.0f;

    const auto v = osc.evaluate (0.201f, Oscillator::transitionType, rig.band.record, terms, event, false, extra);

    EXPECT_TRUE (event.busy);
    EXPECT_EQ (osc.naiveValue (0.201f), v);   // the wave's own corners lie far away
    EXPECT_LT (extra, 0.0f);
    EXPECT_GT (extra, -1.0f);

    // After the end, only the jump's correction sounds.
    extra = 0.0f;
    EXPECT_EQ (0.0f, osc.evaluate (0.201f, Oscillator::secondTransitionType, rig.band.record, terms, event, true, extra));
    EXPECT_NE (0.0f, extra);
}
