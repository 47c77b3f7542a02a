#pragma once

#include "editor/widgets/WidgetHost.h"

/** Shows one oscillator's waveform; the editor paints it. */
class WaveComp : public juce::Component
{
public:
    WaveComp (WidgetHost& editor, int index);

    void paint (juce::Graphics& g) override    { editor.paintWaveDisplay (g, index); }

    WidgetHost& editor;
    const int index;   ///< the oscillator, 1 or 2
};
