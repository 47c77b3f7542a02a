/*
 * Takes an engine through assignments, source list changes, muting and free-running switches, then
 * checks what these leave behind: the source lists, the chains of engine values and of their voice
 * copies, and the flags the voices keep. An assignment goes through the rig to the engine, which
 * binds a route in the target's slot for that source, updates the target's source list and builds
 * the chains in list order. Chains are compared by route address, which tells a voice's own route
 * from the one object that free-running LFOs share between voices.
 */
#include "RoutingTestRig.h"

namespace
{
    using routing_test::RoutingRig;
    using routing_test::RoutingVoice;
    using routing_test::targetValue;

    constexpr int env1 = ModSource::env1;
    constexpr int lfo1 = ModSource::lfo1;
    constexpr int lfo2 = ModSource::lfo1 + 1;
    constexpr int lfo3 = ModSource::lfo1 + 2;

    // GoogleTest makes a new fixture for each test, so each one starts with an engine that has
    // none of another test's routes.
    class RoutingTest : public ::testing::Test
    {
    protected:
        /** Calls f (voice) for all 16 voices. */
        template <typename Function>
        void forEachVoice (Function&& f)
        {
            for (int v = 0; v < numVoices; ++v)
                f (rig.voice (v));
        }

        RoutingRig rig;
        // Refers into rig, so it must stay declared after it: members are initialised in the order
        // of their declaration.
        VoiceEngine& engine = rig.engine();
    };

    TEST_F (RoutingTest, ChainsFollowTheModulatorOrderInEveryVoice)
    {
        const auto symmetry = rig.osc1 (OscValueGroup::symmetry);
        const auto pan = rig.osc1 (OscValueGroup::pan);

        EXPECT_TRUE (rig.route (env1, 0, symmetry));
        EXPECT_TRUE (rig.route (lfo1, 0, symmetry));
        EXPECT_EQ (rig.sourceList (symmetry), (std::vector<int> { env1, lfo1 }));

        forEachVoice ([&] (RoutingVoice& voice)
        {
            // The expected entries are this voice's own route objects, so a chain that pointed at
            // another voice's route would fail even with the sources in the right order.
            EXPECT_EQ (RoutingRig::chainOf (voice.copyOf (symmetry)),
                       (std::vector<TModder*> { voice.routeAt (symmetry, env1), voice.routeAt (symmetry, lfo1) }));
            EXPECT_TRUE (voice.flags[(size_t) symmetry]);
            EXPECT_FALSE (voice.flags[(size_t) pan]);
            EXPECT_TRUE (RoutingRig::chainOf (voice.copyOf (pan)).empty());
        });

        EXPECT_TRUE (RoutingRig::chainOf (rig.value (symmetry)).empty()) << "no engine-wide route acts on it";

        // The order is a property of the source list, not of the assignments: with the same two
        // routes, storing { lfo1, env1 } and rebuilding swaps the chain.
        const int reversed[] = { lfo1, env1 };
        engine.setSourceList (symmetry, reversed, 2);
        engine.rebuildModulationRouting();

        EXPECT_EQ (RoutingRig::chainOf (rig.voice (5).copyOf (symmetry)),
                   (std::vector<TModder*> { rig.voice (5).routeAt (symmetry, lfo1), rig.voice (5).routeAt (symmetry, env1) }));
    }

