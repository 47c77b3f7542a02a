/*
 * Pins down the parameter set: the tests compare the built ParameterModel, or the descriptions in
 * parameterCatalogue, with ids, names, flags and counts written out by hand. One model is built on
 * first use and shared by the tests, which read it through parameter and idsWhere or through its
 * group structs. An id is the position in both tables, so a parameter added or moved in the middle
 * shifts the later ids and breaks many tests at once. Restart rules and engine tags are checked in
 * the catalogue itself, and one test ties the two tables together field by field.
 */
#include "params/ModValue.h"
#include "params/ParameterModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
    /** The model built once, through the real builders. */
    const ParameterModel& model()
    {
        // Built on the first call and then shared, so tests must leave it unchanged: one of them
        // expects getValue to return the default of each parameter.
        static const ParameterModel built;
        return built;
    }

    const PluginParameter& parameter (int id)
    {
        return *model().parameterTable[(size_t) id];
    }

    // Takes a plain function pointer, so only lambdas without captures fit. Ids come out in
    // ascending order, and the expected lists have to be written that way.
    std::vector<int> idsWhere (bool (*predicate) (const PluginParameter&))
    {
        std::vector<int> ids;

        for (int id = 0; id < numParameters; ++id)
            if (predicate (parameter (id)))
                ids.push_back (id);

        return ids;
    }
}

TEST (ParameterCatalogue, EveryIdHoldsItsParameter)
{
    EXPECT_EQ (numParameters, model().parameterCount);

    for (int id = 0; id < numParameters; ++id)
    {
        // Stops this test before parameter dereferences a null entry.
        ASSERT_NE (nullptr, model().parameterTable[(size_t) id]) << id;
        EXPECT_EQ (id, parameter (id).id);
        EXPECT_EQ (nullptr, parameter (id).parent) << id;
    }
}

TEST (ParameterCatalogue, BuiltParametersMatchTheSharedDescriptions)
{
    const auto& catalogue = parameterCatalogue();
    ASSERT_EQ ((size_t) numParameters, catalogue.size());

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& p = parameter (id);
        const auto& d = catalogue[(size_t) id];
        SCOPED_TRACE (d.name);

        EXPECT_EQ (d.name, p.name);
        EXPECT_EQ (d.kind, p.kind);
        EXPECT_EQ (d.section, p.section);
        EXPECT_EQ (d.displayType, p.displayType);
        EXPECT_EQ (d.defaultValue, p.defaultValue);
        EXPECT_EQ (d.defaultValue, p.getValue());
        EXPECT_EQ (d.units, p.units);
        EXPECT_EQ (d.groupLabel, p.groupLabel);
        EXPECT_EQ (d.itemLabel, p.itemLabel);
        // The description keeps its texts as a pointer and a size, so they are copied into a
        // vector to compare text and not addresses.
        EXPECT_EQ (std::vector<std::string> (d.choices.texts, d.choices.texts + d.choices.size), p.choices);
        EXPECT_EQ (d.notApplicable, p.notApplicable);
        EXPECT_EQ (d.restartsNotes, p.restartsNotes);
        EXPECT_EQ (d.hasDependents, p.hasDependents);
        EXPECT_EQ (d.waveDisplay, p.waveDisplay);
        EXPECT_EQ (d.modderKind, p.modderKind);
        EXPECT_EQ (d.routeIndex, p.routeIndex);
        EXPECT_EQ (d.routeAssignmentId, p.routeAssignmentId);
        EXPECT_EQ (d.sourceInstance, p.sourceInstance);
        EXPECT_EQ (d.sourceSlot, p.sourceSlot);
    }
}

TEST (ParameterCatalogue, KindCounts)
{
    std::map<int, int> counts;

    for (int id = 0; id < numParameters; ++id)
        ++counts[parameter (id).kind];

    // Thirteen sources with 12 routes make 156 assignments. The three LFOs have four more runs of
    // 12 and the other ten sources three, so (12 + 30) x 12 = 504 route maps. With the 57 and 64
    // others that is 781, the number the Target mapping spans. Comparing whole maps also catches a
    // kind that is not listed.
    const std::map<int, int> expected { { ParamKind::assignment, 156 }, { ParamKind::plainSetting, 57 },
                                        { ParamKind::modulatable, 64 }, { ParamKind::routeMap, 504 } };
    EXPECT_EQ (expected, counts);
}

