/*
 * Checks that a program survives the way into an XML document and back, what that document looks
 * like, and which altered documents are taken or refused. Most tests edit program 0, take its
 * document with createProgramXml, make another program current and call loadProgramXml, which
 * writes into the current program. The result is then compared through copies of the stored
 * tables. The last tests cover repeated settings, the modified flags with revert, and the cached
 * document under edits and several reading threads.
 */
#include "ProgramXmlTestSupport.h"

#include "processor/NumberText.h"

#include <thread>

// googletest builds a new fixture object for each TEST_F, so edits made to the processor in one
// test are not meant to be relied on in another.
class ProgramXml : public DocumentFixture
{
public:
    /** Program 0 edited, its document, and program 2 current with other edits. */
    std::unique_ptr<juce::XmlElement> editedDocumentWithAnotherProgramCurrent()
    {
        // The document has to be taken before the second edit. Program 2 then gets a cutoff of 0.6
        // where the document has 0.3, so a load that should have been refused would show up as a
        // changed value. Program 2 stays current, which makes it the target of later loads.
        editCurrentProgram();
        auto document = processor->createProgramXml (0, 0, false);
        processor->setCurrentProgram (2);
        editCurrentProgram (0.6f);
        return document;
    }
};

TEST_F (ProgramXml, ProgramComesBackWithItsValuesControllersDrawerMutesAndOrders)
{
    editCurrentProgram();
    const auto document = processor->createProgramXml (0, 0, false);
    // loadProgramXml takes no program number; making program 5 current is what selects the target.
    processor->setCurrentProgram (5);

    ASSERT_TRUE (processor->loadProgramXml (document.get()));
    EXPECT_TRUE (ProcessorTestAccess::programLoadError (*processor).isEmpty());

    // Program 0 still holds the edits, so it serves as the expected result for program 5.
    const auto original = programCopy (0, 0), loaded = programCopy (0, 5);
    EXPECT_EQ (original.values, loaded.values);
    EXPECT_EQ (original.controllerNumbers, loaded.controllerNumbers);
    EXPECT_EQ (original.controllerParams, loaded.controllerParams);
    EXPECT_EQ (original.drawerIds, loaded.drawerIds);
    EXPECT_EQ (original.drawerValues, loaded.drawerValues);
    EXPECT_EQ (original.mutes, loaded.mutes);
    EXPECT_EQ (original.orders, loaded.orders);
    EXPECT_EQ (original.name, loaded.name);
    // editCurrentProgram left a selected ring in program 0, so the empty list shows that the
    // selection does not travel with the document.
    EXPECT_TRUE (loaded.rings.empty());
    // The load replaces the values of program 5 but not its baseline, so the program counts as
    // modified.
    EXPECT_TRUE (loaded.programDiffers);

    // The loaded program is the current one, with its routes and controller map live.
    EXPECT_EQ (5, processor->getCurrentProgram());
    // The stored lists could be right while the running state still belonged to the old program,
    // so the route, the mute and the controllers are asked for through the live side as well.
    EXPECT_EQ (lpfCutoff(), targetOf (selectorOf (ModSource::vel)));
    EXPECT_TRUE (slotMuted (lpfCutoff(), ModSource::key));
    EXPECT_EQ (7, processor->getControllerForParameter (0, 5, lpfCutoff()));
    EXPECT_EQ (9, processor->getControllerForParameter (0, 5, masterGain()));
}

TEST_F (ProgramXml, RoutesOntoRouteMapsAreMovedBehindTheOthers)
{
    editCurrentProgram();
    auto document = processor->createProgramXml (0, 0, false);
    // Taken from the store before the document is rearranged, this is the order that the load has
    // to produce again.
    const auto expectedIds = storedProgram (0, 0).drawerIds;

    // The document lists the route onto a map first; each group keeps its own order.
    auto& drawer = child (*document, "DrawerOrder");
    auto* mapRoute = drawer.getChildElement (drawer.getNumChildElements() - 1);
    // editCurrentProgram assigns rand before env1, yet rand has to stand last here because its
    // target is a route map. If it did not, the move below would shift some other route and the
    // test would lose its point.
    ASSERT_EQ (selectorOf (ModSource::rand), mapRoute->getIntAttribute ("TargetID"));
    // Passing false takes the element out without deleting it, so the pointer stays valid;
    // prependChildElement then gives it back to the drawer as owner.
    drawer.removeChildElement (mapRoute, false);
    drawer.prependChildElement (mapRoute);

    processor->setCurrentProgram (1);
    ASSERT_TRUE (processor->loadProgramXml (document.get()));
    // The document now lists rand, vel, key, env1. The load must store vel, key, env1, rand: the
    // map route goes to the back and the others keep their order.
    EXPECT_EQ (expectedIds, storedProgram (0, 1).drawerIds);
}

