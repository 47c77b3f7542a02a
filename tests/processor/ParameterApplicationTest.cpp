/*
 * Drives the processor through setParameter and program switches, and checks what each does to the
 * live parameters, the routes, the stored program, the queued notices and the reports to the host.
 * A route is a selector whose value names the parameter it modulates; the parts of its map follow
 * it and can be targets themselves. An edit can be refused, and the host is then told the value
 * that stands. A switch applies the stored program without writing to it. Most tests call
 * forgetNoticesAndReports after their setup, so that what they count comes from the step under
 * test alone.
 */
#include "ProcessorFixture.h"

#include <climits>
#include <functional>

namespace
{
    // Six sources fill a target; a seventh is one too many.
    constexpr int fillingSlots[] = { ModSource::unDet, ModSource::rand, ModSource::key,
                                     ModSource::vel, ModSource::env1, ModSource::env1 + 1 };
    constexpr int seventhSlot = ModSource::env1 + 2;
}

class ParameterApplication : public ProcessorFixture
{
public:
    int lpfCutoff() const   { return idOf ("LPF Fc"); }
    int hpfCutoff() const   { return idOf ("HPF Fc"); }

    // Takes all the room the target has, in the order of the slot list. It goes through assign, so
    // each route is made as an edit makes it.
    void fillWithRoutes (int target)
    {
        for (auto slot : fillingSlots)
            assign (selectorOf (slot), target);
    }
};

TEST_F (ParameterApplication, IdsOutsideTheTableAreIgnored)
{
    // Both sides of each limit: numParameters is the first id past the table, and
    // parameterBitCount - 1 still fits the stored program's bit set although no parameter has it.
    // The extremes would show an index computed before the range check.
    for (auto id : { -1, numParameters, ProcessorLimits::parameterBitCount - 1, ProcessorLimits::parameterBitCount, INT_MAX, INT_MIN })
    {
        SCOPED_TRACE (id);
        processor->setParameter (id, 0.7f);
        EXPECT_EQ (0.0f, processor->getParameter (id));
    }

    EXPECT_TRUE (notices().empty());
    EXPECT_TRUE (hostReports.empty());
}

