#include "VoiceTestRig.h"

#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    using voice_test::SynthRig;

    constexpr int lfo1 = ModSource::lfo1;
    constexpr int lfo2 = ModSource::lfo1 + 1;

    /** Routes free-running LFOs so that voices' chains hold routes that run once for all
        voices (on Lfo2's Rate and Swing and on a map of one of Lfo2's routes) next to
        their own LFO routes, then plays eight notes. */
    std::vector<float> playWithFreeRoutes (int processorCount)
    {
        SynthRig rig (44100.0, processorCount);

        // The routing is the engine core's; the processor reaches it through these calls.
        auto& engine = const_cast<VoiceEngine&> (rig.engine.getVoiceEngine());
        const auto id = [&engine] (int lfo, EngineLfo::Setting s) { return (*engine.lfos[(size_t) lfo])[s].id; };
        const auto assignment = [&engine] (int lfo, int route) { return engine.lfos[(size_t) lfo]->assignments[(size_t) route]->id; };
        const auto select = [&engine] (int assignmentId, int target)
        {
            engine.setTargetAssignment (assignmentId, static_cast<float> (target + 1) / 781.0f);
        };

        for (int n = 0; n < 2; ++n)
        {
            engine.setParameterValue (id (n, EngineLfo::freerun), 1.0f, true, false);
            engine.setParameterValue (id (n, EngineLfo::wavetype), 0.125f * static_cast<float> (n + 1), true, false);
        }

        select (assignment (0, 0), id (1, EngineLfo::rate));
        select (assignment (1, 1), id (0, EngineLfo::rate));
        select (assignment (0, 1), id (1, EngineLfo::swing));
        select (assignment (0, 2), assignment (1, 1) + routesPerSource);   // Lfo2 route 1's Low Map
        select (assignment (1, 0), voice_test::parameterId ("Osc1 Symmetry"));

        EXPECT_TRUE (engine.values[(size_t) id (1, EngineLfo::swing)]->routeSlots[(size_t) lfo1]->active);
        EXPECT_TRUE (engine.values[(size_t) id (0, EngineLfo::rate)]->routeSlots[(size_t) lfo2]->active);

        for (int note = 0; note < 8; ++note)
            rig.engine.noteOn (1, 40 + 3 * note, 0.5f + 0.05f * static_cast<float> (note));

        return rig.render (6000);
    }

    TEST (RoutingVoiceRenderTest, EightGroupsWithSharedFreeRoutesSoundAsOneGroup)
    {
        const auto single = playWithFreeRoutes (1);
        const auto eight = playWithFreeRoutes (8);

        ASSERT_EQ (single.size(), eight.size());
        float loudest = 0.0f;

        for (size_t i = 0; i < single.size(); ++i)
        {
            ASSERT_NEAR (single[i], eight[i], 1.0e-5f) << "sample " << i / 2;
            loudest = std::max (loudest, std::abs (single[i]));
        }

        EXPECT_GT (loudest, 0.01f);
    }
}
