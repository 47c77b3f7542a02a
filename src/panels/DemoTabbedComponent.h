#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ccGUIComponent;

/** The controller panel's tabs along the top, one per page; the panel owns the pages. */
class DemoTabbedComponent : public juce::TabbedComponent
{
public:
    /** Adds the panel's fixed pages as tabs, in order. */
    explicit DemoTabbedComponent (ccGUIComponent& owner);

    static constexpr juce::uint32 tabColour = 0xffededed;

    ccGUIComponent& panel;
};