TEST_F (ProgramXml, WritesTheDocumentLayout)
{
    editCurrentProgram();
    const auto document = processor->createProgramXml (0, 0, false);

    EXPECT_EQ (juce::String ("QuorvaneProgram"), document->getTagName());
    EXPECT_EQ (juce::String ("1.0.0"), document->getStringAttribute ("Version"));

    auto& program = child (*document, "Program");
    EXPECT_EQ (juce::String ("init1"), program.getStringAttribute ("ProgramName"));
    // The number is written out here on purpose as part of the document layout, while the loops
    // below follow numParameters.
    EXPECT_EQ (781, program.getIntAttribute ("NumParameters"));

    std::vector<juce::String> sections;

    for (auto* section : program.getChildIterator())
        sections.push_back (section->getTagName());

    // Comparing the whole vector checks the order and the number of the sections along with their
    // names.
    EXPECT_EQ ((std::vector<juce::String> { "Parameters", "DrawerOrder", "ModderMutes", "ModderOrders" }), sections);

    auto& parameters = child (program, "Parameters");
    ASSERT_EQ (numParameters, parameters.getNumChildElements());

    // The settings stand in the order of their IDs with no gaps, so position and ID agree.
    for (int id = 0; id < numParameters; ++id)
        EXPECT_EQ (id, parameters.getChildElement (id)->getIntAttribute ("ID"));

    // "ID", "Value", then "CC" only where a controller drives the parameter.
    const auto& mapped = setting (*document, lpfCutoff());
    ASSERT_EQ (3, mapped.getNumAttributes());
    EXPECT_EQ (juce::String ("ID"), mapped.getAttributeName (0));
    EXPECT_EQ (juce::String ("Value"), mapped.getAttributeName (1));
    EXPECT_EQ (juce::String ("CC"), mapped.getAttributeName (2));
    EXPECT_EQ (juce::String ("7"), mapped.getStringAttribute ("CC"));
    // The edit sets 0.3f. Widened to double this is slightly more than 0.3, and 20 significant
    // digits show the difference; a reader gets back exactly the same double.
    EXPECT_EQ (juce::String ("0.30000001192092895508"), mapped.getStringAttribute ("Value"));
    // No controller was assigned to this parameter, so its element has no "CC" at all, not even an
    // empty one.
    EXPECT_EQ (2, setting (*document, hpfCutoff()).getNumAttributes());

    // Drawer values show the float's exact value; orders count from 0.
    const auto& firstEntry = *child (program, "DrawerOrder").getChildElement (0);
    // The vel route was assigned first and does not lead onto a route map, so it opens the list.
    EXPECT_EQ (selectorOf (ModSource::vel), firstEntry.getIntAttribute ("TargetID"));
    EXPECT_EQ (juce::String (NumberText::formatDouble ((double) valueSelecting (lpfCutoff()))),
               firstEntry.getStringAttribute ("TargetVal"));
    // Compared as text, because getIntAttribute gives 0 for a missing attribute too and would hide
    // its absence.
    EXPECT_EQ (juce::String ("0"), firstEntry.getStringAttribute ("Order"));

    const auto& mute = *child (program, "ModderMutes").getChildElement (0);
    EXPECT_EQ (lpfCutoff(), mute.getIntAttribute ("ParamIndex"));
    EXPECT_EQ (ModSource::key, mute.getIntAttribute ("ModderIndex"));

    const auto& order = *child (program, "ModderOrders").getChildElement (0);
    EXPECT_EQ (lpfCutoff(), order.getIntAttribute ("ParamIndex"));
    // setModderOrder was given thirteen entries, two slots and eleven times -1. The -1 entries do
    // not reach the document.
    EXPECT_EQ (juce::String ("2 3"), order.getStringAttribute ("ModderOrder"));
}

