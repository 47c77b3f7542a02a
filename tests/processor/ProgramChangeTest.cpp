/*
 * Checks what happens to the live state of a processor when its program is switched, renamed,
 * reverted or initialised, and when its drawer rows are swapped. Most of the larger tests first
 * call editCurrentProgram, which touches values, routes, mutes, orders and controllers together,
 * and then look at what survived. The switching test compares two full snapshots from capture; the
 * others check single fields and the notices posted. Each test starts on program 0 with its
 * default name "init1", which several expectations rely on.
 */
#include "ProcessorFixture.h"

class ProgramChange : public ProcessorFixture
{
public:
    int lpfCutoff() const   { return idOf ("LPF Fc"); }
    int hpfCutoff() const   { return idOf ("HPF Fc"); }
    int masterGain() const  { return idOf ("Master Gain"); }

    /** What the current program has put into the parameters, the routing and the map. */
    struct LiveState
    {
        // The inner double and the float the host reads are both kept, since either could be
        // restored wrongly while the other looks right.
        std::vector<double> values;
        std::vector<float> storedValues;
        std::vector<int> drawerIds;
        std::vector<float> drawerValues;
        std::vector<ModderMute> mutes;
        std::vector<std::vector<int>> orders;
        std::vector<std::bitset<ProcessorLimits::parameterBitCount>> controllers;
        // Both lists are flat, parameter by parameter: slot 2 of parameter 3 is at 3 *
        // numModSources + 2.
        std::vector<bool> activeSlots, mutedSlots;
    };

    // Everything is copied by value, so a snapshot stays as it was when the program changes
    // afterwards.
    LiveState capture() const
    {
        LiveState state;

        for (int id = 0; id < numParameters; ++id)
        {
            state.values.push_back (parameter (id).getValue());
            state.storedValues.push_back (processor->getParameter (id));
            state.orders.push_back (currentStored().modderOrders.of (id));

            for (int slot = 0; slot < numModSources; ++slot)
            {
                state.activeSlots.push_back (slotActive (id, slot));
                state.mutedSlots.push_back (slotMuted (id, slot));
            }
        }

        state.drawerIds = routes().drawerIds();
        state.drawerValues = routes().drawerValues();
        state.mutes = routes().mutes();
        for (int controller = 0; controller < ZphsynthAAudioProcessor::numControllers; ++controller)
            state.controllers.push_back (controllerMap().row (controller));
        return state;
    }

