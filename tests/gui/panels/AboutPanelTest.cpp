/*
 * Checks the panel through presses in a window: its layout, what closes it and what its two
 * buttons open. The fixture points the data folder variables into its settings folder and gives
 * the panel an opener that just records the path, so a case is set up by creating files and read
 * back from the recorded paths and the notice. The last test instead runs the install script into
 * a home of its own and lets a panel without that opener start a scripted xdg-open.
 */
#include "panels/DRVPanel.h"
#include "gui/support/FakeWidgetHost.h"
#include "gui/support/GuiTest.h"

#include <cstdlib>

namespace
{
    constexpr int editorWidth = 655, editorHeight = 594;

    /** Sets an environment variable for the life of the object, then restores it. */
    class ScopedVariable
    {
    public:
        ScopedVariable (const char* variableName, const juce::String& value)
            : name (variableName), hadValue (std::getenv (variableName) != nullptr),
              previous (hadValue ? std::getenv (variableName) : "")
        {
            // The old value has been copied into previous by now; setenv may invalidate the
            // pointer that getenv returned.
            setenv (name, value.toRawUTF8(), 1);
        }

        // Objects on the same variable unwind in reverse order. In the install test the local data
        // home is undone first, which brings back the fixture's value, and the fixture then
        // restores the one from before the test.
        ~ScopedVariable()
        {
            if (hadValue)
                setenv (name, previous.toRawUTF8(), 1);
            else
                unsetenv (name);
        }

    private:
        // Kept as a pointer, not a copy, so the name must outlive the object; the tests pass
        // literals.
        const char* name;
        // Tells a variable that was unset from one that was set but empty, so the destructor can
        // remove the first and rewrite the second. It is declared before previous because the
        // initialiser of previous reads it.
        const bool hadValue;
        const juce::String previous;
    };

    class AboutPanelTest : public guitest::GuiTest
    {
    protected:
        void click (juce::Point<int> at)
        {
            mouseDown (at);
            mouseUp (at);
        }

        void clickButton (juce::Button& button)
        {
            click (window.getLocalPoint (&button, button.getLocalBounds().getCentre()));
        }

        // The panel counts as shown while it is a child of the window; closing it takes it out.
        bool isShown()      { return panel.getParentComponent() == &window; }

        // Members are initialised in this order, and the later ones use the earlier: host needs
        // the window, panel needs both, and the variables need the folders.
        juce::Component& window = showWindow (editorWidth, editorHeight);
        guitest::FakeWidgetHost host { processor, window };
        juce::StringArray opened;
        bool openerSucceeds = true;
        // Records each path and answers with openerSucceeds, so a test can play a failing desktop
        // without starting a program. The lambda reads the members when called, so a test may
        // change the flag between clicks.
        DRVPanel panel { host, window, [this] (const juce::String& path) { opened.add (path); return openerSucceeds; } };

        // The product folder is looked for in the test's own data folders only.
        const juce::File dataHome = settingsFolder.getChildFile ("data");
        const juce::File productFolder = dataHome.getChildFile ("Druvessa").getChildFile ("Quorvane");
        const juce::File guide = productFolder.getChildFile (DRVPanel::guideFileName);
        // Set after the panel is built, so the panel has to look for its folder on a click and not
        // in its constructor.
        ScopedVariable dataHomeVariable { "XDG_DATA_HOME", dataHome.getFullPathName() };
        ScopedVariable dataDirsVariable { "XDG_DATA_DIRS", settingsFolder.getChildFile ("none").getFullPathName() };
    };
}

