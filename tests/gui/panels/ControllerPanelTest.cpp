/*
 * Drives the controller mapping panel mostly through mouse clicks on a real window and checks both
 * what its widgets show and what ends up in the fake processor's controller map. The fixture
 * builds the panel on the fake and counts its callbacks; a test then opens the call-out, clicks
 * rows, buttons or chooser cells, and compares labels with the map. Clicks need a showing
 * component, so the call-out has to be opened first, and messages are pumped after each step
 * because the effects arrive through the message loop. Changes made directly on the fake go past
 * the panel, which shows them only after a refresh, a reopening or an explicit call.
 */
#include "ControllerFakeProcessor.h"

#include "gui/support/FakeWidgetHost.h"
#include "gui/support/GuiTest.h"
#include "look/QZLookAndFeel.h"
#include "panels/ccGUIComponent.h"
#include "params/ParameterModel.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>

namespace
{
    const juce::Rectangle<int> mapButtonArea { 20, 20, 40, 20 };

    // A call-out ignores clicks outside it for this long after it opens.
    constexpr int callOutSettleMilliseconds = 250;

    // Nothing is put between the two parts, so the prefix brings its own trailing space: "Osc1 "
    // and "Gain" give "Osc1 Gain".
    std::vector<std::string> prefixed (const std::string& prefix, std::initializer_list<const char*> suffixes)
    {
        std::vector<std::string> names;

        for (const auto* suffix : suffixes)
            names.push_back (prefix + suffix);

        return names;
    }

    // Keeps the lists in the order given, which matters because the page test compares names in
    // order.
    std::vector<std::string> joined (std::initializer_list<std::vector<std::string>> lists)
    {
        std::vector<std::string> names;

        for (const auto& list : lists)
            names.insert (names.end(), list.begin(), list.end());

        return names;
    }

    std::vector<std::string> oscillator (const std::string& prefix)
    {
        return prefixed (prefix, { "Wavetype", "Symmetry", "Noise", "SPM DC", "Phase Offset", "Octave", "Semitones",
                                   "Cents", "Gain", "Pan", "Polarity", "Start Type" });
    }

    std::vector<std::string> lfo (int n)
    {
        return prefixed ("Lfo" + std::to_string (n) + " ", { "Wavetype", "Rate", "Swing", "Freerun", "Sync",
                                                              "Phase Start", "Direction", "Sync Range" });
    }

    std::vector<std::string> envelope (int n)
    {
        return prefixed ("Env" + std::to_string (n) + " ", { "Delay", "Initial", "Attack", "Hold", "Decay", "Sustain",
                                                              "Release", "Shape", "Sync", "Clamp Mode", "Repeat" });
    }

    class ControllerPanelTest : public guitest::GuiTest
    {
    protected:
        ControllerPanelTest()
        {
            window.setLookAndFeel (&host.look);
            panel = std::make_unique<ccGUIComponent> (host);
            panel->onMappingsChanged = [this] { ++mappingChanges; };
            panel->onCallOutDismissed = [this] { ++dismissals; };
        }

        // The panel goes first, while the host and the fake it works on still exist, and the
        // pumping lets messages it left behind run out. The window is only referenced here and
        // outlives the host, so it must let go of the host's look before that is destroyed.
        ~ControllerPanelTest() override
        {
            panel.reset();
            pumpMessages (20);
            window.setLookAndFeel (nullptr);
        }

        int id (const std::string& name) const    { return fake.findParameterIndex (name); }
        // The name must belong to a parameter that has a row, as getRow gives null for the others.
        ccGUIRow& row (const std::string& name)  { return *panel->getRow (id (name)); }

        void open()
        {
            // The pumping lets the call-out be laid out and shown before a test clicks into it.
            panel->openCallOut (window, mapButtonArea);
            pumpMessages (30);
        }

        void dismiss()
        {
            // Leaving the modal state only starts the closing; the dismissal is delivered by the
            // messages pumped after it. The call-out must be open.
            panel->getCallOutBox()->exitModalState (0);
            pumpMessages (30);
        }

        /** A press and release through the window's peer at the middle of the component. */
        void click (juce::Component& component)
        {
            // A failed assertion leaves only this helper, not the calling test, which runs on
            // without the click.
            ASSERT_TRUE (component.isShowing());
            // The mouse helpers take window coordinates, so the component's own bounds are
            // converted first.
            const auto at = window.getLocalArea (&component, component.getLocalBounds()).getCentre();
            mouseDown (at);
            mouseUp (at);
            pumpMessages (30);
        }

        void showTab (int index)
        {
            click (*panel->getTabs().getTabbedButtonBar().getTabButton (index));
        }

