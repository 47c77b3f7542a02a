/*
 * Tests saving a bank of programs as XML and loading it into another bank. Most tests edit bank 0,
 * build a document from it, sometimes alter that document, load it and compare the stored
 * programs. The refusal test also compares the tables before and after, since a rejected document
 * must leave no trace. The last tests cover the factory banks, which are the state a new processor
 * starts from and reverts to.
 */
#include "ProgramXmlTestSupport.h"

#include "processor/FactoryBanks.h"

using Access = ProcessorTestAccess;

// Supplies the edited bank and the shortened document that the tests start from. The edits go
// through the current program, so each one has to be preceded by selecting its target.
class BankXml : public DocumentFixture
{
public:
    /** Programs 0, 3 and 74 of bank 0 edited and renamed. */
    void editBankZero()
    {
        editCurrentProgram();
        processor->changeProgramName (0, "Lead");
        processor->setCurrentProgram (3);
        editCurrentProgram (0.55f);
        processor->changeProgramName (3, "Pad");
        // Index 74 is the last of the 75 programs, so the edits reach both ends of the bank.
        processor->setCurrentProgram (74);
        processor->setParameter (masterGain(), 0.1f);
        // Leaves program 0 selected, so the tests start from the same current program whatever was
        // edited before.
        processor->setCurrentProgram (0);
    }

    /** A bank document with the first count programs of bank 0. */
    std::unique_ptr<juce::XmlElement> bankWithPrograms (int count)
    {
        auto document = processor->createBankXml (0);
        auto& bank = child (*document, "Bank");

        // Removes from the end, so the programs that stay keep their positions, and deletes each
        // removed element. A count of 75 or more leaves the document whole.
        while (bank.getNumChildElements() > count)
            bank.removeChildElement (bank.getChildElement (bank.getNumChildElements() - 1), true);

        return document;
    }

    TemporaryFolder temporary;
};

TEST_F (BankXml, ABankFileLoadsIntoAnotherBankNamedAfterTheFile)
{
    editBankZero();
    const auto file = temporary.folder.getChildFile ("Pads.bxl");
    ASSERT_TRUE (processor->createBankXml (0)->writeTo (file));

    const auto document = DocumentReader::parseFile (file);
    ASSERT_NE (document, nullptr);
    // The document goes into bank 1. The first flag is false for an ordinary file, which keeps the
    // version check on.
    ASSERT_TRUE (processor->loadBankXml (document.get(), 1, file.getFileName(), false, true));

    EXPECT_EQ (juce::String ("Pads.bxl"), Access::storage (*processor).getBankName (1));
    // Program numbers run on across the banks, so the first program of bank 1 is 1 * 75 + 0 = 75.
    // Loading has to select it.
    EXPECT_EQ (ZphsynthAAudioProcessor::programsPerBank, processor->getCurrentProgram());

    for (int program = 0; program < ZphsynthAAudioProcessor::programsPerBank; ++program)
    {
        SCOPED_TRACE (program);
        // All 75 programs are compared, so a program stored in the wrong place shows up as well as
        // a wrong value.
        const auto saved = programCopy (0, program), loaded = programCopy (1, program);

        EXPECT_EQ (saved.name, loaded.name);
        EXPECT_EQ (saved.values, loaded.values);
        EXPECT_EQ (saved.drawerIds, loaded.drawerIds);
        EXPECT_EQ (saved.drawerValues, loaded.drawerValues);
        EXPECT_EQ (saved.mutes, loaded.mutes);
        EXPECT_EQ (saved.orders, loaded.orders);
        EXPECT_EQ (saved.controllerParams, loaded.controllerParams);

        // The loaded contents are the bank's new baseline.
        EXPECT_FALSE (loaded.programDiffers);
        EXPECT_EQ (loaded.values, loaded.revertValues);
        EXPECT_EQ (loaded.drawerIds, loaded.revertDrawerIds);
        EXPECT_EQ (loaded.name, loaded.revertName);
        EXPECT_EQ (0, loaded.drawerScroll);
    }
}

TEST_F (BankXml, TheBankDocumentHoldsTheCachedProgramsInOrder)
{
    editBankZero();
    const auto document = processor->createBankXml (0);

    EXPECT_EQ (juce::String ("QuorvaneBank"), document->getTagName());
    EXPECT_EQ (juce::String ("1.0.0"), document->getStringAttribute ("Version"));
    ASSERT_EQ (1, document->getNumChildElements());

    auto& bank = child (*document, "Bank");
    EXPECT_EQ (juce::String ("75"), bank.getStringAttribute ("NumPrograms"));
    ASSERT_EQ (ZphsynthAAudioProcessor::programsPerBank, bank.getNumChildElements());

    // Each program in the bank must equal the one createProgramXml writes alone. The false passed
    // to isEquivalentTo makes the order of attributes count too.
    for (int program = 0; program < ZphsynthAAudioProcessor::programsPerBank; ++program)
        EXPECT_TRUE (bank.getChildElement (program)->isEquivalentTo (processor->createProgramXml (0, program, false).get(), false));
}

