/*
 * Checks how ParameterModel builds the mirror that modulation works on. Registered parameters sit
 * in parameterTable, and a mirrored one has a copy as its only child, which points back to it as
 * parent. Copies of modulation targets carry one Modder per source, each bound to the mirrored
 * parameter set of that source. The tests walk these links both ways, from master to copy and from
 * copy to master.
 */
#include "params/ParameterModel.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace
{
    // Only these two kinds can be modulated, so only their copies get slot objects.
    bool isTarget (const PluginParameter& p)
    {
        return p.kind == ParamKind::modulatable || p.kind == ParamKind::routeMap;
    }
}

TEST (ModMirror, EveryTargetHasOneCopyWithThirteenFreshSlotObjects)
{
    const ParameterModel model;
    // Collects the addresses of the slot objects. One shared by two slots would be counted once
    // and make the total fall short.
    std::set<const Modder*> slotObjects;
    int targets = 0;

    for (const auto* p : model.parameterTable)
    {
        SCOPED_TRACE (p->name);

        for (const auto* slotObject : p->modders)
            EXPECT_EQ (nullptr, slotObject);    // registered parameters carry none of their own

        // All but the 14 master settings are mirrored.
        const bool mirrored = p->id < 39 || (p->id > 46 && p->id < 775);
        // Ids 39 to 46 and those from 775 up have no copy. The check must stop the test on a
        // mismatch, because front() below needs a child to exist.
        ASSERT_EQ (mirrored ? 1u : 0u, p->children.size());

        if (! mirrored)
            continue;

        const auto& copy = *p->children.front();
        EXPECT_EQ (p, copy.parent);
        EXPECT_EQ (p->id, copy.id);
        EXPECT_EQ (p->name, copy.name);

        // The copy of a parameter that is no target still has the slots, but all of them are null.
        for (const auto* slotObject : copy.modders)
        {
            if (! isTarget (*p))
            {
                EXPECT_EQ (nullptr, slotObject);
                continue;
            }

            // A fresh slot object is neither active nor muted, belongs to no route, shown by -1,
            // and has no low map.
            ASSERT_NE (nullptr, slotObject);
            EXPECT_FALSE (slotObject->active);
            EXPECT_FALSE (slotObject->muted);
            EXPECT_EQ (-1, slotObject->routeIndex);
            EXPECT_EQ (nullptr, slotObject->lowMap);
            slotObjects.insert (slotObject);
        }

        targets += isTarget (*p) ? 1 : 0;
    }

    EXPECT_EQ (568, targets);
    // 568 targets times 13 sources is 7384, so each slot has an object of its own.
    EXPECT_EQ (7384u, slotObjects.size());
}

TEST (ModMirror, SlotObjectsAreOfTheirSourcesKindAndBoundToItsMirroredSet)
{
    const ParameterModel model;
    const auto& mirror = *model.modMirror[0];

    // type_info can't be copied, so the case holds a reference. The object it refers to lasts as
    // long as the program.
    struct Case { const std::type_info& kind; const ModSourceParams* sourceSet; };

    // In ModSource slot order.
    const Case cases[] =
    {
        { typeid (UnDetModder), mirror.unDetParamsMirror.get() },
        { typeid (RandModder),  mirror.randParamsMirror.get() },
        { typeid (KeyModder),   mirror.keyParamsMirror.get() },
        { typeid (VelModder),   mirror.velParamsMirror.get() },
        { typeid (LFOModder),   mirror.lfoParamsMirrors[0].get() },
        { typeid (LFOModder),   mirror.lfoParamsMirrors[1].get() },
        { typeid (LFOModder),   mirror.lfoParamsMirrors[2].get() },
        { typeid (ADSRModder),  mirror.adsrParamsMirrors[0].get() },
        { typeid (ADSRModder),  mirror.adsrParamsMirrors[1].get() },
        { typeid (ADSRModder),  mirror.adsrParamsMirrors[2].get() },
        { typeid (ADSRModder),  mirror.adsrParamsMirrors[3].get() },
        { typeid (OscModder),   mirror.oscModParamsMirrors[0].get() },
        { typeid (OscModder),   mirror.oscModParamsMirrors[1].get() },
    };

    // Targets are bound to all 13 sources, their own included: here the Amount of Lfo1's first route.
    for (const int targetId : { 283, 28 })
    {
        const auto& slots = model.parameterTable[(size_t) targetId]->children.front()->modders;

        // The table is indexed by slot, so a new source needs a row here at the same position as
        // its slot.
        for (int slot = 0; slot < numModSources; ++slot)
        {
            // typeid gives the derived class only for an expression of the object itself. On the
            // pointer it would name the pointer's type. The set is compared by address, so being
            // bound to the master's set would fail.
            const auto& slotObject = *slots[(size_t) slot];
            EXPECT_EQ (cases[slot].kind, typeid (slotObject)) << slot;
            EXPECT_EQ (cases[slot].sourceSet, slotObject.sourceSet) << slot;
        }
    }
}

TEST (ModMirror, MirroredSetsHoldCopiesOfTheirMastersMembers)
{
    const ParameterModel model;
    const auto& mirror = *model.modMirror[0];

    // Each pair is a copy and the master it should come from. They cover single members, array
    // entries and the nested osc2 set, with indices other than 0 to catch copies put in the wrong
    // place.
    const std::pair<const PluginParameter*, const PluginParameter*> copies[] =
    {
        { mirror.lfoParamsMirrors[1]->rate.get(),            model.lfoParams[1]->rate.get() },
        { mirror.lfoParamsMirrors[2]->phaseOffsets[11].get(), model.lfoParams[2]->phaseOffsets[11].get() },
        { mirror.adsrParamsMirrors[3]->sync.get(),           model.envelopeParams[3]->sync.get() },
        { mirror.keyParamsMirror->lowMaps[3].get(),          model.keyParams->lowMaps[3].get() },
        { mirror.unDetParamsMirror->assignments[0].get(),    model.unisonDetuneParams->assignments[0].get() },
        { mirror.oscModParamsMirrors[0]->amounts[5].get(),   model.oscSourceParams[0]->amounts[5].get() },
        { mirror.soundParamsMirror->copies[4].get(),         model.soundParams->lpfFc.get() },
        { mirror.soundParamsMirror->osc2->pan.get(),         model.soundParams->osc2->pan.get() },
    };

    for (const auto& [copy, master] : copies)
    {
        ASSERT_NE (nullptr, copy);
        EXPECT_EQ (master, copy->parent) << master->name;
    }

    // A mirrored set may have members without a parameter: here the pointer stays null.
    EXPECT_EQ (nullptr, mirror.velParamsMirror->phaseOffsets[0]);
    EXPECT_EQ ("Osc2", mirror.soundParamsMirror->osc2->groupLabel);
}
