#pragma once

#include "panels/ControllerPages.h"

/** The controller page of the current program's routes: for each route in the
    modulation drawer, a text that names it and rows for its maps. Rebuilt each time
    the panel is about to be shown; its rows are its own. */
class ModulationPage : public ControllerPage
{
public:
    explicit ModulationPage (ccGUIComponent& panel);
    ~ModulationPage() override;

    /** Lists the routes of the current drawer again, with their maps' controllers. */
    void rebuild();

    bool hasRows() const noexcept                                { return ! routeRows.isEmpty(); }
    const juce::OwnedArray<ccGUIRow>& getRows() const noexcept   { return routeRows; }
    const juce::OwnedArray<juce::Label>& getTexts() const noexcept { return texts; }

    /** The first row of the parameter, or null. */
    ccGUIRow* findRow (int parameterId) const;

    /** The long name of a modulation source slot, as the route texts use it. */
    static juce::String sourceName (int slot);

private:
    void clear();

    /** Adds a route's text and map rows from line on; returns the next free line, or
        line itself when the route's target is not something a route can act on. */
    int addRoute (int assignmentId, float value, int line);

    juce::OwnedArray<ccGUIRow> routeRows;
    juce::OwnedArray<juce::Label> texts;
};
