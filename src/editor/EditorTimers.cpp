/*
 * Passes the ticks of two timers on to the editor, which they hold by reference and which must
 * therefore outlive them.
 */
#include "editor/EditorTimers.h"

#include "editor/ZphsynthAAudioProcessorEditor.h"

RedrawTimer::RedrawTimer (ZphsynthAAudioProcessorEditor& owner)  : editor (owner)
{
    startTimer (periodMs);
}

RedrawTimer::~RedrawTimer()
{
    // Stopped before the base class is destroyed, so no tick can arrive on a half-destroyed
    // object.
    stopTimer();
}

void RedrawTimer::timerCallback()
{
    editor.redrawWaveDisplays();
}

//==============================================================================
MouseClickTimer1::MouseClickTimer1 (ZphsynthAAudioProcessorEditor& owner)  : editor (owner)
{
}

MouseClickTimer1::~MouseClickTimer1()
{
    stopTimer();
}

void MouseClickTimer1::timerCallback()
{
    editor.clickTimerFired();
}