TEST (ParameterCatalogue, SelectorsAloneShowAndMapTargets)
{
    const auto& catalogue = parameterCatalogue();
    int valueUnitsCount = 0;

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& d = catalogue[(size_t) id];
        const bool isSelector = d.kind == ParamKind::assignment;

        // Comparing two bools checks both directions: each assignment has the target display, and
        // nothing else has it.
        EXPECT_EQ (isSelector, d.displayType == DisplayType::target) << d.name;
        EXPECT_EQ (isSelector, d.mappingType == static_cast<int> (ModValue::MappingType::Target)) << d.name;
        EXPECT_NE (static_cast<int> (ModValue::MappingType::DoubleAlt), d.mappingType) << d.name;

        if (d.displayType == DisplayType::valueUnits)
            ++valueUnitsCount;
    }

    // A fixed count is needed because a display type and its mapping type could change together
    // and still agree in the next test.
    EXPECT_EQ (521, valueUnitsCount);
}

TEST (ParameterCatalogue, EachDisplayTypeHasItsMappingType)
{
    using M = ModValue::MappingType;

    // Display type -> mapping type; "SPM DC" is the one bipolar value with its own mapping.
    const std::map<int, M> mappingOf
    {
        { DisplayType::valueUnits, M::Plain },      { DisplayType::semitones, M::Semitones },
        { DisplayType::octave, M::Octave },         { DisplayType::bipolar, M::Bipolar },
        { DisplayType::choice2, M::Switch },        { DisplayType::cents, M::Cents },
        { DisplayType::squared, M::Gain },          { DisplayType::choice3, M::Choice3 },
        { DisplayType::target, M::Target },         { DisplayType::choice4, M::Choice4 },
        { DisplayType::frequency, M::Cutoff },      { DisplayType::choice9, M::Choice9 },
        { DisplayType::lfoRate, M::LfoRate },       { DisplayType::swing, M::Swing },
        { DisplayType::plainValue, M::FilterQ },    { DisplayType::voiceCount, M::VoiceCount },
        { DisplayType::halfSteps12, M::Identity },  { DisplayType::halfSteps24, M::Double },
        { DisplayType::bipolarPlain, M::Pan },      { DisplayType::portaTime, M::PortaTime },
        { DisplayType::choice8, M::LockRatio },     { DisplayType::envTime, M::EnvTime },
        { DisplayType::choice5, M::Choice5 },       { DisplayType::amount, M::Smoothness },
    };

    for (const auto& d : parameterCatalogue())
    {
        // The call to at throws for a display type without an entry, which GoogleTest reports as a
        // failure, so a new display type needs its row above. DoubleAlt has no row, as no
        // parameter uses it.
        const auto expected = d.name.find ("SPM DC") != std::string::npos ? M::SpmDc : mappingOf.at (d.displayType);
        EXPECT_EQ (static_cast<int> (expected), d.mappingType) << d.name;
    }
}

TEST (ParameterCatalogue, NamesAreUnique)
{
    // insert reports false for a name already in the set. findParameterId looks up by name, so of
    // two equal names one could not be found.
    std::set<std::string> names;

    for (int id = 0; id < numParameters; ++id)
        EXPECT_TRUE (names.insert (parameter (id).name).second) << parameter (id).name;
}

