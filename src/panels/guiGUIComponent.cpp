/*
 * Lets the user edit the editor's colours, with a list of swatches on one side and a colour
 * selector on the other. The selected row's index ties them together: selectRow loads that row's
 * colour into the selector, and a selector change comes back through changeListenerCallback into
 * the same row's entry and on to the host. Selector changes arrive as queued messages, so code
 * that moves the selection or acts on all colours first delivers a pending one. The buttons work
 * on the whole table, copying between the current, saved and default colours.
 */
#include "guiGUIComponent.h"

#include "editor/widgets/WidgetHost.h"
#include "look/QZLookAndFeel.h"

namespace
{
    const juce::Colour boxColour (0xffc8c8c8);
    const juce::Colour tabColour (0xff3c3c3c);

    constexpr const char* tabName = "Colors";
    constexpr const char* revertText = "Revert to saved";
    constexpr const char* saveText = "Save";
    constexpr const char* defaultsText = "Restore defaults";

    constexpr int selectorEdgeGap = 4;
    constexpr int buttonHeight = 20, buttonInset = 5, buttonTop = 2;
    // The tabs fill the box up to a 5 pixel margin: 5 + 500 + 5 is the box width of 510, and 25 +
    // 375 + 5 its height of 405.
    constexpr int tabsWidth = 500, tabsHeight = 375, tabsTop = 25;
    constexpr int selectorGap = 1;

    // Without showAlphaChannel the selector offers no alpha slider.
    constexpr int selectorSections = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders
                                   | juce::ColourSelector::showColourspace;
}

guiGUIComponent::guiGUIComponent (WidgetHost& hostToUse, juce::Component& editorToCover)
    : CentredPanel (editorToCover, boxWidth, boxHeight, boxColour),
      host (hostToUse),
      colours (hostToUse.getEditableColours()),
      selector (selectorSections, selectorEdgeGap),
      page (*this, colours, rowHeight, hostToUse.getLook().notoRegular16),
      notice (*this, hostToUse.getLook().notoRegular15_65, true),
      tabs (juce::TabbedButtonBar::TabsAtTop)
{
    selector.addChangeListener (this);

    revertButton.setButtonText (revertText);
    saveButton.setButtonText (saveText);
    defaultsButton.setButtonText (defaultsText);

    for (auto* button : { &revertButton, &saveButton, &defaultsButton })
    {
        button->changeWidthToFitText (buttonHeight);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    tabs.setOutline (0);
    tabs.setIndent (0);
    // The false keeps the tabs from deleting content, which is a member of this panel.
    tabs.addTab (tabName, tabColour, &content, false);
    tabs.setSize (tabsWidth, tabsHeight);
    addAndMakeVisible (tabs);

    content.addAndMakeVisible (page);
    content.addAndMakeVisible (selector);
}

guiGUIComponent::~guiGUIComponent()
{
    selector.removeChangeListener (this);

    for (auto* button : { &revertButton, &saveButton, &defaultsButton })
        button->removeListener (this);

    tabs.clearTabs();
}

void guiGUIComponent::show()
{
    // centreBox has to come before layOut, which places everything relative to getBox.
    refreshSwatches();
    centreBox();
    layOut();
    bringUp();
}

void guiGUIComponent::layOut()
{
    const auto box = getBox();
    defaultsButton.setTopLeftPosition (box.getX() + buttonInset, box.getY() + buttonTop);
    // The two insets are the margin left of the defaults button and the gap between the buttons.
    revertButton.setTopLeftPosition (box.getX() + defaultsButton.getWidth() + 2 * buttonInset, box.getY() + buttonTop);
    saveButton.setTopLeftPosition (box.getRight() - saveButton.getWidth() - buttonInset, box.getY() + buttonTop);
    tabs.setTopLeftPosition (box.getX() + buttonInset, box.getY() + tabsTop);

    const int height = tabsHeight - tabs.getTabBarDepth();
    content.setSize (tabsWidth, height);
    page.setBounds (0, 0, ColorsPage::width, height);
    selector.setBounds (ColorsPage::width + selectorGap, 0, tabsWidth - ColorsPage::width, height);
}

void guiGUIComponent::applyPendingSelectorChange()
{
    // Calls changeListenerCallback right here if a change is queued and does nothing otherwise.
    selector.dispatchPendingMessages();
}

// An index of -1 deselects every row. The chosen row's own setSelected is not called here, only
// that of the others.
void guiGUIComponent::selectRow (int index)
{
    applyPendingSelectorChange();
    selected = index;

    for (int i = 0; i < page.getNumRows(); ++i)
    {
        auto& row = page.getRow (i);

        // With a notification, merely selecting a row would write its colour back and make the
        // host redraw.
        if (i == index)
            selector.setCurrentColour (row.getEntry().current, juce::dontSendNotification);
        else if (row.isSelected())
            row.setSelected (false);
    }
}

void guiGUIComponent::editRow (juce::Colour colour)
{
    applyPendingSelectorChange();
    // This one does notify: if the selector's colour changes, the queued callback later tells the
    // host, while the entry and swatch are updated at once below.
    selector.setCurrentColour (colour);

    if (selected >= 0)
    {
        auto& row = page.getRow (selected);
        row.getEntry().current = colour;
        row.redrawSwatch();
    }
}

void guiGUIComponent::refreshSwatches()
{
    for (int i = 0; i < page.getNumRows(); ++i)
        page.getRow (i).redrawSwatch();

    if (selected >= 0)
        selector.setCurrentColour (page.getRow (selected).getEntry().current, juce::dontSendNotification);
}

void guiGUIComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &selector || selected < 0)
        return;

    auto& row = page.getRow (selected);
    // Entries set from the selector are always fully opaque.
    row.getEntry().current = selector.getCurrentColour().withAlpha ((juce::uint8) 0xff);
    host.coloursChanged();
    row.redrawSwatch();
}

// Takes a pointer to member, so one loop serves both Revert and Restore defaults. Only current is
// written; saved stays as it was, so Revert still works after Restore defaults.
void guiGUIComponent::setAllCurrent (juce::Colour ColourEntry::* source)
{
    for (int i = 0; i < ColourTable::size(); ++i)
        colours[i].current = colours[i].*source;

    refreshSwatches();
    host.coloursChanged();
}

void guiGUIComponent::buttonClicked (juce::Button* button)
{
    // For Save, current has to include the last pick before the table is written and copied into
    // saved.
    applyPendingSelectorChange();

    if (button == &revertButton)
    {
        setAllCurrent (&ColourEntry::saved);
    }
    else if (button == &defaultsButton)
    {
        setAllCurrent (&ColourEntry::defaultColour);
    }
    else if (button == &saveButton)
    {
        const auto result = colours.saveColourSettings (host.getProcessor().getSettingsFile());

        // After a failed save the saved colours stay unchanged, so Revert still goes back to the
        // earlier ones.
        if (result == ColourTable::saveSucceeded)
            for (int i = 0; i < ColourTable::size(); ++i)
                colours[i].saved = colours[i].current;

        showNotice (result == ColourTable::saveSucceeded ? savedText : saveFailedText);
    }
}

void guiGUIComponent::showNotice (const juce::String& text)
{
    notice.showNotice (text);
}