TEST_F (ParameterApplication, RefusedAssignmentsAnswerWithTheStandingValue)
{
    // The functions take the fixture as an argument and look up their ids when they run, because
    // the processor is rebuilt for every case.
    struct Case
    {
        const char* what;
        std::function<void (ParameterApplication&)> prepare;
        std::function<int (ParameterApplication&)> selector;
        std::function<int (ParameterApplication&)> target;
    };

    const Case cases[] =
    {
        { "a seventh route onto a full target",
          [] (ParameterApplication& t) { t.fillWithRoutes (t.lpfCutoff()); t.assign (t.selectorOf (seventhSlot), t.hpfCutoff()); },
          [] (ParameterApplication& t) { return t.selectorOf (seventhSlot); },
          [] (ParameterApplication& t) { return t.lpfCutoff(); } },
        { "a map of a route that has no target",
          [] (ParameterApplication&) {},
          [] (ParameterApplication& t) { return t.selectorOf (ModSource::key); },
          [] (ParameterApplication& t) { return mapOf (t.selectorOf (ModSource::vel), RoutePart::amount); } },
        { "a plain setting",
          [] (ParameterApplication&) {},
          [] (ParameterApplication& t) { return t.selectorOf (ModSource::vel); },
          [] (ParameterApplication& t) { return t.idOf ("Note Mode"); } },
        { "a target a sibling route already has",
          [] (ParameterApplication& t) { t.assign (t.selectorOf (ModSource::vel, 0), t.lpfCutoff()); },
          [] (ParameterApplication& t) { return t.selectorOf (ModSource::vel, 1); },
          [] (ParameterApplication& t) { return t.lpfCutoff(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh processor keeps the routes of one case from filling or blocking the targets of
        // the next.
        rebuildProcessor();
        c.prepare (*this);

        const int selector = c.selector (*this);
        const int target = c.target (*this);
        const auto standing = processor->getParameter (selector);
        const auto standingTarget = targetOf (selector);
        const auto orders = currentStored().modderOrders.of (target);
        const auto drawer = routes().drawerIds();
        // Drops what the preparation caused, after the standing state has been read and before the
        // refused edit is sent.
        forgetNoticesAndReports();

        processor->setParameter (selector, valueSelecting (target));

        // Exactly one report, holding the old value: the host has already moved its own control to
        // the refused value and must be told to go back.
        EXPECT_EQ (std::vector<float> { standing }, reportsOf (selector));
        EXPECT_EQ (standing, processor->getParameter (selector));
        EXPECT_EQ (standingTarget, targetOf (selector));
        // A refused source must not be left behind in the target's order or in the drawer, where
        // it would be listed without modulating anything.
        EXPECT_EQ (orders, currentStored().modderOrders.of (target));
        EXPECT_EQ (drawer, routes().drawerIds());
        EXPECT_TRUE (noticesOfKind (ChangeNotice::valueChange).empty());
    }
}

TEST_F (ParameterApplication, ARefusalEndsWhenTheStoredRouteIsRefusedToo)
{
    // A program can store a selector's target without its drawer element; switching to it
    // leaves that route unassigned while its stored value names a full target.
    const int selector = selectorOf (seventhSlot);
    auto& next = storedProgram (0, 1);

    for (auto slot : fillingSlots)
        storeRoute (next, selectorOf (slot), lpfCutoff());

    // Written directly, without storeRoute, so the value names the target but the drawer has no
    // entry for it.
    next.programValues[(size_t) selector] = targetIndexToValue (lpfCutoff());
    processor->setCurrentProgram (1);
    ASSERT_LT (targetOf (selector), 0);
    forgetNoticesAndReports();

    assign (selector, lpfCutoff());

    EXPECT_LT (targetOf (selector), 0);
    EXPECT_FALSE (slotActive (lpfCutoff(), seventhSlot));
    // The usual answer to a refusal is the stored value, but here that value names the same full
    // target and would be refused in its turn. The processor answers with 0, no route, and does so
    // once.
    EXPECT_EQ (std::vector<float> { 0.0f }, reportsOf (selector));
}

TEST_F (ParameterApplication, TheTargetARouteAlreadyHasChangesNothing)
{
    const int selector = selectorOf (ModSource::vel);
    // The selector's own route is one of the six, so a check for room made before the check for
    // the same target would wrongly refuse the repeated value.
    fillWithRoutes (lpfCutoff());
    processor->setParameter (mapOf (selector, RoutePart::amount), 0.8f);

    const auto stored = processor->getParameter (selector);
    const auto drawer = routes().drawerIds();
    forgetNoticesAndReports();

    // Also when the target is full: a host replaying its automation sends the same value again.
    for (auto value : { stored, stored + 0.0001f })
    {
        processor->setParameter (selector, value);

        EXPECT_TRUE (notices().empty());
        EXPECT_TRUE (hostReports.empty());
        EXPECT_EQ (stored, processor->getParameter (selector));
        EXPECT_EQ (drawer, routes().drawerIds());
        EXPECT_EQ (0.8f, processor->getParameter (mapOf (selector, RoutePart::amount)));
    }
}

TEST_F (ParameterApplication, ANewTargetResetsTheRouteMapsOnceEach)
{
    struct Case { const char* what; int slot; int numMaps; };

    // An LFO route has one map part more than a velocity route. The loops below use numMaps as the
    // last part number, starting from lowMap.
    for (const auto& c : { Case { "LFO route", ModSource::lfo1, 4 }, Case { "velocity route", ModSource::vel, 3 } })
    {
        SCOPED_TRACE (c.what);
        rebuildProcessor();
        const int selector = selectorOf (c.slot);
        assign (selector, lpfCutoff());

        for (int part = RoutePart::lowMap; part <= c.numMaps; ++part)
            processor->setParameter (mapOf (selector, part), 0.9f);

        forgetNoticesAndReports();
        assign (selector, hpfCutoff());

        std::vector<HostReport> expected, mapReports;

        for (int part = RoutePart::lowMap; part <= c.numMaps; ++part)
            expected.push_back ({ mapOf (selector, part), (float) parameter (mapOf (selector, part)).defaultValue });

        // The range runs from the first part to phaseOffset whatever the source, so a report for a
        // part that this route does not have would also be caught. Comparing whole lists checks
        // that each part is reported once and in order.
        for (const auto& report : hostReports)
            if (report.index > selector && report.index <= mapOf (selector, RoutePart::phaseOffset))
                mapReports.push_back (report);

        EXPECT_EQ (expected, mapReports);

        for (const auto& report : expected)
            EXPECT_EQ (report.value, processor->getParameter (report.index));
    }
}

TEST_F (ParameterApplication, DrawerListsRoutesOntoValuesBeforeRoutesOntoMaps)
{
    const int a = selectorOf (ModSource::vel), b = selectorOf (ModSource::key);
    const int c = selectorOf (ModSource::rand), d = selectorOf (ModSource::unDet);

    assign (a, lpfCutoff());
    assign (b, mapOf (a, RoutePart::amount));
    assign (c, hpfCutoff());
    assign (d, mapOf (b, RoutePart::lowMap));

    // Assigned in the order a, b, c, d, but a and c modulate plain values and so come first.
    // Within each group the order of assignment stays.
    EXPECT_EQ ((std::vector<int> { a, c, b, d }), routes().drawerIds());
    // The drawer's values run parallel to its ids, so they have to be sorted along with them.
    EXPECT_EQ ((std::vector<float> { processor->getParameter (a), processor->getParameter (c),
                                     processor->getParameter (b), processor->getParameter (d) }),
               routes().drawerValues());
}

TEST_F (ParameterApplication, AssigningAndUnassigningFollowTheModifiedBits)
{
    const int selector = selectorOf (ModSource::vel);
    auto& stored = currentStored();

    assign (selector, lpfCutoff());

    EXPECT_TRUE (stored.differsBits[(size_t) selector]);
    EXPECT_TRUE (stored.differsBits[drawerDiffersBit]);
    EXPECT_TRUE (stored.differsBits[ordersDifferBit]);
    EXPECT_TRUE (stored.programDiffers);
    EXPECT_EQ (std::vector<int> { ModSource::vel }, stored.modderOrders.of (lpfCutoff()));

    unassign (selector);

    // The bits tell whether the program differs from its baseline, not whether it was ever edited,
    // so undoing the only edit clears them all, and the overall flag with them.
    EXPECT_TRUE (stored.differsBits.none());
    EXPECT_FALSE (stored.programDiffers);
    EXPECT_TRUE (stored.modderOrders.of (lpfCutoff()).empty());
    EXPECT_TRUE (stored.drawerIds.empty());
}

TEST_F (ParameterApplication, UnassigningARouteUnassignsTheRoutesOnItsMaps)
{
    // A chain of three: a modulates the cutoff, b a map of a, and c a map of b. Removing a takes
    // b's target away, and losing b does the same to c.
    const int a = selectorOf (ModSource::vel), b = selectorOf (ModSource::key), c = selectorOf (ModSource::rand);
    assign (a, lpfCutoff());
    assign (b, mapOf (a, RoutePart::amount));
    assign (c, mapOf (b, RoutePart::lowMap));
    forgetNoticesAndReports();

    unassign (a);

    for (auto selector : { a, b, c })
    {
        EXPECT_LT (targetOf (selector), 0);
        EXPECT_EQ (0.0f, processor->getParameter (selector));
    }

    // The host asked only for a to go, so it has to be told about b and c, once each.
    EXPECT_EQ (std::vector<float> { 0.0f }, reportsOf (b));
    EXPECT_EQ (std::vector<float> { 0.0f }, reportsOf (c));
    EXPECT_FALSE (slotActive (lpfCutoff(), ModSource::vel));
    EXPECT_FALSE (slotActive (mapOf (a, RoutePart::amount), ModSource::key));
    EXPECT_FALSE (slotActive (mapOf (b, RoutePart::lowMap), ModSource::rand));
    EXPECT_TRUE (routes().drawerIds().empty());
    EXPECT_FALSE (currentStored().programDiffers);
}

// Unassigning a route also unassigns the routes on its maps. With a route on its own map, or two
// on each other's, following that rule leads back to the start, so these tests would never return
// if the walk did not stop.
TEST_F (ParameterApplication, RoutesOntoTheirOwnOrEachOthersMapsUnassignAndEnd)
{
    const int a = selectorOf (ModSource::vel), b = selectorOf (ModSource::key);

    assign (a, lpfCutoff());
    assign (a, mapOf (a, RoutePart::amount));
    ASSERT_EQ (mapOf (a, RoutePart::amount), targetOf (a));

    unassign (a);
    EXPECT_LT (targetOf (a), 0);
    EXPECT_FALSE (slotActive (mapOf (a, RoutePart::amount), ModSource::vel));

    // The editor cannot build two routes onto each other's maps, but a stored program can hold them.
    storeRoute (storedProgram (0, 1), a, mapOf (b, RoutePart::lowMap));
    storeRoute (storedProgram (0, 1), b, mapOf (a, RoutePart::lowMap));

    // Checks the slots as well as the selectors, since a route cut off halfway could lose its
    // target and still modulate.
    const auto expectBothUnassigned = [&]
    {
        EXPECT_LT (targetOf (a), 0);
        EXPECT_LT (targetOf (b), 0);
        EXPECT_FALSE (slotActive (mapOf (b, RoutePart::lowMap), ModSource::vel));
        EXPECT_FALSE (slotActive (mapOf (a, RoutePart::lowMap), ModSource::key));
    };

    // Leaving the program clears its routes, then an edit unassigns them.
    processor->setCurrentProgram (1);
    ASSERT_TRUE (slotActive (mapOf (b, RoutePart::lowMap), ModSource::vel));
    ASSERT_TRUE (slotActive (mapOf (a, RoutePart::lowMap), ModSource::key));
    processor->setCurrentProgram (0);
    expectBothUnassigned();

    // Switching back applies the stored loop again, because leaving the program cleared the live
    // routes but not the stored ones.
    processor->setCurrentProgram (1);
    unassign (a);
    expectBothUnassigned();
}

TEST_F (ParameterApplication, FreerunOfAnLfoWhoseRateANonFreeSourceModulates)
{
    const int rate = idOf ("Lfo1 Rate"), freerun = idOf ("Lfo1 Freerun");
    assign (selectorOf (ModSource::vel), rate);
    forgetNoticesAndReports();

    // Velocity modulates the rate, so turning Freerun on is refused: the host hears 0, and both
    // the stored and the live value stay at 0.
    processor->setParameter (freerun, 1.0f);
    EXPECT_EQ (std::vector<float> { 0.0f }, reportsOf (freerun));
    EXPECT_EQ (0.0f, processor->getParameter (freerun));
    EXPECT_EQ (0.0, parameter (freerun).getValue());

    // Exactly half way is neither turning on nor off.
    processor->setParameter (freerun, 0.5f);
    EXPECT_EQ (0.5f, processor->getParameter (freerun));
    processor->setParameter (freerun, 0.0f);

    // A stored program is applied as it is.
    auto& next = storedProgram (0, 1);
    next.programValues[(size_t) freerun] = 1.0;
    storeRoute (next, selectorOf (ModSource::vel), rate);
    processor->setCurrentProgram (1);

    // The same pair that an edit was refused above, a free-running LFO with velocity on its rate,
    // stands when it comes from a program.
    EXPECT_EQ (1.0, parameter (freerun).getValue());
    EXPECT_TRUE (slotActive (rate, ModSource::vel));
}

TEST_F (ParameterApplication, ANotApplicableSettingKeepsItsDefault)
{
    int id = 0;

    while (id < numParameters && ! parameter (id).notApplicable)
        ++id;

    ASSERT_LT (id, numParameters);
    const auto defaultValue = (float) parameter (id).defaultValue;
    // Always on the other side of half way from the default, so it differs whatever the default
    // is: 0 gives 0.75 and 1 gives 0.25.
    const auto other = defaultValue < 0.5f ? 0.75f : 0.25f;

    processor->setParameter (id, other);
    EXPECT_EQ (std::vector<float> { defaultValue }, reportsOf (id));
    EXPECT_EQ (defaultValue, processor->getParameter (id));

    // An odd value a file stored must not make the refusal repeat itself.
    currentStored().programValues[(size_t) id] = other;
    // Answering with the stored value would send the host a value that is itself refused. The
    // default is the one answer that ends the exchange.
    processor->setParameter (id, other);
    EXPECT_EQ (defaultValue, processor->getParameter (id));
    EXPECT_EQ ((double) defaultValue, parameter (id).getValue());

    // Unlike Freerun above, a setting that does not apply is held at its default even when a
    // program brings another value.
    storedProgram (0, 1).programValues[(size_t) id] = other;
    processor->setCurrentProgram (1);
    EXPECT_EQ ((double) defaultValue, parameter (id).getValue());
}

TEST_F (ParameterApplication, SwitchesAndLoadsWriteNothingIntoStoredPrograms)
{
    const int a = selectorOf (ModSource::vel), b = selectorOf (ModSource::key);
    assign (a, lpfCutoff());
    assign (b, mapOf (a, RoutePart::amount));
    processor->setParameter (lpfCutoff(), 0.3f);
    processor->setModderMute (lpfCutoff(), ModSource::vel, true);

    auto& next = storedProgram (0, 1);
    storeRoute (next, a, hpfCutoff());
    next.programValues[(size_t) hpfCutoff()] = 0.6;
    next.modderOrders.edit (hpfCutoff()) = { ModSource::vel };

    // A copy of what a stored program holds, taken at one moment. The revision is included so that
    // a write which puts the same values back is noticed too.
    struct Contents
    {
        std::array<double, numParameters> values;
        std::vector<int> drawerIds;
        std::vector<float> drawerValues;
        std::vector<ModderMute> mutes;
        SourceOrders orders;
        std::bitset<ProcessorLimits::parameterBitCount> differs;
        std::uint64_t revision;

        explicit Contents (const StoredProgram& p)
            : values (p.programValues), drawerIds (p.drawerIds), drawerValues (p.drawerValues), mutes (p.modderMutes),
              orders (p.modderOrders), differs (p.differsBits), revision (p.documentRevision) {}

        void expectIn (const StoredProgram& p) const
        {
            EXPECT_EQ (values, p.programValues);
            EXPECT_EQ (drawerIds, p.drawerIds);
            EXPECT_EQ (drawerValues, p.drawerValues);
            EXPECT_EQ (mutes, p.modderMutes);
            EXPECT_TRUE (orders == p.modderOrders);
            EXPECT_EQ (differs, p.differsBits);
            EXPECT_EQ (revision, p.documentRevision);
        }
    };

    // Taken after the edits and the direct writes above, so any difference found later comes from
    // the switch or the load.
    const Contents before (storedProgram (0, 0)), nextBefore (next);
    processor->setCurrentProgram (1);
    before.expectIn (storedProgram (0, 0));
    nextBefore.expectIn (next);

    // A load applies values that its caller stores itself.
    const Contents loading (next);
    ProcessorTestAccess::bulkLoadActive (*processor) = true;
    forgetNoticesAndReports();
    // Under the flag, both calls still change the live parameters and queue notices, but leave the
    // stored program alone. The stored cutoff stays 0.6 while the live one becomes 0.1.
    processor->setParameter (hpfCutoff(), 0.1f);
    assign (b, lpfCutoff());
    ProcessorTestAccess::bulkLoadActive (*processor) = false;

    loading.expectIn (next);
    // The value passed through a float on its way in, so it has to be compared with 0.1f widened
    // to double, which is not the double 0.1.
    EXPECT_EQ ((double) 0.1f, parameter (hpfCutoff()).getValue());
    EXPECT_EQ (lpfCutoff(), targetOf (b));
    EXPECT_FALSE (notices().empty());
}

// The activity flags follow every route change exactly as a walk of every parameter's
// slot objects gives them, though a change recomputes only what it touched.
TEST_F (ParameterApplication, ActivityFlagsFollowEveryRouteChange)
{
    const int vel = selectorOf (ModSource::vel), key = selectorOf (ModSource::key), velSibling = selectorOf (ModSource::vel, 1);
    const int lfo = selectorOf (ModSource::lfo1), rate = idOf ("Lfo2 Rate");

    // Each step starts from the state the one before it left, so their order matters. Vel already
    // has the target when its sibling asks for it, and the seventh route meets a full one, so the
    // flags must also be right after a refusal. When key leaves, vel goes with it, because it sits
    // on key's map.
    const std::vector<std::pair<const char*, std::function<void()>>> steps {
        { "assign",                      [&] { assign (vel, lpfCutoff()); } },
        { "move",                        [&] { assign (vel, hpfCutoff()); } },
        { "a sibling takes the target",  [&] { assign (velSibling, hpfCutoff()); } },
        { "a second source",             [&] { assign (key, hpfCutoff()); } },
        { "onto another route's map",    [&] { assign (vel, mapOf (key, RoutePart::amount)); } },
        { "that route leaves",           [&] { unassign (key); } },
        { "an LFO onto an LFO's rate",   [&] { assign (lfo, rate); } },
        { "the target LFO runs free",    [&] { processor->setParameter (idOf ("Lfo2 Freerun"), 1.0f); } },
        { "a full target",               [&] { fillWithRoutes (lpfCutoff()); assign (selectorOf (seventhSlot), lpfCutoff()); } },
        { "unassign all",                [&] { for (auto s : { vel, velSibling, lfo }) unassign (s); } },
        { "program switch and back",     [&] { assign (vel, lpfCutoff()); processor->setCurrentProgram (1); processor->setCurrentProgram (0); } },
    };

    for (const auto& [name, step] : steps)
    {
        step();

        for (auto* p : model().parameterTable)
        {
            // Rebuilds the flags from the bottom up: a copy is active if one of its slots is, and
            // a parameter if one of its copies is. Each level is compared with the flag kept for
            // it.
            bool anyCopy = false;

            for (const auto* copy : p->children)
            {
                bool anySlot = false;

                for (size_t slot = 0; slot < copy->modders.size(); ++slot)
                {
                    // A slot without an object counts as inactive, and its flag has to say so too.
                    const bool active = copy->modders[slot] != nullptr && copy->modders[slot]->active;
                    ASSERT_EQ (active, copy->slotActive[slot]) << name << ": " << p->name << " slot " << slot;
                    anySlot = anySlot || active;
                }

                ASSERT_EQ (anySlot, copy->anySlotActive) << name << ": " << p->name;
                anyCopy = anyCopy || anySlot;
            }

            ASSERT_EQ (anyCopy, p->anyCopyActive) << name << ": " << p->name;
        }
    }
}
