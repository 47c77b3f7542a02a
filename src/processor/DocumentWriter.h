#pragma once

#include <juce_core/juce_core.h>

/** Writes the processor's documents and settings to files so that a failed write never
    costs the file that was there: the text goes to a temporary file beside the target,
    which replaces the target only once all of it is on disk. */
class DocumentWriter
{
public:
    /** Whether the whole text was written and the target replaced with it. A target that
        is a folder is refused before anything is written. */
    static bool replaceFileWith (const juce::File& target, const juce::String& text);

    /** The element as an indented document after an XML declaration naming UTF-8,
        without a document type, as program and bank files are written. */
    static juce::String documentText (const juce::XmlElement& element);
};
