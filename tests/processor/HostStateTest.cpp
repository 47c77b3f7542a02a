/*
 * Tests saving the whole plugin state to a host chunk and restoring it, in a fresh processor or
 * over existing content. Most checks take a snapshot of the tables, pass a chunk through restore
 * and compare snapshots, with firstDifference giving an empty text when they match. Damaged input
 * is made by editing the parsed document and framing it again, or by changing the bytes of the
 * chunk. Together the tests fix what a restore replaces, what it skips, and what stays untouched
 * when it refuses a state.
 */
#include "ProgramXmlTestSupport.h"

#include <algorithm>

using Access = ProcessorTestAccess;

// Fixture that fills the inherited processor with content for the different parts of the state,
// and supplies empty processors to restore into.
class HostState : public DocumentFixture
{
public:
    /** Edits in every bank, a bank-file baseline in bank 1 with changes against it,
        editor state, a clipboard program, copied pairs, and bank 1 program 2 current. */
    void prepareRichState()
    {
        // The edit comes first so that the document of bank 0, which is then loaded into bank 1 as
        // its baseline, already contains it.
        editCurrentProgram();
        processor->loadBankXml (processor->createBankXml (0).get(), 1, "Pads.bxl", false, true);

        // Program numbers run on through the banks, 75 to a bank: 77 is bank 1 program 2, 80 is
        // bank 1 program 5 and 160 is bank 2 program 10.
        processor->setCurrentProgram (77);
        processor->setParameter (masterGain(), 0.9f);
        processor->setModderMute (lpfCutoff(), ModSource::vel, true);
        processor->changeProgramName (80, "Renamed");

        processor->setCurrentProgram (160);
        processor->setParameter (hpfCutoff(), 0.4f);

        processor->setCurrentProgram (0);
        // Edits program 0 again after its bank was exported; the baseline loaded into bank 1 does
        // not follow this change.
        editCurrentProgram (0.45f);

        storedProgram (0, 7).drawerScroll = 120;
        storedProgram (2, 4).drawerScroll = 67;
        Access::clipboardProgram (*processor) = processor->createProgramXml (0, 0, true);
        Access::controllers (*processor).setCopiedPairs ({ { 7, lpfCutoff() }, { 9, masterGain() } });
        // The folder has to exist when the state is restored, as a missing one comes back as an
        // empty path.
        Access::browseFolder (*processor) = temporary.folder.getFullPathName();
        Access::drawerOpen (*processor) = true;
        // Selected last, because the saved state records the current program: CurrentBank 1 and
        // CurrentProgram 2.
        processor->setCurrentProgram (77);
    }

    std::unique_ptr<ZphsynthAAudioProcessor> freshProcessor() const
    {
        return std::make_unique<ZphsynthAAudioProcessor>();
    }

    /** The tables of a restored processor, with the copied pairs as the state holds them. */
    static Tables expectedAfterRestore (Tables tables)
    {
        // The document lists the pairs last first and a restore keeps the document's order, so one
        // save and restore turns the list round: { A, B } comes back as { B, A }.
        std::reverse (tables.copiedPairs.begin(), tables.copiedPairs.end());
        return tables;
    }

    // A member rather than a local of prepareRichState, so that the folder is still there when the
    // tests restore the state.
    TemporaryFolder temporary;
};

// Compares the restored tables first and then reverts the current program in both processors,
// since a wrong baseline might otherwise show only when the user reverts.
TEST_F (HostState, TheWholeStateComesBackInAFreshProcessor)
{
    prepareRichState();
    const auto saved = tables();

    auto restored = freshProcessor();
    restore (*restored, stateOf (*processor));

    EXPECT_TRUE (Access::pendingMessage (*restored).isEmpty());
    EXPECT_EQ ("", firstDifference (expectedAfterRestore (saved), tablesOf (*restored)));
    EXPECT_EQ (juce::String ("Pads.bxl"), Access::storage (*restored).getBankName (1));
    // Without a difference from the baseline, the revert below would have nothing to undo and
    // would prove nothing.
    EXPECT_TRUE (storedProgram (1, 2).programDiffers);

    // Revert returns to the same baseline in both: the bank file's.
    processor->revertProgram();
    restored->revertProgram();
    EXPECT_EQ ("", firstDifference (programCopy (1, 2), programCopyOf (*restored, 1, 2)));
    EXPECT_FALSE (Access::storage (*restored).get (1, 2).programDiffers);
}

