/*
 * Checks how ColourTable holds the interface colours and moves them to and from an XML settings
 * file. An entry carries a default, a current and a saved colour; loading changes the last two and
 * leaves the default as it was. The defaults and the token parser are tested on the table alone.
 * The other tests put a settings text, or an obstacle, into a scratch folder, load or save there,
 * and then compare the entries and the files. A save is judged by its result code and by what is
 * left on disk: the settings file, the backup beside it, and the old text after a failure.
 */
#include "look/LookTestSupport.h"

#include "look/ColourTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

namespace
{
    // Gives a test its own scratch folder with the paths used inside it. GoogleTest builds a new
    // fixture object for each test, so files of one test are not seen by the next; a test that
    // runs through several cases has to clear the folder itself.
    class ColourSettingsTest : public ::testing::Test
    {
    protected:
        // The three paths are only put together here and nothing is created, so a test can start
        // with the folders missing and leave it to the save to make them.
        juce::File quorvaneFolder() const   { return scratch.folder.getChildFile ("Druvessa").getChildFile ("Quorvane"); }
        juce::File settingsFile() const     { return quorvaneFolder().getChildFile ("settings.xml"); }
        juce::File backupFile() const       { return quorvaneFolder().getChildFile (ColourTable::backupFileName); }

        /** Writes the text as it is (replaceWithText would turn its line feeds into CR LF). */
        static bool writeText (const juce::File& file, const juce::String& text)
        {
            // The two false arguments ask for UTF-8 without a byte-order mark, so the file holds
            // just the bytes of the text and can later be compared with it as a whole.
            return file.replaceWithText (text, false, false, "\n");
        }

        /** The table after reading the given settings text. */
        static void loadText (ColourTable& table, const juce::File& file, const juce::String& text)
        {
            // The folder comes first because a test may call this before anything exists below the
            // scratch folder.
            file.getParentDirectory().createDirectory();
            // A fatal assertion returns from this helper only; the calling test goes on with the
            // table unloaded and then fails on its own checks as well.
            ASSERT_TRUE (writeText (file, text));
            table.loadColourSettings (file);
        }

        // Both builders paste their arguments in unescaped. That lets a case pass broken or
        // unusual markup, but a name or value with a quote, an ampersand or an angle bracket would
        // change the document.
        static juce::String settingsWith (const juce::String& colours)
        {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quorvane_Settings><GUIColors>" + colours
                     + "</GUIColors></Quorvane_Settings>";
        }

        static juce::String colourElement (const juce::String& name, const juce::String& value)
        {
            return "<Color Component=\"" + name + "\" RGBvalue=\"" + value + "\"/>";
        }

        // Owns the folder for as long as the fixture lives; the paths above are derived from it on
        // each call.
        looktest::ScratchFolder scratch;
    };

    // The same value that the first table test expects for mainBackground. Getting it back after a
    // load means that nothing was applied, so no case may use 64 64 64 as its colour to apply.
    const juce::Colour mainDefault (0xff404040);
}