TEST (ParameterCatalogue, ChoiceListsAreAsLongAsTheirDisplayTypeSelects)
{
    // The counts follow from what the mappings can select: Choice9 gives 0 to 8 and so needs nine
    // texts. Display types without a row here, voiceCount among them, must have no texts at all.
    const std::map<int, size_t> choiceCounts { { DisplayType::choice2, 2 }, { DisplayType::choice3, 3 },
                                               { DisplayType::choice4, 4 }, { DisplayType::choice5, 5 },
                                               { DisplayType::choice8, 8 }, { DisplayType::choice9, 9 } };

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& p = parameter (id);
        const auto count = choiceCounts.find (p.displayType);
        EXPECT_EQ (count != choiceCounts.end() ? count->second : 0u, p.choices.size()) << p.name;
    }
}

TEST (ParameterCatalogue, SpotIds)
{
    // Many of these ids sit at the edge of a block, where a shift shows: 11 ends Osc1 and 12
    // starts Osc2. Route ids can be worked out: the routes of Lfo3 start at 383, so Target6 Low
    // Map is 383 + 12 + 5 = 400.
    const std::vector<std::pair<int, std::string>> names
    {
        { 0, "Osc1 Wavetype" },             { 11, "Osc1 Pan" },                 { 12, "Osc2 Wavetype" },
        { 23, "Osc2 Pan" },                 { 24, "SPM Center" },               { 38, "Portamento Sync Range" },
        { 39, "Master Gain" },              { 46, "SPM OnOff" },                { 47, "UniDet Target1" },
        { 94, "UniDet Target12 Amount" },   { 95, "Rand Target1" },             { 143, "Key Target1" },
        { 191, "Vel Target1" },             { 239, "Lfo1 Wavetype" },           { 246, "Lfo1 Sync Range" },
        { 247, "Lfo1 Target1" },            { 306, "Lfo1 Target12 Phase Offset" },
        { 400, "Lfo3 Target6 Low Map" },    { 443, "Env1 Delay" },              { 453, "Env1 Repeat" },
        { 454, "Env1 Target1" },            { 501, "Env1 Target12 Amount" },    { 679, "Osc1 Target1" },
        { 774, "Osc2 Target12 Amount" },    { 775, "Down Bend Range" },         { 780, "Filter Smoothness" },
    };

    for (const auto& [id, name] : names)
        EXPECT_EQ (name, parameter (id).name) << id;
}

TEST (ParameterCatalogue, RouteFieldsOfSpotParameters)
{
    // Route index and instance count from 0 while the names count from 1: Lfo2 Target5 has index 4
    // and instance 1. assignmentId is the id of the route's selector, and a selector names itself.
    struct Case { int id; int kind; int section; int routeIndex; int assignmentId; int modderKind; int slot; int instance; };

    // The section does not follow from the source alone: the amount of Lfo2 Target5 is in the lfo
    // section, but its phase offset is in none.
    const Case cases[] =
    {
        { 367, ParamKind::routeMap,   ParamSection::none, 4, 319, ModderKind::lfo,   5, 1 },  // Lfo2 Target5 Phase Offset
        { 355, ParamKind::routeMap,   ParamSection::lfo,  4, 319, ModderKind::lfo,   5, 1 },  // Lfo2 Target5 Amount
        { 319, ParamKind::assignment, ParamSection::lfo,  4, 319, ModderKind::lfo,   5, 1 },  // Lfo2 Target5
        { 400, ParamKind::routeMap,   ParamSection::lfo,  5, 388, ModderKind::lfo,   6, 2 },  // Lfo3 Target6 Low Map
        { 608, ParamKind::routeMap,   ParamSection::none, 0, 572, ModderKind::adsr,  9, 2 },  // Env3 Target1 Amount
        { 94,  ParamKind::routeMap,   ParamSection::none, 11, 58, ModderKind::unDet, 0, 0 },  // UniDet Target12 Amount
        { 740, ParamKind::routeMap,   ParamSection::none, 1, 728, ModderKind::osc,  12, 1 },  // Osc2 Target2 Low Map
    };

    for (const auto& c : cases)
    {
        const auto& p = parameter (c.id);
        SCOPED_TRACE (p.name);
        EXPECT_EQ (c.kind, p.kind);
        EXPECT_EQ (c.section, p.section);
        EXPECT_EQ (c.routeIndex, p.routeIndex);
        EXPECT_EQ (c.assignmentId, p.routeAssignmentId);
        EXPECT_EQ (c.modderKind, p.modderKind);
        EXPECT_EQ (c.slot, p.sourceSlot);
        EXPECT_EQ (c.instance, p.sourceInstance);
    }
}