TEST_F (HostState, EmptyRevertListsComeBackEmpty)
{
    // Program 0 has routes and a mute; its factory baseline has neither.
    editCurrentProgram();
    // Confirms the starting point: the baseline has no routes although the program has some. A
    // restore that filled an empty revert list from the program's current routes would fail the
    // checks below.
    ASSERT_TRUE (storedProgram (0, 0).revertDrawerIds.empty());

    auto restored = freshProcessor();
    restore (*restored, stateOf (*processor));

    const auto program = programCopyOf (*restored, 0, 0);
    EXPECT_FALSE (program.drawerIds.empty());
    EXPECT_TRUE (program.revertDrawerIds.empty());
    EXPECT_TRUE (program.revertMutes.empty());

    // Shows that the empty lists are really used: reverting has to remove the routes and mutes
    // that the edit added.
    restored->revertProgram();
    EXPECT_TRUE (Access::storage (*restored).get (0, 0).drawerIds.empty());
    EXPECT_TRUE (Access::storage (*restored).get (0, 0).modderMutes.empty());
}

TEST_F (HostState, TheChunkIsFramedAsHostsExpectAndBothFramesRead)
{
    prepareRichState();
    const auto chunk = stateOf (*processor);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());

    // Nine bytes are the frame alone: four of magic number, four of count and the terminating
    // zero. Stopping here keeps the reads below inside the block.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ ((std::vector<juce::uint8> { 0x56, 0x43, 0x32, 0x21 }), std::vector<juce::uint8> (bytes, bytes + 4));
    // The count covers the text only, hence the chunk size less those nine bytes.
    EXPECT_EQ ((juce::uint32) chunk.getSize() - 9, juce::ByteOrder::littleEndianInt (bytes + 4));
    EXPECT_EQ (0, bytes[chunk.getSize() - 1]);

    const juce::String text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) chunk.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<QuorvaneState Version=\"1.0.0\" CurrentProgram=\"2\" CurrentBank=\"1\" DrawerOpen=\"TRUE\""));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // The frame JUCE writes itself starts the text with an XML declaration.
    juce::MemoryBlock declared;
    juce::AudioProcessor::copyXmlToBinary (*stateDocument (chunk), declared);
    // Makes sure the second frame really differs from the plugin's own; without the declaration
    // the restore below would test nothing new.
    ASSERT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (declared.getData()) + 8, 5) == "<?xml");

    auto restored = freshProcessor();
    restore (*restored, declared);
    EXPECT_EQ ("", firstDifference (expectedAfterRestore (tables()), tablesOf (*restored)));

    // The current-program request answers with the same chunk.
    juce::MemoryBlock programChunk;
    processor->getCurrentProgramStateInformation (programChunk);
    EXPECT_TRUE (programChunk == chunk);
}

// Fixes the layout of the document: the order of the top-level elements, the order of the sections
// inside a bank, and the order of the items inside a section.
TEST_F (HostState, TheDocumentListsItsSectionsInOrder)
{
    prepareRichState();
    const auto state = stateDocument (stateOf (*processor));

    std::vector<juce::String> children;

    for (auto* element : state->getChildIterator())
        children.push_back (element->getTagName());

    EXPECT_EQ ((std::vector<juce::String> { "ClipboardQuorvaneProgram", "CopiedCC", "Bank1", "Bank2", "Bank3" }), children);

    // The copied pairs, last first.
    const auto& copied = child (*state, "CopiedCC");
    // The pairs were set as CC 7 for the filter cutoff, then CC 9 for the gain, so the gain comes
    // first here and CC 7 second.
    EXPECT_EQ (masterGain(), copied.getChildElement (0)->getIntAttribute ("PIDX"));
    EXPECT_EQ (7, copied.getChildElement (1)->getIntAttribute ("CC"));

    // Bank tags count from one while the storage counts from zero: Bank2 is bank 1, the one loaded
    // from Pads.bxl.
    auto& bank = child (*state, "Bank2");
    EXPECT_EQ (juce::String ("Pads.bxl"), bank.getStringAttribute ("BankName"));

    std::vector<juce::String> sections;

    for (auto* element : bank.getChildIterator())
        sections.push_back (element->getTagName());

    EXPECT_EQ ((std::vector<juce::String> { "RevertStates", "DrawerScroll", "RevertProgNames", "RevertProgValues", "RevertModderMutes",
                                            "RevertModderOrders", "SelectedKnobs", "RevertProgDrawer", "QuorvaneBank" }), sections);
    // Scroll offsets are written for all 75 programs of the bank, whereas the revert names below
    // list just the renamed one.
    EXPECT_EQ (ZphsynthAAudioProcessor::programsPerBank, child (bank, "DrawerScroll").getNumChildElements());

    const auto& names = child (bank, "RevertProgNames");
    ASSERT_EQ (1, names.getNumChildElements());
    // ProgIndex counts within the bank: program 80 was renamed, and 80 - 75 = 5. The name stored
    // is the one a revert would bring back, not the new one.
    EXPECT_EQ (juce::String ("5"), names.getChildElement (0)->getStringAttribute ("ProgIndex"));
    EXPECT_EQ (juce::String ("init6"), names.getChildElement (0)->getStringAttribute ("RevertName"));

    // Ascending programs in every section.
    const auto& values = child (bank, "RevertProgValues");
    int previous = -1;

    for (auto* item : values.getChildIterator())
    {
        // Equal neighbours are allowed, because one program can have several changed values.
        EXPECT_LE (previous, item->getIntAttribute ("ProgIndex"));
        previous = item->getIntAttribute ("ProgIndex");
    }
}

