/*
 * Reports a clicked cell as the modal result of the call-out around it.
 */
#include "panels/NumLabel.h"

NumLabel::NumLabel (LabelArrayComponent& owner, int valueToUse)
    : chooser (owner), value (valueToUse)
{
}

void NumLabel::mouseDown (const juce::MouseEvent&)
{
    // "None" gives 1, which stays distinct from the 0 of a call-out dismissed without a choice.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (value + 2);
}