    TEST_F (RoutingTest, BindingReachesEachVoicesOwnMapCopies)
    {
        const auto gain = rig.osc1 (OscValueGroup::gain);
        // A map's id depends only on source, route index and part, so it can be asked for before
        // the route has a target.
        const auto lowMap = rig.map (ModSource::key, 3, RoutePart::lowMap);
        rig.route (ModSource::key, 3, gain);
        rig.route (ModSource::vel, 0, lowMap);

        forEachVoice ([&] (RoutingVoice& voice)
        {
            // The slot on the target belongs to the source, not to one of its routes; routeIndex
            // tells which of the Key routes is bound there, and with it whose maps are read.
            auto& route = *asRoute (voice.routeAt (gain, ModSource::key));
            EXPECT_TRUE (route.active);
            EXPECT_EQ (route.routeIndex, 3);
            // A voice's route reads its maps from the copies in the same voice, while engineValue
            // points to the one value behind all copies.
            EXPECT_EQ (route.maps[TRouteModder::lowMap].copy, &voice.copyOf (lowMap));
            EXPECT_EQ (route.maps[TRouteModder::lowMap].engineValue, &rig.value (lowMap));
            EXPECT_TRUE (route.maps[TRouteModder::lowMap].modulated) << "its Low Map carries the velocity route";
            EXPECT_FALSE (route.maps[TRouteModder::highMap].modulated);
        });

        // The Low Map is read through its own chain in the same voice.
        auto& voice = rig.voice (2);
        voice.curvedVelocity = 0.5f;
        voice.curvedKey = 1.0f;
        // With the High Map at 0, the two ends of the key range give different results, and the
        // 0.5 expected below can only come from the route on the Low Map.
        engine.setParameterValue (rig.map (ModSource::key, 3, RoutePart::highMap), 0.0f, false, false);
        EXPECT_FLOAT_EQ (voice.routeAt (gain, ModSource::key)->apply (0.0f), 0.0f) << "key 1 reads the High Map";
        voice.curvedKey = 0.0f;
        // The Low Map's own value is 0 and velocity adds 0.5 to it; at key 0 the route passes that
        // on with an Amount of 1, so 0 becomes 0 + 0.5.
        EXPECT_FLOAT_EQ (voice.routeAt (gain, ModSource::key)->apply (0.0f), 0.5f) << "key 0 reads the modulated Low Map";
    }

    TEST_F (RoutingTest, LfoRouteOnAnAttackDecayOrReleaseTimeIsAStepHoldNotAChainEntry)
    {
        const auto attack = rig.envelope (0, EnvelopeValues::attack);
        const auto hold = rig.envelope (0, EnvelopeValues::hold);
        // Two routes of the same LFO: the one on Attack is listed as a source but stays out of the
        // chain, the one on Hold is chained as usual.
        rig.route (lfo2, 0, attack);
        rig.route (lfo2, 1, hold);

        EXPECT_EQ (rig.sourceList (attack), (std::vector<int> { lfo2 }));
        EXPECT_TRUE (rig.voice (0).flags[(size_t) hold]) << "Hold has no step hold";

        for (const auto stage : { EnvelopeValues::attack, EnvelopeValues::decay, EnvelopeValues::release })
        {
            const auto time = rig.envelope (0, stage);

            // Attack already has route 0. Route 2 goes to Decay first and is then moved on to
            // Release, so each of the three times has an LFO route when it is checked.
            if (time != attack)
                rig.route (lfo2, 2, time);

            EXPECT_FALSE (rig.voice (0).flags[(size_t) time]) << time;
            EXPECT_TRUE (RoutingRig::chainOf (rig.voice (0).copyOf (time)).empty()) << time;
        }

        // The voice's envelope holds the Attack's first level while the LFO stays in its
        // cycle, until the route goes.
        engine.setParameterValue (attack, 0.5f, false, false);
        auto& envelope = *rig.voice (0).envelopes[0];

        // The routed pass has to come first, as the second one unassigns the route and leaves it
        // so for the check after the loop.
        for (const bool routed : { true, false })
        {
            if (! routed)
                rig.unroute (lfo2, 0);

            // Starts the envelope again in both passes, so each compares the level after one step
            // with the level 100 steps later.
            envelope.noteOn();
            envelope.advance();
            const auto first = envelope.getOutput();

            for (int i = 0; i < 100; ++i)
                envelope.advance();

            // Makes sure the level is compared within the Attack; an envelope that had moved on to
            // another stage would say nothing about the hold.
            EXPECT_EQ (envelope.getStage(), EnvelopeStage::attack);
            // An exact comparison on purpose: a held level is the same float, while without the
            // route the level has moved on after 100 steps.
            EXPECT_EQ (envelope.getOutput() == first, routed);
        }

        EXPECT_TRUE (rig.sourceList (attack).empty());
    }

