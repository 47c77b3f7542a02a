/*
 * Drives an Envelope one sample at a time and checks its stage, its output level and the number of
 * samples a stage takes. The fixture owns the values for times, levels and switches, and the
 * envelope gets their addresses along with the timing, so a test can change the tempo while a note
 * runs. A test sets its values, calls noteOn and then advances; noteOff begins the release.
 * Unsynced times are mapped seconds, with a raw value near 1 meaning that the stage never ends,
 * while synced times are beats scaled by the tempo. The last test adds an LFO that holds the
 * attack in steps.
 */
#include "LfoTestRig.h"

#include "synth/modulation/Envelope.h"

#include <gtest/gtest.h>

#include <string>

using namespace modulationtest;

namespace
{
    constexpr float infinite = -1.0f;          // marks a time whose raw value never ends
    constexpr float finiteRawTime = 0.5f;
    constexpr float neverEndingRawTime = 1.0f;
    constexpr float lin = 1.0f;                // "Shape" values
    constexpr float exp = 0.0f;
    constexpr float syncOneX = 0.25f;          // "Sync" choice 1, "1x"

    // Passes its input through, so the route itself changes no value. Whether it is muted depends
    // on the inherited flag, which the staircase test sets for each case.
    struct MutedRoute : TModder
    {
        float apply (float x) override { return x; }
    };

    class EnvelopeTest : public ::testing::Test
    {
    protected:
        EnvelopeTest()
        {
            // Time mappings ask the owner for the sync setting, so it must be the same value that
            // the envelope itself reads.
            owner.envelopeSync = &sync;
            timing.sampleRate = 48000.0f;
            timing.sampleTime = 1.0f / 48000.0f;
            timing.secondsPerBeat = 0.5f;   // 120 BPM
            timing.beatsPerSecond = 2.0f;
            // Linear segments give levels that can be worked out by hand; the shape value would
            // otherwise start at 0, which is exponential.
            shape.setValue (lin);
        }

        // A time in seconds as the engine value holds it mapped, or infinite.
        static void setTime (ModValue& time, float seconds)
        {
            // Writes both fields directly instead of calling setValue, so the mapping cannot
            // replace the exact seconds a test asks for.
            time.value = seconds == infinite ? neverEndingRawTime : finiteRawTime;
            // An infinite time still gets a finite 90 s here, so the raw value alone has to stop
            // the stage. Taken as seconds, it would raise an attack from 0.25 by about 0.0017
            // within 10000 samples, enough to fail the float comparisons.
            time.mapped = seconds == infinite ? 90.0f : seconds;
        }

        // Fixed at 48 kHz; it does not follow a test that changes timing.sampleRate.
        static float secondsFor (int samples) { return static_cast<float> (samples) / 48000.0f; }

        void setTimes (float delaySeconds, float attackSeconds, float holdSeconds, float decaySeconds)
        {
            setTime (delay, delaySeconds);
            setTime (attack, attackSeconds);
            setTime (hold, holdSeconds);
            setTime (decay, decaySeconds);
        }

        // Advances until the envelope is past a stage (or has ended), up to a limit; returns
        // the samples taken. Right after a note-on this counts from the Delay.
        long samplesUntilPast (EnvelopeStage s, long limit)
        {
            long samples = 0;

            // Relies on the stages being declared in playing order. A result equal to the limit
            // means the stage was never left.
            while (envelope.getStage() <= s && ! envelope.hasEnded() && samples < limit)
            {
                envelope.advance();
                ++samples;
            }

            return samples;
        }

        // With Repeat on, the Decay is followed by the Attack, an earlier stage, so
        // samplesUntilPast would run on through the next cycle. This one stops as soon as the
        // stage is anything but Decay.
        long samplesUntilDecayEnds()
        {
            long samples = 0;

            for (; envelope.getStage() == EnvelopeStage::decay && samples < 1000; ++samples)
                envelope.advance();

            return samples;
        }

        void advance (int samples)
        {
            for (int i = 0; i < samples; ++i)
                envelope.advance();
        }

        EnvelopeInputs makeInputs()
        {
            // The initialisers go by position, so they must keep the field order of
            // EnvelopeInputs.
            return { { &delay, &delay, false }, { &initial, &initial, false }, { &attack, &attack, false },
                     { &hold, &hold, false }, { &decay, &decay, false }, { &sustain, &sustain, false },
                     { &release, &release, false }, &shape, &sync, &clampMode, &repeat };
        }