// Feeds in chunks that fail at different stages, from the frame to the root element, and expects
// the tables to be the same after each as before it.
TEST_F (HostState, ChunksThatAreNotAStateChangeNothing)
{
    prepareRichState();
    const auto valid = stateOf (*processor);

    // Builds a correct frame around any text, so that a refusal is due to the text and not to the
    // frame.
    const auto withText = [] (const juce::String& text)
    {
        juce::MemoryBlock chunk;
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt ((int) XmlChunk::magicNumber);
        // The count leaves out the zero byte written after the text.
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        out.flush();
        return chunk;
    };

    auto wrongMagic = valid;
    // Flips the lowest bit of the first byte, 0x56 to 0x57; the rest of the chunk stays valid.
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;

    auto noCount = valid;
    // Bytes 4 to 7 hold the count, which becomes 0 although the text is still there.
    std::fill_n (static_cast<char*> (noCount.getData()) + 4, 4, 0);

    // The document type case carries version 2.0.0 on purpose. Had its root been accepted, the
    // restore would have left the version message; the empty message expected below shows that it
    // was turned down earlier.
    const std::pair<const char*, juce::MemoryBlock> cases[] =
    {
        { "wrong magic", wrongMagic },
        { "header only", juce::MemoryBlock (valid.getData(), 8) },
        { "count 0", noCount },
        { "text that does not parse", withText ("<QuorvaneState Version=\"1.0.0\">") },
        { "another root", withText ("<QuorvaneBank Version=\"1.0.0\"/>") },
        { "a document type", withText ("<!DOCTYPE x [<!ENTITY e \"x\">]><QuorvaneState Version=\"2.0.0\"/>") }
    };

    for (const auto& [what, chunk] : cases)
    {
        SCOPED_TRACE (what);
        const auto before = tables();
        // An old message has to be cleared even when the chunk is refused, or the user would be
        // shown one that belongs to an earlier restore.
        Access::pendingMessage (*processor) = "stale";

        restore (*processor, chunk);
        EXPECT_TRUE (Access::pendingMessage (*processor).isEmpty());
        EXPECT_EQ ("", firstDifference (before, tables()));
    }

    // Passes if the call returns; nothing is compared afterwards.
    processor->setStateInformation (nullptr, 0);
}

TEST_F (HostState, AnotherMajorVersionIsRefusedAndSelectsTheFirstProgram)
{
    prepareRichState();
    auto before = tables();
    auto state = stateDocument (stateOf (*processor));
    // The rest of the document stays valid, so the major version is the sole reason to refuse it.
    state->setAttribute ("Version", "2.0.0");

    restore (*processor, chunkOf (*state));

    EXPECT_EQ (juce::String ("Session version (2) != plugin version (1)."), Access::pendingMessage (*processor));
    EXPECT_EQ (0, processor->getCurrentProgram());

    auto after = tables();
    // Selecting program 0 changes these three tables, so they are taken from the earlier snapshot;
    // everything else has to match it.
    after.currentBank = before.currentBank;
    after.currentProgram = before.currentProgram;
    after.controllerRows = before.controllerRows;
    EXPECT_EQ ("", firstDifference (before, after));
}