        NumLabel& cell (int value)
        {
            // The chooser's cells are found by value, with -1 standing for "None".
            for (auto* child : panel->getChooser().getChildren())
                if (auto* label = dynamic_cast<NumLabel*> (child); label != nullptr && label->value == value)
                    return *label;

            // A reference can't say "not found", so a missing cell throws, which the test
            // framework reports as a failure.
            throw std::runtime_error ("no cell");
        }

        /** Opens the chooser at a row's controller label and clicks a cell (-1: "None"). */
        void pick (ccGUIRow& r, int value)
        {
            click (r.ccLabel);
            // Without the chooser the cell would not be showing, so the helper stops here.
            ASSERT_NE (panel->getChooserBox(), nullptr);
            click (cell (value));
            EXPECT_EQ (panel->getChooserBox(), nullptr);
        }

        std::vector<int> controllersOf (int parameterId) const
        {
            // Collects every controller that maps the parameter, in ascending order. Comparing the
            // result with { 7 } therefore proves both that 7 is mapped and that no other
            // controller is.
            std::vector<int> found;

            for (int c = 0; c < EditorFacingProcessor::numControllers; ++c)
                if (fake.controllers.row (c)[(size_t) parameterId])
                    found.push_back (c);

            return found;
        }

        // The host is built from the fake and the window, so both are declared before it, and the
        // panel comes after the host it is given.
        juce::Component& window = showWindow (760, 560);
        guitest::ControllerFakeProcessor fake;
        guitest::FakeWidgetHost host { fake, window };
        std::unique_ptr<ccGUIComponent> panel;
        int mappingChanges = 0, dismissals = 0;
    };
}

TEST_F (ControllerPanelTest, FixedPagesListExactlyTheirParametersInOrder)
{
    struct PageCase
    {
        const char* tab;
        std::vector<std::string> names;
        // Counted in lines of lineHeight from the top of the container, not in pixels.
        std::vector<int> headerLines;
        int ccHeaderX;
    };

    const PageCase pages[] = {
        { "Osc1", oscillator ("Osc1 "), {}, 247 },
        { "Osc2", oscillator ("Osc2 "), {}, 247 },
        { "SPM", prefixed ("SPM ", { "OnOff", "Center", "Radius", "Osc1", "Osc2 Lock" }), {}, 247 },
        { "Filter", joined ({ prefixed ("LPF ", { "OnOff", "Fc", "Q" }), prefixed ("HPF ", { "OnOff", "Fc", "Q" }),
                              { "Filter Smoothness" } }), { 0, 4 }, 247 },
        { "Portamento", prefixed ("Portamento ", { "OnOff", "Sync", "Shape", "Origin", "Time Range", "Time",
                                                   "Sync Range" }), {}, 247 },
        { "Master", { "Master Gain", "Note Mode", "Unison Voices", "Up Bend Range", "Down Bend Range", "Oscillator Mode",
                      "Max Polyphony", "Unison Asymmetry", "Keytrack Curve", "Velocity Curve" }, {}, 267 },
        { "Lfo", joined ({ lfo (1), lfo (2), lfo (3) }), { 0, 9, 18 }, 247 },
        { "Env", joined ({ envelope (1), envelope (2), envelope (3), envelope (4) }), { 0, 12, 24, 36 }, 247 },
    };

    auto& tabs = panel->getTabs();
    // The loop below indexes the table by page number, so a different number of tabs has to end
    // the test here.
    ASSERT_EQ (tabs.getNumTabs(), numFixedControllerPages);
    // A multiset keeps duplicates, so a parameter listed on two pages makes the final comparison
    // fail.
    std::multiset<int> listed;

    for (int i = 0; i < numFixedControllerPages; ++i)
    {
        const auto& expected = pages[i];
        const auto& page = panel->getPage (i);
        SCOPED_TRACE (expected.tab);
        EXPECT_EQ (tabs.getTabNames()[i], expected.tab);
        EXPECT_EQ (tabs.getTabContentComponent (i), &page);
        EXPECT_EQ (page.ccHeader.getX(), expected.ccHeaderX);

        std::vector<std::string> shown;
        std::vector<int> lines;

        for (const auto* r : page.getRows())
        {
            shown.push_back (fake.getParameterModel().parameterTable[(size_t) r->getParameterId()]->name);
            lines.push_back (r->getY() / ControllerPage::lineHeight);
            EXPECT_EQ (r->getParentComponent(), &page.container);
            listed.insert (r->getParameterId());
        }

        EXPECT_EQ (shown, expected.names);

        std::vector<int> headerLines;

        for (const auto* header : page.getGroupHeaders())
            headerLines.push_back (header->getY() / ControllerPage::lineHeight);

        EXPECT_EQ (headerLines, expected.headerLines);

        // Rows fill the lines the headers leave, one after the other.
        std::set<int> used (headerLines.begin(), headerLines.end());
        // A set drops repeated lines, so the size falls short as soon as two rows, or a row and a
        // header, share one. The Lfo page needs 24 rows and 3 headers on 27 different lines.
        used.insert (lines.begin(), lines.end());
        EXPECT_EQ (used.size(), expected.names.size() + expected.headerLines.size());
        EXPECT_EQ (page.container.getHeight(), (int) used.size() * ControllerPage::lineHeight);
    }

    // Every plain setting and modulatable value once, and nothing else.
    std::multiset<int> expectedIds;

    for (int p = 0; p < numParameters; ++p)
    {
        const auto kind = fake.getParameterModel().parameterTable[(size_t) p]->kind;

        if (kind == ParamKind::plainSetting || kind == ParamKind::modulatable)
            expectedIds.insert (p);

        // No route is assigned, so only the fixed pages can supply a row here.
        EXPECT_EQ (panel->getRow (p) != nullptr, expectedIds.count (p) == 1) << p;
    }

    // The sum of the pages above: 12 + 12 + 5 + 7 + 7 + 10 + 24 + 44.
    EXPECT_EQ (expectedIds.size(), 121u);
    EXPECT_EQ (listed, expectedIds);
}

