/*
 * Sets up the waveform display so that mouse clicks pass through it.
 */
#include "editor/widgets/WaveComp.h"

WaveComp::WaveComp (WidgetHost& owner, int oscillator)  : editor (owner), index (oscillator)
{
    setInterceptsMouseClicks (false, false);
}