    TEST_F (RoutingTest, UnisonDetuneRoutesLeaveTheChainsWhileNotesHaveOneVoice)
    {
        const auto cents = rig.osc1 (OscValueGroup::cents);
        const auto unisonVoices = engine.master (VoiceEngine::unisonVoices).id;
        rig.route (ModSource::unDet, 0, cents);

        auto& voice = rig.voice (0);
        // With one voice per note the route is left out of the chain but keeps its place in the
        // source list, so it can come back in the same order.
        EXPECT_TRUE (RoutingRig::chainOf (voice.copyOf (cents)).empty());
        EXPECT_EQ (rig.sourceList (cents), (std::vector<int> { ModSource::unDet }));

        engine.setParameterValue (unisonVoices, 1.0f / 3.0f, true, false);
        EXPECT_EQ (RoutingRig::chainOf (voice.copyOf (cents)), (std::vector<TModder*> { voice.routeAt (cents, ModSource::unDet) }));

        // One change of the unison setting, and whether it has to rebuild the chains. Only going
        // from one voice to several or back matters, because that alone decides whether detune
        // routes are chained.
        struct Case { float from, to; bool rebuilds; };
        const Case cases[] =
        {
            { 1.0f / 3.0f, 2.0f / 3.0f, false },    // 2 -> 4
            { 2.0f / 3.0f, 1.0f, false },           // 4 -> 8
            { 1.0f / 3.0f, 0.0f, true },            // 2 -> 1
            { 0.0f, 1.0f / 3.0f, true },            // 1 -> 2
            { 0.1f, 0.4f, true },                   // 1 -> 2 from a value that is not 0
            { 0.0f, 0.1f, false },                  // 1 -> 1
        };

        for (const auto& c : cases)
        {
            // Setting the start value may itself rebuild, so the counter is read after it and only
            // the second change is measured. In the fifth case 0.1 still means one voice and 0.4
            // means two, so a test for exactly 0 would miss the rebuild.
            engine.setParameterValue (unisonVoices, c.from, true, false);
            const auto before = voice.flagUpdates;
            engine.setParameterValue (unisonVoices, c.to, true, false);
            EXPECT_EQ (voice.flagUpdates != before, c.rebuilds) << c.from << " -> " << c.to;
        }
    }

    TEST_F (RoutingTest, MutingChangesGainDriveButNoChain)
    {
        const auto gain = rig.osc1 (OscValueGroup::gain);
        rig.route (env1, 0, gain);
        // The second envelope has a route too, but not on a gain, which shows that drivesGain
        // depends on the target and not just on having a route.
        rig.route (env1 + 1, 0, rig.osc1 (OscValueGroup::pan));
        forEachVoice ([] (RoutingVoice& v) { EXPECT_TRUE (v.envelopes[0]->drivesGain); });
        EXPECT_FALSE (rig.voice (0).envelopes[1]->drivesGain);

        // flagUpdates goes up when the routing is rebuilt, so an unchanged count after muting
        // proves that there was no rebuild.
        const auto updates = rig.voice (0).flagUpdates;
        engine.setRouteMuted (gain, env1, true);

        forEachVoice ([&] (RoutingVoice& v)
        {
            EXPECT_FALSE (v.envelopes[0]->drivesGain);
            EXPECT_TRUE (v.routeAt (gain, env1)->muted);
            // A muted route stays in the chain and is passed over when the value is read. That is
            // why muting and unmuting need no rebuild.
            EXPECT_EQ (RoutingRig::chainOf (v.copyOf (gain)), (std::vector<TModder*> { v.routeAt (gain, env1) }));
        });

        EXPECT_EQ (rig.voice (0).flagUpdates, updates) << "no rebuild";
        EXPECT_FLOAT_EQ (rig.voice (0).copyOf (gain).read(), 1.0f) << "the muted route is skipped";

        engine.setRouteMuted (gain, env1, false);
        EXPECT_TRUE (rig.voice (9).envelopes[0]->drivesGain);
    }

    TEST_F (RoutingTest, ActiveSourceListsFollowAssignments)
    {
        // Lfo3 is assigned before Lfo1, yet the list below reads { 0, 2, -1, -1 }: it is sorted by
        // LFO number, not by the order of assignment, and -1 fills the rest.
        rig.route (lfo3, 0, rig.osc1 (OscValueGroup::pan));
        rig.route (lfo1, 4, rig.osc1 (OscValueGroup::noise));
        rig.route (ModSource::env1 + 2, 0, rig.osc1 (OscValueGroup::symmetry));
        rig.route (ModSource::osc1 + 1, 0, rig.osc1 (OscValueGroup::spmDc));

        forEachVoice ([] (RoutingVoice& v)
        {
            EXPECT_EQ (v.activeLfoList, (std::array<int, 4> { 0, 2, -1, -1 }));
            EXPECT_EQ (v.activeEnvelopeList, (std::array<int, 5> { 2, -1, -1, -1, -1 }));
            EXPECT_FALSE (v.oscillators[0]->drivesRoutes);
            EXPECT_TRUE (v.oscillators[1]->drivesRoutes);
        });

        // None of the LFOs is free-running here, so their routes count as per voice only.
        EXPECT_TRUE (engine.voiceLfosInUse);
        EXPECT_FALSE (engine.freeLfosInUse);

        rig.unroute (lfo1, 4);
        // The list is packed again from the front: with Lfo1 gone, index 2 moves from the second
        // place to the first.
        EXPECT_EQ (rig.voice (0).activeLfoList, (std::array<int, 4> { 2, -1, -1, -1 }));
    }

