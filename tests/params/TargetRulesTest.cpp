/*
 * Tests the rules that decide which modulation routes a model accepts, and the flags that tell
 * which parameters are modulated. Routing prepares a model by writing settings and then assigning
 * routes straight into slot objects, without asking the model for permission, so forbidden
 * combinations can be built too. The tests then query the model's checks or read its flags. A
 * route is recorded in two places, the selector's value and an active slot object on the target's
 * copy, and both have to change together.
 */
#include "params/ParameterModel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
    using Route = std::pair<const char*, const char*>;      // selector, target
    using Setting = std::pair<const char*, double>;

    /** A model with helpers that route the way the processor does. */
    class Routing
    {
    public:
        int id (const std::string& name) const
        {
            for (const auto* p : model.parameterTable)
                if (p->name == name)
                    return p->id;

            ADD_FAILURE() << "no parameter " << name;
            return -1;
        }

        PluginParameter& parameter (const std::string& name) const
        {
            // The id of a parameter is also its index in the table.
            return *model.parameterTable[(size_t) id (name)];
        }

        // Slot objects sit on the target's first copy, one per source, so two selectors of the
        // same source share one slot on a given target.
        Modder& slotObject (int targetId, int slot) const
        {
            return *model.parameterTable[(size_t) targetId]->children.front()->modders[(size_t) slot];
        }

        /** What the processor does on an accepted assignment: the selector's value, then
            the source's slot object on the target's copy, linked to the route's mirrored maps. */
        void assign (const std::string& selectorName, const std::string& targetName)
        {
            auto& selector = parameter (selectorName);
            const auto targetId = id (targetName);
            selector.setValue (targetIndexToValue (targetId));

            auto& route = slotObject (targetId, selector.sourceSlot);
            // The slot object serves whichever route of its source leads here, so it has to point
            // at the maps of this very route. get() hands out plain pointers; the source set stays
            // the owner.
            const auto r = (size_t) selector.routeIndex;
            route.active = true;
            route.routeIndex = selector.routeIndex;
            route.lowMap = route.sourceSet->lowMaps[r].get();
            route.highMap = route.sourceSet->highMaps[r].get();
            route.amount = route.sourceSet->amounts[r].get();

            // For a slot object of another type the cast gives null, and there is no phase offset
            // to link.
            if (auto* lfoRoute = dynamic_cast<LFOModder*> (&route))
                lfoRoute->phaseOffset = route.sourceSet->phaseOffsets[r].get();
        }

        void unassign (const std::string& selectorName)
        {
            auto& selector = parameter (selectorName);
            // The target is read from the selector, so the slot has to be cleared before the value
            // goes to 0; afterwards the selector would no longer name it.
            slotObject (selector.getTargetIndex(), selector.sourceSlot).active = false;
            selector.setValue (0.0);
        }

        void apply (const std::vector<Setting>& settings, const std::vector<Route>& routes)
        {
            for (const auto& [name, value] : settings)
                parameter (name).setValue (value);

            for (const auto& [selector, target] : routes)
                assign (selector, target);
        }

        ParameterModel model;
    };

    class TargetRules : public ::testing::Test, protected Routing {};
}

