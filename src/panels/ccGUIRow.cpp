/*
 * Shows one parameter's controller mapping as a row and turns clicks on it into changes of the
 * processor's mapping. A click on the number opens the chooser, whose result comes back through
 * controllerChosen; Learn arms or disarms the parameter, and Remove drops its mapping. These three
 * paths change the processor under the control lock, after naming the lock's owner, and then have
 * the panel refresh. The row's controller field tells which mapping to remove, so it must be read
 * before setController overwrites it.
 */
#include "panels/ccGUIRow.h"

#include "look/QZLookAndFeel.h"
#include "panels/ccGUIComponent.h"
#include "params/ParameterModel.h"

#include <cstring>

namespace
{
    constexpr int removeX = 360, removeHeight = 18;
    // Both name boxes end at x = 240, the indented one as 15 + 225, so the gap before the
    // controller number at 245 is the same for either.
    const juce::Rectangle<int> learnBounds { 295, 0, 60, ccGUIRow::height };
    const juce::Rectangle<int> ccLabelBounds { 245, 0, 45, ccGUIRow::height };
    const juce::Rectangle<int> plainNameBounds { 0, 0, 240, ccGUIRow::height };
    const juce::Rectangle<int> indentedNameBounds { 15, 0, 225, ccGUIRow::height };

    struct NamePrefix
    {
        // Only the length of stripped is used, so it must itself be a prefix of match. "Filter
        // Smoothness" has to match as a whole but loses just the 7 characters of "Filter ", which
        // leaves "Smoothness".
        const char* match;      // the name starts with this
        const char* stripped;   // and loses this
        bool indented;          // the row stands under a group header
    };

    // The first match decides.
    constexpr NamePrefix namePrefixes[] = {
        { "Osc1 ", "Osc1 ", false },
        { "Filter Smoothness", "Filter ", false },
        { "Osc2 ", "Osc2 ", false },
        { "SPM ", "SPM ", false },
        { "Portamento ", "Portamento ", false },
        { "Lfo1 ", "Lfo1 ", true },
        { "Lfo2 ", "Lfo2 ", true },
        { "Lfo3 ", "Lfo3 ", true },
        { "Env1 ", "Env1 ", true },
        { "Env2 ", "Env2 ", true },
        { "Env3 ", "Env3 ", true },
        { "Env4 ", "Env4 ", true },
        { "HPF ", "HPF ", true },
        { "LPF ", "LPF ", true },
    };
}

void CCLabel::mouseDown (const juce::MouseEvent&)
{
    // A choice made while Learn is on would end in setController, which turns the button off
    // without calling setLearnArmed.
    if (! row.isLearning())
        row.owner.openChooser (row);
}

//==============================================================================
std::pair<juce::String, bool> ccGUIRow::shortenedName (const juce::String& name)
{
    for (const auto& prefix : namePrefixes)
        if (name.startsWith (prefix.match))
            return { name.substring ((int) std::strlen (prefix.stripped)), prefix.indented };

    return { name, false };
}