        FakeModulationEngine owner;
        ModValue delay     { 0.0f, type (Type::EnvTime), owner, nullptr };
        ModValue initial   { 0.0f, type (Type::Plain), owner, nullptr };
        ModValue attack    { 0.0f, type (Type::EnvTime), owner, nullptr };
        ModValue hold      { 0.0f, type (Type::EnvTime), owner, nullptr };
        ModValue decay     { 0.0f, type (Type::EnvTime), owner, nullptr };
        ModValue sustain   { 1.0f, type (Type::Plain), owner, nullptr };
        ModValue release   { 0.0f, type (Type::EnvTime), owner, nullptr };
        ModValue shape     { 0.0f, type (Type::Switch), owner, nullptr };
        ModValue sync      { 0.0f, type (Type::Choice5), owner, nullptr };
        ModValue clampMode { 0.0f, type (Type::Switch), owner, nullptr };
        ModValue repeat    { 0.0f, type (Type::Switch), owner, nullptr };
        ModulationTiming timing;
        // Declared last because it takes the addresses of the members above: they are built before
        // it and destroyed after it.
        Envelope envelope { timing, makeInputs() };
    };
}

// Stages of zero length use up no samples, so a single advance must pass through all of them and
// stop at the first stage that lasts. A further 10000 samples must then change nothing.
TEST_F (EnvelopeTest, StageMachineSettlesInTheFirstSample)
{
    struct Case
    {
        const char* name;
        float delay, attack, hold, decay, initial, sustain;
        bool repeats;
        EnvelopeStage stage;
        float output;
    };

    // The Delay outputs 0 and not the initial level, which first appears in the Attack. With
    // Repeat on and all times 0 there is no stage to rest in; the envelope must stay in the Attack
    // at its initial level rather than loop without end inside one sample.
    const Case cases[] {
        { "all times 0",             0, 0, 0, 0, 0.0f, 1.0f, false, EnvelopeStage::sustain, 1.0f },
        { "all times 0, sustain .3", 0, 0, 0, 0, 0.0f, 0.3f, false, EnvelopeStage::sustain, 0.3f },
        { "infinite delay",          infinite, 0, 0, 0, 0.25f, 1.0f, false, EnvelopeStage::delay, 0.0f },
        { "infinite attack",         0, infinite, 0, 0, 0.25f, 1.0f, false, EnvelopeStage::attack, 0.25f },
        { "infinite hold",           0, 0, infinite, 0, 0.25f, 0.3f, false, EnvelopeStage::hold, 1.0f },
        { "infinite decay",          0, 0, 0, infinite, 0.25f, 0.3f, false, EnvelopeStage::decay, 1.0f },
        { "repeat, all times 0",     0, 0, 0, 0, 0.25f, 0.3f, true, EnvelopeStage::attack, 0.25f } };

    for (const auto& c : cases)
    {
        setTimes (c.delay, c.attack, c.hold, c.decay);
        initial.setValue (c.initial);
        sustain.setValue (c.sustain);
        repeat.setValue (c.repeats ? 1.0f : 0.0f);
        envelope.noteOn();

        envelope.advance();
        EXPECT_EQ (envelope.getStage(), c.stage) << c.name;
        EXPECT_FLOAT_EQ (envelope.getOutput(), c.output) << c.name;

        advance (10000);
        EXPECT_EQ (envelope.getStage(), c.stage) << c.name << ", later";
        EXPECT_FLOAT_EQ (envelope.getOutput(), c.output) << c.name << ", later";
    }
}

TEST_F (EnvelopeTest, InfiniteTimesAreOrdinaryBeatsWhenSynced)
{
    sync.setValue (syncOneX);
    attack.setValue (neverEndingRawTime);   // 2 beats, 1 s at 120 BPM
    setTime (hold, infinite);
    envelope.noteOn();

    // 2 beats * 0.5 s * 48000 = 48000 samples.
    EXPECT_NEAR (samplesUntilPast (EnvelopeStage::attack, 100000), 48000, 1);
}

