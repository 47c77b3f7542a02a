/*
 * Checks the colour panel from presses and selector changes through to the colour table, the
 * painted swatches and the settings file. Selecting a row ties the selector to it; a change in the
 * selector then arrives as a queued message, so tests pump messages before they look at the table
 * or count redraws. A table entry holds a default, a saved and a current colour: editing moves the
 * current one, Save copies it to the saved one, and Revert goes back to that. The fixture shows
 * the panel in its constructor, so each test starts with it open and no row selected.
 */
#include "panels/guiGUIComponent.h"
#include "gui/support/FakeWidgetHost.h"
#include "gui/support/GuiTest.h"

namespace
{
    // Opaque, with red 0x11, green 0x22 and blue 0x33, which the settings file holds as "17 34
    // 51".
    const juce::Colour picked (0xff112233);
    constexpr int knobBodyRow = ColourTable::knobBody;
    constexpr int editorWidth = 655, editorHeight = 594;

    class ColourPanelTest : public guitest::GuiTest
    {
    protected:
        ColourPanelTest()   { panel.show(); }

        ColorRow& row (int index)                   { return panel.getPage().getRow (index); }
        // The live entry in the host's table, which the panel edits, so a test can read a result
        // here or change a colour behind the panel's back.
        ColourEntry& colour (int index)             { return host.colours[index]; }

        /** A point of a component in window coordinates. */
        juce::Point<int> inWindow (juce::Component& component, juce::Point<int> at)
        {
            return window.getLocalPoint (&component, at);
        }

        void click (juce::Point<int> at)
        {
            mouseDown (at);
            mouseUp (at);
        }

        void clickButton (juce::Button& button)     { click (inWindow (button, button.getLocalBounds().getCentre())); }

        /** Scrolls the row into view and presses its name. */
        void pickRow (int index)
        {
            // Rows outside the viewport can't be pressed, so the list moves first. The row stays
            // in view afterwards, which swatchPixel relies on.
            panel.getPage().getViewport().setViewPosition (0, index * guiGUIComponent::rowHeight);
            click (inWindow (row (index).getNameLabel(), { 30, 20 }));
        }

        /** Two quick clicks on a visible row's swatch, later than any other event. */
        void doubleClickSwatch (int index)
        {
            const auto at = inWindow (row (index).getSwatch(), { 20, 20 }).toFloat();
            // Press and release are told apart by the button flag alone, so the sequence below
            // alternates between the left button and no button.
            const auto down = juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier);

            for (const auto keys : { down, juce::ModifierKeys(), down, juce::ModifierKeys() })
            {
                // Events are 50 ms apart, which puts the two presses 100 ms apart, close enough
                // for a double click.
                doubleClickTime += 50;
                // JUCE also reads this global state while it handles an event, so it has to match
                // the keys passed along.
                juce::ModifierKeys::currentModifiers = keys;
                window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, keys,
                                                    juce::MouseInputSource::defaultPressure,
                                                    juce::MouseInputSource::defaultOrientation, doubleClickTime);
            }

            // Whatever comes next is not a third click.
            doubleClickTime += 10000;
        }

        // Reads what is painted, not what the row reports, so the row has to be scrolled into
        // view.
        juce::Colour swatchPixel (int index)
        {
            const auto image = snapshot (window);
            return image.getPixelAt (inWindow (row (index).getSwatch(), { 20, 20 }).x,
                                     inWindow (row (index).getSwatch(), { 20, 20 }).y);
        }

        juce::String readSettings() const           { return processor.settingsFile.loadFileAsString(); }

        // Members are initialised in this order: host uses the window, and panel uses both.
        juce::Component& window = showWindow (editorWidth, editorHeight);
        guitest::FakeWidgetHost host { processor, window };
        guiGUIComponent panel { host, window };
        // Starts 100,000,000 ms, more than a day, ahead of the clock, so these events come after
        // the ones the other helpers send. It only grows, which keeps repeated double clicks in
        // order.
        juce::int64 doubleClickTime = juce::Time::getMillisecondCounter() + (juce::int64) 100000000;
    };
}

