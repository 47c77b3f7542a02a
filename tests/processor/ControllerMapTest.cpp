/*
 * Checks how MIDI controllers come to drive parameters: by direct assignment, by learning from the
 * next controller message, or from the map stored with a program. Each test sets up a mapping,
 * sends controller messages to the processor, and reads back the live map, the parameter values,
 * the change notices and the reports to the host. The live map belongs to the current program, so
 * switching programs replaces it.
 */
#include "ProcessorFixture.h"

class ControllerMapping : public ProcessorFixture
{
public:
    int lpfCutoff() const   { return idOf ("LPF Fc"); }

    // Looks through every controller row instead of stopping at the first match, so comparing with
    // a single-element vector also proves that no second controller drives the parameter. Rows
    // come out in ascending order.
    std::vector<int> rowsOf (int parameterId) const
    {
        std::vector<int> rows;

        for (int row = 0; row < ZphsynthAAudioProcessor::numControllers; ++row)
            if (controllerMap().row ((size_t) row)[(size_t) parameterId])
                rows.push_back (row);

        return rows;
    }
};

TEST_F (ControllerMapping, AParameterFollowsOneControllerAtMost)
{
    processor->assignParameterToController (7, 300);
    // The later assignment takes the parameter away from controller 7. A controller number of -1,
    // below, removes the mapping altogether.
    processor->assignParameterToController (9, 300);
    EXPECT_EQ (std::vector<int> { 9 }, rowsOf (300));

    processor->assignParameterToController (-1, 300);
    EXPECT_TRUE (rowsOf (300).empty());
}

TEST_F (ControllerMapping, MidiLearnMapsTheArmedParametersThenOnlyDrives)
{
    processor->setLearnArmed (300, true);
    processor->setLearnArmed (301, true);

    // This one message both maps the two armed parameters and sets them to 127/127 = 1.0, and
    // learning is then disarmed.
    processor->handleMidiController (11, 127);

    EXPECT_EQ (std::vector<int> { 11 }, rowsOf (300));
    EXPECT_EQ (std::vector<int> { 11 }, rowsOf (301));
    EXPECT_TRUE (controllerMap().getLearnArmed().none());
    EXPECT_EQ (1.0f, processor->getParameter (300));
    EXPECT_EQ (1.0f, processor->getParameter (301));

    const auto learned = noticesOfKind (ChangeNotice::controllerLearned);
    ASSERT_EQ (2u, learned.size());
    // In these notices, index is the controller and extra the parameter, with one notice for each
    // parameter learned.
    EXPECT_EQ (11, learned[0].index);
    EXPECT_EQ (300, learned[0].extra);
    EXPECT_EQ (301, learned[1].extra);

    // Nothing is armed any more, so the message only sets values and the number of notices stays
    // at two.
    processor->handleMidiController (11, 64);
    EXPECT_EQ (2u, noticesOfKind (ChangeNotice::controllerLearned).size());
    EXPECT_EQ (64.0f / 127.0f, processor->getParameter (300));
    EXPECT_EQ (64.0f / 127.0f, processor->getParameter (301));
    EXPECT_TRUE (hostReports.empty());
}

