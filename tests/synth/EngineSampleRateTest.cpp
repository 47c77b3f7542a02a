/*
 * Checks what VoiceEngine::setSampleRate derives from a SampleRateSettings: the per-sample steps,
 * the limiter lookahead, the cutoff table and the limits on cutoff steps. The tests read the
 * engine's fields directly and render no audio. The table of expected rows is shared, and two
 * tests pick rows out of it by index, so its order matters. Loops inside a test reuse one engine,
 * so a later case starts from the rate the case before it left.
 */
#include "EngineTestRig.h"

#include <cmath>
#include <limits>

namespace
{
    using engine_test::EngineRig;

    struct RateConstants
    {
        double sampleRate;
        float slewStep, fadeStep, jumpThreshold, limiterSmoothing, noiseStep;
        int lookahead;
    };

    // Steps shrink as the rate grows, from the 44100 row: slew at 48 kHz is 0.004 * 44100 / 48000
    // = 0.003675. The limiter scales its distance from 1 instead: 1 - 0.01 * 44100 / 48000 =
    // 0.9908125. The lookahead is 2 ms in whole samples, so 88.2 becomes 88.
    constexpr RateConstants rateCases[] =
    {
        //  rate      slew       fade       jump        limiter    noise       lookahead
        { 22050.0, 0.008f,    0.008f,    0.1f,       0.98f,     1.0f,       44 },
        { 44100.0, 0.004f,    0.004f,    0.05f,      0.99f,     0.5f,       88 },
        { 48000.0, 0.003675f, 0.003675f, 0.0459375f, 0.9908125f, 0.459375f, 96 },
        { 96000.0, 0.0018375f, 0.0018375f, 0.02296875f, 0.99540625f, 0.2296875f, 192 },
    };

    void expectConstants (const VoiceEngine& engine, const RateConstants& c)
    {
        constexpr float tolerance = 1e-6f;
        EXPECT_NEAR (engine.slewStep, c.slewStep, tolerance);
        EXPECT_NEAR (engine.fadeStep, c.fadeStep, tolerance);
        EXPECT_NEAR (engine.jumpThreshold, c.jumpThreshold, tolerance);
        EXPECT_NEAR (engine.limiterSmoothing, c.limiterSmoothing, tolerance);
        EXPECT_NEAR (engine.noiseStep, c.noiseStep, tolerance);
        // The reciprocal reaches about 4.35 at 96 kHz, where floats are spaced almost 5e-7 apart,
        // so it gets a wider tolerance than the steps.
        EXPECT_NEAR (engine.noiseStepInverse, 1.0f / c.noiseStep, 1e-5f);
        EXPECT_EQ (engine.lookahead, c.lookahead);
        EXPECT_EQ (engine.sampleRate, static_cast<float> (c.sampleRate));
        // A sample time is near 2e-5, so the shared 1e-6 would let an error of about 5% through.
        EXPECT_NEAR (engine.sampleTime, 1.0 / c.sampleRate, 1e-12);
        EXPECT_EQ (engine.nyquist, static_cast<float> (c.sampleRate / 2.0));
    }

    class EngineSampleRateTest : public ::testing::Test
    {
    protected:
        void setRate (double rate)      { engine.setSampleRate (SampleRateSettings::forRate (rate)); }

        EngineRig rig { 1 };
        // Bound to the rig's engine, so rig has to be declared first.
        VoiceEngine& engine = rig.engine();
    };

    TEST_F (EngineSampleRateTest, ConstantsScaleWithTheSampleRate)
    {
        for (const auto& c : rateCases)
        {
            SCOPED_TRACE (c.sampleRate);
            setRate (c.sampleRate);
            expectConstants (engine, c);
            // The numerators are the 44.1 kHz constants times 44100: 0.002, 0.0313, 1/512 and
            // 1/1024.
            EXPECT_NEAR (engine.spmSlewStep, 88.2 / c.sampleRate, 1e-7);
            EXPECT_NEAR (engine.gainSlewStep, 1380.33 / c.sampleRate, 1e-7);
            EXPECT_NEAR (engine.windowGlideStep, 86.1328125 / c.sampleRate, 1e-7);
            EXPECT_NEAR (engine.windowGlideRate, 43.06640625 / c.sampleRate, 1e-7);
        }
    }

    // The processor applies programs before the host has told it a rate.
    TEST_F (EngineSampleRateTest, BeforeAnyRateTheEngineHasThe44100Constants)
    {
        expectConstants (engine, rateCases[1]);
        EXPECT_EQ (engine.spmSlewStep, 0.002f);
        EXPECT_EQ (engine.gainSlewStep, 0.0313f);
        EXPECT_EQ (engine.windowGlideStep, 1.0f / 512.0f);
        EXPECT_EQ (engine.windowGlideRate, 1.0f / 1024.0f);
        EXPECT_NEAR (engine.cutoffStepDown, 0.9f, 1e-6f);
        // Table entries are fractions of the sample rate, so multiplying by the rate gives hertz.
        EXPECT_NEAR (engine.cutoffTable[0] * 44100.0f, 7.0f, 1e-4f);
        EXPECT_NEAR (engine.cutoffTable[cutoffTableSize - 1] * 44100.0f, 20000.0f, 1e-2f);

        // The cutoff mappings built before any rate already read that table.
        EXPECT_EQ ((*engine.globalValues)[GlobalValueGroup::lpfFc].mapped, engine.cutoffTable[cutoffTableSize - 1]);
    }