TEST_F (AboutPanelTest, ShowsTheProductAndMakerInTheMiddleOfTheEditor)
{
    panel.show();
    ASSERT_TRUE (isShown());
    // Centred with halves rounded down: (655 - 300) / 2 = 177 and (594 - 230) / 2 = 182.
    EXPECT_EQ (panel.getBox(), juce::Rectangle<int> (177, 182, 300, 230));

    const juce::StringArray texts { "Quorvane", "1.0.0", "Druvessa, LLC", DRVPanel::copyrightLine,
                                    DRVPanel::contactAddress, "Audio Units by Apple, Inc.",
                                    "VST PlugIn Technology by Steinberg" };
    EXPECT_EQ (panel.getTexts(), texts);

    auto& guideButton = panel.getGuideButton();
    auto& folderButton = panel.getFolderButton();
    EXPECT_EQ (guideButton.getButtonText(), "User guide");
    EXPECT_EQ (folderButton.getButtonText(), "Show folder");
    // The button keeps 5 from the box's edges: 177 + 5 = 182 across, and 182 + 230 - 5 - 20 = 387
    // down for a height of 20.
    EXPECT_EQ (guideButton.getBounds().getTopLeft(), juce::Point<int> (182, 387));
    EXPECT_EQ (guideButton.getWidth(), folderButton.getWidth());
    EXPECT_EQ (folderButton.getRight(), 177 + 300 - 5);
    EXPECT_EQ (folderButton.getHeight(), 20);

    const auto image = snapshot (window);
    EXPECT_TRUE (pixelIs (image, { 177, 182 }, juce::Colours::white));
    // The last pixel inside the box: 177 + 300 - 1 and 182 + 230 - 1. The next check takes the
    // pixel just left of the box.
    EXPECT_TRUE (pixelIs (image, { 476, 411 }, juce::Colours::white));
    EXPECT_FALSE (image.getPixelAt (176, 182) == juce::Colours::white);

    // Showing again moves nothing.
    panel.show();
    EXPECT_EQ (guideButton.getBounds().getTopLeft(), juce::Point<int> (182, 387));
}

TEST_F (AboutPanelTest, OnlyAClickOutsideTheBoxClosesItAndHandsBackTheTopPlace)
{
    juce::Component other;
    // A rival for the top place: the panel must take the flag from it while shown and give it back
    // on closing.
    other.setAlwaysOnTop (true);
    window.addAndMakeVisible (other);

    panel.show();
    EXPECT_FALSE (other.isAlwaysOnTop());
    EXPECT_TRUE (panel.isAlwaysOnTop());

    // Two opposite corner pixels and a point well inside, so the edges count as part of the box.
    for (const auto inside : { juce::Point<int> (177, 182), juce::Point<int> (476, 411), juce::Point<int> (300, 300) })
    {
        click (inside);
        EXPECT_TRUE (isShown()) << inside.toString();
    }

    // Nothing closes while the notice is up.
    panel.showNotice ("Notice");
    click ({ 10, 10 });
    EXPECT_TRUE (isShown());
    EXPECT_EQ (panel.getNotice().getParentComponent(), &panel);

    clickButton (panel.getNotice().getOkButton());
    EXPECT_EQ (panel.getNotice().getParentComponent(), nullptr);

    // One pixel left of the box is already outside.
    click ({ 176, 182 });
    EXPECT_FALSE (isShown());
    EXPECT_TRUE (other.isAlwaysOnTop());
}

TEST_F (AboutPanelTest, TheButtonsOpenTheInstalledGuideAndFolderOrSayWhyNot)
{
    panel.show();

    struct Case
    {
        const char* installed;    // "", "folder", "guide folder" or "guide"
        bool useGuideButton;
        bool openerSucceeds;
        juce::String notice;      // empty: opened without a notice
    };

    // The opener's answer matters only when something of the right kind exists. A missing target
    // and a failed opener lead to the same notice, so the recorded paths tell them apart.
    const Case cases[] =
    {
        { "",             false, true,  DRVPanel::folderFailure },
        { "",             true,  true,  DRVPanel::guideFailure },
        { "folder",       false, true,  {} },
        { "folder",       true,  true,  DRVPanel::guideFailure },
        { "folder",       false, false, DRVPanel::folderFailure },
        { "guide folder", true,  true,  DRVPanel::guideFailure },
        { "guide",        true,  true,  {} },
        { "guide",        true,  false, DRVPanel::guideFailure },
    };

    for (const auto& c : cases)
    {
        const juce::String installed (c.installed);
        // Starts each case from nothing, or the guide of an earlier case would still be found.
        dataHome.deleteRecursively();

        if (installed.isNotEmpty())
        {
            ASSERT_TRUE (productFolder.createDirectory());
        }

        if (installed == "guide folder")
        {
            // A folder under the guide's name must not pass for the guide: the case expects the
            // failure notice and no call to the opener.
            ASSERT_TRUE (guide.createDirectory());
        }
        else if (installed == "guide")
        {
            ASSERT_TRUE (guide.replaceWithText ("%PDF-1.4"));
        }

        opened.clear();
        openerSucceeds = c.openerSucceeds;
        clickButton (c.useGuideButton ? panel.getGuideButton() : panel.getFolderButton());

        const auto what = installed + (c.useGuideButton ? " / guide" : " / folder");
        const bool noticeUp = panel.getNotice().getParentComponent() == &panel;
        EXPECT_EQ (noticeUp, c.notice.isNotEmpty()) << what;

        if (noticeUp)
        {
            EXPECT_EQ (panel.getNotice().getMessage(), c.notice) << what;
            // The notice blocks the panel while it is up, so it has to go before the next case can
            // press a button.
            clickButton (panel.getNotice().getOkButton());
        }

        // Holds for a failing opener too: the path is recorded before the answer is given, so
        // "folder" with a failed opener expects both the path and the notice. It covers the pairs
        // in the table; a new row that presses the folder button with the guide installed needs
        // its own term here.
        const bool rightKindFound = (installed == "folder" && ! c.useGuideButton) || (installed == "guide" && c.useGuideButton);
        const auto expected = rightKindFound ? juce::StringArray ((c.useGuideButton ? guide : productFolder).getFullPathName())
                                             : juce::StringArray();
        EXPECT_EQ (opened, expected) << what;
        EXPECT_TRUE (isShown()) << what;
    }
}

