/*
 * Makes one tab per fixed page; the final false keeps the tabs from deleting the panel's pages.
 */
#include "panels/DemoTabbedComponent.h"

#include "panels/ccGUIComponent.h"

DemoTabbedComponent::DemoTabbedComponent (ccGUIComponent& owner)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), panel (owner)
{
    setName ("dtc");

    for (int i = 0; i < numFixedControllerPages; ++i)
        addTab (fixedControllerPageLayout (i).tab, juce::Colour (tabColour), &panel.getPage (i), false);
}