    TEST_F (EngineSampleRateTest, CutoffTableSpansSevenHertzToTwentyKilohertzAtMost)
    {
        const struct { double rate; double topHz; } cases[] =
        {
            { 44100.0, 20000.0 },
            { 96000.0, 20000.0 },
            { 32000.0, 20000.0 * 32000.0 / 44100.0 },   // the top stays at 20000/44100 of the rate
            { 22050.0, 10000.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.rate);
            const auto settings = SampleRateSettings::forRate (c.rate);
            engine.setSampleRate (settings);
            const auto& table = engine.cutoffTable;

            // The two ends must equal the settings exactly, not just come close after repeated
            // multiplication.
            EXPECT_EQ (table[0], settings.lowestCutoff);
            EXPECT_NEAR (table[0] * c.rate, 7.0, 1e-3);
            EXPECT_EQ (table[cutoffTableSize - 1], settings.highestCutoff);
            EXPECT_NEAR (table[cutoffTableSize - 1] * c.rate, c.topHz, 0.05);

            // Strictly rising, so no two neighbouring entries may be equal.
            for (int i = 1; i < cutoffTableSize; ++i)
                ASSERT_LT (table[(size_t) i - 1], table[(size_t) i]) << i;

            // The last computed entry meets the exact top without a jump.
            EXPECT_NEAR (table[cutoffTableSize - 2] / table[cutoffTableSize - 1],
                         std::pow (10.0, -settings.cutoffDecades / 512.0), 1e-5);
        }

        engine.setSampleRate (SampleRateSettings::forRate (44100.0));
        // Entry 256 lies halfway along the 512 logarithmic steps, at the geometric mean of the
        // ends: sqrt (7 * 20000) is about 374.2 Hz.
        EXPECT_NEAR (engine.cutoffTable[256] * 44100.0f, 374.2f, 0.5f);
    }

    TEST_F (EngineSampleRateTest, CutoffStepLimitFollowsSmoothnessAndRateWithAFloor)
    {
        // The downward limit is 1 - f * 44100 / rate, held at 0.75 or above, with f = 0.1 at
        // smoothness 0. At 88200 Hz that is 1 - 0.05 = 0.95.
        const struct { double rate; float smoothness; float down; } cases[] =
        {
            { 44100.0, 0.0f, 0.9f },
            { 11025.0, 0.0f, 0.75f },     // 1 - 0.4 is below the floor
            { 88200.0, 0.0f, 0.95f },
            { 44100.0, 1.0f, 0.995f },    // f = 0.1 - 0.095
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.rate);
            engine.master (VoiceEngine::filterSmoothness).setValue (c.smoothness);
            setRate (c.rate);
            EXPECT_NEAR (engine.cutoffStepDown, c.down, 1e-6f);
            // The upward limit is the reciprocal, so a full step up undoes a full step down.
            EXPECT_NEAR (engine.cutoffStepUp, 1.0f / c.down, 1e-5f);
        }
    }

    TEST_F (EngineSampleRateTest, RateChangeRemapsTheFiltersAndRestartsEveryVoicesNoise)
    {
        auto& lpf = (*engine.globalValues)[GlobalValueGroup::lpfFc];
        auto& hpf = (*engine.globalValues)[GlobalValueGroup::hpfFc];
        hpf.setValue (0.5f);

        // A voice's copy with its cache filled at the old rate.
        ModValue copy (lpf.defaultValue, lpf.mappingType, engine, &lpf);
        const auto before = copy.read();

        setRate (96000.0);

        EXPECT_EQ (lpf.mapped, engine.cutoffTable[cutoffTableSize - 1]);
        EXPECT_EQ (hpf.mapped, engine.cutoffTable[256]);
        // The copy's own raw value has not changed, so a cache keyed on that alone would still
        // return the old rate's cutoff.
        EXPECT_EQ (copy.read(), engine.cutoffTable[cutoffTableSize - 1]);
        EXPECT_NE (copy.read(), before);

        for (int v = 0; v < numVoices; ++v)
            EXPECT_EQ (rig.voice (v).noiseResets, 1);
    }

    TEST_F (EngineSampleRateTest, UnusableSettingsAreRefusedOrHeldInRange)
    {
        // A rate that matches neither the starting constants nor the 96 kHz settings below, so
        // both a reset and a partial update would show.
        setRate (48000.0);

        for (const auto bad : { 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity() })
        {
            auto settings = SampleRateSettings::forRate (96000.0);
            // The other fields stay valid for 96 kHz; a bad rate must make the engine ignore them
            // too and keep the 48 kHz state.
            settings.sampleRate = bad;
            engine.setSampleRate (settings);
            expectConstants (engine, rateCases[2]);
        }

        auto settings = SampleRateSettings::forRate (768000.0);
        EXPECT_EQ (settings.lookahead, maxLookahead);
        // Overwrites the lookahead that forRate has already limited, to show that the engine
        // applies the limit itself.
        settings.lookahead = 5000;
        engine.setSampleRate (settings);
        EXPECT_EQ (engine.lookahead, maxLookahead);
    }
}
