/*
 * Builds the list of the current program's modulation routes from the processor's drawer elements.
 * A rebuild drops the old rows and labels, then walks the elements under the program and control
 * locks, passing a running line number from one route to the next. That number places the labels
 * and rows and finally sets the container's height. A route that cannot be resolved leaves the
 * line number as it was, so the list has no gaps.
 */
#include "panels/ModulationPage.h"

#include "look/QZLookAndFeel.h"
#include "panels/ccGUIComponent.h"
#include "params/ParameterModel.h"

namespace
{
    constexpr int emptyContainerHeight = 437;
    constexpr int textWidth = 240;

    // In ModSource slot order.
    const juce::StringArray sourceNames { "Unison", "Random", "Keytrack", "Velocity", "Lfo1", "Lfo2", "Lfo3",
                                          "Env1", "Env2", "Env3", "Env4", "Osc1", "Osc2" };

    // A route's maps in id order after its Assignment selector, with the text of their rows.
    const juce::StringArray mapRowTexts { "Low", "High", "Amount", "Phase Offset" };

    // What a route map's text calls it: the first part of its name found here.
    const std::pair<const char*, const char*> mapNameParts[] = {
        { "Low Map", "the Low parameter " },
        { "High Map", "the High parameter " },
        { "Amount", "the Amount parameter " },
        { "Phase Offset", "the Phase Offset parameter " },
    };

    // Envelope times that a route scales by its amount alone.
    const juce::StringArray amountOnlyEndings { " Release", " Attack", " Decay" };

    // Out-of-range ids give null, so ids taken from parameter values or from other parameters can
    // be looked up without a check beforehand.
    const PluginParameter* findParameter (const ParameterModel& model, int id)
    {
        return id >= 0 && id < numParameters ? model.parameterTable[(size_t) id] : nullptr;
    }

    /** The target a route's Assignment selector points at, or null. */
    const PluginParameter* routeTarget (const ParameterModel& model, const PluginParameter& selector)
    {
        return findParameter (model, selector.getTargetIndex());
    }

    // Both tests must hold: "Env1 Attack" gives true, while "Env1 Sustain" fails on its ending and
    // "Lfo1 Decay" on its start.
    bool takesAmountOnly (const juce::String& targetName)
    {
        if (! targetName.startsWith ("Env"))
            return false;

        for (const auto& ending : amountOnlyEndings)
            if (targetName.endsWith (ending))
                return true;

        return false;
    }

    juce::String mapPartText (const juce::String& mapName)
    {
        // The first part found wins, so the order of the table decides if a name should contain
        // two of them. The texts end in a space because the caller appends "of" directly.
        for (const auto& [part, text] : mapNameParts)
            if (mapName.contains (part))
                return text;

        return {};
    }
}

ModulationPage::ModulationPage (ccGUIComponent& owner)
    : ControllerPage (owner, ControllerPage::defaultCcHeaderX)
{
    container.setSize (panel.getRowWidth(), emptyContainerHeight);
}

ModulationPage::~ModulationPage()
{
    clear();
}

juce::String ModulationPage::sourceName (int slot)
{
    // StringArray returns an empty string for an index outside the list, so a bad slot gives an
    // empty name.
    return sourceNames[slot];
}

ccGUIRow* ModulationPage::findRow (int parameterId) const
{
    // Two drawer elements with the same selector would give rows with equal ids; the scan then
    // returns the one added earlier.
    for (auto* row : routeRows)
        if (row->getParameterId() == parameterId)
            return row;

    return nullptr;
}

// Rows and labels leave the container before the owned arrays delete them, so the container holds
// no child that is being destroyed.
void ModulationPage::clear()
{
    for (auto* row : routeRows)
        container.removeChildComponent (row);

    for (auto* text : texts)
        container.removeChildComponent (text);

    routeRows.clear();
    texts.clear();
}

void ModulationPage::rebuild()
{
    clear();

    auto& processor = panel.getProcessor();
    // Both read locks stay held until the end of the method, so the drawer elements and the
    // controllers looked up for the rows belong to one state of the program.
    const ProcessorLock::ScopedRead programScope (processor.getProgramLock());
    const ProcessorLock::ScopedRead controlScope (processor.getControlLock());
    processor.setLockOwner (ccGUIComponent::rebuildOwner);

    int line = 0;

    for (const auto& [assignmentId, value] : processor.getDrawerElements())
        line = addRoute (assignmentId, value, line);

    // With no routes the line number is still 0 and the container shrinks to height 0.
    container.setSize (panel.getRowWidth(), line * lineHeight);
}

// Checks the whole chain of lookups before it creates a component, so an early return leaves
// nothing half built. The caller must hold the control lock, because the rows ask for their
// current controllers here.
int ModulationPage::addRoute (int assignmentId, float value, int line)
{
    const auto& model = panel.getProcessor().getParameterModel();
    const auto* selector = findParameter (model, assignmentId);

    if (selector == nullptr || selector->kind != ParamKind::assignment)
        return line;

    // A drawer element should always hold a route onto a value or a map; anything else
    // is left out rather than looked up.
    const auto* target = findParameter (model, targetIndexFromValue (value));

    if (target == nullptr || (target->kind != ParamKind::modulatable && target->kind != ParamKind::routeMap))
        return line;

    auto text = sourceName (selector->sourceSlot) + " modulating ";
    int textLines = 1;
    bool amountOnly = false;

    if (target->kind == ParamKind::modulatable)
    {
        text << target->name;
        amountOnly = takesAmountOnly (target->name);
    }
    else
    {
        // A route map as target belongs to another route. Its routeAssignmentId leads to that
        // route's selector, and the selector to the value that route modulates, which the text
        // names as well.
        const auto* targetSelector = findParameter (model, target->routeAssignmentId);
        const auto* targetOfTarget = targetSelector != nullptr ? routeTarget (model, *targetSelector) : nullptr;

        if (targetOfTarget == nullptr)
            return line;

        // For an Lfo1 route onto the Low map of an Env2 route, the text reads "Lfo1 modulating the
        // Low parameter of Env2 modulating", followed by the final target's name.
        text << mapPartText (target->name) << "of " << sourceName (target->sourceSlot) << " modulating "
             << targetOfTarget->name;
        // The longer sentence gets twice the height, and the rows below move down by the same
        // amount.
        textLines = 2;
    }

    auto* label = texts.add (new juce::Label());
    label->setText (text, juce::dontSendNotification);
    label->setFont (panel.editor.getLook().notoRegular16);
    // A minimum scale of 1 stops the label from squeezing long text horizontally.
    label->setMinimumHorizontalScale (1.0f);
    label->setBounds (0, line * lineHeight, textWidth, textLines * lineHeight);
    container.addAndMakeVisible (label);
    line += textLines;

    // LFO routes have the Phase Offset map as a fourth; the other sources stop at Amount.
    const int maps = selector->modderKind == ModderKind::lfo ? 4 : 3;

    // The maps count from 1. An amount-only target starts at 3, which leaves Amount, plus Phase
    // Offset when the source is an LFO.
    for (int i = amountOnly ? 3 : 1; i <= maps; ++i)
    {
        // Maps of one kind lie together, routesPerSource ids apart from the next kind, so Amount
        // (i = 3) is three such steps above the selector.
        const int mapId = assignmentId + routesPerSource * i;
        auto* row = routeRows.add (new ccGUIRow (panel, mapId, mapRowTexts[i - 1]));
        row->setController (panel.currentController (mapId));
        row->setTopLeftPosition (0, line++ * lineHeight);
        container.addAndMakeVisible (row);
    }

    return line;
}