TEST_F (ProgramXml, AnUntouchedProgramWritesEmptySectionsAndNoController)
{
    // Writes past the setters straight into the store, which permits a value outside the range of
    // 0 to 1. Nothing marks the cached document as outdated on this path, so the next line has to
    // do it.
    storedProgram (0, 3).programValues[(size_t) masterGain()] = 1.5;
    storedProgram (0, 3).markCachedXmlDirty();
    const auto document = processor->createProgramXml (0, 3, false);

    // The stored 1.5 is written as 1, so the document holds a value that the loader accepts.
    EXPECT_EQ (juce::String ("1"), setting (*document, masterGain()).getStringAttribute ("Value"));
    EXPECT_EQ (0, child (*document, "DrawerOrder").getNumChildElements());
    EXPECT_EQ (0, child (*document, "ModderMutes").getNumChildElements());
    EXPECT_EQ (0, child (*document, "ModderOrders").getNumChildElements());
    // Searching the whole text covers all settings at once.
    EXPECT_FALSE (document->toString().contains ("CC="));
}

TEST_F (ProgramXml, TheClipboardFormIsBuiltAfreshAndLoadsLikeAProgram)
{
    editCurrentProgram();
    // Called for its side effect: it fills the cache, which the assertion then confirms, so that
    // the clipboard call below meets a clean one.
    processor->createProgramXml (0, 0, false);
    ASSERT_FALSE (storage().cachedXmlDirty (0, 0));

    const auto clipboard = processor->createProgramXml (0, 0, true);
    // A cached document would carry the tag QuorvaneProgram, so the other tag shows that this one
    // was not simply handed out from the cache.
    EXPECT_EQ (juce::String ("ClipboardQuorvaneProgram"), clipboard->getTagName());
    // Building the clipboard form must leave the cache as it was.
    EXPECT_FALSE (storage().cachedXmlDirty (0, 0));

    processor->setCurrentProgram (4);
    ASSERT_TRUE (processor->loadProgramXml (clipboard.get()));
    EXPECT_EQ (programCopy (0, 0).values, programCopy (0, 4).values);
    EXPECT_EQ (programCopy (0, 0).drawerIds, programCopy (0, 4).drawerIds);
}