TEST_F (TargetRules, IsTargetAllowed)
{
    struct Case
    {
        const char* description;
        std::vector<Setting> settings;
        std::vector<Route> routes;
        bool programSwitch;
        const char* selector;
        const char* target;         // nullptr: no target
        bool allowed;
    };

    // The refusals fall into four groups. The target has to be modulatable, and a route's map
    // counts as such only while that route has a target. A source may reach a target through one
    // selector only. The Rate of a free-running LFO, and what feeds into it, takes only
    // free-running LFOs as sources. A target holds six sources at most. A program switch lifts the
    // second and third rule, but not the limit of six.
    const Case cases[] =
    {
        { "no target",                       {}, {}, false, "Key Target1", nullptr,              true },
        { "a modulatable value",             {}, {}, false, "Key Target1", "LPF Fc",             true },
        { "a plain setting",                 {}, {}, false, "Key Target1", "Note Mode",          false },
        { "a selector",                      {}, {}, false, "Key Target1", "Vel Target1",        false },
        { "a map of a route without target", {}, {}, false, "Key Target1", "Vel Target1 Low Map", false },
        { "a map of a routed route",         {}, { { "Vel Target1", "Osc1 Gain" } }, false, "Key Target1", "Vel Target1 Low Map", true },
        { "a sibling already there",         {}, { { "Key Target2", "LPF Fc" } }, false, "Key Target1", "LPF Fc", false },
        { "a sibling during a switch",       {}, { { "Key Target2", "LPF Fc" } }, true,  "Key Target1", "LPF Fc", true },
        { "its own target again",            {}, { { "Key Target2", "LPF Fc" } }, false, "Key Target2", "LPF Fc", true },
        { "another source there",            {}, { { "Vel Target2", "LPF Fc" } }, false, "Key Target1", "LPF Fc", true },
        { "a free LFO's Rate from velocity", { { "Lfo1 Freerun", 1.0 } }, {}, false, "Vel Target1", "Lfo1 Rate", false },
        { "the same during a switch",        { { "Lfo1 Freerun", 1.0 } }, {}, true,  "Vel Target1", "Lfo1 Rate", true },
        { "a free LFO's Rate from a free LFO", { { "Lfo1 Freerun", 1.0 }, { "Lfo2 Freerun", 1.0 } }, {}, false, "Lfo2 Target1", "Lfo1 Rate", true },
        { "the same from a tied LFO",        { { "Lfo1 Freerun", 1.0 } }, {}, false, "Lfo2 Target1", "Lfo1 Rate", false },
        { "a tied LFO's Rate from velocity", {}, {}, false, "Vel Target1", "Lfo1 Rate", true },
        { "a free-feeding LFO's Swing",      { { "Lfo1 Freerun", 1.0 }, { "Lfo2 Freerun", 1.0 } },
                                             { { "Lfo2 Target1", "Lfo1 Rate" } }, false, "Key Target1", "Lfo2 Swing", false },
        { "a map of a route into free Rate", { { "Lfo1 Freerun", 1.0 }, { "Lfo2 Freerun", 1.0 } },
                                             { { "Lfo2 Target1", "Lfo1 Rate" } }, false, "Key Target1", "Lfo2 Target1 Amount", false },
        { "six sources on one target",       {}, { { "UniDet Target1", "LPF Fc" }, { "Rand Target1", "LPF Fc" }, { "Key Target1", "LPF Fc" },
                                                   { "Vel Target1", "LPF Fc" }, { "Env1 Target1", "LPF Fc" }, { "Env2 Target1", "LPF Fc" } },
                                             false, "Env3 Target1", "LPF Fc", false },
        { "five sources on one target",      {}, { { "UniDet Target1", "LPF Fc" }, { "Rand Target1", "LPF Fc" }, { "Key Target1", "LPF Fc" },
                                                   { "Vel Target1", "LPF Fc" }, { "Env1 Target1", "LPF Fc" } },
                                             false, "Env3 Target1", "LPF Fc", true },
        { "six sources during a switch",     {}, { { "UniDet Target1", "LPF Fc" }, { "Rand Target1", "LPF Fc" }, { "Key Target1", "LPF Fc" },
                                                   { "Vel Target1", "LPF Fc" }, { "Env1 Target1", "LPF Fc" }, { "Env2 Target1", "LPF Fc" } },
                                             true, "Env3 Target1", "LPF Fc", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // A new model for each case, so that no route or setting carries over to the next.
        Routing routing;
        routing.apply (c.settings, c.routes);
        routing.model.programSwitchActive = c.programSwitch;

        const auto targetId = c.target != nullptr ? routing.id (c.target) : noTargetIndex;
        EXPECT_EQ (c.allowed, routing.model.isTargetAllowed (routing.id (c.selector), targetId));
    }
}

TEST_F (TargetRules, SeventhSourceIsRefusedUntilOneIsRemoved)
{
    // Six different sources fill the target; the number at the end of a selector's name makes no
    // difference to the count.
    for (const auto* selector : { "UniDet Target1", "Rand Target3", "Key Target1", "Vel Target12", "Lfo1 Target1", "Env1 Target1" })
        assign (selector, "Osc2 Cents");

    EXPECT_FALSE (model.isTargetAllowed (id ("Osc1 Target1"), id ("Osc2 Cents")));

    unassign ("Key Target1");
    EXPECT_TRUE (model.isTargetAllowed (id ("Osc1 Target1"), id ("Osc2 Cents")));
}

TEST_F (TargetRules, MutingNeverFreesARouteOnATarget)
{
    for (const auto* selector : { "UniDet Target1", "Rand Target1", "Key Target1", "Vel Target1", "Env1 Target1", "Env2 Target1" })
        assign (selector, "HPF Q");

    // Muting leaves active set, so the slot still counts towards the six and Env3 is refused.
    slotObject (id ("HPF Q"), ModSource::key).muted = true;
    EXPECT_FALSE (model.isTargetAllowed (id ("Env3 Target1"), id ("HPF Q")));
}

TEST_F (TargetRules, CheckFreerunModulation)
{
    struct Case
    {
        const char* description;
        std::vector<Setting> settings;
        std::vector<Route> routes;
        // Counted from 0, so 1 is Lfo2; with -1 the stored Freerun settings are used for all LFOs.
        int lfoIndex;
        // Takes the place of that LFO's stored Freerun, so a change can be tried before it is
        // made.
        bool assumedFreerun;
        bool passes;
    };

    // The rule reaches back through chains. With Lfo1 free and fed by a free Lfo2, velocity on
    // Lfo2's Swing affects Lfo1's Rate through Lfo2, so the check fails. A map of a route along
    // the chain counts too: Key on the High Map of the Lfo3 route into Lfo2's Swing fails although
    // it is two steps from the Rate. Velocity on that Swing passes when Lfo2 feeds no free Rate.
    // An LFO on its own Rate passes, because the assumed setting also applies to it as a source.
    const Case cases[] =
    {
        { "nothing routed",                      {}, {}, 0, true, true },
        { "velocity on a Rate turned free",      {}, { { "Vel Target1", "Lfo1 Rate" } }, 0, true, false },
        { "velocity on a Rate turned tied",      { { "Lfo1 Freerun", 1.0 } }, { { "Vel Target1", "Lfo1 Rate" } }, 0, false, true },
        { "velocity on a free Rate",             { { "Lfo1 Freerun", 1.0 } }, { { "Vel Target1", "Lfo1 Rate" } }, -1, false, false },
        { "velocity on a tied Rate",             {}, { { "Vel Target1", "Lfo1 Rate" } }, -1, false, true },
        { "an LFO on its own free Rate",         {}, { { "Lfo1 Target1", "Lfo1 Rate" } }, 0, true, true },
        { "a tied LFO on a free Rate",           {}, { { "Lfo2 Target1", "Lfo1 Rate" } }, 0, true, false },
        { "a free LFO on a free Rate",           { { "Lfo2 Freerun", 1.0 } }, { { "Lfo2 Target1", "Lfo1 Rate" } }, 0, true, true },
        { "turning the feeding LFO tied",        { { "Lfo1 Freerun", 1.0 }, { "Lfo2 Freerun", 1.0 } },
                                                 { { "Lfo2 Target1", "Lfo1 Rate" } }, 1, false, false },
        { "velocity on the feeder's Swing",      { { "Lfo2 Freerun", 1.0 } },
                                                 { { "Lfo2 Target1", "Lfo1 Rate" }, { "Vel Target1", "Lfo2 Swing" } }, 0, true, false },
        { "a tied LFO on the feeder's Wavetype", { { "Lfo2 Freerun", 1.0 } },
                                                 { { "Lfo2 Target1", "Lfo1 Rate" }, { "Lfo3 Target1", "Lfo2 Wavetype" } }, 0, true, false },
        { "a free LFO on the feeder's Wavetype", { { "Lfo2 Freerun", 1.0 }, { "Lfo3 Freerun", 1.0 } },
                                                 { { "Lfo2 Target1", "Lfo1 Rate" }, { "Lfo3 Target1", "Lfo2 Wavetype" } }, 0, true, true },
        { "key on a map of the feeding route",   { { "Lfo2 Freerun", 1.0 } },
                                                 { { "Lfo2 Target1", "Lfo1 Rate" }, { "Key Target1", "Lfo2 Target1 Phase Offset" } }, 0, true, false },
        { "key on a map of a Swing route",       { { "Lfo2 Freerun", 1.0 }, { "Lfo3 Freerun", 1.0 } },
                                                 { { "Lfo2 Target1", "Lfo1 Rate" }, { "Lfo3 Target1", "Lfo2 Swing" },
                                                   { "Key Target1", "Lfo3 Target1 High Map" } }, 0, true, false },
        { "velocity on a tied LFO's Swing",      {}, { { "Vel Target1", "Lfo2 Swing" } }, 0, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        Routing routing;
        routing.apply (c.settings, c.routes);
        EXPECT_EQ (c.passes, routing.model.checkFreerunModulation (c.lfoIndex, c.assumedFreerun, -1, -1));
    }
}

TEST_F (TargetRules, MetaParameters)
{
    // In plugin terms a meta parameter is one whose change affects others, as Env4 Sync turns the
    // Env4 times from seconds into beats. The name's ending does not decide it: Env1 Hold is one,
    // Env2 Hold is not.
    const std::pair<const char*, bool> cases[] =
    {
        { "Key Target1", true },      { "Lfo1 Freerun", true },     { "Lfo2 Sync", true },
        { "Lfo3 Sync Range", true },  { "Portamento Sync", true },  { "Env4 Sync", true },
        { "Env1 Hold", true },        { "Env2 Hold", false },       { "Env3 Initial", false },
        { "Osc1 Gain", false },       { "Note Mode", false },       { "Key Target1 Amount", false },
    };

    for (const auto& [name, meta] : cases)
        EXPECT_EQ (meta, model.isMetaParameter (id (name))) << name;

    // Valid ids run from 0 to numParameters - 1; the ids next to that range have to give false or
    // an empty text.
    EXPECT_FALSE (model.isMetaParameter (-1));
    EXPECT_FALSE (model.isMetaParameter (numParameters));
    EXPECT_EQ ("", model.getParameterText (numParameters));
}

TEST_F (TargetRules, ModulationFlagsFollowTheActiveSlotObjects)
{
    const auto cutoff = id ("LPF Fc");
    assign ("Key Target4", "LPF Fc");
    // The flags are stored, not worked out when read, so this call has to follow a change to the
    // slot objects before they are looked at.
    model.updateModulationFlags();

    for (const auto* p : model.parameterTable)
    {
        SCOPED_TRACE (p->name);
        EXPECT_EQ (p->id == cutoff, p->anyCopyActive);

        // Routes are recorded on the copies, so the slots of the table's own parameters stay
        // inactive even for the target.
        for (const auto active : p->slotActive)
            EXPECT_FALSE (active);

        for (const auto* copy : p->children)
        {
            EXPECT_EQ (p->id == cutoff, copy->anySlotActive);

            // The slot follows the source and not the selector's number, so Key Target4 shows up
            // at ModSource::key.
            for (int slot = 0; slot < numModSources; ++slot)
                EXPECT_EQ (p->id == cutoff && slot == ModSource::key, copy->slotActive[(size_t) slot]);
        }
    }

    unassign ("Key Target4");
    // The update has to take flags back as well as set them, or a removed route would go on
    // counting as modulation.
    model.updateModulationFlags();
    EXPECT_FALSE (model.parameterTable[(size_t) cutoff]->anyCopyActive);
    EXPECT_FALSE (model.parameterTable[(size_t) cutoff]->children.front()->anySlotActive);
}
