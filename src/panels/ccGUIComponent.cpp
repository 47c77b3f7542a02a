/*
 * Builds the controller assignment panel and keeps its rows, tabs and buttons in step with the
 * processor's controller map. Opening it refreshes the rows and the route page before a call-out
 * box takes the panel as its content; dismissing that box disarms learning and hides the panel. A
 * click on a row's controller label leads to a second call-out holding the shared chooser, whose
 * result goes back to the row. Copy, Paste and "Clear all" share one path that takes the write
 * lock, edits, updates the buttons and notifies the editor.
 */
#include "panels/ccGUIComponent.h"

#include "look/QZLookAndFeel.h"
#include "params/ParameterModel.h"

namespace
{
    constexpr int chooserWidth = 241, chooserHeight = 227;
    // Eight columns of 30 fill 240 of the chooser's 241 pixels, and 128 controllers make 16 rows
    // that end at 17 + 16 × 13 = 225, inside its height of 227.
    constexpr int cellWidth = 30, cellHeight = 13, cellColumns = 8, firstCellRowY = 17;
    const juce::Rectangle<int> noneCellBounds { 100, 2, 40, cellHeight };
    const juce::Colour cellTextColour (0xfff0f0f0);

    const juce::Rectangle<int> titleBounds { 0, 0, 250, 26 };
    constexpr int buttonHeight = 19, copyX = 190, pasteGap = 200;
    constexpr int panelHeight = 395, panelMargin = 35;
    constexpr int tabsX = 5, tabsY = 30, tabsMargin = 25, tabsHeight = 360;
    // The fixed pages take the tab indices from 0, so their count is also the index of the route
    // tab.
    constexpr int modulationTabIndex = numFixedControllerPages;

    bool isListed (const ParameterModel& model, int id)
    {
        const auto kind = model.parameterTable[(size_t) id]->kind;
        return kind == ParamKind::plainSetting || kind == ParamKind::modulatable;
    }
}

ccGUIComponent::ccGUIComponent (WidgetHost& editorToUse)
    : editor (editorToUse), chooser (editorToUse)
{
    // Built before it has a parent, the panel sizes its buttons by the editor's look.
    setLookAndFeel (&editor.getControlParent().getLookAndFeel());

    const auto& look = editor.getLook();
    title.setText ("CC Assignments", juce::dontSendNotification);
    title.setFont (look.notoBold26);
    title.setColour (juce::Label::textColourId, juce::Colours::white);
    title.setMinimumHorizontalScale (1.0f);
    title.setBounds (titleBounds);

    // The order matters from here: buildRows finds rowWidth, setSize uses it, and placeButtons
    // aligns "Clear all" to the resulting width. The route page also reads rowWidth as it is
    // built.
    buildChooser();
    buildRows();
    setSize (rowWidth + panelMargin, panelHeight);
    placeButtons();

    for (int i = 0; i < numFixedControllerPages; ++i)
        pages[(size_t) i] = std::make_unique<FixedControllerPage> (*this, fixedControllerPageLayout (i));

    modulationPage = std::make_unique<ModulationPage> (*this);
    tabs = std::make_unique<DemoTabbedComponent> (*this);
    tabs->setBounds (tabsX, tabsY, rowWidth + tabsMargin, tabsHeight);

    addAndMakeVisible (*tabs);
    addAndMakeVisible (title);
    addAndMakeVisible (copyButton);
    addAndMakeVisible (pasteButton);
    addAndMakeVisible (clearAllButton);
}

ccGUIComponent::~ccGUIComponent()
{
    // The boxes hold the chooser and this panel as content they do not own, so they go while both
    // still exist. Deleting a null pointer does nothing, which covers a chooser that is not open.
    delete chooserBox.getComponent();

    if (auto* box = callOut.getComponent())
    {
        // Detaching the panel first keeps it from being a child of the box while the box is
        // destroyed.
        box->removeChildComponent (this);
        delete box;
    }

    // The look belongs to the editor's side, so the panel drops its reference before it goes.
    setLookAndFeel (nullptr);
}

void ccGUIComponent::buildChooser()
{
    const auto& font = editor.getLook().notoRegular15_65;
    chooser.setSize (chooserWidth, chooserHeight);

    const auto addCell = [&] (int value, juce::Justification justification, juce::Rectangle<int> bounds)
    {
        auto* cell = cells.add (new NumLabel (chooser, value));
        cell->setText (value < 0 ? juce::String (ccGUIRow::noControllerText) : juce::String (value), juce::dontSendNotification);
        cell->setColour (juce::Label::textColourId, cellTextColour);
        cell->setFont (font);
        cell->setMinimumHorizontalScale (1.0f);
        cell->setJustificationType (justification);
        cell->setBounds (bounds);
        chooser.addAndMakeVisible (cell);
    };

    addCell (-1, juce::Justification::centred, noneCellBounds);

    // Controller 10 falls in column 2, row 1, so its cell is at x = 60, y = 13 + 17 = 30.
    for (int n = 0; n < EditorFacingProcessor::numControllers; ++n)
        addCell (n, juce::Justification::centredRight,
                 { (n % cellColumns) * cellWidth, (n / cellColumns) * cellHeight + firstCellRowY, cellWidth, cellHeight });
}