TEST_F (ProgramXml, RefusedDocumentsChangeNothing)
{
    // Program 2 is current from here on and differs from the document, so a partial load would be
    // visible in its values.
    const auto document = editedDocumentWithAnotherProgramCurrent();
    const int vel = selectorOf (ModSource::vel);

    // One altered document: a label for the failure trace, the change made to a fresh copy, and
    // the exact message expected. An empty message means that the refusal gives no reason.
    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> change;
        const char* error;
    };

    // The returned function runs after setOn has ended, so it captures its arguments by value; a
    // captured reference to the String would dangle. The element may be the root as well, since
    // child() looks there first.
    const auto setOn = [] (const char* element, const char* attribute, const juce::String& value)
    {
        return [=] (juce::XmlElement& root) { child (root, element).setAttribute (attribute, value); };
    };

    // The sections are direct children of Program, and removeChildElement works on direct
    // children. Passing true deletes the element.
    const auto removeChild = [] (const char* element)
    {
        return [=] (juce::XmlElement& root) { child (root, "Program").removeChildElement (&child (root, element), true); };
    };

    // Looks the element up by its ID before the attribute is set, so the ID itself can be the
    // thing that changes.
    const auto onSetting = [this] (int id, const char* attribute, const char* value)
    {
        return [=] (juce::XmlElement& root) { setting (root, id).setAttribute (attribute, value); };
    };

    // Appends the item behind the valid entries of the section. The loader has therefore met good
    // entries before the bad one and must still leave the store untouched.
    const auto addToSection = [] (const char* section, const char* item, std::vector<std::pair<const char*, juce::String>> attributes)
    {
        return [=] (juce::XmlElement& root)
        {
            auto* element = child (root, section).createNewChildElement (item);

            for (const auto& [name, value] : attributes)
                element->setAttribute (name, value);
        };
    };

    const juce::String lpf (lpfCutoff()), gain (masterGain()), velocity (vel);
    // Gives the text that a drawer entry carries for a route onto the target, in the same number
    // format that the writer uses for TargetVal.
    const auto selects = [] (int target) { return juce::String (NumberText::formatDouble ((double) valueSelecting (target))); };

    // The version message quotes the part before the first point: "2.0.0" gives (2), and "1"
    // without a point gives (). 4294967296 is 2 to the power 32 and would become the valid ID 0 if
    // cut to 32 bits. The last case needs two elements to go wrong: the document already has slots
    // "2 3" for the cutoff, and the added "3" repeats one of them.
    const Case cases[] =
    {
        { "another root",               [] (juce::XmlElement& root) { root.setTagName ("QuorvaneBank"); }, "" },
        { "version 2.0.0",              setOn ("QuorvaneProgram", "Version", "2.0.0"), "Program-file version (2) doesn't match plugin version (1)." },
        { "version without a point",    setOn ("QuorvaneProgram", "Version", "1"), "Program-file version () doesn't match plugin version (1)." },
        { "no version",                 [] (juce::XmlElement& root) { root.removeAttribute ("Version"); }, "Program-file version () doesn't match plugin version (1)." },
        { "no Program",                 [] (juce::XmlElement& root) { root.deleteAllChildElements(); }, "" },
        { "a 25-character name",        setOn ("Program", "ProgramName", juce::String::repeatedString ("n", 25)), "" },
        { "an empty name",              setOn ("Program", "ProgramName", ""), "" },
        { "no name",                    [] (juce::XmlElement& root) { child (root, "Program").removeAttribute ("ProgramName"); }, "" },
        { "no Parameters",              removeChild ("Parameters"), "" },
        { "no DrawerOrder",             removeChild ("DrawerOrder"), "" },
        { "no ModderMutes",             removeChild ("ModderMutes"), "" },
        { "no ModderOrders",            removeChild ("ModderOrders"), "" },
        { "an ID of 781",               onSetting (masterGain(), "ID", "781"), "" },
        { "an ID that would wrap to 0", onSetting (masterGain(), "ID", "4294967296"), "" },
        { "a value of 1.001",           onSetting (masterGain(), "Value", "1.001"), "" },
        { "a value of -0.001",          onSetting (masterGain(), "Value", "-0.001"), "" },
        { "a value of nan",             onSetting (masterGain(), "Value", "nan"), "" },
        { "an infinite value",          onSetting (masterGain(), "Value", "inf"), "" },
        { "no value",                   [this] (juce::XmlElement& root) { setting (root, masterGain()).removeAttribute ("Value"); }, "" },
        { "controller 128",             onSetting (masterGain(), "CC", "128"), "" },
        { "a drawer entry on no selector", addToSection ("DrawerOrder", "DrawerElement", { { "TargetID", lpf }, { "TargetVal", "0.5" } }), "" },
        { "a drawer value selecting nothing", addToSection ("DrawerOrder", "DrawerElement", { { "TargetID", juce::String (selectorOf (ModSource::env1 + 1)) }, { "TargetVal", "0" } }), "" },
        { "a drawer value selecting a setting", addToSection ("DrawerOrder", "DrawerElement", { { "TargetID", juce::String (selectorOf (ModSource::env1 + 1)) }, { "TargetVal", selects (idOf ("Note Mode")) } }), "" },
        { "a selector twice in the drawer", addToSection ("DrawerOrder", "DrawerElement", { { "TargetID", velocity }, { "TargetVal", selects (hpfCutoff()) } }), "" },
        { "a drawer value of 1.001",    addToSection ("DrawerOrder", "DrawerElement", { { "TargetID", juce::String (selectorOf (ModSource::env1 + 1)) }, { "TargetVal", "1.001" } }), "" },
        { "a mute of parameter 781",    addToSection ("ModderMutes", "ModderMute", { { "ParamIndex", "781" }, { "ModderIndex", "0" } }), "" },
        { "a mute of slot 13",          addToSection ("ModderMutes", "ModderMute", { { "ParamIndex", lpf }, { "ModderIndex", "13" } }), "" },
        { "an order of parameter -1",   addToSection ("ModderOrders", "ModderOrder", { { "ParamIndex", "-1" }, { "ModderOrder", "0" } }), "" },
        { "an order with slot 13",      addToSection ("ModderOrders", "ModderOrder", { { "ParamIndex", gain }, { "ModderOrder", "4 13" } }), "" },
        { "an order with a slot twice", addToSection ("ModderOrders", "ModderOrder", { { "ParamIndex", gain }, { "ModderOrder", "4 5 4" } }), "" },
        { "an order of 14 slots",       addToSection ("ModderOrders", "ModderOrder", { { "ParamIndex", gain }, { "ModderOrder", "0 1 2 3 4 5 6 7 8 9 10 11 12 0" } }), "" },
        { "two orders making a slot twice", addToSection ("ModderOrders", "ModderOrder", { { "ParamIndex", lpf }, { "ModderOrder", "3" } }), "" }
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        // Taken again for each case, so a case that does change something is blamed alone and not
        // also those after it.
        const auto before = tables();
        // Puts in a message that no case expects. A refusal that merely left the old text standing
        // would then fail, even where the expected message is empty.
        ProcessorTestAccess::programLoadError (*processor) = "stale";

        EXPECT_FALSE (processor->loadProgramXml (changed (*document, testCase.change).get()));
        EXPECT_EQ (juce::String (testCase.error), ProcessorTestAccess::programLoadError (*processor));
        // Compares the stored programs of all banks along with the names, controller rows and
        // clipboard, so a change outside the current program is noticed too.
        EXPECT_EQ ("", firstDifference (before, tables()));
    }

    // A null document is an ordinary refusal and must not be dereferenced.
    EXPECT_FALSE (processor->loadProgramXml (nullptr));
}

