/*
 * Checks what setting a parameter on the engine changes beyond the stored value: derived numbers
 * in the voices, mapped times, the filter's step factors, the state of an LFO and the returned
 * restart request. The tests write inputs into voices or fill caches first, set the parameter and
 * then read the effect, mostly with nothing else in between, so the update must happen inside
 * setParameterValue itself. Where a mapping changes under an unchanged raw value, the voices'
 * caches must be emptied too.
 */
#include "RoutingTestRig.h"

#include "params/LookupTables.h"
#include "params/SyncTables.h"

namespace
{
    using routing_test::RoutingRig;

    class RoutingParametersTest : public ::testing::Test
    {
    protected:
        int masterId (VoiceEngine::MasterValue v)     { return engine.master (v).id; }

        RoutingRig rig;
        VoiceEngine& engine = rig.engine();
    };

    TEST_F (RoutingParametersTest, CurvesBendEveryVoicesKeyAndVelocityAtOnce)
    {
        const float keys[] = { 0.0f, 0.2f, 0.5f, 0.9f, 1.0f };

        for (int v = 0; v < numVoices; ++v)
        {
            rig.voice (v).keyValue = keys[v % 5];
            // Velocity is taken two places further on, so a voice's key and velocity differ and a
            // mix-up would show: voice 1 gets 0.2 and 0.9.
            rig.voice (v).velocity = keys[(v + 2) % 5];
        }

        struct Case { float curve; float (*expected) (float); const char* what; };
        const Case cases[] =
        {
            { 0.0f, [] (float x) { return expShapeCurve (x); }, "convex" },
            { 1.0f, [] (float x) { return 1.0f - expShapeCurve (1.0f - x); }, "concave" },
            { 0.5f, [] (float x) { return x; }, "straight" },
        };

        for (const auto& c : cases)
        {
            engine.setParameterValue (masterId (VoiceEngine::keytrackCurve), c.curve, false, false);
            engine.setParameterValue (masterId (VoiceEngine::velocityCurve), c.curve, false, false);

            for (int v = 0; v < numVoices; ++v)
            {
                auto& voice = rig.voice (v);
                EXPECT_FLOAT_EQ (voice.curvedKey, c.expected (voice.keyValue)) << c.what << " key " << voice.keyValue;
                EXPECT_FLOAT_EQ (voice.curvedVelocity, c.expected (voice.velocity)) << c.what << " velocity " << voice.velocity;
            }
        }

        // Halfway to convex: half the straight line, half the curve.
        engine.setParameterValue (masterId (VoiceEngine::keytrackCurve), 0.25f, false, false);
        // 0.25 lies midway between 0, the full curve, and 0.5, the straight line; voice 1's key is
        // 0.2.
        EXPECT_FLOAT_EQ (rig.voice (1).curvedKey, 0.5f * expShapeCurve (0.2f) + 0.5f * 0.2f);
    }

    TEST_F (RoutingParametersTest, AsymmetryMovesEachMembersDetuneWithinRange)
    {
        // The expected detune is spread + 0.1 * random * asymmetry, held within 0 to 1: the second
        // row gives 0.5 - 0.1 * 1 * 0.5 = 0.45, and the last would be -0.05 without the limit.
        struct Member { float spread, random, asymmetry, detune; };
        const Member members[] =
        {
            { 0.5f, 1.0f, 1.0f, 0.6f },
            { 0.5f, -1.0f, 0.5f, 0.45f },
            { 1.0f, 1.0f, 1.0f, 1.0f },     // held at the top
            { 0.0f, -0.5f, 1.0f, 0.0f },    // and the bottom
        };

        for (const auto& m : members)
        {
            auto& voice = rig.voice (3);
            voice.unisonSpread = m.spread;
            voice.unisonRandom = m.random;
            engine.setParameterValue (masterId (VoiceEngine::unisonAsymmetry), 0.0f, false, false);
            engine.setParameterValue (masterId (VoiceEngine::unisonAsymmetry), m.asymmetry, false, false);
            EXPECT_FLOAT_EQ (voice.detunePosition, m.detune) << m.spread << " " << m.random << " " << m.asymmetry;
        }
    }

    TEST_F (RoutingParametersTest, FilterSmoothnessSetsTheCutoffStepAtOnce)
    {
        // A factor of 0.9 allows a change of 10% per step, 0.995 only 0.5%: more smoothness means
        // smaller steps. The upward factor has to be updated along with the downward one.
        engine.setSampleRate (SampleRateSettings::forRate (44100.0));
        EXPECT_FLOAT_EQ (engine.cutoffStepDown, 0.9f);

        engine.setParameterValue (masterId (VoiceEngine::filterSmoothness), 1.0f, false, false);
        EXPECT_FLOAT_EQ (engine.cutoffStepDown, 0.995f);
        EXPECT_FLOAT_EQ (engine.cutoffStepUp, 1.0f / 0.995f);
        EXPECT_EQ (engine.lastValues[(size_t) masterId (VoiceEngine::filterSmoothness)], 1.0f);
    }