    /** Values, routes onto values and maps, a mute, a reordering and two controllers. */
    void editCurrentProgram()
    {
        const int vel = selectorOf (ModSource::vel), key = selectorOf (ModSource::key);

        processor->setParameter (lpfCutoff(), 0.3f);
        processor->setParameter (masterGain(), 0.8f);
        processor->setParameter (idOf ("Note Mode"), 0.5f);
        assign (vel, lpfCutoff());
        assign (key, lpfCutoff());
        // The target is the amount map of the vel route rather than a plain value, so a route onto
        // another route has to survive a switch as well.
        assign (selectorOf (ModSource::rand), mapOf (vel, RoutePart::amount));
        assign (selectorOf (ModSource::env1), hpfCutoff());
        processor->setParameter (mapOf (vel, RoutePart::amount), 0.7f);
        processor->setParameter (mapOf (vel, RoutePart::lowMap), 0.2f);
        processor->setModderMute (lpfCutoff(), ModSource::key, true);
        // Key comes before vel, the reverse of the order in which they were assigned above, so a
        // lost reordering would show. The value -1 fills the unused places.
        processor->setModderOrder (lpfCutoff(), { ModSource::key, ModSource::vel, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, 1, 0);
        processor->assignParameterToController (7, lpfCutoff());
        processor->assignParameterToController (9, masterGain());
    }

    bool anySlotActive() const
    {
        for (int id = 0; id < numParameters; ++id)
            for (int slot = 0; slot < numModSources; ++slot)
                if (slotActive (id, slot))
                    return true;

        return false;
    }
};

TEST_F (ProgramChange, SwitchingAwayAndBackAppliesTheProgramAgainExactly)
{
    editCurrentProgram();
    const auto before = capture();

    // The edits made in program 1 use the same master gain and controller 7 as those in program 0,
    // and add a route that program 0 lacks, so anything left behind shows up in the second
    // snapshot.
    processor->setCurrentProgram (1);
    assign (selectorOf (ModSource::lfo1), idOf ("LPF Q"));
    processor->setParameter (masterGain(), 0.2f);
    processor->assignParameterToController (7, idOf ("LPF Q"));

    processor->setCurrentProgram (0);
    const auto after = capture();

    // The comparison is exact, without tolerance: applying the program again must give identical
    // numbers.
    EXPECT_EQ (before.values, after.values);
    EXPECT_EQ (before.storedValues, after.storedValues);
    EXPECT_EQ (before.drawerIds, after.drawerIds);
    EXPECT_EQ (before.drawerValues, after.drawerValues);
    EXPECT_EQ (before.mutes, after.mutes);
    EXPECT_EQ (before.orders, after.orders);
    EXPECT_EQ (before.controllers, after.controllers);
    EXPECT_EQ (before.activeSlots, after.activeSlots);
    EXPECT_EQ (before.mutedSlots, after.mutedSlots);
}

TEST_F (ProgramChange, HostProgramNumbersCountThroughTheBanks)
{
    struct Case { int number, bank, program; };

    // With 75 programs to a bank, the number is bank * 75 + program: 150 is 2 * 75 + 0, and 224 is
    // 2 * 75 + 74. Numbers 74 and 75 lie on either side of a bank boundary.
    for (const auto& c : { Case { 150, 2, 0 }, Case { 74, 0, 74 }, Case { 75, 1, 0 }, Case { 224, 2, 74 } })
    {
        SCOPED_TRACE (c.number);
        processor->setCurrentProgram (c.number);
        EXPECT_EQ (c.bank, storage().getCurrentBank());
        EXPECT_EQ (c.program, storage().getCurrentProgram());
        EXPECT_EQ (c.number, processor->getCurrentProgram());
    }
}

TEST_F (ProgramChange, RenamingFollowsTheNameBit)
{
    struct Step { juce::String name; juce::String expected; bool differs; size_t notices; };

    // The steps build on one another. An empty name is refused, so "Lead" stays, still differs and
    // posts nothing. The long name is cut to 24 characters. Going back to "init1" clears the bit,
    // because it matches the default again, but still posts a notice as the name did change.
    const Step steps[] =
    {
        { "Lead", "Lead", true, 1 },
        { "", "Lead", true, 0 },
        { "A name far longer than twenty-four", "A name far longer than t", true, 1 },
        { "init1", "init1", false, 1 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        forgetNoticesAndReports();
        processor->changeProgramName (0, step.name);

        EXPECT_EQ (step.expected, processor->getProgramName (0));
        EXPECT_EQ (step.differs, (bool) currentStored().differsBits[nameDiffersBit]);
        // The name is the only thing edited here, so the flag for the whole program must follow
        // the name bit.
        EXPECT_EQ (step.differs, currentStored().programDiffers);
        EXPECT_EQ (step.notices, noticesOfKind (ChangeNotice::programName).size());
    }
}

TEST_F (ProgramChange, RevertKeepsTheControllerMapAndForgetsTheEdits)
{
    const int vel = selectorOf (ModSource::vel);
    editCurrentProgram();
    processor->changeProgramName (0, "Edited");
    processor->assignParameterToController (8, mapOf (vel, RoutePart::amount));
    currentStored().drawerScroll = 4;
    // Clears the notices of the preparation, so those counted below come from the revert.
    forgetNoticesAndReports();

    processor->revertProgram();

    auto& stored = currentStored();
    EXPECT_TRUE (stored.differsBits.none());
    EXPECT_FALSE (stored.programDiffers);
    EXPECT_EQ (juce::String ("init1"), processor->getProgramName (0));
    // The program reverts to the default one loaded by the fixture, so the cutoff returns to the
    // parameter's default.
    EXPECT_EQ ((float) parameter (lpfCutoff()).defaultValue, processor->getParameter (lpfCutoff()));
    EXPECT_LT (targetOf (vel), 0);
    EXPECT_TRUE (routes().drawerIds().empty());
    EXPECT_TRUE (routes().mutes().empty());
    EXPECT_FALSE (anySlotActive());

    EXPECT_EQ (7, processor->getControllerForParameter (0, 0, lpfCutoff()));
    EXPECT_EQ (9, processor->getControllerForParameter (0, 0, masterGain()));
    // Controller 8 was put on a map of the vel route, which the revert removed. Unlike the
    // assignments to plain parameters above, this one must be gone.
    EXPECT_EQ (-1, processor->getControllerForParameter (0, 0, mapOf (vel, RoutePart::amount)));

    EXPECT_EQ (0, stored.drawerScroll);
    ASSERT_EQ (1u, noticesOfKind (ChangeNotice::drawerScroll).size());
    EXPECT_EQ (0.0f, noticesOfKind (ChangeNotice::drawerScroll)[0].value);
    // The name went from "Edited" back to "init1", yet no name notice is expected from a revert.
    EXPECT_TRUE (noticesOfKind (ChangeNotice::programName).empty());
}

TEST_F (ProgramChange, InitKeepsNameAndMapAndRemovesEveryRoute)
{
    editCurrentProgram();
    processor->changeProgramName (0, "Keep Me");
    currentStored().drawerScroll = 3;

    processor->initProgram();

    EXPECT_EQ (juce::String ("Keep Me"), processor->getProgramName (0));
    EXPECT_EQ (7, processor->getControllerForParameter (0, 0, lpfCutoff()));
    EXPECT_EQ (9, processor->getControllerForParameter (0, 0, masterGain()));
    // Unlike a revert, which sets the scroll position back to 0, initialising leaves it alone.
    EXPECT_EQ (3, currentStored().drawerScroll);

    for (int id = 0; id < numParameters; ++id)
    {
        SCOPED_TRACE (parameter (id).name);

        // A route selector is checked by its target, where negative means none; other parameters
        // must hold their default exactly.
        if (parameter (id).kind == ParamKind::assignment)
            EXPECT_LT (targetOf (id), 0);
        else
            EXPECT_EQ (parameter (id).defaultValue, parameter (id).getValue());

        EXPECT_EQ ((float) parameter (id).defaultValue, processor->getParameter (id));
        EXPECT_TRUE (currentStored().modderOrders.of (id).empty());
    }

    EXPECT_TRUE (routes().drawerIds().empty());
    EXPECT_TRUE (routes().mutes().empty());
    EXPECT_FALSE (anySlotActive());
}

TEST_F (ProgramChange, SwappingDrawerRows)
{
    assign (selectorOf (ModSource::vel), lpfCutoff());
    assign (selectorOf (ModSource::key), hpfCutoff());
    // Makes the two routes part of the state that a revert returns to. Without this the
    // assignments themselves would count as edits, and programDiffers could not clear at the end.
    ProcessorTestAccess::setBankRevertBaseline (*processor, 0);
    const auto rows = routes().drawerIds();
    forgetNoticesAndReports();

    struct Positions { int a, b; };

    // There are two rows, so 0 and 1 are the valid positions. Each pair has one position outside
    // them, the closest being -1 and 2, and must change nothing and post nothing.
    for (const auto& p : { Positions { -1, 0 }, Positions { 0, -2 }, Positions { 0, 2 }, Positions { 5, 1 } })
        processor->swapDrawerElements (p.a, p.b);

    EXPECT_EQ (rows, routes().drawerIds());
    EXPECT_TRUE (notices().empty());

    processor->swapDrawerElements (0, 1);
    EXPECT_EQ ((std::vector<int> { rows[1], rows[0] }), routes().drawerIds());
    EXPECT_TRUE (currentStored().differsBits[drawerDiffersBit]);
    ASSERT_EQ (1u, noticesOfKind (ChangeNotice::drawerRowsSwapped).size());
    // Read from the whole queue, so the swap notice must also be the first one posted.
    EXPECT_EQ (-1, notices()[0].index);
    EXPECT_EQ (1, notices()[0].extra);

    processor->swapDrawerElements (0, 1);
    EXPECT_EQ (rows, routes().drawerIds());
    // The flag comes from comparing with the baseline, so restoring the old order clears it.
    EXPECT_FALSE (currentStored().programDiffers);
}

TEST_F (ProgramChange, TheEditorReadsTheDrawerInDisplayOrder)
{
    const int vel = selectorOf (ModSource::vel), key = selectorOf (ModSource::key);
    processor->initProgram();
    EXPECT_TRUE (processor->getDrawerElements().empty());

    assign (vel, lpfCutoff());
    assign (key, hpfCutoff());
    // The routes were added as vel, then key; the swap puts key first, which tells display order
    // apart from the order of assignment.
    processor->swapDrawerElements (0, 1);

    const std::vector<std::pair<int, float>> expected { { key, processor->getParameter (key) },
                                                        { vel, processor->getParameter (vel) } };
    EXPECT_EQ (expected, processor->getDrawerElements());
    // The values must move together with their ids when rows are swapped.
    EXPECT_EQ (routes().drawerValues()[0], expected[0].second);
}