TEST_F (ControllerMapping, SelectorsAreNeverMappedOrDriven)
{
    // A controller would set a selector without wiring its route.
    const int selector = selectorOf (ModSource::vel);

    struct Case
    {
        const char* what;
        // Captureless lambdas convert to this plain function pointer, so the fixture is handed in
        // as an argument.
        void (*map) (ControllerMapping&, int selector);
    };

    const Case cases[] =
    {
        { "assigned", [] (ControllerMapping& t, int s) { t.processor->assignParameterToController (5, s); } },
        { "learned",  [] (ControllerMapping& t, int s) { t.processor->setLearnArmed (s, true);
                                                     t.processor->handleMidiController (5, 127); } },
        { "stored",   [] (ControllerMapping& t, int s) { t.storedProgram (0, 1).programControllerNumbers = { 5 };
                                                     t.storedProgram (0, 1).programControllerParams = { s };
                                                     t.processor->setCurrentProgram (1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each way of mapping, so that nothing armed, mapped or stored by one
        // case reaches the next.
        rebuildProcessor();
        c.map (*this, selector);
        processor->handleMidiController (5, 127);

        EXPECT_TRUE (rowsOf (selector).empty());
        EXPECT_LT (targetOf (selector), 0);
        EXPECT_TRUE (noticesOfKind (ChangeNotice::controllerLearned).empty());
    }
}

TEST_F (ControllerMapping, AStoredMapKeepsEachParameterOnOneController)
{
    auto& stored = storedProgram (0, 1);
    // The two lists pair up by position. Unlike live assignment, the first controller wins here: 5
    // keeps the cutoff and 9 is dropped. 200 is no MIDI controller number, so that pair is
    // skipped, but the pair after it still loads.
    stored.programControllerNumbers = { 5, 9, 200, 6 };
    stored.programControllerParams = { lpfCutoff(), lpfCutoff(), 300, 301 };

    processor->setCurrentProgram (1);

    EXPECT_EQ (std::vector<int> { 5 }, rowsOf (lpfCutoff()));
    EXPECT_TRUE (rowsOf (300).empty());
    EXPECT_EQ (std::vector<int> { 6 }, rowsOf (301));
    // The lookup by bank and program must settle the duplicate in the same way as the live map.
    EXPECT_EQ (processor->getControllerForParameter (0, 1, lpfCutoff()), rowsOf (lpfCutoff())[0]);
}

TEST_F (ControllerMapping, TheMapFollowsTheProgram)
{
    processor->assignParameterToController (7, lpfCutoff());
    processor->setCurrentProgram (1);

    EXPECT_EQ (7, processor->getControllerForParameter (0, 0, lpfCutoff()));
    EXPECT_EQ (-1, processor->getControllerForParameter (0, 1, lpfCutoff()));

    // Program 1 has no mapping for the cutoff, so controller 7 must leave the value alone until
    // program 0 is current again.
    const auto standing = processor->getParameter (lpfCutoff());
    processor->handleMidiController (7, 100);
    EXPECT_EQ (standing, processor->getParameter (lpfCutoff()));

    processor->setCurrentProgram (0);
    processor->handleMidiController (7, 100);
    EXPECT_EQ (100.0f / 127.0f, processor->getParameter (lpfCutoff()));
}

TEST_F (ControllerMapping, UnassigningARouteDropsTheControllersOfItsMaps)
{
    const int selector = selectorOf (ModSource::vel);
    assign (selector, lpfCutoff());
    processor->assignParameterToController (3, mapOf (selector, RoutePart::amount));
    // Clears what the setup caused, so that the single notice counted below comes from the
    // unassignment.
    forgetNoticesAndReports();

    unassign (selector);

    EXPECT_TRUE (rowsOf (mapOf (selector, RoutePart::amount)).empty());
    EXPECT_EQ (1u, noticesOfKind (ChangeNotice::controllerMapsDropped).size());
}

TEST_F (ControllerMapping, AFreerunSwitchTheRuleRefusesKeepsItsValue)
{
    const int freerun = idOf ("Lfo1 Freerun");
    assign (selectorOf (ModSource::vel), idOf ("Lfo1 Rate"));
    processor->assignParameterToController (20, freerun);
    forgetNoticesAndReports();

    processor->handleMidiController (20, 127);

    EXPECT_EQ (0.0, parameter (freerun).getValue());
    EXPECT_EQ (0.0f, processor->getParameter (freerun));
    // The host gets one report carrying the unchanged value 0, although the controller asked for
    // 1.
    EXPECT_EQ (std::vector<float> { 0.0f }, reportsOf (freerun));
}