TEST_F (ControllerPanelTest, RowsShortenNamesByTheirGroup)
{
    struct Case { const char* name; const char* shown; int x; };
    // A row drops the name of its page or group and is indented by 15 when it stands under a group
    // header. Smoothness shares a page with such groups but belongs to none, so it stays at 0, and
    // the Master page keeps full names.
    const Case cases[] = {
        { "Osc1 Gain", "Gain", 0 },
        { "Osc2 SPM DC", "SPM DC", 0 },
        { "SPM Osc1", "Osc1", 0 },
        { "Filter Smoothness", "Smoothness", 0 },
        { "Portamento Time Range", "Time Range", 0 },
        { "Lfo3 Sync Range", "Sync Range", 15 },
        { "Env4 Clamp Mode", "Clamp Mode", 15 },
        { "HPF Q", "Q", 15 },
        { "LPF OnOff", "OnOff", 15 },
        { "Master Gain", "Master Gain", 0 },
    };

    // Nothing is mapped in this test, so every row has to read "None" with Remove disabled.
    for (const auto& c : cases)
    {
        auto& r = row (c.name);
        EXPECT_EQ (r.nameLabel.getText(), c.shown) << c.name;
        EXPECT_EQ (r.nameLabel.getX(), c.x) << c.name;
        EXPECT_EQ (r.ccLabel.getText(), "None") << c.name;
        EXPECT_FALSE (r.removeButton.isEnabled()) << c.name;
    }

}

TEST_F (ControllerPanelTest, ButtonsAreSizedByTheEditorsLook)
{
    auto& look = host.look;
    auto& remove = row ("Osc1 Gain").removeButton;
    // Text widths depend on the font, so the expected width is asked of the same look the editor
    // uses instead of being written as a number.
    EXPECT_EQ (remove.getBounds(), juce::Rectangle<int> (360, 1, look.getTextButtonWidthToFitText (remove, 18), 18));
    // The right edge of Remove sets the row width, and the panel's size follows from it. The tabs
    // start at 5 and are 25 wider than a row, which leaves 5 free on the right of a panel 35 wider
    // than a row; below, 30 + 360 leaves 5 of 395.
    EXPECT_EQ (panel->getRowWidth(), remove.getRight());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, panel->getRowWidth() + 35, 395));
    EXPECT_EQ (panel->getTabs().getBounds(), juce::Rectangle<int> (5, 30, panel->getRowWidth() + 25, 360));

    auto& copy = panel->getCopyButton();
    auto& paste = panel->getPasteButton();
    auto& clearAll = panel->getClearAllButton();
    // Copy and Paste share the width of the wider one. Paste starts 10 after Copy ends: 190 +
    // width + 10.
    const int width = std::max (look.getTextButtonWidthToFitText (copy, 19), look.getTextButtonWidthToFitText (paste, 19));
    EXPECT_EQ (copy.getBounds(), juce::Rectangle<int> (190, 0, width, 19));
    EXPECT_EQ (paste.getBounds(), juce::Rectangle<int> (width + 200, 0, width, 19));
    EXPECT_EQ (clearAll.getWidth(), look.getTextButtonWidthToFitText (clearAll, 19));
    EXPECT_EQ (clearAll.getRight(), panel->getWidth());
}