    //==============================================================================
    TEST_F (RoutingTest, OnlyTheLfosRatesSwingsWavetypesAndRouteMapsHoldEngineWideRoutes)
    {
        int count = 0;

        for (int id = 0; id < numParameters; ++id)
        {
            for (int slot = 0; slot < numModSources; ++slot)
            {
                // This is the engine value's own slot, not a voice's. Most parameters have no
                // route object there, which is why null is skipped and not reported.
                auto* route = rig.value (id).routeSlots[(size_t) slot];

                if (route == nullptr)
                    continue;

                ++count;
                auto* free = dynamic_cast<TLFOModderFree*> (route);
                // The type is checked with an ASSERT because the next two checks read through the
                // pointer.
                ASSERT_NE (free, nullptr) << id;
                EXPECT_EQ (free->lfoIndex, slot - lfo1) << id;
                EXPECT_FALSE (free->active);
            }
        }

        // Three LFOs, each with three settings and 48 route map values, and on each of those a
        // slot for each of the three LFOs: 3 * 51 * 3 = 459. A count guards against slots that are
        // missing, which the loop would pass over.
        EXPECT_EQ (count, 3 * (3 + 48) * 3);
    }

    TEST_F (RoutingTest, FreeRoutesOnAFreeRunningRateAreOneObjectInEveryVoice)
    {
        // Both ends have to run free: Lfo1 as the source and Lfo2 as the owner of the Rate.
        // Switching Lfo2 back further down is enough to end the sharing.
        rig.setFreerun (0, true);
        rig.setFreerun (1, true);
        const auto rate2 = rig.lfo (1, EngineLfo::rate);
        rig.route (lfo1, 0, rate2);
        // Muted before the routes are looked at, so that the mute can be followed from the voices'
        // routes to the shared one and back.
        engine.setRouteMuted (rate2, lfo1, true);

        auto* shared = rig.value (rate2).routeSlots[(size_t) lfo1];
        ASSERT_TRUE (shared->active);
        EXPECT_TRUE (shared->muted);
        EXPECT_EQ (RoutingRig::chainOf (rig.value (rate2)), (std::vector<TModder*> { shared }));
        // With a single route for all voices there is no voice to take map copies from, so its
        // maps point at the engine values.
        EXPECT_EQ (asRoute (shared)->maps[TRouteModder::amount].copy, &rig.value (rig.map (lfo1, 0, RoutePart::amount)))
            << "a shared route reads engine values";

        forEachVoice ([&] (RoutingVoice& v)
        {
            // The voices' chains hold the shared object itself, and their own routes are inactive.
            // If both were active in a chain, the LFO would be applied twice.
            EXPECT_EQ (RoutingRig::chainOf (v.copyOf (rate2)), (std::vector<TModder*> { shared }));
            EXPECT_FALSE (v.routeAt (rate2, lfo1)->active);
        });

        EXPECT_TRUE (engine.freeLfosInUse);

        // No longer free-running: every voice runs the route again, muted as it was.
        rig.setFreerun (1, false);
        // The shared route gives up both its binding and its mute, and each voice's own route
        // takes them over together with the route index.
        EXPECT_FALSE (shared->active);
        EXPECT_FALSE (shared->muted);

        forEachVoice ([&] (RoutingVoice& v)
        {
            auto* own = asRoute (v.routeAt (rate2, lfo1));
            EXPECT_TRUE (own->active);
            EXPECT_TRUE (own->muted);
            EXPECT_EQ (own->routeIndex, 0);
            // Back to one route per voice, the maps are read from that voice's copies again.
            EXPECT_EQ (own->maps[TRouteModder::phaseOffset].copy, &v.copyOf (rig.map (lfo1, 0, RoutePart::phaseOffset)));
            EXPECT_EQ (RoutingRig::chainOf (v.copyOf (rate2)), (std::vector<TModder*> { own }));
        });
    }

