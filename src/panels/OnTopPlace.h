#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A panel shown over the editor takes the always-on-top place from the editor's child
    that holds it (the highlight sheet, or another panel) and gives it back when it
    closes. This takes the place: the child that held it, now an ordinary child, or null
    when none other than the panel did. */
juce::Component* takeOnTopPlace (juce::Component& editor, const juce::Component& panel);