TEST (ParameterCatalogue, EverySourceLaysOutItsRoutesInRunsOfTwelve)
{
    // One modulation source: the id of its first selector and the number of runs of twelve ids
    // from there. The row index in the table below is the slot, so its rows must match
    // numModSources in number and order. Only the LFOs have a fifth run, the phase offsets.
    struct Source { int firstAssignment; int modderKind; int instance; int runs; };

    // In ModSource slot order.
    const Source sources[] =
    {
        { 47,  ModderKind::unDet, 0, 4 }, { 95,  ModderKind::rand, 0, 4 }, { 143, ModderKind::key, 0, 4 },
        { 191, ModderKind::vel,   0, 4 }, { 247, ModderKind::lfo,  0, 5 }, { 315, ModderKind::lfo, 1, 5 },
        { 383, ModderKind::lfo,   2, 5 }, { 454, ModderKind::adsr, 0, 4 }, { 513, ModderKind::adsr, 1, 4 },
        { 572, ModderKind::adsr,  2, 4 }, { 631, ModderKind::adsr, 3, 4 }, { 679, ModderKind::osc, 0, 4 },
        { 727, ModderKind::osc,   1, 4 },
    };

    // Indexed by run. Run 0 holds the selectors, whose names have no suffix.
    const char* const suffixes[] = { "", " Low Map", " High Map", " Amount", " Phase Offset" };

    for (int slot = 0; slot < numModSources; ++slot)
    {
        const auto& source = sources[slot];

        for (int run = 0; run < source.runs; ++run)
        {
            for (int route = 0; route < routesPerSource; ++route)
            {
                // Ids go through the twelve routes of one run before the next run begins: slot 5,
                // run 3, route 4 is 315 + 36 + 4 = 355, Lfo2 Target5 Amount. Its selector is the
                // same route in run 0, 315 + 4 = 319.
                const auto& p = parameter (source.firstAssignment + routesPerSource * run + route);
                SCOPED_TRACE (p.name);
                EXPECT_EQ (modSourceIdentity (slot).prefix + " Target" + std::to_string (route + 1) + suffixes[run], p.name);
                EXPECT_EQ (run == 0 ? ParamKind::assignment : ParamKind::routeMap, p.kind);
                EXPECT_EQ (route, p.routeIndex);
                EXPECT_EQ (source.firstAssignment + route, p.routeAssignmentId);
                EXPECT_EQ (source.modderKind, p.modderKind);
                EXPECT_EQ (slot, p.sourceSlot);
                EXPECT_EQ (source.instance, p.sourceInstance);
                EXPECT_TRUE (p.groupLabel.empty() && p.itemLabel.empty() && p.choices.empty());
            }
        }
    }
}

TEST (ParameterCatalogue, FirstAssignmentTables)
{
    const auto& m = model();
    // The arrays are indexed by source instance. The extra parentheses keep the commas inside from
    // splitting the macro's arguments.
    EXPECT_EQ ((std::array<int, 1> { 47 }), m.unDetFirstAssignment);
    EXPECT_EQ ((std::array<int, 1> { 95 }), m.randFirstAssignment);
    EXPECT_EQ ((std::array<int, 1> { 143 }), m.keyFirstAssignment);
    EXPECT_EQ ((std::array<int, 1> { 191 }), m.velFirstAssignment);
    // An LFO takes 68 ids, 8 settings and 5 runs of 12, so the starts are 68 apart. An envelope
    // takes 59, 11 settings and 4 runs.
    EXPECT_EQ ((std::array<int, 3> { 247, 315, 383 }), m.lfoFirstAssignment);
    EXPECT_EQ ((std::array<int, 4> { 454, 513, 572, 631 }), m.envFirstAssignment);
    EXPECT_EQ ((std::array<int, 2> { 679, 727 }), m.oscFirstAssignment);
}