    TEST_F (RoutingTest, FreeRoutesFollowSwingWavetypeAndMapsOfTheLfosTheyRead)
    {
        for (int n = 0; n < 3; ++n)
            rig.setFreerun (n, true);

        // Lfo1 drives Lfo2's Rate, so Lfo1's own Swing matters engine-wide; Lfo3 drives
        // a map of that route; Lfo3 on a plain target stays per voice.
        rig.route (lfo1, 0, rig.lfo (1, EngineLfo::rate));
        // Lfo1 is now read engine-wide through Lfo2's Rate, so what acts on its Swing has to be
        // worked out engine-wide too. The two LFOs drive each other here, through different
        // settings.
        rig.route (lfo2, 0, rig.lfo (0, EngineLfo::swing));
        rig.route (lfo3, 0, rig.map (lfo1, 0, RoutePart::highMap));
        rig.route (lfo3, 1, rig.osc1 (OscValueGroup::pan));

        // Reads the engine-wide slot without a null check, so it may only be used for LFO settings
        // and LFO route maps, the values that have such a route.
        const auto sharedAt = [this] (int id, int slot) { return rig.value (id).routeSlots[(size_t) slot]->active; };
        EXPECT_TRUE (sharedAt (rig.lfo (1, EngineLfo::rate), lfo1));
        EXPECT_TRUE (sharedAt (rig.lfo (0, EngineLfo::swing), lfo2));
        EXPECT_TRUE (sharedAt (rig.map (lfo1, 0, RoutePart::highMap), lfo3));
        // Free-running alone does not make a route shared: Pan belongs to the voices, so each of
        // them runs its own route even though Lfo3 is free.
        EXPECT_TRUE (rig.voice (0).routeAt (rig.osc1 (OscValueGroup::pan), lfo3)->active);
        rig.route (lfo3, 2, rig.map (lfo1, 0, RoutePart::phaseOffset));
        EXPECT_TRUE (sharedAt (rig.map (lfo1, 0, RoutePart::phaseOffset), lfo3)) << "a Phase Offset counts as well";
        EXPECT_TRUE (engine.lfoStates[0]->values.swing.modulated);

        // Lfo1 stops driving the Rate: nothing reads Lfo1 engine-wide any more.
        rig.unroute (lfo1, 0);
        // Lfo2's route on the Swing is still assigned. It only changes hands, from the shared
        // object to the voices' own routes, once Lfo1 no longer drives an engine-wide value.
        EXPECT_FALSE (sharedAt (rig.lfo (0, EngineLfo::swing), lfo2));
        EXPECT_TRUE (rig.voice (3).routeAt (rig.lfo (0, EngineLfo::swing), lfo2)->active);
    }

    //==============================================================================
    TEST_F (RoutingTest, RetargetingResetsTheMapsAndTakesTheRoutesOnThemAlong)
    {
        const auto gain = rig.osc1 (OscValueGroup::gain);
        const auto pan = rig.osc1 (OscValueGroup::pan);
        const auto low = rig.map (ModSource::key, 0, RoutePart::lowMap);
        const auto amount = rig.map (ModSource::key, 0, RoutePart::amount);

        EXPECT_TRUE (rig.route (ModSource::key, 0, gain));
        // A Low Map other than its default, so that the reset by the move below can be seen.
        engine.setParameterValue (low, 0.3f, false, false);
        rig.route (ModSource::vel, 0, amount);
        EXPECT_EQ (rig.sourceList (amount), (std::vector<int> { ModSource::vel }));

        // Moving the Key route also unassigns the Velocity route on its Amount, which is an
        // assignment within the assignment. Only the outer call's result reaches the caller.
        EXPECT_TRUE (rig.route (ModSource::key, 0, pan)) << "the outermost assignment asks for a restart";
        // The depth counts nested assignments and must be back at 0, or the next one would be
        // taken for an inner one.
        EXPECT_EQ (engine.assignmentDepth, 0);
        // Both maps are back at their defaults, Low Map 0.3 to 0 and Amount 1, so the route starts
        // on the new target with nothing left of its old shape.
        EXPECT_EQ (rig.value (low).value, 0.0f);
        EXPECT_EQ (rig.value (amount).value, 1.0f);

        EXPECT_EQ (rig.value (rig.assignment (ModSource::vel, 0)).choice, ModValue::noTarget) << "the Amount's route went along";
        EXPECT_TRUE (rig.sourceList (amount).empty());
        EXPECT_TRUE (rig.sourceList (gain).empty());
        EXPECT_EQ (rig.sourceList (pan), (std::vector<int> { ModSource::key }));
        EXPECT_FALSE (rig.voice (0).routeAt (gain, ModSource::key)->active);
        EXPECT_FALSE (rig.voice (0).routeAt (amount, ModSource::vel)->active);
        EXPECT_TRUE (rig.voice (0).routeAt (pan, ModSource::key)->active);

        EXPECT_FALSE (rig.route (ModSource::key, 0, pan)) << "the same target again does nothing";
    }