void ccGUIComponent::buildRows()
{
    const auto& model = getProcessor().getParameterModel();

    for (int id = 0; id < numParameters; ++id)
    {
        // Ids that are not listed leave a null slot in the table, which is why the loops over rows
        // test each pointer.
        if (! isListed (model, id))
            continue;

        rows[(size_t) id] = std::make_unique<ccGUIRow> (*this, id, juce::String());
        rowWidth = rows[(size_t) id]->width;
    }
}

void ccGUIComponent::placeButtons()
{
    auto& look = getLookAndFeel();
    // Copy and Paste share the wider of their two fitted widths. At a width of 50, Copy spans 190
    // to 240 and Paste starts at 250, so the gap is 10 whatever the width.
    const int width = juce::jmax (look.getTextButtonWidthToFitText (copyButton, buttonHeight),
                                  look.getTextButtonWidthToFitText (pasteButton, buttonHeight));
    copyButton.setBounds (copyX, 0, width, buttonHeight);
    pasteButton.setBounds (width + pasteGap, 0, width, buttonHeight);

    const int clearAllWidth = look.getTextButtonWidthToFitText (clearAllButton, buttonHeight);
    clearAllButton.setBounds (getWidth() - clearAllWidth, 0, clearAllWidth, buttonHeight);

    for (auto* button : { &copyButton, &pasteButton, &clearAllButton })
        button->addListener (this);
}

//==============================================================================
void ccGUIComponent::openCallOut (juce::Component& parent, juce::Rectangle<int> targetArea)
{
    // The rows and the route page are brought up to date before the buttons, because refresh also
    // asks the route rows whether one of them is learning.
    showControllersOfRows();
    updateModulationTab();
    refresh();

    auto* box = new juce::CallOutBox (*this, targetArea, &parent);
    // The box deletes itself when its modal state ends, as the last argument below requests; this
    // SafePointer then becomes null.
    callOut = box;
    // The click that closes the box is swallowed, so a click on the Map button does not close the
    // panel and reopen it at once.
    box->setDismissalMouseClicksAreAlwaysConsumed (true);
    box->enterModalState (true, juce::ModalCallbackFunction::forComponent (callOutDismissed, this), true);
}

bool ccGUIComponent::isCallOutOpen() const
{
    // A box can exist for a moment after its modal state has ended, so both are checked. Passing
    // false counts a box that is modal but not foremost, so the panel still counts as open beneath
    // the chooser.
    return callOut != nullptr && callOut->isCurrentlyModal (false);
}

void ccGUIComponent::callOutDismissed (int, ccGUIComponent* panel)
{
    // forComponent tracks the panel weakly and passes null if it was deleted before the callback
    // ran.
    if (panel != nullptr)
        panel->disarmAfterCallOut();
}

void ccGUIComponent::disarmAfterCallOut()
{
    auto& processor = getProcessor();
    // The write scope lasts to the end of the method, so the processor and the rows are disarmed
    // together and onCallOutDismissed runs with controlLock still held.
    const ProcessorLock::ScopedWrite scope (processor.getControlLock());
    processor.setLockOwner (dismissedOwner);
    processor.clearLearnArmed();

    for (auto& row : rows)
        if (row != nullptr)
            row->resetLearnState();

    for (auto* row : modulationPage->getRows())
        row->resetLearnState();

    setVisible (false);

    if (onCallOutDismissed != nullptr)
        onCallOutDismissed();
}

void ccGUIComponent::showLearnedController (int controller, int parameterId)
{
    if (! isCallOutOpen())
        return;

    // Ids without a fixed row may be route maps, so they are looked for on the route page; an id
    // found in neither place changes nothing.
    if (auto* row = getRow (parameterId))
        row->setController (controller);
    else
        setModulationRowController (parameterId, controller);
}

//==============================================================================
void ccGUIComponent::refresh()
{
    auto& processor = getProcessor();
    // When editWholeMap calls this, the read scope is nested inside its write scope on the same
    // thread.
    const ProcessorLock::ScopedRead scope (processor.getControlLock());
    processor.setLockOwner (refreshOwner);

    const bool mapped = processor.hasControllerMappings();
    pasteButton.setEnabled (processor.hasCopiedControllerPairs());
    copyButton.setEnabled (mapped);
    // An armed row is enough to enable "Clear all", even while the map is empty.
    clearAllButton.setEnabled (mapped || anyRowLearning());
}

bool ccGUIComponent::anyRowLearning() const
{
    for (const auto& row : rows)
        if (row != nullptr && row->isLearning())
            return true;

    for (const auto* row : modulationPage->getRows())
        if (row->isLearning())
            return true;

    return false;
}