TEST (ParameterCatalogue, EachNoteRestartRuleIsCarriedByItsSettings)
{
    const auto& catalogue = parameterCatalogue();

    auto idsWithRule = [&] (int rule)
    {
        std::vector<int> ids;

        for (size_t id = 0; id < catalogue.size(); ++id)
            if (catalogue[id].noteRestart == rule)
                ids.push_back ((int) id);

        return ids;
    };

    // The same setting repeats at the distance of its group: 450, 509, 568 and 627 are one setting
    // in four envelopes, 59 apart, and 240, 308 and 376 one in three LFOs, 68 apart.
    const std::pair<int, std::vector<int>> rules[] =
    {
        { NoteRestart::always,                   { 0, 5, 12, 17, 27, 32, 40, 41, 45, 46, 450, 452, 509, 511, 568, 570, 627, 629, 776 } },
        { NoteRestart::whilePortamentoOn,        { 33 } },
        { NoteRestart::whileLfoFreerunAndRouted, { 240, 308, 376 } },
        { NoteRestart::whileEnvelopeRouted,      { 453, 512, 571, 630 } },
        { NoteRestart::freerunSwitch,            { 244, 312, 380 } },
    };

    for (const auto& [rule, ids] : rules)
    {
        // Compares the whole list, so a setting that gains or loses the rule shows up. The check
        // below does not hold in reverse: 7 and 19 have restartsNotes but stand under no rule.
        EXPECT_EQ (ids, idsWithRule (rule)) << "rule " << rule;

        // Only settings the processor examines for a restart carry a rule.
        for (auto id : ids)
            EXPECT_TRUE (catalogue[(size_t) id].restartsNotes) << catalogue[(size_t) id].name;
    }

    std::vector<int> glideResets;

    for (size_t id = 0; id < catalogue.size(); ++id)
        if (catalogue[id].resetsGlide)
            glideResets.push_back ((int) id);

    EXPECT_EQ ((std::vector<int> { 32, 40 }), glideResets);
}

TEST (ParameterCatalogue, TheEngineTrackedSettingsInTheEnginesOrder)
{
    // The position counts here: engineTrackedIds must list the settings in this order, and each
    // description stores its own position in engineTracked. It is not catalogue order, as the ids
    // fall from 780 to 32.
    const std::array<const char*, EngineTracked::count> names
    {
        "Filter Smoothness", "Velocity Curve", "Keytrack Curve", "Unison Asymmetry", "Max Polyphony",
        "Unison Voices", "Note Mode", "Portamento Origin", "Portamento OnOff"
    };

    const auto ids = engineTrackedIds();

    for (size_t position = 0; position < names.size(); ++position)
    {
        EXPECT_EQ (findParameterId (names[position]), ids[position]) << names[position];
        EXPECT_EQ ((int) position, parameterCatalogue()[(size_t) ids[position]].engineTracked);
    }

    EXPECT_EQ ((std::array<int, EngineTracked::count> { 780, 779, 778, 777, 776, 41, 40, 35, 32 }), ids);
    EXPECT_EQ (776, findParameterId ("Max Polyphony"));
    // The lookup distinguishes upper and lower case and returns -1 for a name it does not know, so
    // a result has to be checked before it is used as an index.
    EXPECT_EQ (-1, findParameterId ("max polyphony"));
}