TEST_F (ControllerPanelTest, ChooserHoldsNoneAndEveryController)
{
    auto& chooser = panel->getChooser();
    EXPECT_EQ (chooser.getBounds(), juce::Rectangle<int> (0, 0, 241, 227));
    // One cell for each of the 128 controllers, and "None".
    EXPECT_EQ (chooser.getNumChildComponents(), 129);

    // Eight cells of 30 by 13 stand in a row, and the grid starts at y 17 below "None". Controller
    // 9 is in column 1 of row 1, at 30, 17 + 13 = 30; controller 127 is in column 7 of row 15, at
    // 210, 17 + 15 * 13 = 212.
    const std::pair<int, juce::Rectangle<int>> cells[] = {
        { -1, { 100, 2, 40, 13 } }, { 0, { 0, 17, 30, 13 } }, { 9, { 30, 30, 30, 13 } }, { 127, { 210, 212, 30, 13 } },
    };

    for (const auto& [value, bounds] : cells)
    {
        EXPECT_EQ (cell (value).getBounds(), bounds) << value;
        EXPECT_EQ (cell (value).getText(), value < 0 ? juce::String ("None") : juce::String (value));
        EXPECT_TRUE (chooser.getLocalBounds().contains (bounds)) << value;
    }
}

TEST_F (ControllerPanelTest, PickingAControllerMapsTheParameterToItAlone)
{
    open();
    auto& gain = row ("Osc1 Gain");
    EXPECT_FALSE (panel->getCopyButton().isEnabled());

    click (gain.ccLabel);
    auto* chooserBox = panel->getChooserBox();
    ASSERT_NE (chooserBox, nullptr);
    EXPECT_EQ (chooserBox->getName(), QZLookAndFeel::controllerChooserName);
    EXPECT_TRUE (chooserBox->isCurrentlyModal());
    // One chooser serves all rows, so it has to know the row it was opened for before a cell is
    // clicked.
    EXPECT_EQ (panel->getChooser().row, &gain);
    keepImage (snapshot (window), "chooser");
    click (cell (7));

    EXPECT_EQ (panel->getChooserBox(), nullptr);
    EXPECT_EQ (controllersOf (id ("Osc1 Gain")), std::vector<int> { 7 });
    EXPECT_EQ (gain.ccLabel.getText(), "7");
    EXPECT_TRUE (gain.removeButton.isEnabled());
    EXPECT_TRUE (panel->getCopyButton().isEnabled());
    EXPECT_EQ (mappingChanges, 1);

    // Another controller moves it; "None" unmaps it.
    pick (gain, 20);
    // The list holds 20 alone, so the earlier controller 7 has been given up.
    EXPECT_EQ (controllersOf (id ("Osc1 Gain")), std::vector<int> { 20 });
    EXPECT_EQ (gain.ccLabel.getText(), "20");

    pick (gain, -1);
    EXPECT_TRUE (controllersOf (id ("Osc1 Gain")).empty());
    EXPECT_EQ (gain.ccLabel.getText(), "None");
    EXPECT_FALSE (gain.removeButton.isEnabled());
    EXPECT_FALSE (panel->getCopyButton().isEnabled());
    // One notification for each choice: 7, 20 and "None".
    EXPECT_EQ (mappingChanges, 3);

    // A click beside the chooser closes it and changes nothing; the Map call-out stays.
    pick (gain, 3);
    click (gain.ccLabel);
    ASSERT_NE (panel->getChooserBox(), nullptr);
    pumpMessages (callOutSettleMilliseconds);
    const auto chooserArea = window.getLocalArea (panel->getChooserBox(), panel->getChooserBox()->getLocalBounds());
    // Drawn in by 2 so that the corners chosen below lie inside the panel. A click outside it
    // could close the Map call-out as well.
    const auto panelArea = window.getLocalArea (panel.get(), panel->getLocalBounds()).reduced (2);
    // Takes a left corner of the panel that the chooser leaves free: the top one if the chooser
    // starts more than 20 below the panel's top, otherwise the bottom one. With the panel's top at
    // 100, a chooser at 130 gives the top corner and one at 110 the bottom corner.
    const auto beside = chooserArea.getY() > panelArea.getY() + 20 ? panelArea.getTopLeft() : panelArea.getBottomLeft();
    // Where the chooser opens depends on the space around it, so the choice of corner is confirmed
    // before clicking.
    ASSERT_FALSE (chooserArea.contains (beside));
    mouseDown (beside);
    mouseUp (beside);
    pumpMessages (50);
    EXPECT_EQ (panel->getChooserBox(), nullptr);
    EXPECT_EQ (controllersOf (id ("Osc1 Gain")), std::vector<int> { 3 });
    // The three earlier choices and the pick of 3; the dismissed chooser adds none.
    EXPECT_EQ (mappingChanges, 4);
    EXPECT_TRUE (panel->isCallOutOpen());
}