// Banks are restored in order and the first bad one ends the restore. Banks before it keep their
// restored content, while the bad bank, those after it and the settings outside the banks stay as
// they were.
TEST_F (HostState, ARefusedBankKeepsTheBanksBeforeItAndAppliesNothingElse)
{
    prepareRichState();
    const auto saved = tables();
    const auto state = stateDocument (stateOf (*processor));

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> change;
        // How many banks, counted from the first, should hold the saved content afterwards.
        int banksRestored;
    };

    const Case cases[] =
    {
        { "Bank2 without SelectedKnobs", [] (juce::XmlElement& root)
                                         {
                                             auto& bank = child (root, "Bank2");
                                             bank.removeChildElement (&child (bank, "SelectedKnobs"), true);
                                         }, 1 },
        { "Bank3 with a value of 1.001", [this] (juce::XmlElement& root)
                                         {
                                             auto& bank = child (root, "Bank3");
                                             setting (*child (bank, "Bank").getFirstChildElement(), masterGain()).setAttribute ("Value", "1.001");
                                         }, 2 },
        { "Bank1 without its bank",      [] (juce::XmlElement& root)
                                         {
                                             auto& bank = child (root, "Bank1");
                                             bank.removeChildElement (&child (bank, "QuorvaneBank"), true);
                                         }, 0 }
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);

        // Every bank differs from the saved state; program 0 current, with every stored
        // controller list up to date.
        const float level = 0.05f + 0.1f * (float) (&testCase - cases);
        // The level is 0.05, 0.15 or 0.25 depending on the case. Programs 0, 100 and 160 lie in
        // banks 0, 1 and 2, which gives each bank a change that shows whether it was restored.
        processor->setCurrentProgram (0);
        editCurrentProgram (level);
        processor->setCurrentProgram (100);
        editCurrentProgram (level);
        processor->setCurrentProgram (160);
        processor->setParameter (hpfCutoff(), level);
        processor->setCurrentProgram (1);
        processor->setCurrentProgram (0);
        // Differs from the saved folder, so a folder applied by mistake would be noticed.
        Access::browseFolder (*processor) = "/";
        Access::pendingMessage (*processor).clear();
        const auto before = tables();

        restore (*processor, chunkOf (*changed (*state, testCase.change)));
        const auto after = tables();

        EXPECT_EQ (juce::String ("Saved session appears invalid/corrupted."), Access::pendingMessage (*processor));
        // The saved state names program 77; a refused state must not select it.
        EXPECT_EQ (0, processor->getCurrentProgram());

        for (size_t i = 0; i < after.programs.size(); ++i)
        {
            // Dividing by 75 gives the bank. With two banks restored, programs 0 to 149 have to
            // match the saved state and those from 150 on the state before the restore.
            const bool restored = (int) i / ZphsynthAAudioProcessor::programsPerBank < testCase.banksRestored;
            EXPECT_EQ ("", firstDifference (restored ? saved.programs[i] : before.programs[i], after.programs[i])) << i;
        }

        EXPECT_EQ (before.clipboard, after.clipboard);
        EXPECT_EQ (before.browseFolder, after.browseFolder);
        EXPECT_EQ (before.drawerOpen, after.drawerOpen);
        // CopiedCC stands ahead of the banks in the document, yet it must not be applied before
        // they have all been accepted. Applied, the pairs would come back reversed and fail here.
        EXPECT_EQ (before.copiedPairs, after.copiedPairs);
    }
}

// Checks how duplicates are settled when the list is far longer than the number of parameters it
// names: the later pair wins, and the survivors keep their order in the document.
TEST_F (HostState, RestoredCopiedPairsKeepOnePairPerParameterTheLastOne)
{
    prepareRichState();
    auto state = stateDocument (stateOf (*processor));
    auto& copied = child (*state, "CopiedCC");
    copied.deleteAllChildElements();

    // A hundred thousand pairs over three parameters; each parameter's last pair is the
    // one pasting would leave it following.
    const int ids[] = { lpfCutoff(), masterGain(), hpfCutoff() };

    // Counts down and prepends, which leaves the pairs in ascending order. Appending would make
    // JUCE walk the whole list of children for each new pair.
    for (int i = 100000; --i >= 0;)
    {
        auto* pair = new juce::XmlElement ("Pair");
        pair->setAttribute ("CC", i % 128);
        pair->setAttribute ("PIDX", ids[i % 3]);
        // The parent element takes ownership of the pair.
        copied.prependChildElement (pair);
    }

    auto restored = freshProcessor();
    restore (*restored, chunkOf (*state));

    // Worked out, these are CC 29 for the gain, CC 30 for the high-pass cutoff and CC 31 for the
    // low-pass cutoff: 99997 leaves 29 when divided by 128 and 1 when divided by 3.
    const std::vector<std::pair<int, int>> lastPairs = { { 99997 % 128, ids[99997 % 3] }, { 99998 % 128, ids[99998 % 3] },
                                                         { 99999 % 128, ids[99999 % 3] } };
    EXPECT_EQ (lastPairs, Access::controllers (*restored).getCopiedPairs());
}

