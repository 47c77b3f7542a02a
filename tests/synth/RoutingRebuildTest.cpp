// A route-assignment change rebuilds only the chains it touches: after every change of a
// table, the engine's chains and flags must be exactly those a full rebuild gives.
#include "RoutingTestRig.h"

#include <functional>
#include <unordered_map>
#include <string>

namespace
{
    using routing_test::RoutingRig;

    // The slots of one source kind follow each other, so the second envelope is env1 + 1 and the
    // third LFO is lfo1 + 2.
    constexpr int unDet = ModSource::unDet;
    constexpr int rand = ModSource::rand;
    constexpr int key = ModSource::key;
    constexpr int vel = ModSource::vel;
    constexpr int env1 = ModSource::env1;
    constexpr int env2 = ModSource::env1 + 1;
    constexpr int lfo1 = ModSource::lfo1;
    constexpr int lfo2 = ModSource::lfo1 + 1;
    constexpr int lfo3 = ModSource::lfo1 + 2;
    constexpr int osc1 = ModSource::osc1;

    using RouteNames = std::unordered_map<const TModder*, std::string>;

    /** Each route object of an engine as the value, voice ("e": engine-wide) and slot it sits in. */
    RouteNames nameRoutes (RoutingRig& rig)
    {
        // Route addresses differ between two engines, so a route is named by its position alone:
        // slot 3 on value 12 is "12/e/3" engine-wide and "12/5/3" in voice copy 5. The map is
        // keyed by address and stays right only as long as the engine keeps the same route
        // objects.
        auto& engine = rig.engine();
        RouteNames names;

        for (int id = 0; id < numParameters; ++id)
        {
            const auto& v = *engine.values[(size_t) id];

            for (int s = 0; s < numModSources; ++s)
            {
                // Empty slots all write to the null key, so that one entry holds whichever name
                // came last and means nothing.
                names[v.routeSlots[(size_t) s]] = std::to_string (id) + "/e/" + std::to_string (s);

                for (size_t c = 0; c < v.children.size(); ++c)
                    names[v.children[c]->routeSlots[(size_t) s]] = std::to_string (id) + "/" + std::to_string (c) + "/" + std::to_string (s);
            }
        }

        return names;
    }

    /** Everything the routing builds, written out so that two engines compare. */
    std::vector<std::string> describeRouting (RoutingRig& rig, RouteNames& names)
    {
        auto& engine = rig.engine();
        // The order of lines is fixed: one per parameter, one per voice, one per engine LFO and a
        // last one for the in-use flags. Equal indices in two results therefore describe the same
        // thing.
        std::vector<std::string> lines;

        const auto chain = [&names] (const ModValue& v)
        {
            std::string text;

            // An address that nameRoutes has not seen gets an empty name from operator[], so it
            // shows up as a bare space and not as an error. Names follow the chain's order, which
            // makes two swapped routes a difference.
            for (auto* r : RoutingRig::chainOf (v))
                text += names[r] + " ";

            return text;
        };

        const auto mapFlags = [] (const TModder* slot)
        {
            std::string text;

            // Only an active route adds digits, one per map, so whatever flags an inactive route
            // still holds do not count as a difference. The const_cast is only for the call to
            // asRoute; nothing is written through the pointer.
            if (const auto* route = asRoute (const_cast<TModder*> (slot)); route != nullptr && route->active)
                for (const auto& map : route->maps)
                    text += map.modulated ? "1" : "0";

            return text;
        };

        for (int id = 0; id < numParameters; ++id)
        {
            const auto& v = *engine.values[(size_t) id];
            // The engine-wide chain comes first, then one "| " section per voice copy. A value
            // whose only route is slot 4 in each voice, say value 7, starts its list of chains
            // with "7/0/4" after an empty engine-wide section.
            auto line = std::to_string (id) + (engine.modulated[(size_t) id] ? " modulated" : "") + " | " + chain (v);

            for (const auto* copy : v.children)
            {
                line += "| " + chain (*copy);

                // This goes over the slots, not the chain, so an active route that is left out of
                // the chain, such as one in a ring, still has its map flags compared.
                for (auto* slot : copy->routeSlots)
                    if (slot != nullptr)
                        line += mapFlags (slot);
            }

            lines.push_back (line);
        }

        for (int i = 0; i < numVoices; ++i)
        {
            auto& voice = rig.voice (i);
            std::string line = "voice " + std::to_string (i) + " " + voice.flags.to_string() + " ";

            // Three digits per LFO, in the order swing, wavetype, rate; the engine LFO lines
            // further down use the same order.
            for (const auto& lfo : voice.lfos)
                for (const auto* v : { &lfo->values.swing, &lfo->values.wavetype, &lfo->values.rate })
                    line += v->modulated ? "1" : "0";

            for (const auto& envelope : voice.envelopes)
            {
                const auto& in = envelope->inputs;

                for (const auto* v : { &in.delay, &in.initial, &in.attack, &in.hold, &in.decay, &in.sustain, &in.release })
                    line += v->modulated ? "1" : "0";
            }

            lines.push_back (line);
        }

        // The parameter lines take map digits from voice copies alone, so the engine-wide routes
        // on an LFO's Rate, Swing and Wavetype get theirs here. The modulated digits come from
        // lfoStates, the engine's own LFO state, not from a voice.
        for (size_t i = 0; i < engine.lfos.size(); ++i)
        {
            auto& lfo = *engine.lfos[i];
            const auto& state = engine.lfoStates[i]->values;
            std::string line = "lfo " + std::to_string (i) + " " + (state.swing.modulated ? "1" : "0")
                             + (state.wavetype.modulated ? "1" : "0") + (state.rate.modulated ? "1" : "0");

            for (auto setting : { EngineLfo::rate, EngineLfo::swing, EngineLfo::wavetype })
                for (auto* slot : lfo[setting].routeSlots)
                    if (slot != nullptr)
                        line += mapFlags (slot);

            lines.push_back (line);
        }

        // "free 10" means that engine-wide LFO routes are in use and per-voice LFOs are not.
        lines.push_back (std::string ("free ") + (engine.freeLfosInUse ? "1" : "0") + (engine.voiceLfosInUse ? "1" : "0"));
        return lines;
    }

