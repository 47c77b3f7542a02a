#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A transparent sheet over the whole editor that the editor draws drag feedback and
    controller highlights on; it lets every press through to the editor. */
class HighlightGlass : public juce::Component
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    explicit HighlightGlass (Painter editorPainter);
    ~HighlightGlass() override;

    void paint (juce::Graphics& g) override;

private:
    Painter painter;

    JUCE_DECLARE_NON_COPYABLE (HighlightGlass)
};