// Adds unusable items to an otherwise valid state. They must neither cause a refusal nor leave a
// trace, so the expected tables are the saved ones apart from the replaced selection and folder.
TEST_F (HostState, RestoredValuesOutsideTheTablesAreSkippedOrReplaced)
{
    prepareRichState();
    const auto saved = tables();
    auto state = stateDocument (stateOf (*processor));

    // Appends an item to a section of Bank1, behind the valid ones, so the entries before it still
    // have to be restored.
    const auto addItem = [&state] (const char* section, const char* item, std::vector<std::pair<const char*, const char*>> attributes)
    {
        auto* element = child (child (*state, "Bank1"), section).createNewChildElement (item);

        for (const auto& [name, value] : attributes)
            element->setAttribute (name, value);
    };

    // Program 80 does not exist inside a bank, where indexes end at 74. The items that follow each
    // break another rule, such as a parameter or modder index outside its table.
    addItem ("RevertModderMutes", "RevertModderMute", { { "ProgIndex", "80" }, { "ParamIndex", "28" }, { "ModderIndex", "0" } });
    addItem ("RevertModderMutes", "RevertModderMute", { { "ProgIndex", "1" }, { "ParamIndex", "900" }, { "ModderIndex", "0" } });
    addItem ("RevertModderMutes", "RevertModderMute", { { "ProgIndex", "1" }, { "ParamIndex", "28" }, { "ModderIndex", "13" } });
    // The order mixes a usable index with one that is out of range.
    addItem ("RevertModderOrders", "RevertModderOrder", { { "ProgIndex", "1" }, { "ParamIndex", "28" }, { "ModderOrder", "3 13" } });
    addItem ("RevertModderOrders", "RevertModderOrder", { { "ProgIndex", "1" }, { "ParamIndex", "-2" }, { "ModderOrder", "3" } });
    addItem ("SelectedKnobs", "SelectedKnob", { { "ProgIndex", "1" }, { "ParamIndex", "28" }, { "ModderIndex", "20" } });
    addItem ("RevertProgDrawer", "RevertDrawer", { { "ProgIndex", "1" }, { "Index", "28" }, { "Value", "0.5" } });
    addItem ("RevertProgValues", "RevertVal", { { "ProgIndex", "1" }, { "ParamIndex", "28" }, { "RevertValue", "nan" } });
    addItem ("RevertProgNames", "Name", { { "ProgIndex", "1" }, { "RevertName", "" } });
    // 75 is the first index past the end of a bank.
    addItem ("DrawerScroll", "Program", { { "ProgIndex", "75" }, { "ScrollOffset", "10" } });

    auto* pair = child (*state, "CopiedCC").createNewChildElement ("Pair");
    // MIDI controller numbers end at 127.
    pair->setAttribute ("CC", 200);
    pair->setAttribute ("PIDX", 1);

    // Neither the program nor the bank exists, and both are expected to fall back to 0.
    state->setAttribute ("CurrentProgram", 99);
    state->setAttribute ("CurrentBank", 7);
    state->setAttribute ("LastBrowseDirectory", "C:\\Users\\someone\\Documents");

    auto restored = freshProcessor();
    restore (*restored, chunkOf (*state));

    auto expected = expectedAfterRestore (saved);
    expected.currentBank = expected.currentProgram = 0;
    expected.browseFolder = {};
    auto actual = tablesOf (*restored);
    // These rows depend on the current program. The saved snapshot was taken on program 77 and the
    // restored processor stands on program 0, so they are left out of the comparison.
    actual.controllerRows = expected.controllerRows;
    EXPECT_EQ ("", firstDifference (expected, actual));
    EXPECT_EQ (0, restored->getCurrentProgram());
}