TEST_F (ProgramXml, AcceptsTheToleratedForms)
{
    const auto document = editedDocumentWithAnotherProgramCurrent();

    // Pairs a change with a test on the program that results from it, since here the load succeeds
    // and its outcome is what matters.
    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> change;
        std::function<bool (const ProgramCopy&)> holds;
    };

    const int gain = masterGain();

    // Values slightly outside 0 to 1 are pulled to the end of the range: 1.0005 becomes 1, while
    // the refusal test shows that 1.001 is too far. The sign check is needed because -0.0 equals
    // 0.0. For the missing setting, 0.5 must be the default, as both the document and the edited
    // program had 0.8.
    const Case cases[] =
    {
        { "1.0005 as 1",                [=] (juce::XmlElement& root) { setting (root, gain).setAttribute ("Value", "1.0005"); },
                                        [=] (const ProgramCopy& p) { return p.values[(size_t) gain] == 1.0; } },
        { "-0.0005 as 0",               [=] (juce::XmlElement& root) { setting (root, gain).setAttribute ("Value", "-0.0005"); },
                                        [=] (const ProgramCopy& p) { return p.values[(size_t) gain] == 0.0 && ! std::signbit (p.values[(size_t) gain]); } },
        { "any minor version",          [] (juce::XmlElement& root) { root.setAttribute ("Version", "1.7.2"); },
                                        [] (const ProgramCopy&) { return true; } },
        { "element names in any case",  [] (juce::XmlElement& root)
                                        {
                                            // find() compares names exactly, so each element is
                                            // fetched under its written name and renamed
                                            // afterwards. Parameters can still be found below the
                                            // renamed PROGRAM, because the search goes by depth
                                            // and ignores the names of the parents.
                                            root.setTagName ("quorvaneprogram");
                                            child (root, "Program").setTagName ("PROGRAM");
                                            child (root, "Parameters").setTagName ("parameters");
                                        },
                                        [] (const ProgramCopy& p) { return ! p.drawerIds.empty(); } },
        { "missing settings as defaults", [=] (juce::XmlElement& root) { child (root, "Parameters").removeChildElement (&setting (root, gain), true); },
                                        [=] (const ProgramCopy& p) { return p.values[(size_t) gain] == 0.5; } },
        { "an empty ModderOrders",      [] (juce::XmlElement& root) { child (root, "ModderOrders").deleteAllChildElements(); },
                                        [] (const ProgramCopy& p) { return p.orders == std::vector<std::vector<int>> ((size_t) numParameters); } },
        { "a 24-character name",        [] (juce::XmlElement& root) { child (root, "Program").setAttribute ("ProgramName", juce::String::repeatedString ("n", 24)); },
                                        [] (const ProgramCopy& p) { return p.name.length() == 24; } }
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        // The loads land in program 2 one after the other, so each case starts from the result of
        // the one before. A failed load ends the test, since the check that follows would look at
        // an older result.
        ASSERT_TRUE (processor->loadProgramXml (changed (*document, testCase.change).get()));
        EXPECT_TRUE (testCase.holds (programCopy (0, 2)));
    }
}