// The time mapping treats a Sync value of 0.05 up to 0.125 (choice still "Off") as x1
// beats; the generator must scale such a time by the tempo too, never read it as seconds.
TEST_F (EnvelopeTest, SyncRowFollowsTheTimeMapping)
{
    struct Case { float syncValue; long samples; };

    const Case cases[] {
        { 0.0f,  -1 },        // unsynced: raw 1 never ends
        { 0.1f,  48000 },     // x1 row: 2 beats
        { 0.25f, 48000 },     // "1x"
        { 0.5f,  96000 } };   // "2x": 4 beats

    for (const auto& c : cases)
    {
        // Sync is set before the attack, so that the attack is mapped under the row being tested.
        sync.setValue (c.syncValue);
        attack.setValue (neverEndingRawTime);
        setTime (hold, infinite);
        envelope.noteOn();

        const auto samples = samplesUntilPast (EnvelopeStage::attack, 200000);

        // A negative count stands for an attack that never ends, so the helper must run into its
        // limit of 200000.
        if (c.samples < 0)
            EXPECT_EQ (samples, 200000) << "sync " << c.syncValue;
        else
            EXPECT_NEAR (samples, c.samples, 1) << "sync " << c.syncValue;
    }
}

TEST_F (EnvelopeTest, SegmentLengths)
{
    struct Case { float shapeValue; int length; long samples; };

    // These counts are compared exactly, so a change in how progress is accumulated or rounded
    // will show up here.
    const Case cases[] {
        { exp, 1000, 998 },   // the exponential step passes 1 slightly early
        { lin, 1000, 1000 },
        { lin, 1, 2 } };

    for (const auto& c : cases)
    {
        shape.setValue (c.shapeValue);
        setTimes (0, secondsFor (c.length), infinite, 0);
        envelope.noteOn();

        EXPECT_EQ (samplesUntilPast (EnvelopeStage::attack, 10000), c.samples) << "length " << c.length;
        // The segment has to finish on exactly 1, with no overshoot from its last step.
        EXPECT_EQ (envelope.getOutput(), 1.0f);
    }
}

TEST_F (EnvelopeTest, SyncedBeatLengthAndTempoChange)
{
    sync.setValue (syncOneX);
    attack.setValue (0.5f);   // 1 beat
    setTime (hold, infinite);
    envelope.noteOn();

    EXPECT_NEAR (samplesUntilPast (EnvelopeStage::attack, 100000), 24000, 1);

    // Halfway through, the tempo halves: the progress stays, the rest takes twice as long.
    envelope.noteOn();
    advance (12000);
    EXPECT_NEAR (envelope.getOutput(), 0.5f, 1.0e-4f);

    // The note keeps running, so the envelope must pick up the tempo as it goes. A beat is now
    // 48000 samples, and the half that remains takes 24000.
    timing.secondsPerBeat = 1.0f;
    envelope.advance();
    // The tolerance is wider than one step, so this guards against a jump in level; the count
    // below proves the new speed.
    EXPECT_NEAR (envelope.getOutput(), 0.5f + 1.0f / 48000.0f, 1.0e-4f);
    EXPECT_NEAR (samplesUntilPast (EnvelopeStage::attack, 100000), 24000, 2);
}

TEST_F (EnvelopeTest, UnsyncedRawTimesFromTheInfiniteThresholdNeverEnd)
{
    struct Case { float raw; bool moves; };

    for (const auto c : { Case { 0.995f, true }, Case { 0.996f, false } })
    {
        attack.setValue (c.raw);
        setTime (hold, infinite);
        initial.setValue (0.25f);
        envelope.noteOn();

        advance (1000);
        // Both cases are still in the Attack after 1000 samples, so the stage cannot tell them
        // apart; the output shows which one moves.
        EXPECT_EQ (envelope.getStage(), EnvelopeStage::attack) << c.raw;
        EXPECT_EQ (envelope.getOutput() > 0.25f, c.moves) << c.raw;
    }
}

