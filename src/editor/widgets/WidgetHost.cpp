/*
 * Draws an oscillator's waveform on its box and pairs the beginning and end of parameter change
 * gestures. gestureParameter holds the open gesture's parameter, or -1 when there is none.
 */
#include "editor/widgets/WidgetHost.h"

namespace
{
    const juce::Colour waveBoxColour (0xff868686);
    constexpr int waveMargin = 4;
    constexpr float waveStroke = 2.0f;
}

void WidgetHost::paintWaveDisplay (juce::Graphics& g, int index)
{
    g.setColour (waveBoxColour);
    g.fillRect (0, 0, wavePoints + waveMargin, waveHeight + waveMargin);
    g.setColour (juce::Colours::white);
    g.strokePath (getWavePath (index == 1 ? 1 : 2),
                  juce::PathStrokeType (waveStroke, juce::PathStrokeType::beveled));
}

void WidgetHost::openGesture (int parameterId)
{
    // While a gesture is open, a call for another parameter is ignored too.
    if (gestureParameter >= 0)
        return;

    gestureParameter = parameterId;
    getProcessor().beginParameterChangeGesture (parameterId);
}

void WidgetHost::closeGesture()
{
    // A second close does nothing, so each begin gets one end.
    if (gestureParameter < 0)
        return;

    getProcessor().endParameterChangeGesture (gestureParameter);
    gestureParameter = -1;
}