void ccGUIComponent::updateModulationTab()
{
    modulationPage->rebuild();

    // The route tab is the last one, so a tab count above its index means it is present and a
    // count equal to it means it is absent. Testing the count avoids adding or removing it twice.
    if (! modulationPage->hasRows() && tabs->getNumTabs() > modulationTabIndex)
    {
        // This has to be read before the removal, which changes the current tab.
        const bool wasCurrent = tabs->getCurrentTabIndex() == modulationTabIndex;
        tabs->removeTab (modulationTabIndex);

        if (wasCurrent)
            tabs->setCurrentTabIndex (0);
    }
    else if (modulationPage->hasRows() && tabs->getNumTabs() == modulationTabIndex)
    {
        // The final false leaves ownership of the page with this panel, so it outlives the removal
        // of its tab and can be added again.
        tabs->addTab ("Modulation", juce::Colour (DemoTabbedComponent::tabColour), modulationPage.get(), false);
    }
}

void ccGUIComponent::setModulationRowController (int parameterId, int controller)
{
    if (auto* row = modulationPage->findRow (parameterId))
        row->setController (controller);
}

ccGUIRow* ccGUIComponent::getRow (int parameterId) const noexcept
{
    // The range check protects the array access; a valid id that is not listed gives null from its
    // empty slot.
    return parameterId >= 0 && parameterId < numParameters ? rows[(size_t) parameterId].get() : nullptr;
}

void ccGUIComponent::showControllersOfRows()
{
    auto& processor = getProcessor();
    const ProcessorLock::ScopedRead scope (processor.getControlLock());
    processor.setLockOwner (openOwner);

    for (auto& row : rows)
        if (row != nullptr)
            row->setController (currentController (row->getParameterId()));
}

// Splits the flat program index into bank and program: an index equal to programsPerBank means
// bank 1, program 0. It takes no lock itself; showControllersOfRows and the route page's rebuild
// call it with controlLock held.
int ccGUIComponent::currentController (int parameterId)
{
    auto& processor = getProcessor();
    const int index = processor.getCurrentProgram();
    return processor.getControllerForParameter (index / EditorFacingProcessor::programsPerBank,
                                                index % EditorFacingProcessor::programsPerBank, parameterId);
}

void ccGUIComponent::openChooser (ccGUIRow& row)
{
    // One chooser serves all rows, so the row is stored before the box opens.
    chooser.row = &row;
    // The label's bounds are converted to the panel's coordinates because the panel is the parent
    // of the box.
    const auto area = getLocalArea (&row.ccLabel, row.ccLabel.getLocalBounds());

    auto* box = new juce::CallOutBox (chooser, area, this);
    chooserBox = box;
    box->setName (QZLookAndFeel::controllerChooserName);
    box->setDismissalMouseClicksAreAlwaysConsumed (true);
    // The modal result, a cell's value + 2 or 0 when nothing was picked, goes to controllerChosen
    // with this row.
    box->enterModalState (true, juce::ModalCallbackFunction::forComponent (ccGUIRow::controllerChosen, &row), true);
}

void ccGUIComponent::mappingsChanged()
{
    if (onMappingsChanged != nullptr)
        onMappingsChanged();
}

//==============================================================================
void ccGUIComponent::buttonClicked (juce::Button* button)
{
    if (button == &clearAllButton)
        clearAllClicked();
    else if (button == &pasteButton)
        pasteClicked();
    else if (button == &copyButton)
        copyClicked();
}

// The edit comes before refresh so that the buttons reflect the new state, and all the steps,
// including the editor's callback, run inside the write scope.
void ccGUIComponent::editWholeMap (int lockOwner, const std::function<void (EditorFacingProcessor&)>& edit)
{
    auto& processor = getProcessor();
    const ProcessorLock::ScopedWrite scope (processor.getControlLock());
    processor.setLockOwner (lockOwner);
    edit (processor);
    refresh();
    mappingsChanged();
}

void ccGUIComponent::clearAllClicked()
{
    editWholeMap (clearAllOwner, [this] (EditorFacingProcessor& processor)
    {
        processor.clearAllControllers();

        // After the clear no parameter has a controller, so the rows are set to -1 directly
        // instead of looking each one up.
        for (auto& row : rows)
            if (row != nullptr)
                row->setController (-1);

        for (auto* row : modulationPage->getRows())
            row->setController (-1);
    });
}

void ccGUIComponent::pasteClicked()
{
    editWholeMap (pasteOwner, [this] (EditorFacingProcessor& processor)
    {
        processor.pasteControllerPairs();
        // This covers the fixed rows; the route page keeps its own list, which the loop below
        // handles.
        showControllersOfRows();

        // Paste disarms every parameter, the route maps' included.
        for (auto* row : modulationPage->getRows())
            row->resetLearnState();
    });
}

void ccGUIComponent::copyClicked()
{
    // Copying leaves the map unchanged, but the shared path calls refresh, which enables Paste
    // once the processor holds copied pairs.
    editWholeMap (copyOwner, [] (EditorFacingProcessor& processor) { processor.copyControllerPairs(); });
}
