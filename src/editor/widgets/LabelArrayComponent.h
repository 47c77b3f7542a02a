#pragma once

#include "editor/widgets/WidgetHost.h"

class ccGUIRow;

/** The container of the controller panel's chooser; it remembers the row that opened it. */
class LabelArrayComponent : public juce::Component
{
public:
    explicit LabelArrayComponent (WidgetHost& owner) noexcept  : editor (owner) {}

    WidgetHost& editor;
    ccGUIRow* row = nullptr;   ///< the controller panel's row that opened the chooser; not owned
};