TEST (ParameterCatalogue, FlaggedIds)
{
    // This list cannot be made by adding 59 for each envelope: Env1 Repeat, 453, is flagged, but
    // Env2 Repeat, 512, is not. Each envelope has its own set.
    const std::vector<int> notApplicable { 444, 446, 451, 453, 502, 503, 510, 561, 564, 569, 571, 620, 621, 623, 630 };
    EXPECT_EQ (notApplicable, idsWhere ([] (const PluginParameter& p) { return p.notApplicable; }));

    const std::vector<int> restarts { 0, 5, 7, 12, 17, 19, 27, 32, 33, 40, 41, 45, 46, 240, 244, 308, 312, 376, 380,
                                      450, 452, 453, 509, 511, 512, 568, 570, 571, 627, 629, 630, 776 };
    EXPECT_EQ (restarts, idsWhere ([] (const PluginParameter& p) { return p.restartsNotes; }));

    const std::vector<int> dependents { 0, 12, 33, 38, 240, 241, 246, 308, 309, 314, 376, 377, 382,
                                        451, 452, 510, 511, 569, 570, 628, 629 };
    EXPECT_EQ (dependents, idsWhere ([] (const PluginParameter& p) { return p.hasDependents; }));

    const std::vector<int> waveDisplayed { 0, 2, 4, 5, 12, 14, 16, 17 };
    EXPECT_EQ (waveDisplayed, idsWhere ([] (const PluginParameter& p) { return p.waveDisplay != 0; }));

    // The field holds a number and not just a flag: Osc1 owns ids 0 to 11 and has 1, Osc2 has 2.
    for (auto id : waveDisplayed)
        EXPECT_EQ (id < 12 ? 1 : 2, parameter (id).waveDisplay);

    // One portamento time, three LFO rates and five settings in each of four envelopes make 1 + 3
    // + 20 = 24 ids.
    const std::vector<int> synced { 37, 242, 310, 378, 443, 445, 446, 447, 449, 502, 504, 505, 506, 508,
                                    561, 563, 564, 565, 567, 620, 622, 623, 624, 626 };
    EXPECT_EQ (synced, idsWhere ([] (const PluginParameter& p) { return p.synced; }));
}

TEST (ParameterCatalogue, EngineTags)
{
    const auto& catalogue = parameterCatalogue();
    // The pointer to member chooses the bool field to test, so one lambda serves the different
    // tags. idsWhere does not fit, as it passes a built parameter and not a description.
    const auto idsTagged = [&] (bool ParameterDescription::* tag)
    {
        std::vector<int> ids;

        for (int id = 0; id < numParameters; ++id)
            if (catalogue[(size_t) id].*tag)
                ids.push_back (id);

        return ids;
    };

    // The engine does not restart for a start type or the SPM lock; the host-side examination does.
    EXPECT_EQ ((std::vector<int> { 0, 5, 12, 17, 32, 33, 40, 41, 45, 46, 240, 244, 308, 312, 376, 380,
                                   450, 452, 453, 509, 511, 512, 568, 570, 571, 627, 629, 630, 776 }),
               idsTagged (&ParameterDescription::engineRestartsNotes));
    EXPECT_EQ ((std::vector<int> { 33, 240, 308, 376, 451, 510, 569, 628 }), idsTagged (&ParameterDescription::isSyncSwitch));
    // The envelopes have no id here, since their sync choice itself picks the table row in the
    // EnvTime mapping.
    EXPECT_EQ ((std::vector<int> { 38, 246, 314, 382 }), idsTagged (&ParameterDescription::isSyncRange));
    EXPECT_EQ ((std::vector<int> { 244, 312, 380 }), idsTagged (&ParameterDescription::isFreerunSwitch));
    EXPECT_EQ ((std::vector<int> { 41 }), idsTagged (&ParameterDescription::isUnisonVoices));

    for (int envelope = 0; envelope < 4; ++envelope)
    {
        const auto delayId = 443 + 59 * envelope;
        // One entry for each of the eleven settings from Delay to Repeat, in id order. The second
        // has -1, which is kept apart from the 0 of the last four.
        const std::vector<int> stages { 10, -1, 11, 12, 13, 14, 15, 0, 0, 0, 0 };

        for (size_t i = 0; i < stages.size(); ++i)
            EXPECT_EQ (stages[i], catalogue[(size_t) delayId + i].envelopeStage) << catalogue[(size_t) delayId + i].name;
    }
}