TEST_F (ControllerPanelTest, LearnArmsRowsAndALearnedControllerShowsOnThem)
{
    open();
    auto& gain = row ("Osc1 Gain");
    auto& pan = row ("Osc1 Pan");
    EXPECT_FALSE (panel->getClearAllButton().isEnabled());

    // "Clear all" is there to disarm even while nothing is mapped.
    click (gain.learnButton);
    EXPECT_TRUE (panel->getClearAllButton().isEnabled());
    EXPECT_FALSE (panel->getCopyButton().isEnabled());

    // Pan gets its controller before it is armed, because a learning row's label doesn't open the
    // chooser.
    pick (pan, 4);
    click (pan.learnButton);
    EXPECT_TRUE (fake.controllers.getLearnArmed()[(size_t) id ("Osc1 Gain")]);
    EXPECT_TRUE (fake.controllers.getLearnArmed()[(size_t) id ("Osc1 Pan")]);
    EXPECT_EQ (fake.controllers.getLearnArmed().count(), 2u);
    // Pan does have controller 4, but Remove stays off for as long as the row is learning.
    EXPECT_FALSE (pan.removeButton.isEnabled());
    EXPECT_TRUE (panel->getClearAllButton().isEnabled());

    // A learning row's controller label opens nothing.
    click (gain.ccLabel);
    EXPECT_EQ (panel->getChooserBox(), nullptr);

    // Learn off again gives Remove back to the row that has a controller.
    click (pan.learnButton);
    EXPECT_TRUE (pan.removeButton.isEnabled());
    EXPECT_FALSE (fake.controllers.getLearnArmed()[(size_t) id ("Osc1 Pan")]);
    click (pan.learnButton);

    // The fake changes its map and disarms without telling the panel, so the test passes on each
    // learned pair itself.
    for (const auto& [controller, parameterId] : fake.receiveController (7))
        panel->showLearnedController (controller, parameterId);

    // Brings the buttons in line with the map once all pairs are in.
    panel->refresh();

    for (auto* r : { &gain, &pan })
    {
        EXPECT_EQ (r->ccLabel.getText(), "7");
        EXPECT_FALSE (r->isLearning());
        EXPECT_TRUE (r->removeButton.isEnabled());
    }

    EXPECT_TRUE (fake.controllers.getLearnArmed().none());
    EXPECT_TRUE (panel->getCopyButton().isEnabled());
}

TEST_F (ControllerPanelTest, LearnedControllersFollowTheCallOutNotTheWindow)
{
    // Some hosts show the editor without a window of its own: the rows still follow.
    juce::Component unshownParent;
    unshownParent.setSize (760, 560);
    panel->openCallOut (unshownParent, mapButtonArea);
    pumpMessages (30);
    // These two checks set up the case under test: the call-out is open although its parent, and
    // so the panel, is not on screen.
    ASSERT_FALSE (panel->isShowing());
    ASSERT_TRUE (panel->isCallOutOpen());

    const int gain = id ("Osc1 Gain");
    fake.setLearnArmed (gain, true);
    // A click isn't possible on a component that isn't showing, so the toggle is set to match the
    // armed state by hand, without a notification.
    row ("Osc1 Gain").learnButton.setToggleState (true, juce::dontSendNotification);
    fake.setLearnArmed (id ("Osc1 Pan"), true);

    // The map itself isn't changed here, so the "9" can only come from this call.
    panel->showLearnedController (9, gain);
    EXPECT_EQ (row ("Osc1 Gain").ccLabel.getText(), "9");

    // Dismissing disarms everything; the rows no longer follow.
    panel->getCallOutBox()->exitModalState (0);
    pumpMessages (30);
    EXPECT_EQ (dismissals, 1);
    EXPECT_FALSE (panel->isCallOutOpen());
    EXPECT_FALSE (panel->isVisible());
    EXPECT_TRUE (fake.controllers.getLearnArmed().none());

    // With the call-out closed this has to be ignored, which the label still reading "9" shows.
    panel->showLearnedController (11, gain);
    EXPECT_EQ (row ("Osc1 Gain").ccLabel.getText(), "9");
}

