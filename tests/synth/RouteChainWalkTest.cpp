/*
 * Checks that RoutedValue's direct walk over a value's chain of routes gives the same float as
 * ModValue's own walk through the virtual apply. The fixture routes sources onto Osc1 Symmetry and
 * Lfo3 Rate, moveSources changes a voice's sources, and expectSameWalks then reads one value both
 * ways with nothing moving in between. One test keeps the routing and moves the sources, one
 * changes the routing while notes sound, and the last builds a chain by hand from a route kind of
 * its own.
 */
#include "RoutingTestRig.h"

#include <functional>
#include <set>
#include <string>

namespace
{
    using routing_test::RoutingRig;
    using routing_test::RoutingVoice;

    constexpr int env1 = ModSource::env1;
    constexpr int lfo1 = ModSource::lfo1;
    constexpr int lfo2 = ModSource::lfo1 + 1;

    /** The per-sample walk of a chain (RoutedValue's, which calls the route kinds
        directly) against ModValue's own walk through apply, on chains that hold every
        route kind, a muted route, a route on a map of another route and a route that
        runs once for all voices, while the sources move and the routing changes. */
    class RouteChainWalkTest : public ::testing::Test
    {
    protected:
        RouteChainWalkTest()
        {
            symmetry = rig.osc1 (OscValueGroup::symmetry);
            lfo3Rate = rig.lfo (2, EngineLfo::rate);

            engine.setParameterValue (rig.lfo (0, EngineLfo::wavetype), 0.375f, true, false);   // "Ramp"
            engine.setParameterValue (rig.envelope (0, EnvelopeValues::attack), 0.3f, true, false);

            // Amounts below 1, so that every route leaves its mark on the result.
            for (const int slot : { (int) ModSource::key, lfo1, (int) ModSource::vel, env1, (int) ModSource::rand, (int) ModSource::osc1 })
            {
                rig.route (slot, 0, symmetry);
                // A route at amount 1 returns its own mapped value and drops what came in; at
                // 0.625 it keeps 0.375 of the incoming value, so a difference in an earlier route
                // still shows at the end.
                engine.setParameterValue (rig.map (slot, 0, RoutePart::amount), 0.625f, false, false);
            }

            // The Low Map that Lfo1's route reads is modulated itself, so the result of Symmetry's
            // chain also depends on the walk of that map's chain.
            rig.route (ModSource::key, 1, rig.map (lfo1, 0, RoutePart::lowMap));
            engine.setRouteMuted (symmetry, ModSource::vel, true);

            // A free-running Lfo2 on free-running Lfo3's Rate: one route object in every chain.
            rig.setFreerun (1, true);
            rig.setFreerun (2, true);
            rig.route (lfo2, 0, lfo3Rate);
        }

        /** Moves every source of voice v by one step of a fixed sequence. */
        void moveSources (RoutingVoice& v, int step)
        {
            // The moduli 97, 101 and 29 are primes, so the three sequences don't come back to the
            // same combination within the steps run here. Every fifth step the oscillator has no
            // output, which makes its route pass the incoming value on.
            const auto t = static_cast<float> (step % 97) / 97.0f;
            v.curvedKey = t;
            v.curvedVelocity = 1.0f - t;
            v.randomValue = static_cast<float> ((step * 37) % 101) / 101.0f;
            v.oscOutputs[0] = static_cast<float> ((step * 13) % 29) / 29.0f;
            v.oscillators[0]->hasOutput = step % 5 != 0;
            v.lfos[0]->startAt (static_cast<float> (step % 40) * 0.05f);
            v.lfos[0]->updatePhase();

            if (step % 150 == 0)
                v.envelopes[0]->noteOn();

            v.envelopes[0]->advance();
        }

        /** Both walks of a copy, bit for bit, raw and mapped. */
        static void expectSameWalks (ModValue& copy, const char* what, int step)
        {
            // A failed ASSERT here only leaves this helper; the calling test goes on to its next
            // check.
            const auto viaApply = copy.readRaw();
            ASSERT_EQ (RoutedValue::readRoutedRaw (copy), viaApply) << what << ", step " << step;

            const auto mapped = copy.read();
            ASSERT_EQ (RoutedValue::readRouted (copy), mapped) << what << ", step " << step;
        }

        RoutingRig rig;
        VoiceEngine& engine = rig.engine();
        int symmetry = 0, lfo3Rate = 0;
    };

