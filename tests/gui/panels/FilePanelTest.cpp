/*
 * These tests drive the save and load panels of the plugin editor through real mouse and key
 * events, then check the files on disk, the plugin's parameters and the notices shown. The fixture
 * owns a temporary folder, a plugin and an editor component, and open() puts a fresh panel for one
 * of the modes over the editor. A typical test calls open(), types a name and presses OK with
 * chooseAndClickOk(), then reads the overlay and the folder. The accessors browser(), panel() and
 * overlay() use the current panel set, so open() has to come first. Small helper types count host
 * updates, watch for work done under a lock, and make disk writes fail part way.
 */
#include "panels/FilePanelSet.h"
#include "processor/DocumentReader.h"
#include "processor/ZphsynthAAudioProcessor.h"
#include "gui/support/FakeWidgetHost.h"
#include "gui/support/GuiTest.h"
#include "support/UniqueTemporaryFolder.h"

#include <csignal>
#include <sys/resource.h>

namespace
{
    using Overlay = FCPanel::Overlay;
    using Tone = FCPanel::InteractComponent::Tone;

    // Several expected rectangles follow from this size. The 450 by 350 panel box is centred at x
    // = (995 - 450) / 2 = 272 (rounded down) and y = (594 - 350) / 2 = 122, so changing the size
    // means working those numbers out again.
    constexpr int editorWidth = 995, editorHeight = 594;

    /** Counts host display updates: what a host is told after a load. */
    struct DisplayUpdates : public juce::AudioProcessorListener
    {
        // Single parameter changes are left out of the count, so setParameter() in a test cannot
        // pass for the update that follows a load.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override  { ++count; }

        int count = 0;
    };

    /** Notes document work done while the message thread holds a processor lock. */
    struct LockWatcher : public ProcessorLock::Observer
    {
        // There is one observer slot, and the destructor clears it instead of putting back an
        // earlier observer, so two watchers must not overlap.
        LockWatcher()           { ProcessorLock::setObserver (this); }
        ~LockWatcher() override { ProcessorLock::setObserver (nullptr); }

        void lockTaken() override       { ++depth; }
        void lockReleased() override    { --depth; }
        void workOutsideLocks() override
        {
            // All work is counted, locked or not, so that a test can tell "nothing happened under
            // a lock" from "nothing was reported at all".
            ++work;

            if (depth > 0)
                ++workUnderLock;
        }

        // depth is a counter and not a flag because locks can nest: after two takes and one
        // release it is 1, and work still counts as done under a lock.
        int depth = 0, work = 0, workUnderLock = 0;
    };