// Applies one change at a time to a valid state and checks its particular effect; none of the
// changes may produce a message.
TEST_F (HostState, RestoreEdgeCases)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> change;
        std::function<bool (const ZphsynthAAudioProcessor&)> holds;
    };

    // The sections differ in what happens when they cannot be used. A clipboard that is absent or
    // of another version empties the clipboard, while copied pairs of another version leave the
    // earlier pairs in place. An absent bank keeps its old content, and the drawer state is still
    // applied.
    const Case cases[] =
    {
        { "a folder that no longer exists", [] (juce::XmlElement& root) { root.setAttribute ("LastBrowseDirectory", "/no/such/folder"); },
                                            [] (const ZphsynthAAudioProcessor& p) { return Access::browseFolder (p).isEmpty(); } },
        { "no clipboard program",           [] (juce::XmlElement& root) { root.removeChildElement (&child (root, "ClipboardQuorvaneProgram"), true); },
                                            [] (const ZphsynthAAudioProcessor& p) { return Access::clipboardProgram (p) == nullptr; } },
        { "a clipboard of version 2",       [] (juce::XmlElement& root) { child (root, "ClipboardQuorvaneProgram").setAttribute ("Version", "2.0"); },
                                            [] (const ZphsynthAAudioProcessor& p) { return Access::clipboardProgram (p) == nullptr; } },
        { "copied pairs of version 2",      [] (juce::XmlElement& root) { child (root, "CopiedCC").setAttribute ("Version", "2.0"); },
                                            [] (const ZphsynthAAudioProcessor& p) { return Access::controllers (p).getCopiedPairs() == std::vector<std::pair<int, int>> { { 5, 6 } }; } },
        { "no Bank2",                       [] (juce::XmlElement& root) { root.removeChildElement (&child (root, "Bank2"), true); },
                                            [] (const ZphsynthAAudioProcessor& p) { return Access::storage (p).getBankName (1) == "Kept" && Access::drawerOpen (p); } },
        { "a listed program without changes", [] (juce::XmlElement& root)
                                            {
                                                child (child (root, "Bank3"), "RevertStates").createNewChildElement ("Program")->setAttribute ("ProgIndex", 40);
                                            },
                                            [] (const ZphsynthAAudioProcessor& p) { return Access::storage (p).get (2, 40).programDiffers && Access::storage (p).get (2, 40).differsBits.none(); } }
    };

    editCurrentProgram();
    Access::clipboardProgram (*processor) = processor->createProgramXml (0, 0, true);
    Access::controllers (*processor).setCopiedPairs ({ { 3, 4 } });
    Access::drawerOpen (*processor) = true;
    // This name is in the saved state; finding "Kept" after the restore without Bank2 proves that
    // the bank was left alone.
    Access::storage (*processor).setBankName (1, "Written");
    const auto state = stateDocument (stateOf (*processor));
    auto restored = freshProcessor();

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        // One processor serves all the cases, so these values are set again before each restore.
        // They differ from those in the saved state, which makes it visible whether a section was
        // applied, kept or emptied.
        Access::storage (*restored).setBankName (1, "Kept");
        Access::controllers (*restored).setCopiedPairs ({ { 5, 6 } });
        Access::clipboardProgram (*restored) = std::make_unique<juce::XmlElement> ("Old");
        Access::drawerOpen (*restored) = false;
        restore (*restored, chunkOf (*changed (*state, testCase.change)));

        EXPECT_TRUE (Access::pendingMessage (*restored).isEmpty());
        EXPECT_TRUE (testCase.holds (*restored));
    }
}

TEST_F (HostState, CopiedPairsComeBackReversedAfterOneRoundAndInOrderAfterTwo)
{
    // Three different parameters, so that no pair is dropped as a duplicate and the order alone is
    // tested.
    Access::controllers (*processor).setCopiedPairs ({ { 1, 10 }, { 2, 20 }, { 3, 30 } });

    auto once = freshProcessor();
    restore (*once, stateOf (*processor));
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 3, 30 }, { 2, 20 }, { 1, 10 } }), Access::controllers (*once).getCopiedPairs());

    // Copied before the restore below overwrites the list in this same processor.
    const auto original = Access::controllers (*processor).getCopiedPairs();
    // The second round starts from the reversed list and reverses it again, which gives the first
    // order.
    restore (*processor, stateOf (*once));
    EXPECT_EQ (original, Access::controllers (*processor).getCopiedPairs());
}