TEST (ColourTable, EntriesInOrderWithOpaqueDefaults)
{
    const ColourTable table;

    struct Case { int index; const char* name; juce::uint32 argb; };

    // Samples from the table that tie an Id to its name and default. An entry inserted or moved
    // without its Id would shift the pairs and show here.
    const Case cases[] =
    {
        { ColourTable::mainBackground,     "Main-GUI background",                 0xff404040 },
        { ColourTable::mirrorMark,         "Modulation-drawer mirror-value mark", 0xffee85f2 },
        { ColourTable::productLabel,       "Quorvane label",                      0xffd4bc5b },
        { ColourTable::knobValueLabel,     "Knob-value labels",                   0xffb1b1b1 },
        { ColourTable::oWedge,             "O wedge",                             0xff28d1e3 },
        { ColourTable::buttonTextActive,   "Active-button text",                  0xffd2d2d2 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (table[c.index].name, c.name);
        EXPECT_EQ (table[c.index].defaultColour.getARGB(), c.argb) << c.name;
    }

    // These rules hold for every entry, so a new one is covered without being added to the samples
    // above.
    for (int i = 0; i < ColourTable::size(); ++i)
    {
        EXPECT_TRUE (table[i].current == table[i].defaultColour && table[i].saved == table[i].defaultColour);
        EXPECT_TRUE (table[i].defaultColour.isOpaque());
        // Compares addresses, not colours: currentColour has to point into the entry itself, so
        // that whoever keeps the pointer sees later changes of the current colour.
        EXPECT_EQ (table.currentColour ((ColourTable::Id) i), &table[i].current);
    }
}

TEST (ColourTable, RgbValueTokens)
{
    // An empty optional stands for a text that must be refused as a whole, with no partly read
    // colour.
    struct Case { const char* text; std::optional<juce::uint32> argb; };

    // Each separator ends one token and the first three tokens are red, green and blue; what
    // follows is ignored. " 10 20 30" therefore reads as an empty token, 10 and 20, giving 0, 10,
    // 20 or 0xff000a14, and the 30 is dropped. An empty token counts as 0, but a missing third one
    // refuses the text: "10 20 " passes and "10 20" does not.
    const Case cases[] =
    {
        { "64 64 64",            0xff404040 },
        { "10 20",               std::nullopt },
        { "10 20 30 40",         0xff0a141e },
        { "10  20 30",           0xff0a0014 },   // the empty token between two blanks reads as 0
        { " 10 20 30",           0xff000a14 },
        { "10 20 ",              0xff0a1400 },   // a trailing separator ends the second token, the third is empty
        { "10\t20\r30",          0xff0a141e },
        { "10\n20\n30",          0xff0a141e },
        { "255 255 255",         0xffffffff },
        { "0255 00000 007",      0xffff0007 },   // leading zeros are not significant
        { "255 255 256",         std::nullopt },
        { "1000 0 0",            std::nullopt },
        { "99999999999999999999 0 0", std::nullopt },
        { "4294967306 0 0",      std::nullopt },   // 2^32 + 10 must not wrap to 10
        { "-1 0 0",              std::nullopt },
        { "+1 0 0",              std::nullopt },
        { "0x10 0 0",            std::nullopt },
        { "1a 2 3",              std::nullopt },
        { "10,20,30",            std::nullopt },
        { "",                    std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto colour = ColourTable::parseRgbValue (c.text);
        // Once both sides agree on having a value, the check of colour below also covers reading
        // c.argb.
        ASSERT_EQ (colour.has_value(), c.argb.has_value()) << '"' << c.text << '"';

        if (colour)
        {
            EXPECT_EQ (colour->getARGB(), *c.argb) << '"' << c.text << '"';
        }
    }
}

TEST_F (ColourSettingsTest, DocumentRulesForTagsNamesAndDuplicates)
{
    struct Case
    {
        const char* what;
        juce::String document;
        // Expected for the current and the saved colour alike, since a load sets both.
        juce::Colour expectedMainBackground;
    };

    // The colour of the text "10 20 30". Cases with a competing element give that one 1 2 3 or an
    // unusable value, so the result tells which element was taken.
    const auto applied = juce::Colour (10, 20, 30);
    const auto main = colourElement ("Main-GUI background", "10 20 30");

    // Tags are matched without regard to letter case, while attribute names and the Component text
    // must match exactly. Among duplicates the last usable one counts: 1 2 3 followed by 10 20 30
    // gives 10 20 30, and a later "1 2" is refused and leaves the earlier colour standing. A
    // second GUIColors element is not read at all.
    const Case cases[] =
    {
        { "plain",                       settingsWith (main), applied },
        { "tags in other letter case",   "<quorvane_SETTINGS><guicolors>" + main + "</guicolors></quorvane_SETTINGS>", applied },
        { "any element tag",             settingsWith (colourElement ("Main-GUI background", "10 20 30").replace ("Color", "Swatch")), applied },
        { "later duplicate wins",        settingsWith (colourElement ("Main-GUI background", "1 2 3") + main), applied },
        { "unusable duplicate skipped",  settingsWith (main + colourElement ("Main-GUI background", "1 2")), applied },
        { "first GUIColors only",        "<Quorvane_Settings><GUIColors>" + main + "</GUIColors><GUIColors>"
                                           + colourElement ("Main-GUI background", "1 2 3") + "</GUIColors></Quorvane_Settings>", applied },
        { "other children of the root",  "<Quorvane_Settings><Window Width=\"655\"/><GUIColors>" + main
                                           + "</GUIColors></Quorvane_Settings>", applied },
        { "name in other letter case",   settingsWith (colourElement ("main-gui background", "10 20 30")), mainDefault },
        { "name with extra blank",       settingsWith (colourElement ("Main-GUI background ", "10 20 30")), mainDefault },
        { "attribute in other case",     settingsWith ("<Color component=\"Main-GUI background\" RGBvalue=\"10 20 30\"/>"), mainDefault },
        { "other root",                  "<Settings><GUIColors>" + main + "</GUIColors></Settings>", mainDefault },
        { "no GUIColors",                "<Quorvane_Settings>" + main + "</Quorvane_Settings>", mainDefault },
        { "not XML",                     "Main-GUI background = 10 20 30", mainDefault },
        { "document type and entities",  "<?xml version=\"1.0\"?><!DOCTYPE Quorvane_Settings [<!ENTITY v \"10 20 30\">]>"
                                           "<Quorvane_Settings><GUIColors><Color Component=\"Main-GUI background\" RGBvalue=\"&v;\"/>"
                                           "</GUIColors></Quorvane_Settings>", mainDefault },
    };

    for (const auto& c : cases)
    {
        // A new table for each case; otherwise a colour applied by an earlier case would still be
        // there when a later one expects the default.
        ColourTable table;
        loadText (table, settingsFile(), c.document);

        EXPECT_EQ (table[ColourTable::mainBackground].current, c.expectedMainBackground) << c.what;
        EXPECT_EQ (table[ColourTable::mainBackground].saved, c.expectedMainBackground) << c.what;
        // The default must survive a load that does apply a colour, as it is the value to go back
        // to.
        EXPECT_EQ (table[ColourTable::mainBackground].defaultColour, mainDefault) << c.what;
    }
}

TEST_F (ColourSettingsTest, OversizedOrMissingFilesLeaveTheDefaults)
{
    ColourTable table;
    // Nothing has been written yet, so this is a path without a file; the next call passes a File
    // without any path. Neither may change the table.
    table.loadColourSettings (settingsFile());
    table.loadColourSettings (juce::File());
    EXPECT_EQ (table[ColourTable::mainBackground].current, mainDefault);

    // The x characters alone reach the limit, and the comment marks and the document go on top.
    // The padding follows the root element, where XML allows a comment, so size is the only reason
    // to refuse a text that would otherwise be applied.
    const juce::String padding ("<!--" + juce::String::repeatedString ("x", (int) ColourTable::maxSettingsFileBytes) + "-->");
    loadText (table, settingsFile(), settingsWith (colourElement ("Main-GUI background", "10 20 30")) + padding);
    EXPECT_EQ (table[ColourTable::mainBackground].current, mainDefault);
}

TEST_F (ColourSettingsTest, SaveThenLoadGivesTheSameColours)
{
    ColourTable written;

    // Spreads the entries over different colours so that swapped entries or channels show up.
    // Entry 3 gets 21, 252, 9; from entry 37 on, red wraps in the cast, as 259 becomes 3.
    for (int i = 0; i < ColourTable::size(); ++i)
        written[i].current = juce::Colour ((juce::uint8) (7 * i), (juce::uint8) (255 - i), (juce::uint8) (i * i % 256));

    ASSERT_EQ (written.saveColourSettings (settingsFile()), ColourTable::saveSucceeded);

    // A second table, so its colours can only have come through the file.
    ColourTable read;
    read.loadColourSettings (settingsFile());

    for (int i = 0; i < ColourTable::size(); ++i)
    {
        EXPECT_EQ (read[i].current, written[i].current) << read[i].name;
        EXPECT_EQ (read[i].saved, written[i].current) << read[i].name;
    }

    // Reads the document without the table's own loader, which might otherwise hide a mistake that
    // saving and loading have in common.
    const auto document = juce::parseXML (settingsFile());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildByName ("GUIColors")->getNumChildElements(), ColourTable::size());
    // Entry 0 was given 7 * 0, 255 - 0 and 0 * 0. This also fixes the order, the first entry being
    // the first child, and the single blanks between the numbers.
    EXPECT_EQ (document->getChildByName ("GUIColors")->getChildElement (0)->getStringAttribute ("RGBvalue"), "0 255 0");
    EXPECT_TRUE (settingsFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F (ColourSettingsTest, SaveResultsByWhatIsAtThePath)
{
    // Differs from the default that the table will save, so old and new content can be told apart.
    const juce::String oldText = settingsWith (colourElement ("Main-GUI background", "1 2 3"));

    struct Case
    {
        const char* what;
        // Run in the emptied scratch folder just before the save, to put the obstacle or the old
        // file in place.
        std::function<void()> prepare;
        ColourTable::SaveResult expected;
        bool oldFileKept;   // an old settings file is still there with its text
    };

    const Case cases[] =
    {
        { "first save, folder missing", [] {}, ColourTable::saveSucceeded, false },
        { "file replaced", [&] { quorvaneFolder().createDirectory(); writeText (settingsFile(), oldText); },
          ColourTable::saveSucceeded, false },
        { "folder where the file should be", [&] { settingsFile().createDirectory(); },
          ColourTable::saveTargetUnusable, false },
        { "backup name taken by a non-empty folder", [&]
          {
              quorvaneFolder().createDirectory();
              writeText (settingsFile(), oldText);
              // Creating the inner file also creates its parent folders, which turns the backup's
              // own path into a folder that is not empty. The save must then stop before it
              // touches the settings file.
              backupFile().getChildFile ("inside").create();
          },
          ColourTable::saveBackupFailed, true },
        { "file where the folder should be", [&] { quorvaneFolder().getParentDirectory().createDirectory(); quorvaneFolder().create(); },
          ColourTable::saveWriteFailed, false },
    };

    for (const auto& c : cases)
    {
        // An obstacle left by one case, such as a folder at the settings path, would decide the
        // result of the next.
        scratch.folder.deleteRecursively();
        scratch.folder.createDirectory();
        c.prepare();

        const ColourTable table;
        EXPECT_EQ (table.saveColourSettings (settingsFile()), c.expected) << c.what;

        if (c.expected == ColourTable::saveSucceeded)
        {
            ColourTable read;
            // The saved table holds only defaults, so a fresh table would pass even if the load
            // did nothing. Starting from red shows that the value was really read from the file.
            read[ColourTable::mainBackground].current = juce::Colours::red;
            read.loadColourSettings (settingsFile());
            EXPECT_EQ (read[ColourTable::mainBackground].current, mainDefault) << c.what;
        }

        if (c.oldFileKept)
        {
            // Compares the whole text, so a file cut short or partly overwritten fails too.
            EXPECT_EQ (settingsFile().loadFileAsString(), oldText) << c.what;
        }
    }
}

TEST_F (ColourSettingsTest, ReplacedFileIsCopiedToTheBackup)
{
    const juce::String oldText = settingsWith (colourElement ("Main-GUI background", "1 2 3"));
    quorvaneFolder().createDirectory();
    writeText (settingsFile(), oldText);
    // A backup from an earlier save must not block the next one; it gives way to the text that is
    // being replaced, not to the new document.
    writeText (backupFile(), "an older backup");

    const ColourTable table;
    ASSERT_EQ (table.saveColourSettings (settingsFile()), ColourTable::saveSucceeded);
    EXPECT_EQ (backupFile().loadFileAsString(), oldText);
}

#if ! JUCE_WINDOWS
TEST_F (ColourSettingsTest, FailedWriteKeepsThePreviousFile)
{
    // Root may write anywhere, so the write is made to fail by a file-size limit that
    // the old file and its copy fit into and the new document does not.
    const juce::String oldText = settingsWith (colourElement ("Main-GUI background", "1 2 3"));
    quorvaneFolder().createDirectory();
    writeText (settingsFile(), oldText);

    // The limit belongs to the whole process, so the old values are kept to be put back right
    // after the save.
    rlimit original {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &original), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error, which is what the save has to handle.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = original;
    // Sixteen bytes more than the old text leave room for its copy, but not for a document with an
    // element for every entry. Only the soft limit is lowered, so it can be raised again without
    // special rights.
    limited.rlim_cur = (rlim_t) oldText.getNumBytesAsUTF8() + 16;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const ColourTable table;
    const auto result = table.saveColourSettings (settingsFile());

    // Restored before any check, because the limit and the ignored signal would also affect
    // whatever the test program writes from here on.
    setrlimit (RLIMIT_FSIZE, &original);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (result, ColourTable::saveWriteFailed);
    EXPECT_EQ (settingsFile().loadFileAsString(), oldText);
    EXPECT_EQ (backupFile().loadFileAsString(), oldText);
    // The two are the settings file and its backup.
    EXPECT_EQ (quorvaneFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file is left";

    ColourTable read;
    read.loadColourSettings (settingsFile());
    EXPECT_EQ (read[ColourTable::mainBackground].current, juce::Colour (1, 2, 3));
}
#endif