    TEST_F (RoutingTest, ASiblingOnTheNewTargetLosesIt)
    {
        const auto pan = rig.osc1 (OscValueGroup::pan);
        const auto gain = rig.osc1 (OscValueGroup::gain);
        rig.route (ModSource::key, 0, pan);
        // A target has one slot per source, so two Key routes cannot both act on Pan. The later
        // one wins, and the earlier one loses its target.
        rig.route (ModSource::key, 1, pan);

        EXPECT_EQ (rig.value (rig.assignment (ModSource::key, 0)).choice, ModValue::noTarget);
        EXPECT_EQ (rig.sourceList (pan), (std::vector<int> { ModSource::key }));
        // The slot is the same object as before; the index shows that it now reads the maps of
        // route 1.
        EXPECT_EQ (asRoute (rig.voice (4).routeAt (pan, ModSource::key))->routeIndex, 1);

        // The dropped sibling moving on must not undo the route that took its place.
        rig.route (ModSource::key, 0, gain);
        EXPECT_TRUE (rig.voice (4).routeAt (pan, ModSource::key)->active);
        EXPECT_EQ (rig.sourceList (pan), (std::vector<int> { ModSource::key }));
    }

    TEST_F (RoutingTest, DuringAProgramSwitchAssignmentsLeaveListsAndRoutingToTheEnd)
    {
        const auto gain = rig.osc1 (OscValueGroup::gain);
        const auto updates = rig.voice (0).flagUpdates;
        // Starts the program switch that finishProgramSwitch ends below.
        engine.setStateFlags (1 << 1);

        // No restart is asked for during the switch, although the same call returns true outside
        // of one.
        EXPECT_FALSE (rig.route (ModSource::key, 0, gain));
        EXPECT_TRUE (rig.sourceList (gain).empty());
        EXPECT_EQ (rig.voice (0).flagUpdates, updates);
        EXPECT_TRUE (rig.voice (0).routeAt (gain, ModSource::key)->active) << "bound, not yet chained";

        // A stored list may repeat a slot and is filled up with -1; both must be dropped, or the
        // chain would hold the same route twice.
        const int stored[] = { ModSource::key, ModSource::key, -1 };
        engine.setSourceList (gain, stored, 3);
        engine.finishProgramSwitch();

        EXPECT_FALSE (engine.programSwitching);
        EXPECT_EQ (engine.assignmentDepth, 0);
        EXPECT_EQ (rig.sourceList (gain), (std::vector<int> { ModSource::key })) << "a repeated slot is listed once";
        EXPECT_EQ (RoutingRig::chainOf (rig.voice (0).copyOf (gain)).size(), 1u);
    }

    TEST_F (RoutingTest, RemovingASlotTakesTheFirstEqualEntryOnlyIfPresent)
    {
        // Lfo1's route maps hold free routes of all three LFOs, so undoing Lfo1's route
        // removes Lfo2's slot from its Low Map's list once for the free route and once
        // more when Lfo2's own route there is undone.
        const auto low = rig.map (lfo1, 0, RoutePart::lowMap);
        rig.route (lfo1, 0, rig.osc1 (OscValueGroup::gain));
        rig.route (lfo2, 0, low);

        const int stored[] = { lfo2, ModSource::key };   // a stored order naming Key as well
        // Key has no route on this Low Map but stays in the list, as a list may name sources
        // without one. It is the entry that a removal without a check would wrongly take.
        engine.setSourceList (low, stored, 2);

        // The list goes from { lfo2, key } to { key } with the first removal, and the second finds
        // no Lfo2 slot and leaves it alone.
        rig.route (lfo1, 0, rig.osc1 (OscValueGroup::pan));
        EXPECT_EQ (rig.sourceList (low), (std::vector<int> { ModSource::key }));
    }