TEST_F (ColourPanelTest, ListsTheThirtyTwoColoursInTableOrderInAScrollingList)
{
    auto& page = panel.getPage();
    ASSERT_EQ (page.getNumRows(), 32);

    for (int i = 0; i < page.getNumRows(); ++i)
    {
        EXPECT_EQ (row (i).getNameLabel().getText(), colour (i).name) << i;
        EXPECT_EQ (row (i).getBounds(), juce::Rectangle<int> (0, 40 * i, 240, 40)) << i;
        EXPECT_EQ (row (i).getShownColour(), colour (i).current) << i;
        EXPECT_FALSE (row (i).isSelected()) << i;
    }

    auto& viewport = page.getViewport();
    // 20 wider than the rows, which leaves room for the scroll bar beside them.
    EXPECT_EQ (viewport.getWidth(), 260);
    EXPECT_EQ (viewport.getViewedComponent()->getHeight(), 32 * 40);
    EXPECT_TRUE (viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());
    // -1 means that no row is selected.
    EXPECT_EQ (panel.getSelectedRow(), -1);

    // The box sits in the middle of the editor, the buttons along its top.
    EXPECT_EQ (panel.getBox(), juce::Rectangle<int> (72, 94, 510, 405));
    EXPECT_EQ (panel.getDefaultsButton().getPosition(), juce::Point<int> (77, 96));
    EXPECT_EQ (panel.getSaveButton().getRight(), 72 + 510 - 5);
    EXPECT_EQ (panel.getTabs().getTabNames(), juce::StringArray ("Colors"));

    const auto image = snapshot (window);
    // Just left of and above the first button, which starts at (77, 96), so the box's own
    // background shows there.
    EXPECT_TRUE (pixelIs (image, { 75, 95 }, juce::Colour (0xffc8c8c8)));
    EXPECT_TRUE (pixelIs (image, inWindow (row (0).getSwatch(), { 20, 20 }), colour (0).current));
}

TEST_F (ColourPanelTest, PickingAColourChangesTheSelectedEntryAndRedrawsTheSkin)
{
    // With no row selected the selector changes nothing.
    panel.getSelector().setCurrentColour (juce::Colours::red);
    // The selector reports changes by message, so without this wait the check would pass before
    // anything could have happened.
    pumpMessages (50);
    EXPECT_EQ (host.colourRebuilds, 0);

    pickRow (knobBodyRow);
    ASSERT_EQ (panel.getSelectedRow(), knobBodyRow);
    EXPECT_TRUE (row (knobBodyRow).isSelected());
    // Selecting a row loads its colour into the selector, which still held red from the step
    // above.
    EXPECT_EQ (panel.getSelector().getCurrentColour(), colour (knobBodyRow).defaultColour);
    EXPECT_TRUE (pixelIs (snapshot (row (knobBodyRow)), { 5, 20 }, ColorRow::markerArrow));

    panel.getSelector().setCurrentColour (picked);
    pumpMessages (50);
    EXPECT_EQ (colour (knobBodyRow).current, picked);
    // Picking alone must leave the saved colour, or Revert would have nothing to go back to.
    EXPECT_EQ (colour (knobBodyRow).saved, colour (knobBodyRow).defaultColour);
    // One redraw in total: loading the row's colour into the selector on selection must not count
    // as a change.
    EXPECT_EQ (host.colourRebuilds, 1);
    EXPECT_EQ (swatchPixel (knobBodyRow), picked);

    // Another row: the mark moves, nothing is redrawn, and no colour changes.
    pickRow (knobBodyRow + 1);
    pumpMessages (50);
    EXPECT_FALSE (row (knobBodyRow).isSelected());
    EXPECT_TRUE (row (knobBodyRow + 1).isSelected());
    EXPECT_TRUE (pixelIs (snapshot (row (knobBodyRow)), { 5, 20 }, ColorRow::markerBackground));
    // The selector now shows the next row's colour, yet that is not an edit, so the count stays at
    // 1.
    EXPECT_EQ (host.colourRebuilds, 1);
    EXPECT_EQ (colour (knobBodyRow).current, picked);
    EXPECT_EQ (colour (knobBodyRow + 1).current, colour (knobBodyRow + 1).defaultColour);
}

