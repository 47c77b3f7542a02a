/*
 * Checks what each kind of route makes of an incoming value x: mapped = low + (high - low) *
 * source, then x + (mapped - x) * amount. bound takes one of voice 0's routes and ties it to the
 * fixture's four map values, so setMaps reaches every bound route at once and the tests then move
 * the source. Routes are called again with changed and with repeated inputs, because a result kept
 * from earlier inputs would look plausible. The last test sets its routes up through the engine
 * instead and reads the whole value.
 */
#include "RoutingTestRig.h"

#include <random>

namespace
{
    using routing_test::RoutingRig;
    using routing_test::RoutingVoice;

    /** Voice 0's routes on Osc1 Symmetry, bound by hand to engine map values whose base
        values the test sets. */
    class RouteKindsTest : public ::testing::Test
    {
    protected:
        RouteKindsTest()
        {
            target = engine.globalValues->osc1[OscValueGroup::symmetry].id;
            lfoMaps = { &low, &high, &amount, &offset };
        }

        TRouteModder& bound (int slot)
        {
            auto* route = asRoute (voice.routeAt (target, slot));
            TRouteModder::MapSet maps;

            for (size_t m = 0; m < maps.size(); ++m)
                maps[m] = { lfoMaps[m], lfoMaps[m], false };

            // The maps go in by position: low, high, amount, offset, the order in which the
            // constructor fills lfoMaps. The caller gets a reference to the voice's route, not a
            // copy.
            route->bind (0, maps);
            route->active = true;
            return *route;
        }

        void setMaps (float l, float h, float a, float phase = 0.0f)
        {
            low.setValue (l);
            high.setValue (h);
            amount.setValue (a);
            offset.setValue (phase);
        }

        // Members are built in the order they are declared: engine and voice refer into rig, and
        // the map values are constructed with engine, so rig must come first.
        RoutingRig rig;
        VoiceEngine& engine = rig.engine();
        RoutingVoice& voice = rig.voice (0);
        int target = 0;

        ModValue low { 0.0f, 0, engine, nullptr };
        ModValue high { 1.0f, 0, engine, nullptr };
        ModValue amount { 1.0f, 0, engine, nullptr };
        ModValue offset { 0.0f, 0, engine, nullptr };
        std::array<ModValue*, TRouteModder::numMaps> lfoMaps {};
    };

    TEST_F (RouteKindsTest, EverySourceKindMapsAndBlendsByTheSameFormula)
    {
        struct Case { float low, high, amount, source, x, expected; const char* what; };
        // For half amount, source 1 maps to 1 and 0.2 + (1 - 0.2) * 0.5 = 0.6. In the last case
        // 0.2 + (0.6 - 0.2) * 0.5 = 0.4, and x plays no part because the amount is 1.
        const Case cases[] =
        {
            { 0.0f, 1.0f, 1.0f, 0.3f,  0.9f,  0.3f,  "defaults follow the source" },
            { 0.0f, 1.0f, 1.0f, 0.7f,  0.1f,  0.7f,  "defaults follow the source" },
            { 0.0f, 1.0f, 0.0f, 0.8f,  0.25f, 0.25f, "amount 0 leaves x" },
            { 0.0f, 1.0f, 0.5f, 1.0f,  0.2f,  0.6f,  "half amount" },
            { 1.0f, 0.0f, 1.0f, 0.25f, 0.5f,  0.75f, "low above high inverts" },
            { 0.2f, 0.6f, 1.0f, 0.5f,  0.0f,  0.4f,  "maps narrow the range" },
        };

        struct Kind { int slot; float* source; };
        const Kind kinds[] =
        {
            { ModSource::unDet, &voice.detunePosition },
            { ModSource::rand, &voice.randomValue },
            { ModSource::key, &voice.curvedKey },
            { ModSource::vel, &voice.curvedVelocity },
            { ModSource::osc1, &voice.oscOutputs[0] },
        };

        // Without an output the oscillator route would hand x back and its cases would fail.
        voice.oscillators[0]->hasOutput = true;

        for (const auto& kind : kinds)
        {
            auto& route = bound (kind.slot);

            for (const auto& c : cases)
            {
                setMaps (c.low, c.high, c.amount);
                *kind.source = c.source;

                // The second call comes from the memo where there is one.
                EXPECT_FLOAT_EQ (route.apply (c.x), c.expected) << "slot " << kind.slot << ": " << c.what;
                EXPECT_FLOAT_EQ (route.apply (c.x), c.expected) << "slot " << kind.slot << ": " << c.what;
            }
        }
    }

