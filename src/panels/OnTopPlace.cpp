/*
 * Finds the first always-on-top child other than the panel, clears its flag and returns it so that
 * the caller can restore it.
 */
#include "OnTopPlace.h"

juce::Component* takeOnTopPlace (juce::Component& editor, const juce::Component& panel)
{
    for (auto* child : editor.getChildren())
    {
        if (child != &panel && child->isAlwaysOnTop())
        {
            child->setAlwaysOnTop (false);
            return child;
        }
    }

    return nullptr;
}