    TEST_F (RouteChainWalkTest, DirectWalkGivesWhatApplyGivesForEveryRouteKind)
    {
        auto& voice = rig.voice (3);
        auto& copy = voice.copyOf (symmetry);
        // The six slots routed in the constructor are all in the chain, the muted velocity route
        // included: muting is settled during the walk, not by leaving the route out.
        ASSERT_EQ (RoutingRig::chainOf (copy).size(), 6u);
        ASSERT_TRUE (voice.routeAt (symmetry, ModSource::vel)->muted);

        auto* shared = rig.value (lfo3Rate).routeSlots[(size_t) lfo2];
        ASSERT_TRUE (shared != nullptr && shared->active);
        // The voice's copy holds the very route object of the engine-wide value, not one of its
        // own.
        ASSERT_EQ (RoutingRig::chainOf (voice.copyOf (lfo3Rate)), (std::vector<TModder*> { shared }));

        std::set<float> seen;

        for (int step = 0; step < 600; ++step)
        {
            moveSources (voice, step);
            engine.advanceFreeLfos (1);
            engine.saveFreeLfoState (1);

            expectSameWalks (copy, "Osc1 Symmetry", step);
            expectSameWalks (voice.copyOf (rig.map (lfo1, 0, RoutePart::lowMap)), "Lfo1's Low Map", step);
            expectSameWalks (voice.copyOf (lfo3Rate), "Lfo3 Rate in a voice", step);
            expectSameWalks (rig.value (lfo3Rate), "Lfo3 Rate engine-wide", step);
            // Two walks that both returned a constant would agree as well, so the distinct results
            // are collected to show that there was something to compare.
            seen.insert (copy.readRaw());
        }

        EXPECT_GT (seen.size(), 100u) << "the sources move the value";
    }

    TEST_F (RouteChainWalkTest, ChainsChangedWhileNotesSoundAreWalkedAsTheyNowAre)
    {
        rig.start (0);
        rig.start (9);

        // Each change rebuilds the chains or flips a mute between two stretches of reads.
        const std::vector<std::function<void()>> changes
        {
            [&] { engine.setRouteMuted (symmetry, ModSource::vel, false); },
            [&] { rig.unroute (lfo1, 0); },
            [&] { engine.setRouteMuted (symmetry, env1, true); },
            [&] { rig.route (ModSource::key, 0, rig.osc1 (OscValueGroup::pan)); },
            [&] { rig.route (lfo1, 0, symmetry); },
            [&] { rig.setFreerun (2, false); },
            [&] { rig.unroute (ModSource::rand, 0); rig.unroute (ModSource::osc1, 0); rig.unroute (env1, 0); rig.unroute (ModSource::vel, 0); },
        };

        int step = 0;

        for (const auto& change : changes)
        {
            change();
            SCOPED_TRACE ("after change " + std::to_string (&change - changes.data()));

            for (int i = 0; i < 40; ++i, ++step)
            {
                for (const auto v : { 0, 9 })
                {
                    auto& voice = rig.voice (v);
                    moveSources (voice, step);
                    expectSameWalks (voice.copyOf (symmetry), "Osc1 Symmetry", step);
                    expectSameWalks (voice.copyOf (rig.osc1 (OscValueGroup::pan)), "Osc1 Pan", step);
                    expectSameWalks (voice.copyOf (lfo3Rate), "Lfo3 Rate", step);
                }
            }
        }

        // What remains at the end: key has gone to Pan, Lfo1 was taken off and routed again, and
        // the last change removes rand, osc1, env1 and vel, leaving Lfo1's route alone.
        EXPECT_EQ (RoutingRig::chainOf (rig.voice (9).copyOf (symmetry)), (std::vector<TModder*> { rig.voice (9).routeAt (symmetry, lfo1) }));
    }

    TEST (RouteChainWalk, RoutesOfOtherKindsAndMutedOnesAreTakenAsModValueTakesThem)
    {
        struct ScaleRoute : TModder
        {
            explicit ScaleRoute (float f) : factor (f) { active = true; }
            float apply (float x) override     { return x * factor + 0.125f; }
            float factor;
        };

        RoutingRig rig;
        ModValue value { 0.5f, 0, rig.engine(), nullptr };
        ScaleRoute half (0.5f), muted (5.0f), triple (3.0f), beyondEnd (7.0f);
        muted.muted = true;
        value.chain[0] = &half;
        value.chain[1] = &muted;
        value.chain[2] = &triple;
        // Slot 3 is left empty, and the walk ends there: beyondEnd must not be applied, or the
        // result would be 1.25 * 7 + 0.125 = 8.875.
        value.chain[4] = &beyondEnd;

        // 0.5 becomes 0.375 through half and 1.25 through triple; the muted route between them
        // changes nothing.
        EXPECT_EQ (RoutedValue::readRoutedRaw (value), (0.5f * 0.5f + 0.125f) * 3.0f + 0.125f);
        EXPECT_EQ (RoutedValue::readRoutedRaw (value), value.readRaw());
        EXPECT_EQ (RoutedValue::readRouted (value), 1.0f) << "limited to 0..1";
    }
}