TEST_F (ProgramXml, AParameterKeepsOnlyItsLaterController)
{
    // Program 0 is current and stays so; the document therefore loads back into the program it
    // came from.
    auto document = processor->createProgramXml (0, 0, false);
    setting (*document, lpfCutoff()).setAttribute ("CC", 7);
    // Copies the setting with its attributes. It is allocated with new because addChildElement
    // takes over ownership and the tree deletes it later.
    auto* repeated = new juce::XmlElement (setting (*document, lpfCutoff()));
    repeated->setAttribute ("CC", 9);
    repeated->setAttribute ("Value", "0.25");
    // The cutoff now appears twice, first with controller 7 and at the end with controller 9 and
    // the value 0.25. The later element must win for both.
    child (*document, "Parameters").addChildElement (repeated);

    ASSERT_TRUE (processor->loadProgramXml (document.get()));
    EXPECT_EQ (std::vector<int> { 9 }, storedProgram (0, 0).programControllerNumbers);
    EXPECT_EQ (std::vector<int> { lpfCutoff() }, storedProgram (0, 0).programControllerParams);
    EXPECT_EQ (0.25, storedProgram (0, 0).programValues[(size_t) lpfCutoff()]);
    // Checks the live map as well: the parameter may not remain in the row of controller 7, or two
    // controllers would drive it.
    EXPECT_FALSE (controllerMap().row (7)[(size_t) lpfCutoff()]);
    EXPECT_TRUE (controllerMap().row (9)[(size_t) lpfCutoff()]);
}

TEST_F (ProgramXml, ModifiedFlagsCompareTheLoadedProgramWithItsBaselineAndRevertRestoresIt)
{
    editCurrentProgram();
    const auto edited = processor->createProgramXml (0, 0, false);
    const auto untouched = processor->createProgramXml (0, 1, false);
    // Has to be copied before the load, as this is the state that the revert is measured against.
    const auto baseline = programCopy (0, 1);

    processor->setCurrentProgram (1);
    ASSERT_TRUE (processor->loadProgramXml (edited.get()));

    const auto& bits = storedProgram (0, 1).differsBits;
    EXPECT_TRUE (storedProgram (0, 1).programDiffers);
    EXPECT_TRUE (bits[drawerDiffersBit] && bits[nameDiffersBit] && bits[mutesDifferBit] && bits[ordersDifferBit]);
    EXPECT_TRUE (bits[(size_t) lpfCutoff()] && bits[(size_t) masterGain()]);
    // The cutoff is the target of the env1 route, but a route changes its selector and not the
    // value of the target, so this bit stays clear.
    EXPECT_FALSE (bits[(size_t) hpfCutoff()]);

    // Revert brings back everything but the controller map, which has no baseline.
    processor->revertProgram();
    auto reverted = programCopy (0, 1);
    // The controllers of the loaded document are still there after the revert. The copy then gets
    // the baseline's lists, so that firstDifference can compare all the other fields.
    EXPECT_EQ ((std::vector<int> { 7, 9 }), reverted.controllerNumbers);
    reverted.controllerNumbers = baseline.controllerNumbers;
    reverted.controllerParams = baseline.controllerParams;
    EXPECT_EQ ("", firstDifference (baseline, reverted));

    // The flag comes from a comparison and not from the act of loading: a document equal to the
    // baseline leaves the program unmodified.
    ASSERT_TRUE (processor->loadProgramXml (untouched.get()));
    EXPECT_FALSE (storedProgram (0, 1).programDiffers);
}

TEST_F (ProgramXml, TheCachedDocumentFollowsEditsAndConcurrentReadersShareIt)
{
    processor->setParameter (lpfCutoff(), 0.42f);
    // The value is the exact double of 0.42f. The call also builds the document, so the renaming
    // below meets one that was already made and must still show up in the next.
    EXPECT_EQ (juce::String ("0.41999998688697814941"), setting (*processor->createProgramXml (0, 0, false), lpfCutoff()).getStringAttribute ("Value"));

    processor->changeProgramName (0, "Renamed");
    EXPECT_EQ (juce::String ("Renamed"), child (*processor->createProgramXml (0, 0, false), "Program").getStringAttribute ("ProgramName"));

    // Makes the cached documents of the whole bank outdated, so the threads below start on caches
    // that have to be rebuilt while others read them.
    for (int program = 0; program < ZphsynthAAudioProcessor::programsPerBank; ++program)
        storedProgram (0, program).markCachedXmlDirty();

    // Sized before the threads start, because each thread holds a reference to its own string;
    // growing the vector later would move the strings. Separate strings also mean that the threads
    // need no lock for their results.
    std::vector<juce::String> texts (4);
    std::vector<std::thread> readers;

    for (auto& text : texts)
        readers.emplace_back ([this, &text] { text = processor->createBankXml (0)->toString(); });

    // All threads must have ended before the texts are read, and a std::thread destroyed while
    // still joinable would end the program.
    for (auto& reader : readers)
        reader.join();

    for (const auto& text : texts)
        EXPECT_EQ (texts.front(), text);

    // Equal texts could all be equally empty or outdated; the new name shows that they hold the
    // current state.
    EXPECT_TRUE (texts.front().contains ("Renamed"));
}
