#pragma once

#include "processor/DocumentTree.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The frame in which the host keeps the plug-in's state: the little-endian magic
    number 0x21324356, the little-endian byte count N of the text, N bytes of the XML
    document as UTF-8 on one line, and a zero byte. */
namespace XmlChunk
{
    constexpr juce::uint32 magicNumber = 0x21324356;
    constexpr size_t headerBytes = 8;

    /** Replaces the block's contents with the framed document, written without an XML
        declaration. */
    void write (const juce::XmlElement& document, juce::MemoryBlock& destination);

    /** The document of a framed chunk (with or without an XML declaration), or null
        when the frame is wrong, the text is empty or longer than
        DocumentReader::maxChunkTextBytes, or it does not parse. A count beyond the
        data is cut to the data, and the text ends at its first zero byte. */
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** The same document as a DocumentTree, which refers to the data; null as for read. */
    std::unique_ptr<DocumentTree> readTree (const void* data, int sizeInBytes);
}
