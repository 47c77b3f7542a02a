#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The modulation drawer's content: holds the rows' tiles and knob displays, draws
    nothing itself and lets every press through to the editor. */
class DrawerGlass : public juce::Component
{
public:
    DrawerGlass();
    ~DrawerGlass() override;

private:
    JUCE_DECLARE_NON_COPYABLE (DrawerGlass)
};
