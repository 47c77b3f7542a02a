/*
 * Hands its painting to a function given at construction.
 */
#include "panels/HighlightGlass.h"

HighlightGlass::HighlightGlass (Painter editorPainter)  : painter (std::move (editorPainter))
{
    // The second false takes child components out of mouse hit testing too.
    setInterceptsMouseClicks (false, false);
}

HighlightGlass::~HighlightGlass() = default;

void HighlightGlass::paint (juce::Graphics& g)
{
    // Calling an empty std::function would throw.
    if (painter)
        painter (g);
}