TEST_F (ControllerPanelTest, DismissingTheCallOutTurnsEveryLearnToggleOff)
{
    open();
    click (row ("Osc1 Gain").learnButton);
    ASSERT_TRUE (row ("Osc1 Gain").isLearning());

    // A click outside the call-out dismisses it.
    pumpMessages (callOutSettleMilliseconds);
    // Close to the far corner of the 760 by 560 window, well away from the Map button's area near
    // the top left.
    mouseDown ({ 750, 550 });
    mouseUp ({ 750, 550 });
    pumpMessages (50);

    EXPECT_EQ (dismissals, 1);
    EXPECT_EQ (panel->getCallOutBox(), nullptr);
    EXPECT_FALSE (row ("Osc1 Gain").isLearning());
    EXPECT_TRUE (fake.controllers.getLearnArmed().none());
}

TEST_F (ControllerPanelTest, RemoveCopyPasteAndClearAll)
{
    const int gain = id ("Osc1 Gain"), pan = id ("Osc1 Pan"), routeAmount = id ("Lfo1 Target1 Amount");
    // Mapped before opening, so the panel already finds a mapping and Copy can be clicked although
    // no listed parameter has a controller.
    fake.assignParameterToController (9, routeAmount);
    open();
    EXPECT_FALSE (panel->getPasteButton().isEnabled());

    // Copy leaves the route maps out: with only a route map mapped the copy is empty.
    click (panel->getCopyButton());
    EXPECT_TRUE (fake.controllers.getCopiedPairs().empty());
    EXPECT_FALSE (panel->getPasteButton().isEnabled());

    pick (row ("Osc1 Gain"), 5);
    click (panel->getCopyButton());
    EXPECT_EQ (fake.controllers.getCopiedPairs(), (ControllerMap::Pairs { { 5, gain } }));
    EXPECT_TRUE (panel->getPasteButton().isEnabled());

    // Paste puts the copy back and keeps the route maps' controllers.
    fake.assignParameterToController (30, gain);
    fake.assignParameterToController (31, pan);
    click (panel->getPasteButton());
    EXPECT_EQ (controllersOf (gain), std::vector<int> { 5 });
    EXPECT_TRUE (controllersOf (pan).empty());
    EXPECT_EQ (controllersOf (routeAmount), std::vector<int> { 9 });
    EXPECT_EQ (row ("Osc1 Gain").ccLabel.getText(), "5");
    EXPECT_EQ (row ("Osc1 Pan").ccLabel.getText(), "None");

    click (row ("Osc1 Gain").removeButton);
    EXPECT_TRUE (controllersOf (gain).empty());
    EXPECT_EQ (row ("Osc1 Gain").ccLabel.getText(), "None");
    EXPECT_FALSE (row ("Osc1 Gain").removeButton.isEnabled());

    // "Clear all" also empties the route maps and disarms.
    click (row ("Osc1 Pan").learnButton);
    // Pasting has already counted marks, so only the increase after this point says anything about
    // "Clear all".
    const int dirtyBefore = fake.dirtyMarks;
    click (panel->getClearAllButton());
    EXPECT_FALSE (fake.controllers.hasMappings());
    EXPECT_TRUE (fake.controllers.getLearnArmed().none());
    EXPECT_FALSE (row ("Osc1 Pan").isLearning());
    EXPECT_FALSE (panel->getCopyButton().isEnabled());
    EXPECT_FALSE (panel->getClearAllButton().isEnabled());
    // Clearing the map leaves the copy alone, so it can still be pasted.
    EXPECT_TRUE (panel->getPasteButton().isEnabled());
    EXPECT_GT (fake.dirtyMarks, dirtyBefore);
    EXPECT_EQ (mappingChanges, 6);
}

TEST_F (ControllerPanelTest, PasteSkipsPairsItCannotPlace)
{
    const int gain = id ("Osc1 Gain"), pan = id ("Osc1 Pan"), selector = id ("Lfo1 Target1");
    const int routeAmount = id ("Lfo1 Target1 Amount");
    // The pairs hold controllers outside 0 to 127, parameter ids outside the table, and a route's
    // selector and map, which are not listed. The one good pair comes last, so it is reached only
    // if the others are skipped and don't end the paste.
    fake.controllers.setCopiedPairs ({ { 200, gain }, { -1, gain }, { 3, 900 }, { 3, -2 }, { 4, selector },
                                       { 8, routeAmount }, { 6, pan } });
    // The copy is set before opening so that Paste is enabled by the time it is clicked.
    open();
    click (panel->getPasteButton());

    EXPECT_TRUE (controllersOf (gain).empty());
    EXPECT_TRUE (controllersOf (selector).empty());
    EXPECT_TRUE (controllersOf (routeAmount).empty());
    EXPECT_EQ (controllersOf (pan), std::vector<int> { 6 });
    EXPECT_EQ (row ("Osc1 Pan").ccLabel.getText(), "6");
    EXPECT_EQ (row ("Osc1 Gain").ccLabel.getText(), "None");
}

