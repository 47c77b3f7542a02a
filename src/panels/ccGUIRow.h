#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

class ccGUIComponent;
class ccGUIRow;

/** A row's controller number; a click on it opens the controller chooser. */
class CCLabel : public juce::Label
{
public:
    explicit CCLabel (ccGUIRow& owner) : row (owner) {}

    void mouseDown (const juce::MouseEvent&) override;

    ccGUIRow& row;
};

//==============================================================================
/** One parameter of the controller panel: its name, the controller that drives it
    ("None" when none does), a "Learn" toggle that arms it for MIDI learn and a
    "Remove" button. */
class ccGUIRow : public juce::Component,
                 public juce::Button::Listener
{
public:
    /** An empty text shows the parameter's name, shortened by its group prefix; any other
        text is shown as it is, indented. */
    ccGUIRow (ccGUIComponent& owner, int parameterId, const juce::String& text);
    ~ccGUIRow() override;

    /** Shows a controller number, or "None" for one below 0; turns Learn off. */
    void setController (int newController);

    /** Learn off without notification; Remove enabled exactly when a controller is shown. */
    void resetLearnState();

    void buttonClicked (juce::Button*) override;

    /** The chooser's result: 0 (dismissed), 1 ("None") or a controller number + 2. */
    static void controllerChosen (int result, ccGUIRow* row);

    /** The parameter's name as a row shows it, and whether it stands indented under a
        group header. */
    static std::pair<juce::String, bool> shortenedName (const juce::String& name);

    int getParameterId() const noexcept     { return parameterId; }
    bool isLearning() const                 { return learnButton.getToggleState(); }

    static constexpr int height = 20;

    /** What a row or the chooser shows for no controller. */
    static constexpr const char* noControllerText = "None";

    int controller = -1;
    juce::ToggleButton learnButton { "Learn" };
    juce::TextButton removeButton { "Remove" };
    CCLabel ccLabel { *this };
    juce::Label nameLabel;
    const int parameterId;
    ccGUIComponent& owner;
    int width = 0;

private:
    void learnClicked();
    void removeClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ccGUIRow)
};