TEST_F (ColourPanelTest, AQueuedSelectorChangeReachesItsRowBeforeAnotherIsSelected)
{
    pickRow (2);
    panel.getSelector().setCurrentColour (picked);   // its change message is still queued

    // No messages are pumped in between, so the selection itself has to deliver the waiting
    // change. If it arrived afterwards, row 5 would get the colour meant for row 2.
    pickRow (5);
    EXPECT_EQ (colour (2).current, picked);
    EXPECT_EQ (row (2).getShownColour(), picked);

    pumpMessages (50);
    EXPECT_EQ (colour (5).current, colour (5).defaultColour);
    EXPECT_EQ (colour (2).current, picked);
    // The change is applied once, not a second time when its message finally comes.
    EXPECT_EQ (host.colourRebuilds, 1);
}

TEST_F (ColourPanelTest, CopyingASwatchGivesItsColourToTheSelectedRow)
{
    // Without a selection the selector only shows the colour.
    doubleClickSwatch (4);
    pumpMessages (50);
    EXPECT_EQ (panel.getSelector().getCurrentColour(), colour (4).current);
    EXPECT_EQ (host.colourRebuilds, 0);

    pickRow (0);
    doubleClickSwatch (4);
    // Checked before messages are pumped, so the copy must reach the table at once; the redraw is
    // counted after the wait.
    EXPECT_EQ (colour (0).current, colour (4).current);
    EXPECT_EQ (row (0).getShownColour(), colour (4).current);
    pumpMessages (50);
    EXPECT_EQ (host.colourRebuilds, 1);
    EXPECT_EQ (panel.getSelector().getCurrentColour(), colour (4).current);

    // The selected row's own swatch changes nothing.
    doubleClickSwatch (0);
    pumpMessages (50);
    EXPECT_EQ (host.colourRebuilds, 1);
    EXPECT_EQ (colour (4).current, colour (4).defaultColour);
}

TEST_F (ColourPanelTest, SaveRevertAndDefaultsRoundTripThroughTheSettingsFile)
{
    // A recognisable old text, to show that Save keeps the file it replaces as settings.xml.prev.
    processor.settingsFile.replaceWithText ("previous");
    pickRow (knobBodyRow);
    panel.getSelector().setCurrentColour (picked);

    // Save takes the queued change with it.
    clickButton (panel.getSaveButton());
    EXPECT_EQ (panel.getNotice().getMessage(), guiGUIComponent::savedText);
    // A point 45 above the window's middle, (327, 252), where the notice paints the colour that
    // tells success from failure.
    EXPECT_TRUE (pixelIs (snapshot (window), { editorWidth / 2, editorHeight / 2 - 45 }, PanelNotice::successColour));
    EXPECT_EQ (processor.settingsFile.getSiblingFile ("settings.xml.prev").loadFileAsString(), "previous");

    const auto document = juce::parseXML (processor.settingsFile);
    ASSERT_NE (document, nullptr);
    const auto* colourList = document->getChildByName ("GUIColors");
    ASSERT_NE (colourList, nullptr);
    ASSERT_EQ (colourList->getNumChildElements(), 32);

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (colourList->getChildElement (i)->getStringAttribute ("Component"), colour (i).name) << i;

    EXPECT_EQ (colourList->getChildElement (knobBodyRow)->getStringAttribute ("RGBvalue"), "17 34 51");
    EXPECT_EQ (colour (knobBodyRow).saved, picked);

    // The notice takes the clicks while it is up, so it must be closed before the other buttons
    // are pressed.
    clickButton (panel.getNotice().getOkButton());
    EXPECT_EQ (panel.getNotice().getParentComponent(), nullptr);

    // Defaults apply at once but write nothing.
    const auto saved = readSettings();
    // The redraws so far are not fixed by this test, so the two steps below are counted from here:
    // one for Defaults and one for Revert.
    const int rebuildsBefore = host.colourRebuilds;
    clickButton (panel.getDefaultsButton());
    EXPECT_EQ (colour (knobBodyRow).current, colour (knobBodyRow).defaultColour);
    EXPECT_EQ (panel.getSelector().getCurrentColour(), colour (knobBodyRow).defaultColour);
    EXPECT_EQ (swatchPixel (knobBodyRow), colour (knobBodyRow).defaultColour);
    EXPECT_EQ (host.colourRebuilds, rebuildsBefore + 1);
    // Same text as before, so Defaults has left the file alone and the saved colour survives for
    // Revert.
    EXPECT_EQ (readSettings(), saved);

    clickButton (panel.getRevertButton());
    // Revert returns to the colour from the last Save, not to the default.
    EXPECT_EQ (colour (knobBodyRow).current, picked);
    EXPECT_EQ (swatchPixel (knobBodyRow), picked);
    EXPECT_EQ (host.colourRebuilds, rebuildsBefore + 2);

    // The next editor reads the saved colour back.
    ColourTable next;
    // A fresh table has no link to the host's, so the picked colour can only come from the file.
    next.loadColourSettings (processor.settingsFile);
    EXPECT_EQ (next[knobBodyRow].current, picked);
}