TEST_F (ControllerPanelTest, ModulationPageFollowsTheRoutes)
{
    open();
    EXPECT_EQ (panel->getTabs().getNumTabs(), 8);
    // The routes are changed while the call-out is closed, so the new tab has to come from opening
    // it again.
    dismiss();

    const int lfoRoute = id ("Lfo1 Target1"), envRoute = id ("Env2 Target1");
    fake.assignRoute (lfoRoute, id ("Osc1 Symmetry"));
    // This route aims at the first route's Amount map, so its text has to spell out the first
    // route as well.
    fake.assignRoute (envRoute, id ("Lfo1 Target1 Amount"));
    // A route's maps lie 12 ids apart behind its selector: Low at 12, High at 24, Amount at 36 and
    // Phase Offset at 48.
    fake.assignParameterToController (12, lfoRoute + 36);
    open();

    auto& tabs = panel->getTabs();
    ASSERT_EQ (tabs.getNumTabs(), 9);
    EXPECT_EQ (tabs.getTabNames()[8], "Modulation");
    showTab (8);
    EXPECT_TRUE (panel->getModulationPage().isShowing());

    const auto& page = panel->getModulationPage();
    ASSERT_EQ (page.getTexts().size(), 2);
    EXPECT_EQ (page.getTexts()[0]->getText(), "Lfo1 modulating Osc1 Symmetry");
    EXPECT_EQ (page.getTexts()[0]->getBounds(), juce::Rectangle<int> (0, 0, 240, 20));
    EXPECT_EQ (page.getTexts()[1]->getText(), "Env2 modulating the Amount parameter of Lfo1 modulating Osc1 Symmetry");
    // The first text takes 20 and its four rows end at 100, where the second one starts. Being
    // longer, it is 40 high, so its rows start at 140.
    EXPECT_EQ (page.getTexts()[1]->getBounds(), juce::Rectangle<int> (0, 100, 240, 40));

    struct RowCase { int parameterId; const char* text; int y; const char* controller; };
    // Only the LFO route has a Phase Offset row; the envelope's stops at Amount.
    const RowCase rows[] = {
        { lfoRoute + 12, "Low", 20, "None" }, { lfoRoute + 24, "High", 40, "None" },
        { lfoRoute + 36, "Amount", 60, "12" }, { lfoRoute + 48, "Phase Offset", 80, "None" },
        { envRoute + 12, "Low", 140, "None" }, { envRoute + 24, "High", 160, "None" },
        { envRoute + 36, "Amount", 180, "None" },
    };

    // Stops the test before the loop can run past the end of the table.
    ASSERT_EQ (page.getRows().size(), (int) std::size (rows));

    for (int i = 0; i < page.getRows().size(); ++i)
    {
        const auto& r = *page.getRows()[i];
        EXPECT_EQ (r.getParameterId(), rows[i].parameterId) << i;
        EXPECT_EQ (r.nameLabel.getText(), rows[i].text) << i;
        EXPECT_EQ (r.getY(), rows[i].y) << i;
        EXPECT_EQ (r.ccLabel.getText(), rows[i].controller) << i;
    }

    // The last row starts at 180 and is 20 high.
    EXPECT_EQ (page.container.getHeight(), 200);
    keepImage (snapshot (window), "modulation-page");

    // A route map's row maps through the chooser and follows learning.
    pick (*page.getRows()[0], 40);
    EXPECT_EQ (controllersOf (lfoRoute + 12), std::vector<int> { 40 });
    // Row 5 is the second route's High map: four rows belong to the first route, and Low is row 4.
    panel->showLearnedController (41, envRoute + 24);
    EXPECT_EQ (page.getRows()[5]->ccLabel.getText(), "41");

    // Without routes the tab goes, and the first tab is shown in its place.
    dismiss();
    // The modulation tab is still the current one at this point, so reopening has to select
    // another as well as remove it.
    fake.clearRoutes();
    open();
    EXPECT_EQ (tabs.getNumTabs(), 8);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_FALSE (page.hasRows());
}