    TEST_F (RouteKindsTest, NoteValueRoutesFollowTheirSourceOnceItChanges)
    {
        auto& route = bound (ModSource::key);
        setMaps (0.0f, 1.0f, 1.0f);

        voice.curvedKey = 0.25f;
        EXPECT_FLOAT_EQ (route.apply (0.5f), 0.25f);

        voice.curvedKey = 0.75f;
        EXPECT_FLOAT_EQ (route.apply (0.5f), 0.75f);

        // Now only a map has changed: 0 + 0.5 * 0.75 = 0.375. A memo checked against the source
        // alone would still give 0.75.
        high.setValue (0.5f);
        EXPECT_FLOAT_EQ (route.apply (0.5f), 0.375f);
    }

    TEST_F (RouteKindsTest, OscillatorRoutePassesTheValueUntilTheOutputExists)
    {
        auto& route = bound (ModSource::osc1 + 1);
        setMaps (0.0f, 1.0f, 1.0f);
        // A value of 0.9 is already waiting, so the route must go by hasOutput and not by the
        // number it finds.
        voice.oscOutputs[1] = 0.9f;

        voice.oscillators[1]->hasOutput = false;
        EXPECT_EQ (route.apply (0.3f), 0.3f);

        voice.oscillators[1]->hasOutput = true;
        EXPECT_FLOAT_EQ (route.apply (0.3f), 0.9f);
    }

