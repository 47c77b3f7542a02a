/*
 * Checks how parameter values are wired to the voices, without playing a note. A value that can be
 * modulated has one child per voice, and that child's slots hold the route objects; the voice's
 * own lookup must lead to the same child. Other values have empty slots or no copy in the voice.
 */
#include "VoiceTestRig.h"

#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <set>

using namespace voice_test;

TEST (VoiceStructure, EveryRoutedValueHasOneCopyPerVoiceWithARoutePerSlot)
{
    SynthRig rig;
    const auto& engine = rig.engine.getVoiceEngine();
    int routeCarriers = 0;
    std::set<const TModder*> routes;   // every copy's slot has a route object of its own
    size_t slotsFilled = 0;

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& value = *engine.values[(size_t) id];
        const bool target = value.kind == ParamKind::modulatable || value.kind == ParamKind::routeMap;

        if (! target)
            continue;

        ++routeCarriers;

        // The routing finds voice v's copy as child v.
        ASSERT_EQ ((size_t) numVoices, value.children.size()) << id;

        for (int v = 0; v < numVoices; ++v)
        {
            const auto* copy = value.children[(size_t) v];
            EXPECT_EQ (&value, copy->link) << id;

            // A voice need not hold a copy of each value; where it has none, only the engine's
            // side is checked.
            if (const auto* own = rig.voice (v).getValues().copyOf (id))
            {
                EXPECT_EQ (own, copy) << id << " " << v;
            }

            for (const auto* route : copy->routeSlots)
            {
                ASSERT_NE (nullptr, route) << id;
                EXPECT_FALSE (route->active);
                // The set drops repeated pointers, so a route shared by two slots would leave it
                // smaller than slotsFilled at the end.
                routes.insert (route);
                ++slotsFilled;
            }
        }
    }

    // A fixed count of the two target kinds, so adding or removing such a parameter means updating
    // it.
    EXPECT_EQ (568, routeCarriers);
    EXPECT_EQ (slotsFilled, routes.size());
}

TEST (VoiceStructure, PlainSettingsAndMasterValuesAreReadEngineWide)
{
    SynthRig rig;
    const auto& values = rig.voice (0).getValues();

    for (const auto* name : { "Osc1 Wavetype", "Osc2 Polarity", "Osc1 Start Type", "Portamento Sync" })
    {
        const auto* copy = values.copyOf (parameterId (name));
        ASSERT_NE (nullptr, copy) << name;

        for (const auto* route : copy->routeSlots)
            EXPECT_EQ (nullptr, route) << name;
    }

    // Here the lookup itself yields null, unlike the settings above, which have a copy whose slots
    // are empty.
    for (const auto* name : { "SPM Osc2 Lock", "Master Gain", "LPF OnOff", "Lfo1 Sync", "Env2 Shape" })
        EXPECT_EQ (nullptr, values.copyOf (parameterId (name))) << name;
}