    // One change to an engine, with the text a failure prints. The same step runs on two rigs, so
    // apply may reach an engine only through its argument.
    struct Step
    {
        const char* what;
        std::function<void (RoutingRig&)> apply;
    };

    // The result of rig.route is dropped, as the test judges a change by the routing it leaves
    // behind.
    void route (RoutingRig& rig, int slot, int routeIndex, int target)     { rig.route (slot, routeIndex, target); }
    void unroute (RoutingRig& rig, int slot, int routeIndex)               { rig.unroute (slot, routeIndex); }

    int unisonVoicesId (RoutingRig& rig)    { return rig.engine().master (VoiceEngine::unisonVoices).id; }

    const std::vector<Step>& steps()
    {
        // The steps run in this order on the same engines, and later ones rely on what earlier
        // ones left. For example, Velocity route 1 must be unassigned before it closes a ring with
        // Random route 0: moving a route that has a target also drops the routes on its maps,
        // which would take Random's route away. Adding or moving a step can therefore change what
        // the following ones exercise.
        static const std::vector<Step> table =
        {
            { "assign an envelope route",             [] (RoutingRig& r) { route (r, env1, 0, r.osc1 (OscValueGroup::symmetry)); } },
            { "a second route on the same value",     [] (RoutingRig& r) { route (r, lfo1, 0, r.osc1 (OscValueGroup::symmetry)); } },
            { "move a route",                         [] (RoutingRig& r) { route (r, env1, 0, r.osc1 (OscValueGroup::pan)); } },
            { "a route on the key route's gain",      [] (RoutingRig& r) { route (r, key, 3, r.osc1 (OscValueGroup::gain)); } },
            { "a route onto that route's Low Map",    [] (RoutingRig& r) { route (r, vel, 0, r.map (key, 3, RoutePart::lowMap)); } },
            { "a route onto another map of it",       [] (RoutingRig& r) { route (r, rand, 2, r.map (key, 3, RoutePart::amount)); } },
            { "move the route under them",            [] (RoutingRig& r) { route (r, key, 3, r.osc1 (OscValueGroup::cents)); } },
            { "a route onto its own map",             [] (RoutingRig& r) { route (r, key, 1, r.map (key, 1, RoutePart::amount)); } },
            { "a ring: A on B's map",                 [] (RoutingRig& r) { route (r, rand, 0, r.osc1 (OscValueGroup::noise)); } },
            { "B on a target",                        [] (RoutingRig& r) { route (r, vel, 1, r.osc1 (OscValueGroup::octave)); } },
            { "A onto B's Amount",                    [] (RoutingRig& r) { route (r, rand, 0, r.map (vel, 1, RoutePart::amount)); } },
            { "B onto A's Amount closes the ring",    [] (RoutingRig& r) { route (r, vel, 1, r.map (rand, 0, RoutePart::amount)); } },
            { "a third route into the ring's map",    [] (RoutingRig& r) { route (r, env2, 4, r.map (rand, 0, RoutePart::amount)); } },
            { "break the ring",                       [] (RoutingRig& r) { unroute (r, vel, 1); } },
            { "A onto the Amount of a route off",     [] (RoutingRig& r) { route (r, rand, 0, r.map (vel, 1, RoutePart::amount)); } },
            { "that route from no target into a ring", [] (RoutingRig& r) { route (r, vel, 1, r.map (rand, 0, RoutePart::amount)); } },
            { "a listed slot before its route comes", [] (RoutingRig& r)
                {
                    // Envelope 2 is listed on this value, and the chains are rebuilt, while no
                    // route of it acts there. Route 7 then arrives at a slot that is already in
                    // the list and still has to be chained.
                    const int order[] = { env2 };
                    const auto cents2 = r.engine().globalValues->osc2[OscValueGroup::cents].id;
                    r.engine().setSourceList (cents2, order, 1);
                    r.engine().rebuildModulationRouting();
                    route (r, env2, 7, cents2);
                } },
            { "a sibling takes a target",             [] (RoutingRig& r) { route (r, lfo1, 5, r.osc1 (OscValueGroup::symmetry)); } },
            { "an LFO route on an Attack time",       [] (RoutingRig& r) { route (r, lfo2, 0, r.envelope (0, EnvelopeValues::attack)); } },
            { "an envelope route on the same Attack", [] (RoutingRig& r) { route (r, env2, 0, r.envelope (0, EnvelopeValues::attack)); } },
            { "an oscillator source route",           [] (RoutingRig& r) { route (r, osc1, 0, r.lfo (2, EngineLfo::rate)); } },
            { "Lfo1 and Lfo2 free-running",           [] (RoutingRig& r) { r.setFreerun (0, true); r.setFreerun (1, true); } },
            { "free Lfo1 on free Lfo2's Rate",        [] (RoutingRig& r) { route (r, lfo1, 1, r.lfo (1, EngineLfo::rate)); } },
            { "free Lfo2 on Lfo1's Swing",            [] (RoutingRig& r) { route (r, lfo2, 2, r.lfo (0, EngineLfo::swing)); } },
            { "a route on the free route's map",      [] (RoutingRig& r) { route (r, lfo3, 0, r.map (lfo1, 1, RoutePart::highMap)); } },
            { "Lfo3 free-running too",                [] (RoutingRig& r) { r.setFreerun (2, true); } },
            { "a free route on a Phase Offset",       [] (RoutingRig& r) { route (r, lfo3, 1, r.map (lfo1, 1, RoutePart::phaseOffset)); } },
            { "move the free route to a plain value", [] (RoutingRig& r) { route (r, lfo1, 1, r.osc1 (OscValueGroup::pan)); } },
            { "back onto the Rate",                   [] (RoutingRig& r) { route (r, lfo1, 1, r.lfo (1, EngineLfo::rate)); } },
            { "Lfo2 no longer free-running",          [] (RoutingRig& r) { r.setFreerun (1, false); } },
            { "a route while Lfo2 runs per voice",    [] (RoutingRig& r) { route (r, lfo2, 3, r.lfo (0, EngineLfo::wavetype)); } },
            { "a unison detune route, one voice",     [] (RoutingRig& r) { route (r, unDet, 0, r.osc1 (OscValueGroup::cents)); } },
            { "two unison voices",                    [] (RoutingRig& r) { r.engine().setParameterValue (unisonVoicesId (r), 1.0f / 3.0f, true, false); } },
            { "another unison detune route",          [] (RoutingRig& r) { route (r, unDet, 1, r.osc1 (OscValueGroup::phaseOffset)); } },
            { "one unison voice again",               [] (RoutingRig& r) { r.engine().setParameterValue (unisonVoicesId (r), 0.0f, true, false); } },
            { "move a detune route while off",        [] (RoutingRig& r) { route (r, unDet, 1, r.osc1 (OscValueGroup::symmetry)); } },
            { "a reordered source list, then a move", [] (RoutingRig& r)
                {
                    // Lfo1's route went back from Pan to Lfo2's Rate earlier, so this order puts a
                    // source without a route in front of Envelope 1. The move below then takes
                    // Envelope 1 out of a list whose order was set directly.
                    const int order[] = { lfo1, env1 };
                    r.engine().setSourceList (r.osc1 (OscValueGroup::pan), order, 2);
                    r.engine().rebuildModulationRouting();
                    route (r, env1, 0, r.osc1 (OscValueGroup::semitones));
                } },
            { "a program switch",                     [] (RoutingRig& r)
                {
                    // Routes change with the lists left alone; then the stored lists come in.
                    auto& e = r.engine();
                    // From here until finishProgramSwitch, assignments bind their routes but leave
                    // source lists and chains as they are.
                    e.programSwitching = true;
                    unroute (r, env1, 0);
                    unroute (r, rand, 2);
                    route (r, env2, 1, r.osc1 (OscValueGroup::pan));
                    route (r, lfo3, 4, r.osc1 (OscValueGroup::pan));
                    route (r, key, 5, r.map (env2, 1, RoutePart::highMap));
                    r.setFreerun (2, false);

                    // Source and destination are the same array here, and it is passed at its full
                    // length of numModSources, not at the number of sources in use.
                    for (int id = 0; id < numParameters; ++id)
                        e.setSourceList (id, e.sourceLists[(size_t) id].data(), numModSources);

                    // Envelope 2 was assigned to Pan before Lfo3 but is listed after it, and Lfo1
                    // is listed without a route there. The chain has to follow the list and pass
                    // over the source that has no route.
                    const int panOrder[] = { lfo3, env2, lfo1 };
                    e.setSourceList (r.osc1 (OscValueGroup::pan), panOrder, 3);
                    const int mapOrder[] = { key };
                    e.setSourceList (r.map (env2, 1, RoutePart::highMap), mapOrder, 1);
                    // -1 names no source, so this empties the list although Envelope 2's route 7
                    // still targets the value: a bound route without a list entry.
                    const int none[] = { -1 };
                    e.setSourceList (e.globalValues->osc2[OscValueGroup::cents].id, none, 1);
                    // Must come last in the step, as it builds the chains from the lists set above
                    // and ends the switch.
                    e.finishProgramSwitch();
                } },
            { "unassign the map routes' owner",       [] (RoutingRig& r) { unroute (r, key, 3); } },
            { "unassign an LFO route",                [] (RoutingRig& r) { unroute (r, lfo2, 0); } },
            { "unassign the rest of a source",        [] (RoutingRig& r) { for (int k = 0; k < routesPerSource; ++k) unroute (r, lfo1, k); } },
        };

        return table;
    }

    TEST (RoutingRebuildTest, EachChangeBuildsWhatAFullRebuildBuilds)
    {
        // One engine only ever rebuilds what its changes touch; the other is rebuilt in full
        // after each of the same changes.
        RoutingRig touched, full;
        full.engine().rebuildModulationRouting();
        // Named once, before the first step, and with one map per engine because the addresses
        // differ.
        auto touchedNames = nameRoutes (touched), fullNames = nameRoutes (full);

        for (const auto& step : steps())
        {
            // The second engine takes the same partial update before its full rebuild, so it
            // serves as the reference only as long as rebuildModulationRouting builds everything
            // anew and keeps nothing of the partial result.
            step.apply (touched);
            step.apply (full);
            full.engine().rebuildModulationRouting();

            const auto got = describeRouting (touched, touchedNames);
            const auto expected = describeRouting (full, fullNames);
            // Equal sizes are needed before indexing both lists. An ASSERT ends the test at the
            // first difference, since the next steps would build on a state that has already gone
            // apart.
            ASSERT_EQ (got.size(), expected.size());

            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ (got[i], expected[i]) << "after: " << step.what;
        }
    }
}