// Converting an absurd beat length to samples must not overflow 32 bits (which is
// undefined and in practice ends the segment at once).
TEST_F (EnvelopeTest, AbsurdTempoGivesTheLongestSegment)
{
    sync.setValue (syncOneX);
    attack.setValue (0.5f);
    // One beat becomes 1e30 * 48000 = 4.8e34 samples, far beyond a 32-bit integer. The length must
    // stay at a very large value, so that 1000 samples barely move the level.
    timing.secondsPerBeat = 1.0e30f;
    initial.setValue (0.25f);
    envelope.noteOn();

    advance (1000);
    EXPECT_EQ (envelope.getStage(), EnvelopeStage::attack);
    EXPECT_NEAR (envelope.getOutput(), 0.25f, 1.0e-5f);
}

// In single precision the exponential progress sticks at 1 from about 21.8 s at
// 44.1 kHz, 20.1 s at 48 kHz and 10 s at 96 kHz: attacks never end, nor releases.
TEST_F (EnvelopeTest, LongExponentialSegmentsEnd)
{
    struct Case { float sampleRate; float seconds; bool releases; };

    const Case cases[] {
        { 44100.0f, 21.9f, false }, { 48000.0f, 30.0f, true }, { 96000.0f, 10.5f, true }, { 192000.0f, 8.0f, false } };

    shape.setValue (exp);

    for (const auto& c : cases)
    {
        timing.sampleRate = c.sampleRate;
        const auto length = static_cast<long> (c.seconds * c.sampleRate + 0.5f);

        if (c.releases)
        {
            setTimes (0, 0, 0, 0);
            setTime (release, c.seconds);
            envelope.noteOn();
            // One sample settles the envelope in the Sustain at level 1, so the release covers the
            // full range.
            envelope.advance();
            envelope.noteOff();
        }
        else
        {
            setTimes (0, c.seconds, infinite, 0);
            envelope.noteOn();
        }

        const auto stage = c.releases ? EnvelopeStage::release : EnvelopeStage::attack;
        // The limit is twice the expected length, so a stuck segment returns 2 * length and fails
        // the upper bound below.
        const auto samples = samplesUntilPast (stage, 2 * length);

        // An exponential segment may finish slightly early, as with 998 of 1000 samples above, but
        // never late.
        EXPECT_GT (samples, length * 99 / 100) << c.seconds << " s at " << c.sampleRate;
        EXPECT_LE (samples, length) << c.seconds << " s at " << c.sampleRate;
        // After an attack the envelope goes on into the infinite Hold, so the release cases are
        // the ones that end it.
        EXPECT_EQ (envelope.hasEnded(), c.releases);
    }
}

TEST_F (EnvelopeTest, ReleaseStartsFromTheLevelAtNoteOff)
{
    setTimes (0, secondsFor (1000), 0, 0);
    setTime (release, secondsFor (1000));
    envelope.noteOn();
    advance (400);
    ASSERT_NEAR (envelope.getOutput(), 0.4f, 1.0e-5f);

    envelope.noteOff();
    advance (500);
    // Halfway through the release, half of the starting level is left: 0.4 * 0.5 = 0.2.
    EXPECT_NEAR (envelope.getOutput(), 0.2f, 1.0e-5f);

    envelope.noteOff();   // a second key-up keeps the release start
    advance (250);
    // 750 of 1000 samples leave 0.4 * 0.25 = 0.1. A release restarted from 0.2 would be at 0.15
    // here.
    EXPECT_NEAR (envelope.getOutput(), 0.1f, 1.0e-5f);

    EXPECT_NEAR (samplesUntilPast (EnvelopeStage::release, 10000), 251, 1);
    EXPECT_TRUE (envelope.hasEnded());
    EXPECT_EQ (envelope.getOutput(), 0.0f);
}

TEST_F (EnvelopeTest, ExponentialReleaseFallsFastFirst)
{
    shape.setValue (exp);
    setTimes (0, 0, 0, 0);
    setTime (release, secondsFor (1000));
    envelope.noteOn();
    envelope.advance();
    envelope.noteOff();

    advance (100);
    EXPECT_LT (envelope.getOutput(), 0.7f);   // linear would be at 0.9
    advance (800);
    EXPECT_GT (envelope.getOutput(), 0.0f);
    // After 900 of 1000 samples a linear release would still be at 0.1.
    EXPECT_LT (envelope.getOutput(), 0.01f);
}