    //==============================================================================
    TEST_F (RoutingTest, ARouteOnItsOwnMapTerminatesWhenReadAndWhenRetargeted)
    {
        const auto a = rig.assignment (ModSource::key, 0);
        const auto ownLow = rig.map (ModSource::key, 0, RoutePart::lowMap);
        const auto gain = rig.osc1 (OscValueGroup::gain);

        // The shortest ring there is: to read the Low Map the route would have to be applied, and
        // to apply the route its Low Map would have to be read.
        rig.route (ModSource::key, 0, ownLow);
        EXPECT_EQ (rig.value (a).choice, ownLow);
        EXPECT_FLOAT_EQ (rig.voice (0).copyOf (ownLow).readRaw(), 0.0f) << "the ring is left out of the chain";

        // Undoing the old target also drops the routes on this route's maps, and here that is the
        // route itself. The new target must still be in place once that is done, and not be
        // overwritten with no target.
        EXPECT_TRUE (rig.route (ModSource::key, 0, gain));
        EXPECT_EQ (rig.value (a).choice, gain);
        EXPECT_TRUE (rig.sourceList (ownLow).empty());
        EXPECT_TRUE (rig.voice (0).routeAt (gain, ModSource::key)->active);
        EXPECT_EQ (engine.assignmentDepth, 0);
    }

    TEST_F (RoutingTest, TwoRoutesOnEachOthersMapsTerminate)
    {
        const auto keyLow = rig.map (ModSource::key, 0, RoutePart::lowMap);
        const auto velLow = rig.map (ModSource::vel, 0, RoutePart::lowMap);
        const auto pan = rig.osc1 (OscValueGroup::pan);

        // Assigned in this order (as a stored program is applied) the two form a ring.
        rig.route (ModSource::key, 0, velLow);
        rig.route (ModSource::vel, 0, keyLow);
        // Velocity's route had no target before, so moving it dropped no routes from its maps and
        // Key's is still on its Low Map. Without this there would be no ring to test.
        ASSERT_EQ (rig.value (rig.assignment (ModSource::key, 0)).choice, velLow);

        auto& voice = rig.voice (7);
        // Both sides are read, since leaving only one of the two routes out of its chain is not
        // enough to see from the other side alone.
        EXPECT_FLOAT_EQ (voice.copyOf (keyLow).readRaw(), 0.0f);
        EXPECT_FLOAT_EQ (voice.copyOf (velLow).readRaw(), 0.0f);

        // Moving Key drops the Velocity route on Key's Low Map, which in turn leads back to
        // Velocity's Low Map, where Key itself was. The undoing has to end there, with Key on Pan.
        rig.route (ModSource::key, 0, pan);
        EXPECT_EQ (rig.value (rig.assignment (ModSource::vel, 0)).choice, ModValue::noTarget);
        EXPECT_TRUE (rig.sourceList (keyLow).empty());
        EXPECT_TRUE (rig.sourceList (velLow).empty());
        EXPECT_EQ (rig.sourceList (pan), (std::vector<int> { ModSource::key }));
        EXPECT_EQ (engine.assignmentDepth, 0);
    }

    TEST_F (RoutingTest, TargetsThatAreNoValueOrMapAreNoTarget)
    {
        // Two kinds of parameter that cannot be modulated: a setting without route slots in use,
        // and the selector that holds another route's own target.
        const auto wavetype = rig.osc1 (OscValueGroup::wavetype);   // a plain setting
        const auto selector = rig.assignment (ModSource::rand, 5);
        const auto a = rig.assignment (ModSource::key, 0);

        for (const auto id : { wavetype, selector })
        {
            // Nothing was assigned before, so an invalid target changes nothing and returns false.
            EXPECT_FALSE (engine.setTargetAssignment (a, targetValue (id)));
            EXPECT_EQ (rig.value (a).choice, ModValue::noTarget);
            EXPECT_TRUE (rig.sourceList (id).empty());
        }

        EXPECT_TRUE (rig.route (ModSource::key, 0, rig.osc1 (OscValueGroup::gain)));
        // The same invalid target now returns true, because the route had a valid one to lose. The
        // result tells whether the assignment changed, not whether the target was accepted.
        EXPECT_TRUE (engine.setTargetAssignment (a, targetValue (wavetype))) << "unassigns";
        EXPECT_FALSE (rig.voice (0).routeAt (rig.osc1 (OscValueGroup::gain), ModSource::key)->active);
    }
}
