#pragma once

#include "panels/CentredPanel.h"
#include "panels/ColorsPage.h"
#include "panels/PanelNotice.h"

#include <juce_gui_extra/juce_gui_extra.h>

class WidgetHost;

/** The colour panel: the list of the editor's 32 colours beside a colour selector, and
    the buttons "Restore defaults", "Revert to saved" and "Save". A change of the
    selected colour is applied at once: the entry's current colour changes and the
    editor redraws its skin. Save writes the settings file and reports the result in
    the panel's notice box. */
class guiGUIComponent : public CentredPanel,
                        private juce::Button::Listener,
                        private juce::ChangeListener
{
public:
    using TopInteract = PanelNotice;

    /** The panel starts hidden; show puts it up over the editor. */
    guiGUIComponent (WidgetHost& host, juce::Component& editor);
    ~guiGUIComponent() override;

    /** Refreshes the swatches and puts the panel up. */
    void show();

    /** Makes the row the selected one and loads its colour into the selector. */
    void selectRow (int index);

    /** Loads the colour into the selector and gives it to the selected row, if any. */
    void editRow (juce::Colour colour);

    /** Redraws every swatch in its entry's current colour and reloads the selected
        row's colour into the selector. */
    void refreshSwatches();

    void showNotice (const juce::String& text);

    int getSelectedRow() const noexcept                 { return selected; }
    ColorsPage& getPage() noexcept                      { return page; }
    juce::ColourSelector& getSelector() noexcept        { return selector; }
    juce::Button& getRevertButton() noexcept            { return revertButton; }
    juce::Button& getSaveButton() noexcept              { return saveButton; }
    juce::Button& getDefaultsButton() noexcept          { return defaultsButton; }
    juce::TabbedComponent& getTabs() noexcept           { return tabs; }
    TopInteract& getNotice() noexcept                   { return notice; }

    static constexpr int boxWidth = 510, boxHeight = 405, rowHeight = 40;
    static constexpr const char* savedText = "Settings saved OK";
    static constexpr const char* saveFailedText = "Could not save settings";

private:
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Applies a selector change whose message is still queued, so that it reaches the
        row it was made for and is part of what a button does next. */
    void applyPendingSelectorChange();

    /** Sets every entry's current colour from another of its colours. */
    void setAllCurrent (juce::Colour ColourEntry::* source);

    void layOut();

    int selected = -1;
    WidgetHost& host;
    ColourTable& colours;

    // The tabs show the content without owning it, so they go first.
    juce::Component content;
    juce::ColourSelector selector;
    ColorsPage page;
    TopInteract notice;
    juce::TextButton revertButton, saveButton, defaultsButton;
    juce::TabbedComponent tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (guiGUIComponent)
};