TEST_F (BankXml, ProgramsTheDocumentLacksBecomeDefaultProgramsThatCanBeSavedAgain)
{
    editBankZero();
    // The document brings programs 0 to 9, and the load has to fill 10 to 74 itself. The empty
    // name makes the bank take its default, counted from one, so index 2 becomes "Default Bank 3".
    ASSERT_TRUE (processor->loadBankXml (bankWithPrograms (10).get(), 2, {}, false, true));

    EXPECT_EQ (juce::String ("Default Bank 3"), Access::storage (*processor).getBankName (2));
    EXPECT_EQ (juce::String ("Pad"), programCopy (2, 3).name);

    // Bank 1 has not been touched at this point, so its program 20 shows what a default program
    // holds. The assertion below makes sure it is a plain one before it serves as the yardstick.
    const auto defaultProgram = programCopy (1, 20);
    ASSERT_TRUE (defaultProgram.drawerIds.empty());

    for (int program = 10; program < ZphsynthAAudioProcessor::programsPerBank; ++program)
    {
        const auto loaded = programCopy (2, program);
        // The default name depends on the position: index 0 is "init1".
        EXPECT_EQ (ZphsynthAAudioProcessor::defaultProgramName (program), loaded.name);
        EXPECT_EQ (defaultProgram.values, loaded.values);
        EXPECT_TRUE (loaded.drawerIds.empty() && loaded.mutes.empty());
    }

    // Every name is readable, so the bank saved now loads again.
    EXPECT_TRUE (processor->loadBankXml (processor->createBankXml (2).get(), 1, {}, false, true));

    // A bank without any program is valid too.
    EXPECT_TRUE (processor->loadBankXml (bankWithPrograms (0).get(), 1, {}, false, true));
    // Bank 1 held "Lead" here from the load just before, so the name shows that an empty document
    // replaces programs and does not skip them.
    EXPECT_EQ (juce::String ("init1"), programCopy (1, 0).name);
}

