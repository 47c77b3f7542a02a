#pragma once

#include "processor/DocumentTree.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

/** Parses the processor's XML documents (program and bank files, factory banks, host
    state) from memory of a bounded size.

    JUCE's parser descends recursively, expands entities a document declares itself
    and, given a file, would follow external entities to other files. None of our
    formats uses a document type, entities of their own or deep nesting, so a text is
    first checked against the plain subset of XML they do use: elements with quoted
    attributes, text, comments, CDATA and one leading declaration; the predefined and
    numeric character references only; at most maxDepth levels of elements; valid
    UTF-8; the format's own element names (each in one letter case per document) and
    attribute names, at most maxAttributes to an element. Only a text that passes
    reaches JUCE's parser, and only from memory, so any text is accepted or refused in
    time proportional to its size.
*/
class DocumentReader
{
public:
    static constexpr size_t maxFileBytes = (size_t) 16 << 20;
    static constexpr size_t maxChunkTextBytes = (size_t) 64 << 20;

    /** As many as any element of our formats carries (a state's root has five). */
    static constexpr int maxAttributes = 5;

    /** Deeper than any of our formats (a state's program settings are 8 levels down). */
    static constexpr int maxDepth = 16;

    /** The element and attribute names a format may use. */
    struct Vocabulary
    {
        std::vector<std::string> elementNames, attributeNames;
        bool anyName = false;

        /** The names of the program, bank and state documents. */
        static const Vocabulary& documents();

        /** For a format read only from small files, which bound the names JUCE pools. */
        static const Vocabulary& anyNames();
    };

    /** The document element of the UTF-8 text, or null when the text is longer than
        maxBytes, leaves the subset above or does not parse. A leading byte-order mark
        is skipped. */
    static std::unique_ptr<juce::XmlElement> parseText (const char* utf8, size_t numBytes, size_t maxBytes,
                                                        const Vocabulary& vocabulary = Vocabulary::documents());

    /** The same text as a DocumentTree, which refers to the text; null as for parseText. */
    static std::unique_ptr<DocumentTree> parseTree (const char* utf8, size_t numBytes, size_t maxBytes);

    /** The document element of a file of at most maxBytes, or null. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, size_t maxBytes = maxFileBytes,
                                                        const Vocabulary& vocabulary = Vocabulary::documents());

    /** Whether the text stays within the subset above. */
    static bool isWithinSubset (const char* utf8, size_t numBytes,
                                const Vocabulary& vocabulary = Vocabulary::documents());
};
