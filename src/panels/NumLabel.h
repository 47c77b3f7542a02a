#pragma once

#include "editor/widgets/LabelArrayComponent.h"

/** A cell of the controller chooser: "None" (value -1) or a controller number; a click
    picks it, ending the chooser's call-out with the value + 2. */
class NumLabel : public juce::Label
{
public:
    NumLabel (LabelArrayComponent& owner, int value);

    void mouseDown (const juce::MouseEvent&) override;

    LabelArrayComponent& chooser;
    const int value;
};