    /** Limits the size of any file the process writes, for as long as it lives. */
    struct FileSizeLimit
    {
        explicit FileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it makes
            // the write return an error instead, which is the failure the saving code has to
            // handle. It is set before the limit is lowered so that no write can meet the limit
            // with the default handler in place.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limited = previous;
            // Only the soft limit is lowered. The hard limit stays as it was, so the destructor
            // can raise the soft limit again without special rights.
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FileSizeLimit()
        {
            // Undone in the reverse order: the limit goes back first, while the signal is still
            // ignored.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    class FilePanelTest : public guitest::GuiTest
    {
    protected:
        FilePanelTest()
        {
            // The folder has to exist before a panel opens, as a panel starts in the plugin's
            // browse folder and the tests write files straight into it.
            folder.createDirectory();
            editor.setBounds (0, 0, editorWidth, editorHeight);
            editor.setLookAndFeel (&host.look);
            window.addAndMakeVisible (editor);
            plugin.setBrowseFolder (folder.getFullPathName());
            // Selects the fourth program of the second bank. Counted from zero this is bank 1,
            // program 3, the pair that tests pass to createProgramXml() and getProgramDiffers().
            plugin.setCurrentProgram (firstProgramOfBank2 + 3);
            // Added last, so the updates caused by the setup above are not counted.
            plugin.addListener (&displayUpdates);
        }

        ~FilePanelTest() override
        {
            // The panels go first, while the editor, the host and closedModes that they refer to
            // are still alive. Left to member order, closedModes would be destroyed before them,
            // because it is declared later.
            panels.reset();
            editor.setLookAndFeel (nullptr);
            plugin.removeListener (&displayUpdates);
            folder.deleteRecursively();
        }

        FCPanel& open (int mode)
        {
            // The old set is destroyed before the new one is built. With the assignment alone,
            // both would exist on the same editor for a moment. References taken from browser(),
            // panel() or overlay() before this call are no longer valid after it.
            panels.reset();
            panels = std::make_unique<FilePanelSet> (mode, editor, host, [this] (int m) { closedModes.push_back (m); });
            return panels->getPanel();
        }

        juce::FileBrowserComponent& browser()   { return panels->getBrowser(); }
        FCPanel& panel()                        { return panels->getPanel(); }
        FCPanel::InteractComponent& overlay()   { return panel().getInteract(); }

        /** A click through the window's peer in the middle of a component. */
        void click (juce::Component& target)
        {
            // A failed ASSERT only leaves this function, so the test goes on without the click.
            // The event goes to whatever lies on top at that point, which lets tests show that an
            // overlay keeps clicks from the target.
            ASSERT_TRUE (target.isShowing()) << target.getName();
            const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre());
            mouseDown (at);
            mouseUp (at);
        }

        /** Types a name into the browser's file box and presses the panel's "OK". */
        void chooseAndClickOk (const juce::String& name)
        {
            // The box tells the browser's listeners of the new text asynchronously.
            browser().setFileName (name);
            pumpMessages (20);
            click (panel().getContent().okButton);
        }

        /** Types the text through the window's peer, as keys go to the focused component. */
        void typeText (const juce::String& text)
        {
            // Nothing here sets the focus, so the caller must make sure the intended field has it
            // first.
            for (const auto c : text)
                window.getPeer()->handleKeyPress (juce::KeyPress (c, {}, c));
        }

        // Closing a panel takes it out of the editor but leaves the set in place, so the parent is
        // what tells open from closed. A non-null pointer alone would still say open after a
        // close.
        bool isOpen()   { return panels != nullptr && panel().getParentComponent() == &editor; }

        int masterGain() const  { return plugin.findParameterIndex ("Master Gain"); }

        // Banks are counted from zero, so the second bank starts at one bank's length.
        static constexpr int firstProgramOfBank2 = EditorFacingProcessor::programsPerBank;

        juce::File folder = uniqueTemporaryFolder ("quorvane-file-panel");
        juce::Component& window = showWindow (editorWidth, editorHeight);
        juce::Component editor;
        ZphsynthAAudioProcessor plugin;
        // Takes references to the plugin and the editor, so it is declared after both and
        // destroyed before them.
        guitest::FakeWidgetHost host { plugin, editor };
        DisplayUpdates displayUpdates;
        std::unique_ptr<FilePanelSet> panels;
        std::vector<int> closedModes;
    };

