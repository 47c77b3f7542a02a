#pragma once

#include "editor/widgets/LabelArrayComponent.h"
#include "panels/ControllerPages.h"
#include "panels/DemoTabbedComponent.h"
#include "panels/ModulationPage.h"
#include "panels/NumLabel.h"
#include "panels/ccGUIRow.h"

#include <array>
#include <functional>
#include <memory>

/** The controller assignment panel: a row for every plain setting and modulatable value,
    spread over tabbed pages by group, plus a page for the current routes' own maps; a
    chooser of the 128 controllers; and Copy, Paste and "Clear all" for the whole map.

    The editor builds it once, hidden, and shows it in a call-out at its Map button
    (openCallOut). Every edit goes to the processor's controller map under controlLock.
*/
class ccGUIComponent : public juce::Component,
                       public juce::Button::Listener
{
public:
    explicit ccGUIComponent (WidgetHost& editor);
    ~ccGUIComponent() override;

    /** The codes the panel's operations record as the owner of a lock they take. */
    enum LockOwner
    {
        dismissedOwner = 52,
        openOwner = 53,
        rebuildOwner = 110,
        refreshOwner = 111,
        clearAllOwner = 112,
        pasteOwner = 113,
        copyOwner = 114,
        chosenOwner = 100,
        learnOwner = 120,
        removeOwner = 1200
    };

    //==============================================================================
    /** Shows the current controllers on every row, rebuilds the route page, sets the
        buttons' enabled states and shows the panel in a call-out box inside the parent,
        pointing at the target area (the editor's Map button). */
    void openCallOut (juce::Component& parent, juce::Rectangle<int> targetArea);

    /** Whether the call-out opened by openCallOut is still open: the rows follow learned
        controllers only then. */
    bool isCallOutOpen() const;

    /** Called once the call-out has been dismissed and learning disarmed. */
    std::function<void()> onCallOutDismissed;

    /** Called after every edit of the controller map (the editor updates its H/light
        button). */
    std::function<void()> onMappingsChanged;

    /** A controller was learned for a parameter: its row shows it while the call-out is
        open. */
    void showLearnedController (int controller, int parameterId);

    /** The call-out boxes of the panel and of the controller chooser, while they exist. */
    juce::CallOutBox* getCallOutBox() const noexcept        { return callOut.getComponent(); }
    juce::CallOutBox* getChooserBox() const noexcept        { return chooserBox.getComponent(); }

    //==============================================================================
    /** Enables Copy, Paste and "Clear all" from the processor's state. */
    void refresh();

    /** Rebuilds the route page and shows or hides its tab. */
    void updateModulationTab();

    /** Shows a controller on the route page's first row of the parameter, if any. */
    void setModulationRowController (int parameterId, int controller);

    void buttonClicked (juce::Button*) override;

    /** The row of a plain setting or modulatable value; null for any other id. */
    ccGUIRow* getRow (int parameterId) const noexcept;

    /** Opens the controller chooser for a row, at its controller label. */
    void openChooser (ccGUIRow& row);

    /** The lowest controller that drives the parameter in the current program, or -1. */
    int currentController (int parameterId);

    EditorFacingProcessor& getProcessor()                   { return editor.getProcessor(); }
    void mappingsChanged();

    int getRowWidth() const noexcept                        { return rowWidth; }
    FixedControllerPage& getPage (int index) const          { return *pages[(size_t) index]; }
    ModulationPage& getModulationPage() const noexcept      { return *modulationPage; }
    DemoTabbedComponent& getTabs() const noexcept           { return *tabs; }
    LabelArrayComponent& getChooser() noexcept              { return chooser; }
    juce::TextButton& getCopyButton() noexcept              { return copyButton; }
    juce::TextButton& getPasteButton() noexcept             { return pasteButton; }
    juce::TextButton& getClearAllButton() noexcept          { return clearAllButton; }

    WidgetHost& editor;

private:
    void buildChooser();
    void buildRows();
    void placeButtons();

    /** Every row of the row table shows its controller in the processor's map. */
    void showControllersOfRows();
    bool anyRowLearning() const;

    /** Runs an edit of the whole map under controlLock, then updates the buttons. */
    void editWholeMap (int lockOwner, const std::function<void (EditorFacingProcessor&)>& edit);
    void clearAllClicked();
    void pasteClicked();
    void copyClicked();
    static void callOutDismissed (int result, ccGUIComponent* panel);
    void disarmAfterCallOut();

    std::unique_ptr<ModulationPage> modulationPage;
    std::array<std::unique_ptr<FixedControllerPage>, numFixedControllerPages> pages;
    int rowWidth = 0;
    juce::Label title;
    LabelArrayComponent chooser;
    juce::OwnedArray<NumLabel> cells;
    std::array<std::unique_ptr<ccGUIRow>, numParameters> rows;
    std::unique_ptr<DemoTabbedComponent> tabs;
    juce::TextButton copyButton { "Copy" }, pasteButton { "Paste" }, clearAllButton { "Clear all" };
    juce::Component::SafePointer<juce::CallOutBox> callOut, chooserBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ccGUIComponent)
};