TEST_F (ColourPanelTest, AFailedSaveKeepsTheSavedColours)
{
    // A folder in place of the settings file makes the write fail.
    ASSERT_TRUE (processor.settingsFile.createDirectory());
    pickRow (knobBodyRow);
    panel.getSelector().setCurrentColour (picked);
    pumpMessages (50);

    clickButton (panel.getSaveButton());
    EXPECT_EQ (panel.getNotice().getMessage(), guiGUIComponent::saveFailedText);
    EXPECT_TRUE (pixelIs (snapshot (window), { editorWidth / 2, editorHeight / 2 - 45 }, PanelNotice::warningColour));
    // The saved colour may move only after a successful write; otherwise Revert would return to a
    // colour that is not in the file.
    EXPECT_EQ (colour (knobBodyRow).saved, colour (knobBodyRow).defaultColour);
    EXPECT_EQ (colour (knobBodyRow).current, picked);

    // The notice takes every click until OK.
    click ({ 5, 5 });
    EXPECT_EQ (panel.getParentComponent(), &window);

    clickButton (panel.getNotice().getOkButton());
    clickButton (panel.getRevertButton());
    // The failed Save changed nothing, so Revert goes back past the pick to the default.
    EXPECT_EQ (colour (knobBodyRow).current, colour (knobBodyRow).defaultColour);
}

TEST_F (ColourPanelTest, ReopeningKeepsTheSelectionAndShowsCurrentColours)
{
    pickRow (3);
    click ({ 5, 5 });
    ASSERT_EQ (panel.getParentComponent(), nullptr);

    // Changed directly in the table while the panel is closed, so show() has to read the colours
    // again instead of trusting what the rows last displayed.
    colour (3).current = picked;
    colour (7).current = picked;
    panel.show();
    EXPECT_EQ (panel.getSelectedRow(), 3);
    EXPECT_EQ (panel.getSelector().getCurrentColour(), picked);
    EXPECT_EQ (row (7).getShownColour(), picked);
    pumpMessages (50);
    // Loading the new colour into the selector on opening is not an edit either and must not cause
    // a redraw.
    EXPECT_EQ (host.colourRebuilds, 0);
}

TEST_F (ColourPanelTest, DraggingInTheSelectorRecoloursTheSelectedRow)
{
    pickRow (knobBodyRow);
    auto& selector = panel.getSelector();

    juce::Component* colourSpace = nullptr;

    // The selector gives no access to its parts, so the colour area is found as its tallest child;
    // on a tie the first one stays.
    for (auto* child : selector.getChildren())
        if (colourSpace == nullptr || child->getBounds().getHeight() > colourSpace->getHeight())
            colourSpace = child;

    ASSERT_NE (colourSpace, nullptr);
    // Kept a few pixels inside the area so that the presses land on it and not on a neighbour.
    const auto start = inWindow (*colourSpace, { 2, colourSpace->getHeight() / 2 });
    const auto end = inWindow (*colourSpace, { colourSpace->getWidth() - 2, colourSpace->getHeight() - 4 });

    mouseDown (start);
    // A step halfway, so the drag passes through more than its end point.
    mouseDrag ((start + end) / 2);
    mouseDrag (end);
    mouseUp (end);
    pumpMessages (50);

    const auto chosen = selector.getCurrentColour();
    EXPECT_NE (chosen, colour (knobBodyRow).defaultColour);
    EXPECT_EQ (colour (knobBodyRow).current, chosen);
    EXPECT_TRUE (colour (knobBodyRow).current.isOpaque());
    // At least one, since several quick changes may arrive as a single message.
    EXPECT_GE (host.colourRebuilds, 1);
    EXPECT_EQ (swatchPixel (knobBodyRow), chosen);

    // A drag may touch no entry but the selected one.
    for (int i = 0; i < 32; ++i)
    {
        if (i != knobBodyRow)
        {
            EXPECT_EQ (colour (i).current, colour (i).defaultColour) << i;
        }
    }
}