ccGUIRow::ccGUIRow (ccGUIComponent& ownerToUse, int id, const juce::String& text)
    : parameterId (id), owner (ownerToUse)
{
    const auto& font = owner.editor.getLook().notoRegular16;

    learnButton.setClickingTogglesState (true);
    learnButton.setBounds (learnBounds);
    // The owner's look and feel measures the text because the row has no parent yet and could not
    // inherit one.
    removeButton.setBounds (removeX, 1, owner.getLookAndFeel().getTextButtonWidthToFitText (removeButton, removeHeight),
                            removeHeight);
    width = removeButton.getWidth() + removeX;
    learnButton.addListener (this);
    removeButton.addListener (this);

    ccLabel.setJustificationType (juce::Justification::centred);
    ccLabel.setFont (font);
    // A scale of 1 keeps JUCE from squeezing the glyphs of a text that is too wide.
    ccLabel.setMinimumHorizontalScale (1.0f);
    ccLabel.setBounds (ccLabelBounds);

    nameLabel.setFont (font);
    nameLabel.setMinimumHorizontalScale (1.0f);

    if (text.isNotEmpty())
    {
        nameLabel.setText (text, juce::dontSendNotification);
        nameLabel.setBounds (indentedNameBounds);
    }
    else
    {
        // Here parameterId must be a valid index into parameterTable.
        const auto [shown, indented] = shortenedName (owner.getProcessor().getParameterModel()
                                                           .parameterTable[(size_t) parameterId]->name);
        nameLabel.setText (shown, juce::dontSendNotification);
        nameLabel.setBounds (indented ? indentedNameBounds : plainNameBounds);
    }

    addAndMakeVisible (learnButton);
    addAndMakeVisible (removeButton);
    addAndMakeVisible (ccLabel);
    addAndMakeVisible (nameLabel);
    setSize (width, height);
    setController (-1);
}

ccGUIRow::~ccGUIRow()
{
    learnButton.removeListener (this);
    removeButton.removeListener (this);
}

// Updates the row alone; changing the processor's mapping is up to the caller.
void ccGUIRow::setController (int newController)
{
    controller = newController;
    ccLabel.setText (controller < 0 ? juce::String (noControllerText) : juce::String (controller), juce::dontSendNotification);
    removeButton.setEnabled (controller >= 0);
    // A notification would run buttonClicked and so learnClicked, which would take the lock and
    // disarm the parameter.
    learnButton.setToggleState (false, juce::dontSendNotification);
}

// Unlike setController, this keeps the controller number and its label.
void ccGUIRow::resetLearnState()
{
    learnButton.setToggleState (false, juce::dontSendNotification);
    removeButton.setEnabled (controller >= 0);
}

void ccGUIRow::buttonClicked (juce::Button* button)
{
    if (button == &learnButton)
        learnClicked();
    else if (button == &removeButton)
        removeClicked();
}

void ccGUIRow::learnClicked()
{
    auto& processor = owner.getProcessor();

    {
        const ProcessorLock::ScopedWrite scope (processor.getControlLock());
        processor.setLockOwner (ccGUIComponent::learnOwner);

        // JUCE flips the toggle before it calls the listeners, so this is already the new state.
        const bool armed = learnButton.getToggleState();
        removeButton.setEnabled (! armed && controller >= 0);
        processor.setLearnArmed (parameterId, armed);
    }

    owner.refresh();
}

void ccGUIRow::removeClicked()
{
    if (controller < 0)
        return;

    auto& processor = owner.getProcessor();

    {
        const ProcessorLock::ScopedWrite scope (processor.getControlLock());
        processor.setLockOwner (ccGUIComponent::removeOwner);
        processor.removeParameterFromController (controller, parameterId);
        processor.markCurrentProgramXmlDirty();
    }

    setController (-1);
    owner.refresh();
    owner.mappingsChanged();
}

void ccGUIRow::controllerChosen (int result, ccGUIRow* row)
{
    if (result <= 0 || row == nullptr)
        return;

    auto& panel = row->owner;
    auto& processor = panel.getProcessor();
    const ProcessorLock::ScopedWrite scope (processor.getControlLock());
    processor.setLockOwner (ccGUIComponent::chosenOwner);

    // Undoes the menu's offset: result 1 gives -1, which means "None", and result 9 gives
    // controller 7.
    const int chosen = result - 2;

    if (chosen < 0)
    {
        if (row->controller >= 0)
            processor.removeParameterFromController (row->controller, row->parameterId);
    }
    else
    {
        processor.assignParameterToController (chosen, row->parameterId);
    }

    // Comes after the removal above, which still needs the old controller number.
    row->setController (chosen);
    processor.markCurrentProgramXmlDirty();
    panel.refresh();
    panel.mappingsChanged();
}