TEST_F (AboutPanelTest, AfterTheInstallStepTheDesktopOpenerGetsTheInstalledGuide)
{
    // A build folder with a stand-in plug-in and guide, a home of the test's own, and
    // an xdg-open that only notes its arguments.
    const auto scratch = settingsFolder.getChildFile ("install");
    const auto build = scratch.getChildFile ("build");
    const auto home = scratch.getChildFile ("home");
    const auto bin = scratch.getChildFile ("bin");
    const auto openerLog = bin.getChildFile ("opened");

    const auto write = [] (const juce::File& file, const juce::String& text)
    {
        // The plain line feed matters for the script below: JUCE writes CRLF by default, which
        // would spoil its #! line.
        return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text, false, false, "\n");
    };

    ASSERT_TRUE (write (build.getChildFile ("src/Quorvane_artefacts/Release/VST/Quorvane.so"), "library"));
    ASSERT_TRUE (write (build.getChildFile ("guide").getChildFile (DRVPanel::guideFileName), "%PDF-1.4"));
    const auto stub = bin.getChildFile ("xdg-open");
    // Writes one argument per line to a .part file and then renames it, so the log appears under
    // its final name complete and the polling loop can't read half of it.
    ASSERT_TRUE (write (stub, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + openerLog.getFullPathName() + ".part\"\n"
                                       "mv \"" + openerLog.getFullPathName() + ".part\" \"" + openerLog.getFullPathName() + "\"\n"));
    ASSERT_TRUE (stub.setExecutePermission (true));

    const ScopedVariable homeVariable ("HOME", home.getFullPathName());
    const ScopedVariable noDataHome ("XDG_DATA_HOME", "");
    // The test's folder comes first so that its xdg-open is found before a real one. The old PATH
    // stays behind it for bash and the commands the scripts run.
    const ScopedVariable path ("PATH", bin.getFullPathName() + ":" + juce::String (std::getenv ("PATH")));

    juce::ChildProcess installer;
    // The child inherits the variables set above, so the script installs into the test's home.
    ASSERT_TRUE (installer.start (juce::StringArray { "bash", QUORVANE_INSTALL_SCRIPT, build.getFullPathName() }));
    ASSERT_TRUE (installer.waitForProcessToFinish (60000));
    ASSERT_EQ (installer.getExitCode(), 0u);

    const auto installedFolder = home.getChildFile (".local/share/Druvessa/Quorvane");
    const auto installedGuide = installedFolder.getChildFile (DRVPanel::guideFileName);
    ASSERT_TRUE (installedGuide.existsAsFile());
    EXPECT_TRUE (home.getChildFile (".vst/Quorvane.so").existsAsFile());

    // Built without an opener argument, unlike the fixture's panel, so the click goes through the
    // default way of opening.
    DRVPanel installed (host, window);
    installed.show();

    for (auto* button : { &installed.getGuideButton(), &installed.getFolderButton() })
    {
        // Otherwise the wait below would end at once on the log of the button before.
        openerLog.deleteFile();
        clickButton (*button);
        EXPECT_EQ (installed.getNotice().getParentComponent(), nullptr) << button->getButtonText();

        // The opener is a separate process and the click may return before it has written. The
        // loop checks every 20 ms for up to 5 seconds; if no log turns up, the comparison below
        // fails on empty text.
        for (int waited = 0; ! openerLog.existsAsFile() && waited < 5000; waited += 20)
            juce::Thread::sleep (20);

        const auto expected = button == &installed.getGuideButton() ? installedGuide : installedFolder;
        // A single line also proves that the opener got exactly one argument.
        EXPECT_EQ (openerLog.loadFileAsString(), expected.getFullPathName() + "\n") << button->getButtonText();
    }
}