TEST_F (BankXml, RefusedDocumentsChangeNothing)
{
    editBankZero();
    const auto document = processor->createBankXml (0);

    // Turns a change to one program into a change to a whole document by finding the bank's first
    // program. The change is captured by value because the returned function outlives this call's
    // parameter.
    const auto onFirstProgram = [] (std::function<void (juce::XmlElement&)> change)
    {
        return [=] (juce::XmlElement& root) { change (*child (root, "Bank").getFirstChildElement()); };
    };

    // Builds on onFirstProgram to write raw text into the master gain's value, so numbers out of
    // range and text that is no number can both be tried.
    const auto settingValue = [this, onFirstProgram] (const char* value)
    {
        return onFirstProgram ([=] (juce::XmlElement& program) { setting (program, masterGain()).setAttribute ("Value", value); });
    };

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> change;
        // The exact message expected after the refusal. Only the two version cases have one; the
        // others must leave it empty.
        const char* error;
    };

    // Every entry breaks one thing in a document that is otherwise valid, so a refusal can be
    // traced to that change. Values such as 1.0005 and -0.0005 lie barely outside 0 to 1 and show
    // that there is no tolerance at the edges. The version messages name only the major number, so
    // "2.0.0" is reported as 2 and a missing attribute as empty brackets.
    const Case cases[] =
    {
        { "another root",       [] (juce::XmlElement& root) { root.setTagName ("QuorvaneProgram"); }, "" },
        { "version 2.0.0",      [] (juce::XmlElement& root) { root.setAttribute ("Version", "2.0.0"); },
                                "Bankfile version (2) doesn't match plugin version (1)." },
        { "no version",         [] (juce::XmlElement& root) { root.removeAttribute ("Version"); },
                                "Bankfile version () doesn't match plugin version (1)." },
        { "no Bank",            [] (juce::XmlElement& root) { root.deleteAllChildElements(); }, "" },
        { "76 programs",        [] (juce::XmlElement& root)
                                {
                                    auto& bank = child (root, "Bank");
                                    // A copy of the first program makes 76, one more than a bank
                                    // holds, while every program is still valid by itself. The
                                    // bank takes ownership of the new element.
                                    bank.addChildElement (new juce::XmlElement (*bank.getFirstChildElement()));
                                }, "" },
        { "a 25-character name", onFirstProgram ([] (juce::XmlElement& p) { child (p, "Program").setAttribute ("ProgramName", juce::String::repeatedString ("n", 25)); }), "" },
        { "an empty name",      onFirstProgram ([] (juce::XmlElement& p) { child (p, "Program").setAttribute ("ProgramName", ""); }), "" },
        { "a program without Program", onFirstProgram ([] (juce::XmlElement& p) { p.deleteAllChildElements(); }), "" },
        { "a program without ModderMutes", onFirstProgram ([] (juce::XmlElement& p) { child (p, "Program").removeChildElement (&child (p, "ModderMutes"), true); }), "" },
        { "a value of 1.001",   settingValue ("1.001"), "" },
        { "a value of 1.0005",  settingValue ("1.0005"), "" },
        { "a value of -0.0005", settingValue ("-0.0005"), "" },
        { "a value of nan",     settingValue ("nan"), "" },
        { "a setting ID of 781", onFirstProgram ([this] (juce::XmlElement& p) { setting (p, masterGain()).setAttribute ("ID", 781); }), "" },
        { "controller 200",     onFirstProgram ([this] (juce::XmlElement& p) { setting (p, masterGain()).setAttribute ("CC", 200); }), "" }
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        // Taken again for each case, so a difference is reported under the case that caused it.
        const auto before = tables();
        // Planted so that a refusal without a message has to clear the earlier text; otherwise
        // "stale" would remain and the comparison would fail.
        ProcessorTestAccess::bankLoadError (*processor) = "stale";

        // The change is made on a separate document, so the original stays valid for the next
        // case.
        EXPECT_FALSE (processor->loadBankXml (changed (*document, testCase.change).get(), 1, "Refused.bxl", false, true));
        EXPECT_EQ (juce::String (testCase.error), ProcessorTestAccess::bankLoadError (*processor));
        EXPECT_EQ ("", firstDifference (before, tables()));
    }

    EXPECT_FALSE (processor->loadBankXml (nullptr, 1, "Refused.bxl", false, true));
    // The document is the unaltered one, so only the bank index 3 can be the reason for the
    // refusal.
    EXPECT_FALSE (processor->loadBankXml (document.get(), 3, "Refused.bxl", false, true));
}

TEST_F (BankXml, TheFactoryLoadSkipsTheVersionCheck)
{
    const auto document = changed (*processor->createBankXml (0), [] (juce::XmlElement& root) { root.setAttribute ("Version", "2.0.0"); });
    // The first flag is true here. With false, the same version 2.0.0 is refused in the test
    // above.
    EXPECT_TRUE (processor->loadBankXml (document.get(), 1, "Default Bank 2", true, true));
}

TEST_F (BankXml, FactoryBanksAreTheBaselineAfterConstruction)
{
    // Starts from a newly built processor, so what is checked is what construction leaves behind.
    rebuildProcessor();

    for (int bank = 0; bank < ZphsynthAAudioProcessor::numBanks; ++bank)
    {
        EXPECT_EQ (ZphsynthAAudioProcessor::defaultBankName (bank), Access::storage (*processor).getBankName (bank));

        for (int program = 0; program < ZphsynthAAudioProcessor::programsPerBank; ++program)
        {
            // A program must not count as edited straight after the factory load.
            EXPECT_FALSE (storedProgram (bank, program).programDiffers);
            EXPECT_TRUE (storage().getName (bank, program).isNotEmpty());
        }
    }

    EXPECT_EQ (0, processor->getCurrentProgram());

    // Copied before the edit, since reverting has to bring back these values and drawer IDs.
    const auto factory = programCopy (0, 0);
    editCurrentProgram();
    processor->revertProgram();
    EXPECT_EQ (factory.values, programCopy (0, 0).values);
    EXPECT_EQ (factory.drawerIds, programCopy (0, 0).drawerIds);
}

TEST_F (BankXml, TheFactoryDocumentsAreEmbeddedAndReadable)
{
    for (int bank = 0; bank < FactoryBanks::numFactoryBanks; ++bank)
    {
        const auto document = FactoryBanks::parse (bank);
        // Has to stop the test on null, because the next line reads the document.
        ASSERT_NE (document, nullptr) << bank;
        EXPECT_EQ (juce::String ("QuorvaneBank"), document->getTagName());
    }

    // An index past the last bank gives null, which callers can test for.
    EXPECT_EQ (nullptr, FactoryBanks::parse (3));
}