    TEST_F (RouteKindsTest, EnvelopeRouteScalesInClampModeAndGivesZeroOnceEnded)
    {
        auto& set = *engine.envelopes[0];
        set[EnvelopeValues::sustain].setValue (0.5f);   // every time 0: sustain after one sample
        auto& envelope = *voice.envelopes[0];
        auto& route = bound (ModSource::env1);
        setMaps (0.0f, 1.0f, 1.0f);

        envelope.noteOn();
        envelope.advance();
        ASSERT_FLOAT_EQ (envelope.getOutput(), 0.5f);
        EXPECT_FLOAT_EQ (route.apply (0.8f), 0.5f) << "without Clamp the route follows the envelope";

        // In Clamp mode the envelope's mapped value becomes a factor on x: 0.5 * 0.8 = 0.4.
        set[EnvelopeValues::clampMode].setValue (1.0f);
        envelope.noteOn();
        envelope.advance();
        EXPECT_FLOAT_EQ (route.apply (0.8f), 0.4f) << "Clamp multiplies by the incoming value";

        // The release time is 0 too, so one advance after noteOff ends the envelope.
        envelope.noteOff();
        envelope.advance();
        ASSERT_TRUE (envelope.hasEnded());
        EXPECT_EQ (route.apply (0.8f), 0.0f);

        setMaps (0.2f, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ (route.apply (0.5f), 0.1f) << "an ended envelope is source 0: the Low Map, clamped";
    }

    //==============================================================================
    /** What an LFO route must return: the formula on its current inputs, every time. */
    float expectedLfoResult (const VoiceLfo& lfo, float x, float l, float h, float a, float phase)
    {
        const auto s = lfo.valueAt (phase);
        const auto mapped = l + (h - l) * s;
        // Amount 1 returns mapped directly, since x + (mapped - x) can differ from mapped in the
        // last bit and the random test below compares for exact equality.
        return a == 1.0f ? mapped : x + (mapped - x) * a;
    }

    TEST_F (RouteKindsTest, LfoRouteNeverReturnsAResultOfOtherInputsAfterAWaveSwitch)
    {
        auto& lfo = *voice.lfos[0];
        auto& wave = (*engine.lfos[0])[EngineLfo::wavetype];
        auto& route = bound (ModSource::lfo1);
        setMaps (0.0f, 1.0f, 0.5f);

        const auto setWave = [&] (LfoWave w, float phase)
        {
            wave.setValue (static_cast<float> (w) / 8.0f);
            lfo.startAt (phase);
            lfo.updatePhase();
        };

        // Square at its high half, then a ramp reading other values, then the same
        // square inputs again: the square's own result, not the ramp's.
        setWave (LfoWave::square, 0.25f);
        const auto squareResult = route.apply (0.2f);
        EXPECT_FLOAT_EQ (squareResult, 0.6f);

        setWave (LfoWave::ramp, 0.5f);
        EXPECT_FLOAT_EQ (route.apply (0.2f), expectedLfoResult (lfo, 0.2f, 0.0f, 1.0f, 0.5f, 0.0f));

        setWave (LfoWave::square, 0.25f);
        // Phase, maps and x are those of the first call. If the ramp's result had been kept under
        // inputs that don't tell the waves apart, it could come back here.
        EXPECT_EQ (route.apply (0.2f), squareResult);

        // Random inputs drawn from few values, so that the memo is often hit, with the
        // wave switched among all nine.
        std::mt19937 random (12345);
        const float levels[] = { 0.0f, 0.25f, 0.5f, 1.0f };
        const auto pick = [&] { return levels[random() % 4]; };

        for (int i = 0; i < 20000; ++i)
        {
            // One round in four changes nothing but perhaps x, which is drawn from four levels, so
            // the last inputs often come up again and a remembered answer is checked as well as a
            // fresh one.
            switch (random() % 4)
            {
                case 0:  setWave (static_cast<LfoWave> (random() % 9), pick() * 4.0f); break;
                case 1:  lfo.startAt (static_cast<float> (random() % 16) * 0.5f); lfo.updatePhase(); break;
                case 2:  setMaps (pick(), pick(), pick(), pick()); break;
                default: break;
            }

            const auto x = pick();
            // The maps have no routes of their own, so their base values are what the route reads.
            // The comparison is exact: a memo may save work but not change the result.
            ASSERT_EQ (route.apply (x), expectedLfoResult (lfo, x, low.value, high.value, amount.value, offset.value))
                << "step " << i << ", wave " << lfo.getWaveIndex();
        }
    }

    //==============================================================================
    TEST (LfoRoutePhaseOffset, BothRouteKindsReadTheirLfoAtTheRoutesOffset)
    {
        struct Case { bool freeRunning; float offset; };
        const Case cases[] = { { false, 0.0f }, { false, 0.25f }, { true, 0.0f }, { true, 0.25f } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ((c.freeRunning ? "free-running, offset " : "per voice, offset ") + std::to_string (c.offset));
            RoutingRig rig;
            auto& engine = rig.engine();
            auto& voice = rig.voice (0);
            engine.setParameterValue (rig.lfo (0, EngineLfo::wavetype), 0.375f, true, false);   // "Ramp"

            // A free-running Lfo1 on free-running Lfo2's Rate runs once for all voices.
            if (c.freeRunning)
            {
                rig.setFreerun (0, true);
                rig.setFreerun (1, true);
            }

            const auto target = c.freeRunning ? rig.lfo (1, EngineLfo::rate) : rig.osc1 (OscValueGroup::pan);
            rig.route (ModSource::lfo1, 0, target);
            engine.setParameterValue (rig.map (ModSource::lfo1, 0, RoutePart::phaseOffset), c.offset, false, false);
            const auto* engineWide = rig.value (target).routeSlots[(size_t) ModSource::lfo1];
            // The route is active on the engine-wide value only if it runs once for all voices;
            // this makes sure that each case tests the route kind it means to.
            ASSERT_EQ (engineWide != nullptr && engineWide->active, c.freeRunning);

            // The LFO somewhere inside its first cycle: the engine's after one run, the voice's at 0.4.
            float phase = 0.0f;

            if (c.freeRunning)
            {
                engine.advanceFreeLfos (64);
                engine.saveFreeLfoState (64);
                phase = engine.lfoStates[0]->getSwungPhase();
            }
            else
            {
                voice.lfos[0]->startAt (0.4f);
                voice.lfos[0]->updatePhase();
                phase = voice.lfos[0]->getSwungPhase();
            }

            ASSERT_GT (phase, 0.0f);
            // The sum has to stay below 1 so that the ramp doesn't wrap; then its value is simply
            // phase plus offset, 0.65 for the voice's 0.4 with 0.25.
            ASSERT_LT (phase + c.offset, 1.0f);
            EXPECT_FLOAT_EQ (voice.copyOf (target).readRaw(), phase + c.offset) << "the ramp at the LFO's phase plus the offset";
        }
    }
}