    TEST_F (RoutingParametersTest, SyncSettingsRemapTheirTimesAndEmptyTheVoicesCaches)
    {
        auto& envelope = *engine.envelopes[1];
        auto& attack = envelope[EnvelopeValues::attack];
        engine.setParameterValue (attack.id, 0.5f, false, false);
        const auto seconds = attack.mapped;

        for (auto* copy : attack.children)
            copy->read();

        engine.setParameterValue (envelope[EnvelopeValues::sync].id, 0.25f, false, false);   // 1x
        EXPECT_FLOAT_EQ (attack.mapped, syncRatioTable[0][4]) << "now in beats";
        EXPECT_NE (attack.mapped, seconds);

        // The raw attack is still 0.5 while its meaning went from seconds to beats, so a cache
        // judged by its raw input alone would go on returning the old time.
        for (auto* copy : attack.children)
            EXPECT_EQ (copy->cacheIn, ModValue::cacheInvalid);

        auto& lfo = *engine.lfos[2];
        auto& rate = lfo[EngineLfo::rate];
        engine.setParameterValue (lfo[EngineLfo::sync].id, 1.0f, true, false);
        EXPECT_FLOAT_EQ (rate.mapped, syncRatioTable[0][4]);
        engine.setParameterValue (lfo[EngineLfo::syncRange].id, 1.0f, false, false);   // x8
        // The range picks the table's row and the rate its column, so the row moves from 0 to 3
        // and the column stays 4.
        EXPECT_FLOAT_EQ (rate.mapped, syncRatioTable[3][4]);
        EXPECT_EQ (rate.children[4]->cacheIn, ModValue::cacheInvalid);

        auto& portamentoTime = (*engine.globalValues)[GlobalValueGroup::portamentoTime];
        portamentoTime.children[0]->read();
        engine.setParameterValue ((*engine.globalValues)[GlobalValueGroup::portamentoSync].id, 1.0f, true, false);
        EXPECT_EQ (portamentoTime.children[0]->cacheIn, ModValue::cacheInvalid);

        // The copy is read again to refill its cache; otherwise it would still be empty from the
        // sync change and the check below would prove nothing about the range.
        portamentoTime.children[0]->read();
        engine.setParameterValue ((*engine.globalValues)[GlobalValueGroup::portamentoSyncRange].id, 1.0f, false, false);   // x8
        EXPECT_FLOAT_EQ (portamentoTime.mapped, syncRatioTable[3][0]);
        EXPECT_EQ (portamentoTime.children[0]->cacheIn, ModValue::cacheInvalid);
    }

    TEST_F (RoutingParametersTest, SwitchingFreerunOnRestartsTheLfo)
    {
        auto& lfo = *engine.lfos[1];
        auto& state = *engine.lfoStates[1];

        // Synced to song position 7 at 0.5 periods per beat, the LFO stands at 3.5.
        engine.setParameterValue (lfo[EngineLfo::sync].id, 1.0f, true, false);
        engine.setParameterValue (lfo[EngineLfo::rate].id, 0.25f, false, false);
        engine.setTempo (120.0f, 2.0f, 7.0f);
        state.beginRun();
        state.updateSwing();
        state.endRun (1);
        // The phase has to be away from 0 first, or the zeros expected below would show nothing.
        ASSERT_EQ (state.getPhase(), 3.5f);
        const auto oldSteps = state.getSteps();

        engine.setParameterValue (lfo[EngineLfo::sync].id, 0.0f, true, false);
        engine.setParameterValue (lfo[EngineLfo::freerun].id, 1.0f, true, false);

        EXPECT_EQ (state.getPhase(), 0.0f);
        EXPECT_EQ (state.getSwungPhase(), 0.0f);
        EXPECT_NE (state.getSteps(), oldSteps);

        for (const auto step : state.getSteps())
        {
            EXPECT_GE (step, 0.0f);
            EXPECT_LE (step, 1.0f);
        }

        // The carried phase starts again at 0 as well.
        state.beginRun();
        EXPECT_EQ (state.getPhaseBuffer()[0], 0.0f);
    }

    TEST_F (RoutingParametersTest, RestartIsAskedOnlyOutsideWholeProgramOperations)
    {
        const auto wavetype = engine.globalValues->osc1[OscValueGroup::wavetype].id;

        EXPECT_TRUE (engine.setParameterValue (wavetype, 0.5f, true, false));
        // With the third argument false no restart is asked for, but the value is stored all the
        // same.
        EXPECT_FALSE (engine.setParameterValue (wavetype, 1.0f, false, false));
        EXPECT_EQ (engine.values[(size_t) wavetype]->value, 1.0f);

        for (const auto bit : { 1, 4 })   // program switch, loading stored values
        {
            // The flags are 2 and 16 in turn, and either one holds the restart back even though
            // the third argument is true.
            engine.setStateFlags (1 << bit);
            EXPECT_FALSE (engine.setParameterValue (wavetype, 0.0f, true, false)) << bit;
        }

        engine.setStateFlags (0);
        // The glide frequency starts away from 0, so that the note mode change, made with the
        // flags cleared, can be seen to wipe it.
        rig.voice (6).glideFrequency = 220.0f;
        engine.setParameterValue (masterId (VoiceEngine::noteMode), 0.5f, true, true);
        EXPECT_EQ (rig.voice (6).glideFrequency, 0.0f);
    }
}