TEST_F (EnvelopeTest, NoteOffDuringDelayEndsAtOnce)
{
    setTimes (infinite, 0, 0, 0);
    envelope.noteOn();
    advance (10);

    // There is no advance between the key-up and the checks, so noteOff itself must end the
    // envelope. Nothing has sounded yet, so there is no level to release from.
    envelope.noteOff();
    EXPECT_TRUE (envelope.hasEnded());
    EXPECT_EQ (envelope.getOutput(), 0.0f);
}

TEST_F (EnvelopeTest, RepeatRestartsTheAttackAfterTheDecay)
{
    setTimes (0, secondsFor (10), secondsFor (10), secondsFor (10));
    initial.setValue (0.2f);
    sustain.setValue (0.5f);
    repeat.setValue (1.0f);
    envelope.noteOn();

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        // Just moves on to the Hold. The count is not checked because it differs: from the second
        // cycle on, the restart sample has already taken the first attack step.
        samplesUntilPast (EnvelopeStage::attack, 100);
        EXPECT_NEAR (samplesUntilPast (EnvelopeStage::hold, 100), 10, 1) << "every cycle holds again";

        // The sample that ends the Hold takes the first step of the Decay towards the Sustain.
        EXPECT_NEAR (envelope.getOutput(), 1.0f - 0.5f / 10.0f, 1.0e-5f);
        const auto decaySamples = samplesUntilDecayEnds();
        EXPECT_NEAR (decaySamples, 10, 1);

        // The restart sample already takes the first attack step.
        EXPECT_EQ (envelope.getStage(), EnvelopeStage::attack);
        // The level restarts from the initial 0.2 and not from the Sustain: 0.2 + 0.8 / 10 = 0.28.
        EXPECT_NEAR (envelope.getOutput(), 0.2f + 0.8f / 10.0f, 1.0e-5f);
    }
}

TEST_F (EnvelopeTest, LfoStepHoldsMakeTheAttackAStaircase)
{
    struct Case { float amount; bool muted; float offset; float nextPhase; float atSample20; float atSample40; };

    // The smooth attack gains 0.01 per sample, while a held one keeps the level from the sample
    // where the LFO's step began: 0.01 from sample 1, then 0.31 from sample 31. The amount blends
    // the two, so 0.5 gives (0.01 + 0.20) / 2 = 0.105. In the last case, phase 0.6 plus offset 0.5
    // passes 1, which starts the next step.
    const Case cases[] {
        { 1.0f, false, 0.0f, 1.0f, 0.01f, 0.31f },
        { 0.5f, false, 0.0f, 1.0f, 0.105f, 0.355f },   // between the held and the smooth level
        { 1.0f, true,  0.0f, 1.0f, 0.20f, 0.40f },
        { 1.0f, false, 0.5f, 0.6f, 0.01f, 0.31f } };   // the offset brings the next step forward

    for (const auto& c : cases)
    {
        LfoRig lfo;
        MutedRoute route;
        route.muted = c.muted;
        ModValue phaseOffset { c.offset, type (Type::Plain), owner, nullptr };
        ModValue amount { c.amount, type (Type::Plain), owner, nullptr };
        const RoutedValue offsetValue { &phaseOffset, &phaseOffset, false };
        const RoutedValue amountValue { &amount, &amount, false };
        const StepHoldRoute stepHold { &route, &lfo.voiceLfo, &offsetValue, &amountValue };

        setTimes (0, secondsFor (100), 0, 0);
        envelope.setStepHold (EnvelopeStage::attack, 1, &stepHold);
        envelope.noteOn();

        // Puts the LFO at the start of a cycle before the first sample, so the first hold begins
        // with the attack.
        lfo.voiceLfo.resetPhase();
        advance (20);
        EXPECT_NEAR (envelope.getOutput(), c.atSample20, 1.0e-5f) << "amount " << c.amount;

        advance (10);
        lfo.voiceLfo.startAt (c.nextPhase);   // the step's next cycle for sample 31
        lfo.voiceLfo.updatePhase();
        advance (10);
        EXPECT_NEAR (envelope.getOutput(), c.atSample40, 1.0e-5f) << "amount " << c.amount;

        // The route and its values are locals of this loop while the envelope belongs to the
        // fixture, so the pointer must be cleared before they go out of scope.
        envelope.setStepHold (EnvelopeStage::attack, 1, nullptr);
    }
}
