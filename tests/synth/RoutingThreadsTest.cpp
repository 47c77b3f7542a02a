/*
 * Checks that splitting the voices over eight groups leaves the output as one group gives it,
 * while the groups read the same engine-wide LFO routes. Two rigs get identical routing and
 * probes, then render side by side, and their buffers are compared after each run.
 */
#include "RoutingTestRig.h"

namespace
{
    using routing_test::RoutingRig;

    constexpr int lfo1 = ModSource::lfo1;
    constexpr int lfo2 = ModSource::lfo1 + 1;
    constexpr int lfo3 = ModSource::lfo1 + 2;

    /** Free-running LFOs whose routes run engine-wide on two Rates and a route map,
        and per-voice routes beside them; every voice reads those values through its
        chains on every sample. */
    void routeFreeLfos (RoutingRig& rig)
    {
        auto& engine = rig.engine();

        for (int n = 0; n < 3; ++n)
        {
            rig.setFreerun (n, true);
            engine.setParameterValue (rig.lfo (n, EngineLfo::wavetype), static_cast<float> (n + 1) / 8.0f, true, false);
        }

        const auto sharedLow = rig.map (lfo2, 0, RoutePart::lowMap);
        const auto gain = rig.osc1 (OscValueGroup::gain);
        const auto pan = rig.osc1 (OscValueGroup::pan);

        // The routes form a cascade: Lfo1 moves Lfo2's Rate, Lfo2 moves Lfo3's Rate and Lfo3 moves
        // the gain. The rig's lfo() counts from zero, so index 1 is Lfo2.
        rig.route (lfo1, 0, rig.lfo (1, EngineLfo::rate));
        rig.route (lfo2, 0, rig.lfo (2, EngineLfo::rate));
        rig.route (lfo1, 1, sharedLow);
        rig.route (lfo3, 0, gain);
        rig.route (ModSource::key, 0, pan);

        engine.setParameterValue (rig.map (lfo1, 0, RoutePart::phaseOffset), 0.3f, false, false);
        engine.setParameterValue (rig.map (lfo1, 1, RoutePart::phaseOffset), 0.6f, false, false);
        engine.setParameterValue (rig.map (lfo2, 0, RoutePart::amount), 0.5f, false, false);
        engine.setParameterValue (rig.map (ModSource::key, 0, RoutePart::highMap), 0.7f, false, false);

        ASSERT_TRUE (rig.value (rig.lfo (1, EngineLfo::rate)).routeSlots[(size_t) lfo1]->active);
        ASSERT_TRUE (rig.value (sharedLow).routeSlots[(size_t) lfo1]->active);

        for (int v = 0; v < numVoices; ++v)
        {
            auto& voice = rig.voice (v);
            // Set by hand because startNote is empty; voice 3 gets 0.2, so the key route differs
            // between voices.
            voice.curvedKey = static_cast<float> (v) / 15.0f;

            for (const auto id : { rig.lfo (1, EngineLfo::rate), rig.lfo (2, EngineLfo::rate), sharedLow, gain, pan })
                voice.probes.push_back (&voice.copyOf (id));

            rig.start (v);
        }
    }

    TEST (RoutingThreadsTest, EightGroupsReadSharedFreeRoutesAsOneGroupDoes)
    {
        RoutingRig single (1);
        RoutingRig eight (8);
        // With fewer groups the comparison would prove nothing about sharing.
        ASSERT_EQ (eight.thumb.getGroupCount(), 8);

        routeFreeLfos (single);
        routeFreeLfos (eight);

        constexpr int frames = 64;

        for (int run = 0; run < 50; ++run)
        {
            // Fresh zeroed buffers, since the voices add to what is there.
            std::vector<float> a (2 * frames), b (2 * frames);
            single.thumb.render (a.data(), frames);
            eight.thumb.render (b.data(), frames);

            for (size_t i = 0; i < a.size(); ++i)
                ASSERT_NEAR (a[i], b[i], 1e-4f) << "run " << run << " sample " << i;

            // Two silent rigs would match as well, so the output must not be zero.
            ASSERT_NE (a[0], 0.0f);
        }
    }
}