TEST_F (ControllerPanelTest, ModulationRowsFollowTheKindOfTarget)
{
    struct Case
    {
        const char* route;
        const char* target;
        std::vector<juce::String> rows;
    };

    // Envelope times such as Attack, Decay and Release leave only Amount, while a level such as
    // Sustain also has Low and High. An LFO as the source adds Phase Offset.
    const Case cases[] = {
        { "Env1 Target1", "Env3 Attack", { "Amount" } },
        { "Env1 Target1", "Env2 Decay", { "Amount" } },
        { "Env1 Target2", "Env4 Release", { "Amount" } },
        { "Env1 Target1", "Env3 Sustain", { "Low", "High", "Amount" } },
        { "Vel Target1", "Osc1 Pan", { "Low", "High", "Amount" } },
        { "Lfo2 Target3", "Osc2 Gain", { "Low", "High", "Amount", "Phase Offset" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        // Without this the drawer would keep the previous case's route, and the page would show
        // two texts instead of one.
        fake.clearRoutes();
        fake.assignRoute (id (c.route), id (c.target));
        // Nothing is clicked in this test, so the page is rebuilt directly, without opening the
        // call-out.
        panel->updateModulationTab();

        const auto& page = panel->getModulationPage();
        ASSERT_EQ (page.getTexts().size(), 1);
        // The source is the route's name up to the first space, with "Vel" written out: "Vel
        // Target1" aimed at "Osc1 Pan" reads "Velocity modulating Osc1 Pan".
        EXPECT_EQ (page.getTexts()[0]->getText(),
                   juce::String (c.route).upToFirstOccurrenceOf (" ", false, false).replace ("Vel", "Velocity")
                       + " modulating " + c.target);

        std::vector<juce::String> shown;

        for (const auto* r : page.getRows())
            shown.push_back (r->nameLabel.getText());

        EXPECT_EQ (shown, c.rows);
        const int lastMap = c.rows.back() == "Phase Offset" ? RoutePart::phaseOffset : RoutePart::amount;
        // The labels alone could belong to another route, so the last row's id is checked against
        // the maps of this one.
        EXPECT_EQ (page.getRows().getLast()->getParameterId(), id (c.route) + routesPerSource * lastMap);
    }
}

TEST_F (ControllerPanelTest, ModulationPageLeavesOutElementsWithoutARouteTarget)
{
    const int lfoRoute = id ("Lfo1 Target1");
    const int plainSetting = id ("Osc1 Wavetype");
    // The first bad element relies on this parameter's kind, so the test ends here if that
    // changes.
    ASSERT_EQ (fake.getParameterModel().parameterTable[(size_t) plainSetting]->kind, ParamKind::plainSetting);

    // Each element fails for a reason of its own: the wrong kind of target, a value outside the
    // targets, or an id that isn't a route selector. The NaN is there because it compares false
    // with both ends of a range.
    const std::pair<int, float> badElements[] = {
        { lfoRoute, (float) targetIndexToValue (plainSetting) },      // a plain setting
        { lfoRoute, (float) targetIndexToValue (id ("Lfo2 Target1")) }, // an assigned route's selector
        { lfoRoute, 0.0f },                                           // no target
        { lfoRoute, 2.0f },                                           // beyond every parameter
        { lfoRoute, std::numeric_limits<float>::quiet_NaN() },
        { id ("Osc1 Gain"), (float) targetIndexToValue (id ("Osc1 Pan")) },   // not a selector
        { -1, 0.5f },
        { 5000, 0.5f },
    };

    // Lfo2's route has a real target, so the element aimed at its selector is left out for what it
    // selects and not because the route is unassigned. It also gives the page its first text.
    fake.assignRoute (id ("Lfo2 Target1"), id ("Osc1 Gain"));

    for (const auto& [selector, value] : badElements)
        fake.addDrawerElement (selector, value);

    // A route map of a route without a target names nothing either.
    fake.addDrawerElement (id ("Env1 Target1"), (float) targetIndexToValue (id ("Lfo3 Target1 Amount")));
    // A good route after all the bad elements shows that these are skipped and don't cut the list
    // short.
    fake.assignRoute (id ("Env2 Target1"), id ("Osc2 Pan"));

    panel->updateModulationTab();
    const auto& page = panel->getModulationPage();
    ASSERT_EQ (page.getTexts().size(), 2);
    EXPECT_EQ (page.getTexts()[0]->getText(), "Lfo2 modulating Osc1 Gain");
    EXPECT_EQ (page.getTexts()[1]->getText(), "Env2 modulating Osc2 Pan");
    // Nothing that was left out takes up space: the first text and its four rows end at 100.
    EXPECT_EQ (page.getTexts()[1]->getY(), 100);
    // Four rows for the LFO route and three for the envelope route.
    EXPECT_EQ (page.getRows().size(), 7);
    EXPECT_EQ (panel->getTabs().getNumTabs(), 9);
}