    int countSettings (const juce::XmlElement& document)
    {
        // Returns -1 when the Program or Parameters element is missing, so a document of the wrong
        // shape is not mistaken for one with an empty list, which gives 0.
        const auto* program = document.getChildByName ("Program");
        const auto* parameters = program != nullptr ? program->getChildByName ("Parameters") : nullptr;
        return parameters != nullptr ? parameters->getNumChildElements() : -1;
    }
}

TEST_F (FilePanelTest, SavesAProgramAndLoadsItBack)
{
    // The gain is 0.25 when saved and is moved to 0.75 before loading, so reading 0.25 at the end
    // can only come from the file.
    plugin.setParameter (masterGain(), 0.25f);
    open (FCPanel::saveProgramMode);

    // The program's own name is offered; "Lead" is typed over it.
    EXPECT_EQ (browser().getSelectedFile (0).getFileName(), plugin.getProgramName (firstProgramOfBank2 + 3));
    chooseAndClickOk ("Lead");

    const auto saved = folder.getChildFile ("Lead.pxl");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (saved.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto document = DocumentReader::parseFile (saved);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "QuorvaneProgram");
    // An exact count, so a setting that is dropped from or added to the document fails here even
    // when the gain still survives the round trip.
    EXPECT_EQ (countSettings (*document), 781);

    EXPECT_EQ (panel().getOverlay(), Overlay::savedNotice);
    EXPECT_EQ (overlay().getMessage(), "Program saved OK");
    EXPECT_EQ (overlay().getTone(), Tone::success);
    EXPECT_TRUE (panel().isBoxHidden());
    EXPECT_EQ (plugin.getBrowseFolder(), folder.getFullPathName());

    // A save keeps the panel open until its notice is dismissed, whereas the successful load
    // further down closes the panel by itself.
    click (overlay().firstButton);
    EXPECT_FALSE (isOpen());
    EXPECT_EQ (closedModes, std::vector<int> { FCPanel::saveProgramMode });

    plugin.setParameter (masterGain(), 0.75f);
    // Taken after setParameter() and just before the panel opens, so the later comparison covers
    // only the load. It asks for more updates, not for an exact number.
    const auto updatesBefore = displayUpdates.count;
    open (FCPanel::loadProgramMode);
    EXPECT_FALSE (panel().getContent().newFolderButton.isVisible());
    chooseAndClickOk ("Lead.pxl");

    EXPECT_FLOAT_EQ (plugin.getParameter (masterGain()), 0.25f);
    EXPECT_FALSE (isOpen());
    EXPECT_EQ (closedModes.back(), (int) FCPanel::loadProgramMode);
    EXPECT_GT (displayUpdates.count, updatesBefore);
}

TEST_F (FilePanelTest, SavesABankAndLoadsItBackUnderTheFileName)
{
    plugin.setParameter (masterGain(), 0.25f);
    open (FCPanel::saveBankMode);
    // The extension of the other mode is typed on purpose: the bank must land in Pads.bxl, with no
    // Pads.pxl beside it.
    chooseAndClickOk ("Pads.pxl");

    const auto saved = folder.getChildFile ("Pads.bxl");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Pads.pxl").exists());
    EXPECT_EQ (overlay().getMessage(), "Bank saved OK");
    click (overlay().firstButton);

    plugin.setParameter (masterGain(), 0.75f);
    const auto updatesBefore = displayUpdates.count;
    open (FCPanel::loadBankMode);
    chooseAndClickOk ("Pads.bxl");

    EXPECT_FALSE (isOpen());
    EXPECT_GT (displayUpdates.count, updatesBefore);
    EXPECT_EQ (plugin.getBankName (1), "Pads.bxl");
    // Loading a bank moves the selection to the bank's first program. The gain was set in its
    // fourth, so the test goes back there before reading it.
    EXPECT_EQ (plugin.getCurrentProgram(), firstProgramOfBank2);
    plugin.setCurrentProgram (firstProgramOfBank2 + 3);
    EXPECT_FLOAT_EQ (plugin.getParameter (masterGain()), 0.25f);
    EXPECT_FALSE (plugin.getProgramDiffers (1, 3));
}

TEST_F (FilePanelTest, ForcesTheExtensionOfTheMode)
{
    // Only the last extension is replaced, so "my.lead.bxl" becomes "my.lead.pxl". An extension
    // that already fits is kept in its own case, as "Lead.PXL" shows, and a name without one gets
    // it added.
    const struct { const char* typed; int mode; const char* written; } cases[] = {
        { "Lead",          FCPanel::saveProgramMode, "Lead.pxl" },
        { "Lead.txt",      FCPanel::saveProgramMode, "Lead.pxl" },
        { "Lead.pxl",      FCPanel::saveProgramMode, "Lead.pxl" },
        { "Lead.PXL",      FCPanel::saveProgramMode, "Lead.PXL" },
        { "my.lead.bxl",   FCPanel::saveProgramMode, "my.lead.pxl" },
        { "Pads",          FCPanel::saveBankMode,    "Pads.bxl" },
        { "Pads.pxl",      FCPanel::saveBankMode,    "Pads.bxl" },
        { "Pads.bxl",      FCPanel::saveBankMode,    "Pads.bxl" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FCPanel::withForcedExtension (folder.getChildFile (c.typed), c.mode).getFileName(), c.written)
            << c.typed << " in mode " << c.mode;
}

TEST_F (FilePanelTest, AsksBeforeOverwritingAndNoKeepsTheFile)
{
    const auto target = folder.getChildFile ("Lead.pxl");
    ASSERT_TRUE (target.replaceWithText ("the old file"));

    open (FCPanel::saveProgramMode);
    chooseAndClickOk ("Lead");

    EXPECT_EQ (panel().getOverlay(), Overlay::confirmingOverwrite);
    EXPECT_EQ (overlay().getMessage(), "OK to overwrite file?");
    EXPECT_EQ (overlay().firstButton.getButtonText(), "Yes");
    EXPECT_EQ (overlay().secondButton.getButtonText(), "No");
    EXPECT_EQ (target.loadFileAsString(), "the old file");

    // The question takes every click: the browser's own buttons are out of reach.
    const auto okCentre = window.getLocalPoint (&panel().getContent().okButton, juce::Point<int> (5, 5));
    // Raw mouse events skip click()'s demand that the target is showing, so this step holds
    // whether or not the box can be seen under the question.
    mouseDown (okCentre);
    mouseUp (okCentre);
    EXPECT_EQ (panel().getOverlay(), Overlay::confirmingOverwrite);

    click (overlay().secondButton);
    EXPECT_EQ (panel().getOverlay(), Overlay::none);
    EXPECT_EQ (target.loadFileAsString(), "the old file");
    EXPECT_TRUE (isOpen());
    EXPECT_TRUE (panel().getContent().isShowing());

    // The file box still holds the name after "No", so OK asks the same question again without any
    // typing, and "Yes" then writes the file.
    click (panel().getContent().okButton);
    click (overlay().firstButton);
    EXPECT_EQ (overlay().getMessage(), "Program saved OK");
    EXPECT_TRUE (target.loadFileAsString().contains ("<QuorvaneProgram"));
}

TEST_F (FilePanelTest, AFolderOfTheForcedNameFailsWithoutAsking)
{
    const struct { int mode; const char* typed; const char* folderName; const char* message; } cases[] = {
        { FCPanel::saveProgramMode, "Lead", "Lead.pxl", "Failed to save Program" },
        { FCPanel::saveBankMode,    "Pads", "Pads.bxl", "Failed to save Bank" },
    };

    for (const auto& c : cases)
    {
        // A folder already has the exact name the save would use. It is not a file that could be
        // overwritten, so the panel must report failure instead of asking, and the folder must
        // survive.
        const auto blocking = folder.getChildFile (c.folderName);
        ASSERT_TRUE (blocking.createDirectory().wasOk());

        open (c.mode);
        chooseAndClickOk (c.typed);

        EXPECT_EQ (panel().getOverlay(), Overlay::saveFailedNotice) << c.folderName;
        EXPECT_EQ (overlay().getMessage(), c.message);
        EXPECT_EQ (overlay().getTone(), Tone::failure);
        EXPECT_TRUE (blocking.isDirectory());

        // After the notice the browser can be used again.
        click (overlay().firstButton);
        EXPECT_EQ (panel().getOverlay(), Overlay::none);
        EXPECT_FALSE (panel().isBoxHidden());
        EXPECT_TRUE (isOpen());
    }
}

TEST_F (FilePanelTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const auto target = folder.getChildFile ("Lead.pxl");
    ASSERT_TRUE (target.replaceWithText ("the old file"));

    open (FCPanel::saveProgramMode);
    chooseAndClickOk ("Lead");
    ASSERT_EQ (panel().getOverlay(), Overlay::confirmingOverwrite);

    {
        // A program document is far longer: the disk takes only part of it.
        const FileSizeLimit limit (4096);
        // The save is over when click() returns, so the limit covers just this call. It holds for
        // the whole process and has to end at the brace, before other code writes files.
        click (overlay().firstButton);
    }

    EXPECT_EQ (panel().getOverlay(), Overlay::saveFailedNotice);
    EXPECT_EQ (overlay().getMessage(), "Failed to save Program");
    EXPECT_FALSE (panel().isBoxHidden());
    EXPECT_EQ (target.loadFileAsString(), "the old file");
    // The one entry is the old Lead.pxl. A partly written temporary file left behind would make it
    // two.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (FilePanelTest, NoLockIsHeldWhileDocumentsAreWritten)
{
    const LockWatcher watcher;

    open (FCPanel::saveProgramMode);
    chooseAndClickOk ("Lead");
    open (FCPanel::saveBankMode);
    chooseAndClickOk ("Pads");

    EXPECT_TRUE (folder.getChildFile ("Lead.pxl").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Pads.bxl").existsAsFile());
    // Without this lower bound the zero on the next line would also pass if no work were ever
    // reported.
    EXPECT_GE (watcher.work, 4);
    EXPECT_EQ (watcher.workUnderLock, 0);
    // Each lock that was taken has been released again by the end of both saves.
    EXPECT_EQ (watcher.depth, 0);
}

TEST_F (FilePanelTest, RefusedLoadsShowTheReasonAndChangeNothing)
{
    plugin.setParameter (masterGain(), 0.25f);
    const auto document = plugin.createProgramXml (1, 3, false);
    ASSERT_NE (document, nullptr);

    // A copy of the whole element tree, so the changed version does not reach the document that is
    // padded further down.
    auto otherVersion = *document;
    otherVersion.setAttribute ("Version", "2.0.0");
    ASSERT_TRUE (otherVersion.writeTo (folder.getChildFile ("Future.pxl")));
    ASSERT_TRUE (folder.getChildFile ("Text.pxl").replaceWithText ("not a document"));

    // A loadable program made longer than any bank document by a comment.
    auto padded = document->toString();
    padded << "<!--" << juce::String::repeatedString ("x", (int) DocumentReader::maxFileBytes) << "-->";
    ASSERT_TRUE (folder.getChildFile ("Huge.pxl").replaceWithText (padded));

    // The files hold 0.25, so a refused load that still applied its settings would show up as a
    // change from 0.75.
    plugin.setParameter (masterGain(), 0.75f);

    // Only the version mismatch gives a reason, and it names the major numbers alone: "2.0.0"
    // appears as 2. The other refusals leave the detail as a single space, which is not an empty
    // string, so compare against " ".
    const struct { const char* file; juce::String detail; } cases[] = {
        { "Future.pxl", "Program-file version (2) doesn't match plugin version (1)." },
        { "Text.pxl",   " " },
        { "Huge.pxl",   " " },
    };

    for (const auto& c : cases)
    {
        open (FCPanel::loadProgramMode);
        chooseAndClickOk (c.file);

        EXPECT_EQ (panel().getOverlay(), Overlay::loadFailedNotice) << c.file;
        EXPECT_EQ (overlay().getMessage(), "Failed to load Program") << c.file;
        EXPECT_EQ (overlay().getDetail(), c.detail) << c.file;
        EXPECT_FLOAT_EQ (plugin.getParameter (masterGain()), 0.75f) << c.file;

        click (overlay().firstButton);
        EXPECT_EQ (panel().getOverlay(), Overlay::none);
        EXPECT_TRUE (isOpen());
    }

    // The name is read before the attempt, as a successful bank load would replace it with the
    // file's name.
    const auto bankName = plugin.getBankName (1);
    open (FCPanel::loadBankMode);
    chooseAndClickOk ("Text.pxl");
    EXPECT_EQ (overlay().getMessage(), "Failed to load Bank");
    EXPECT_EQ (overlay().getDetail(), " ");
    EXPECT_EQ (plugin.getBankName (1), bankName);
}

TEST_F (FilePanelTest, NewFolderAsksForANameAndRefusesDotNames)
{
    // Outer spaces are trimmed and "/" and ":" are removed, so "a/b:c" gives "abc". Names that
    // would mean the folder itself or its parent come back empty. Trimming comes before that test,
    // which is why " .. " is refused too, while "..." is an ordinary name and stays.
    const struct { const char* typed; const char* name; } names[] = {
        { "Presets",     "Presets" },
        { "  Pads  ",    "Pads" },
        { "a/b:c",       "abc" },
        { "...",         "..." },
        { ".",           "" },
        { "..",          "" },
        { " .. ",        "" },
        { "   ",         "" },
    };

    for (const auto& n : names)
        EXPECT_EQ (FCPanel::folderNameFrom (n.typed), n.name) << "\"" << n.typed << "\"";

    open (FCPanel::saveProgramMode);
    auto& newFolder = panel().getContent().newFolderButton;
    ASSERT_TRUE (newFolder.isVisible());

    // Runs the whole question once. The field must come up empty and focused each time, so text
    // from an earlier round cannot leak in and typeText() reaches it. Refused and accepted names
    // both end with no overlay, so the caller checks the folder to tell them apart.
    const auto createFromTyping = [&] (const juce::String& typed)
    {
        click (newFolder);
        EXPECT_EQ (panel().getOverlay(), Overlay::askingFolderName);
        EXPECT_EQ (overlay().getMessage(), "Name for new folder:");
        EXPECT_EQ (overlay().firstButton.getButtonText(), "Create Folder");
        EXPECT_EQ (overlay().secondButton.getButtonText(), "Cancel");
        EXPECT_TRUE (overlay().nameField.isEmpty());
        EXPECT_TRUE (overlay().nameField.hasKeyboardFocus (false));
        typeText (typed);
        click (overlay().firstButton);
        EXPECT_EQ (panel().getOverlay(), Overlay::none) << typed;
    };

    for (const auto* refused : { "..", ".", "   " })
        createFromTyping (refused);

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    createFromTyping (" Presets ");
    EXPECT_TRUE (folder.getChildFile ("Presets").isDirectory());
    // Creating a folder does not move the browser into it.
    EXPECT_EQ (browser().getRoot(), folder);

    // A name that is taken by a file cannot become a folder.
    ASSERT_TRUE (folder.getChildFile ("Taken").replaceWithText ("a file"));
    click (newFolder);
    overlay().nameField.setText ("Taken");
    click (overlay().firstButton);
    EXPECT_EQ (panel().getOverlay(), Overlay::folderNotice);
    EXPECT_EQ (overlay().getMessage(), "Failed to create new folder");
    click (overlay().firstButton);

    click (newFolder);
    overlay().nameField.setText ("Never");
    click (overlay().secondButton);
    EXPECT_EQ (panel().getOverlay(), Overlay::none);
    EXPECT_FALSE (folder.getChildFile ("Never").exists());

    // Shown only in the save modes, over a folder that exists.
    browser().setRoot (folder.getChildFile ("Missing"));
    // Called directly so that the panel looks at the folder again at once, without waiting for a
    // message from the browser.
    panel().selectionChanged();
    EXPECT_FALSE (newFolder.isVisible());

    for (const auto mode : { FCPanel::loadProgramMode, FCPanel::loadBankMode })
    {
        open (mode);
        EXPECT_FALSE (panel().getContent().newFolderButton.isVisible()) << mode;
    }
}

TEST_F (FilePanelTest, AFolderWithoutWriteAccessRefusesSavesAndNewFolders)
{
    const auto readOnly = folder.getChildFile ("ReadOnly");
    ASSERT_TRUE (readOnly.createDirectory().wasOk());
    readOnly.setReadOnly (true);

    // JUCE grants the super-user write access everywhere.
    if (readOnly.hasWriteAccess())
        GTEST_SKIP() << "running with root file permissions";

    plugin.setBrowseFolder (readOnly.getFullPathName());
    open (FCPanel::saveProgramMode);
    // Stops the test if the panel started elsewhere, since the save below would then go to a
    // folder that can be written.
    ASSERT_EQ (browser().getRoot(), readOnly);
    chooseAndClickOk ("Lead");

    EXPECT_EQ (panel().getOverlay(), Overlay::saveFolderNotice);
    EXPECT_EQ (overlay().getMessage(), "Cannot write to directory");
    EXPECT_FALSE (readOnly.getChildFile ("Lead.pxl").exists());
    click (overlay().firstButton);

    // The message is the same as for the refused save, but the overlay state differs: folderNotice
    // here, saveFolderNotice above.
    click (panel().getContent().newFolderButton);
    EXPECT_EQ (panel().getOverlay(), Overlay::folderNotice);
    EXPECT_EQ (overlay().getMessage(), "Cannot write to directory");

    // Write access is given back before the fixture's destructor deletes the folder tree.
    readOnly.setReadOnly (false);
}

TEST_F (FilePanelTest, TheBrowseFolderFollowsOkEvenWhenTheLoadFails)
{
    const auto sub = folder.getChildFile ("Banks");
    ASSERT_TRUE (sub.createDirectory().wasOk());
    // The tag is never closed, so the file exists but cannot be parsed.
    ASSERT_TRUE (sub.getChildFile ("Broken.bxl").replaceWithText ("<QuorvaneBank"));

    open (FCPanel::loadBankMode);
    EXPECT_EQ (browser().getRoot(), folder);
    // Stands for the user moving to another folder. The plugin's stored browse folder changes only
    // once OK is pressed, and does so even though the load then fails.
    browser().setRoot (sub);
    chooseAndClickOk ("Broken.bxl");

    EXPECT_EQ (panel().getOverlay(), Overlay::loadFailedNotice);
    EXPECT_EQ (plugin.getBrowseFolder(), sub.getFullPathName());

    // click() needs its target to be showing, so this also checks that the box stays visible under
    // a failed load's notice.
    click (panel().getContent().cancelButton);
    EXPECT_TRUE (overlay().isShowing()) << "the notice takes the click";
    click (overlay().firstButton);
    click (panel().getContent().cancelButton);
    EXPECT_FALSE (isOpen());
    EXPECT_EQ (closedModes, std::vector<int> { FCPanel::loadBankMode });

    // The new panel gets its start folder from the plugin, which shows that the stored path
    // outlives the panel that set it.
    open (FCPanel::saveProgramMode);
    EXPECT_EQ (browser().getRoot(), sub);
}

TEST_F (FilePanelTest, AStartFolderFromAnotherSystemOpensAtHome)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // A relative path or a Windows path is not an absolute path here, so both fall back to the
    // home folder. The existing absolute folder in the last case is used as it is.
    const struct { juce::String browseFolder; juce::File start; } cases[] = {
        { "",                             home },
        { "Presets/Banks",                home },
        { "C:\\Users\\me\\Quorvane",      home },
        { folder.getFullPathName(),       folder },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (FilePanelSet::startFolderFor (c.browseFolder), c.start) << c.browseFolder;

        // The same rule is checked again through a real panel, so the static function and what the
        // panel does with it cannot drift apart.
        plugin.setBrowseFolder (c.browseFolder);
        open (FCPanel::loadProgramMode);
        EXPECT_EQ (browser().getRoot(), c.start) << c.browseFolder;
    }
}

TEST_F (FilePanelTest, DoubleClickingAFileLoadsItAsOkWould)
{
    plugin.setParameter (masterGain(), 0.25f);
    const auto document = plugin.createProgramXml (1, 3, false);
    ASSERT_TRUE (document->writeTo (folder.getChildFile ("Lead.pxl")));
    plugin.setParameter (masterGain(), 0.75f);

    open (FCPanel::loadProgramMode);
    browser().setFileName ("Lead.pxl");
    // The browser's callback is called directly with no mouse events, so the file name is put in
    // the box beforehand.
    panel().fileDoubleClicked (folder.getChildFile ("Lead.pxl"));
    // Lets queued messages run first, so a load or a close that is posted rather than done inside
    // the callback is finished before the checks.
    pumpMessages (50);

    EXPECT_FALSE (isOpen());
    EXPECT_FLOAT_EQ (plugin.getParameter (masterGain()), 0.25f);
}

TEST_F (FilePanelTest, CoversTheEditorAndGivesBackTheTopFlag)
{
    juce::Component topChild;
    // A child with this flag would otherwise stay in front of a panel added later. The panel has
    // to clear the flag while it is open and set it again on closing.
    topChild.setAlwaysOnTop (true);
    editor.addAndMakeVisible (topChild);

    open (FCPanel::saveBankMode);
    EXPECT_EQ (panel().getBounds(), editor.getLocalBounds());
    EXPECT_EQ (panel().getBox(), juce::Rectangle<int> (272, 122, 450, 350));
    EXPECT_EQ (panel().getContent().getBounds(), panel().getBox());
    EXPECT_EQ (panel().getContent().getName(), "Save Quorvane Bank");
    EXPECT_FALSE (topChild.isAlwaysOnTop());
    EXPECT_TRUE (panel().isAlwaysOnTop());

    // Buttons 20 pixels high in a row 10 pixels above the box's bottom.
    auto& content = panel().getContent();
    EXPECT_EQ (content.okButton.getHeight(), 20);
    // Positions are relative to the box, not the editor: 350 - 10 = 340. The row's top is then
    // 320, and the browser ends 10 pixels above it at 310.
    EXPECT_EQ (content.okButton.getBottom(), 340);
    EXPECT_EQ (content.okButton.getRight(), 450 - 16);
    EXPECT_EQ (content.cancelButton.getRight(), content.okButton.getX() - 16);
    EXPECT_EQ (content.newFolderButton.getX(), 16);
    EXPECT_EQ (content.browser.getBottom(), 310);

    // A click outside the box stays with the panel: the editor's controls are out of reach.
    juce::TextButton editorButton;
    editorButton.setBounds (0, 0, 40, 20);
    // Added after the panel but still behind it, because the panel is always on top.
    editor.addAndMakeVisible (editorButton);
    int editorClicks = 0;
    editorButton.onClick = [&editorClicks] { ++editorClicks; };
    // This point lies within the 40 by 20 button and well to the left of the box, which starts at
    // x = 272.
    mouseDown ({ 10, 10 });
    mouseUp ({ 10, 10 });
    EXPECT_EQ (editorClicks, 0);

    const auto image = snapshot (window);
    EXPECT_TRUE (pixelIs (image, { 280, 300 }, FCPanel::boxColour));
    keepImage (image.getClippedImage (panel().getBox()), "panel");

    click (content.cancelButton);
    EXPECT_FALSE (isOpen());
    EXPECT_TRUE (topChild.isAlwaysOnTop());
    // The same button reacts once the panel is gone, so the missing click above was due to the
    // panel and not to a badly placed button.
    click (editorButton);
    EXPECT_EQ (editorClicks, 1);
    EXPECT_EQ (closedModes, std::vector<int> { FCPanel::saveBankMode });
}

TEST_F (FilePanelTest, EachNoticeFormShowsItsTextsInItsBox)
{
    // Bounds are relative to the 200 by 100 notice box. A single OK is centred at (200 - 30) / 2 =
    // 85. With two buttons the first starts at 10 and the second ends 10 from the right edge, so
    // "Cancel", 46 wide, starts at 144.
    struct Child { juce::String text; juce::Rectangle<int> bounds; };
    const struct
    {
        const char* form;
        std::function<void (FCPanel::InteractComponent&)> show;
        juce::String message, detail;
        Tone tone;
        juce::Colour colour;
        // In the order of firstButton and secondButton. The length of the list also says how many
        // of the two must be showing.
        std::vector<Child> buttons;
        bool nameField;
    } forms[] = {
        { "notice", [] (auto& i) { i.showNotice ("Cannot write to directory", Tone::failure); },
          "Cannot write to directory", " ", Tone::failure, FCPanel::InteractComponent::failureColour,
          { { "OK", { 85, 75, 30, 20 } } }, false },
        { "load failure", [] (auto& i) { i.showLoadFailure ("Failed to load Bank", "Bankfile version (2) doesn't match"); },
          "Failed to load Bank", "Bankfile version (2) doesn't match", Tone::failure, FCPanel::InteractComponent::failureColour,
          { { "OK", { 85, 75, 30, 20 } } }, false },
        { "save result", [] (auto& i) { i.showNotice ("Bank saved OK", Tone::success); },
          "Bank saved OK", " ", Tone::success, FCPanel::InteractComponent::successColour,
          { { "OK", { 85, 75, 30, 20 } } }, false },
        { "overwrite question", [] (auto& i) { i.askOverwrite(); },
          "OK to overwrite file?", " ", Tone::neutral, FCPanel::boxColour,
          { { "Yes", { 10, 75, 30, 20 } }, { "No", { 160, 75, 30, 20 } } }, false },
        { "folder name question", [] (auto& i) { i.askFolderName(); },
          "Name for new folder:", " ", Tone::neutral, FCPanel::boxColour,
          { { "Create Folder", { 10, 75, 72, 20 } }, { "Cancel", { 144, 75, 46, 20 } } }, true },
    };

    open (FCPanel::saveProgramMode);
    auto& interact = overlay();
    // Centred in the editor like the panel's box: (995 - 200) / 2 = 397, rounded down, and (594 -
    // 100) / 2 = 247.
    const juce::Rectangle<int> box (397, 247, 200, 100);
    // One 200 pixel column for each form, so a new entry in the table needs a wider sheet.
    juce::Image sheet (juce::Image::ARGB, 200 * 5, 100, true);

    for (size_t f = 0; f < std::size (forms); ++f)
    {
        const auto& form = forms[f];
        // The forms follow each other on one component with no reset between them, so each must
        // replace what the last one left. The save result, for instance, has to clear the load
        // failure's detail back to " ".
        form.show (interact);

        EXPECT_EQ (interact.getMessage(), form.message) << form.form;
        EXPECT_EQ (interact.getDetail(), form.detail) << form.form;
        EXPECT_EQ (interact.getTone(), form.tone) << form.form;
        EXPECT_EQ (interact.getBox(), box) << form.form;
        // The component covers the whole panel although its visible box is small, which is how it
        // catches clicks meant for the browser.
        EXPECT_EQ (interact.getBounds(), panel().getLocalBounds()) << form.form;
        EXPECT_TRUE (interact.isShowing()) << form.form;
        EXPECT_EQ (interact.nameField.isShowing(), form.nameField) << form.form;

        const juce::TextButton* buttons[] = { &interact.firstButton, &interact.secondButton };

        for (size_t b = 0; b < 2; ++b)
        {
            EXPECT_EQ (buttons[b]->isShowing(), b < form.buttons.size()) << form.form << " button " << b;

            if (b < form.buttons.size())
            {
                EXPECT_EQ (buttons[b]->getButtonText(), form.buttons[b].text) << form.form;
                // Moves the bounds into the box's coordinates: an OK button at (482, 322) less
                // (397, 247) gives (85, 75).
                EXPECT_EQ (buttons[b]->getBounds() - box.getPosition(), form.buttons[b].bounds) << form.form;
            }
        }

        const auto image = snapshot (window);
        // Three pixels in from the corner is clear of the expected buttons, so the box's own
        // colour is read there.
        EXPECT_TRUE (pixelIs (image, box.getPosition() + juce::Point<int> (3, 3), form.colour)) << form.form;
        juce::Graphics (sheet).drawImageAt (image.getClippedImage (box), (int) f * 200, 0);
    }

    keepImage (sheet, "notice-forms");
}
