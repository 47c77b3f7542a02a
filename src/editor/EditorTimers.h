#pragma once

#include <juce_events/juce_events.h>

class ZphsynthAAudioProcessorEditor;

/** Redraws the editor's waveform displays every 50 ms; runs from its construction. */
class RedrawTimer : public juce::Timer
{
public:
    static constexpr int periodMs = 50;

    explicit RedrawTimer (ZphsynthAAudioProcessorEditor& owner);
    ~RedrawTimer() override;

    void timerCallback() override;

private:
    ZphsynthAAudioProcessorEditor& editor;
};

/** The editor's click window: started by the first press of a click sequence, it ends
    the sequence when it fires. Not started by its construction. */
class MouseClickTimer1 : public juce::Timer
{
public:
    static constexpr int periodMs = 400;

    explicit MouseClickTimer1 (ZphsynthAAudioProcessorEditor& owner);
    ~MouseClickTimer1() override;

    void timerCallback() override;

private:
    ZphsynthAAudioProcessorEditor& editor;
};