TEST (ParameterCatalogue, ShortLabels)
{
    // A setting without a short label has both parts empty. The item is the same in both
    // oscillators and the group tells them apart: 9 and 21 are both Gain.
    struct Case { int id; const char* group; const char* item; };

    const Case cases[] =
    {
        { 0,   "", "" },                { 9,   "Osc1", "Gain" },       { 21,  "Osc2", "Gain" },
        { 19,  "", "" },                { 26,  "SPM", "Osc1 Mix" },    { 28,  "LPF", "Fc" },
        { 37,  "Porta", "Time" },       { 36,  "", "" },               { 239, "Lfo1", "Wave" },
        { 310, "Lfo2", "Rate" },        { 240, "", "" },               { 504, "Env2", "Attack" },
        { 509, "", "" },                { 40,  "", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.group, parameter (c.id).groupLabel) << parameter (c.id).name;
        EXPECT_EQ (c.item, parameter (c.id).itemLabel) << parameter (c.id).name;
    }

    EXPECT_EQ ("Osc1", model().soundParams->osc1->groupLabel);
    EXPECT_EQ ("Osc2", model().soundParams->osc2->groupLabel);
}

TEST (ParameterCatalogue, GroupMembersAreTheParametersOfTheirNames)
{
    const auto& m = model();
    // Checks the named fields, which the tests by id do not reach: a field bound to its
    // neighbour's parameter shows here by name. Arrays count from 0, so lfoParams[1] is Lfo2 and
    // amounts[11] is Target12. In masterSettings, index 7 is id 46 but index 8 is id 775, so an id
    // cannot be worked out from the index.
    const std::vector<std::pair<const PluginParameter*, std::string>> members
    {
        { m.soundParams->osc1->wavetype.get(), "Osc1 Wavetype" },   { m.soundParams->osc2->pan.get(), "Osc2 Pan" },
        { m.soundParams->osc1->startType.get(), "Osc1 Start Type" },
        { m.soundParams->portamentoOnOff.get(), "Portamento OnOff" },
        { m.soundParams->portamentoSyncRange.get(), "Portamento Sync Range" },
        { m.lfoParams[1]->rate.get(), "Lfo2 Rate" },                { m.lfoParams[2]->syncRange.get(), "Lfo3 Sync Range" },
        { m.lfoParams[0]->freerun.get(), "Lfo1 Freerun" },          { m.envelopeParams[3]->sync.get(), "Env4 Sync" },
        { m.envelopeParams[1]->repeat.get(), "Env2 Repeat" },            { m.envelopeParams[0]->delay.get(), "Env1 Delay" },
        { m.keyParams->amounts[11].get(), "Key Target12 Amount" },  { m.lfoParams[2]->phaseOffsets[6].get(), "Lfo3 Target7 Phase Offset" },
        { m.oscSourceParams[1]->assignments[0].get(), "Osc2 Target1" }, { m.masterSettings[7].get(), "SPM OnOff" },
        { m.masterSettings[8].get(), "Down Bend Range" },
    };

    for (const auto& [p, name] : members)
        EXPECT_EQ (name, p->name);

    // The key source has no run of phase offsets, yet the array is there with a null entry, so
    // code that reads it has to test for null.
    EXPECT_EQ (nullptr, m.keyParams->phaseOffsets[0]);
}

TEST (ParameterCatalogue, RouteUnitsFollowTheSource)
{
    // The ids are the first routes of consecutive runs, 12 apart: 47, 59, 71 and 83 for UniDet,
    // then 466, 478 and 490 for Env1. 295 is 247 + 48, the fifth run of Lfo1. The two sources word
    // the same roles differently, Modder and Amnt against Modulator and Amount, so one text cannot
    // serve both.
    const std::vector<std::pair<int, std::string>> units
    {
        { 47, "Assignment" },                        { 59, "Value When Modder At 0" },
        { 71, "Value When Modder At 1" },            { 83, "Amnt To Override Input Value" },
        { 466, "Value When Modulator At 0" },        { 478, "Value When Modulator At 1" },
        { 490, "Amount To Override Input Value" },   { 295, "Period Fraction" },
    };

    for (const auto& [id, text] : units)
        EXPECT_EQ (text, parameter (id).units) << parameter (id).name;
}
