/*
 * Wraps an XML document in the host's state frame and unwraps it again. Writing puts down a zero
 * count, then the text, and fills the count in last; both readers pass one shared frame check
 * before DocumentReader parses the text, so they refuse the same frames.
 */
#include "processor/XmlChunk.h"

#include "processor/DocumentReader.h"
#include "processor/ProcessorLock.h"

#include <algorithm>

namespace XmlChunk
{
    void write (const juce::XmlElement& document, juce::MemoryBlock& destination)
    {
        ProcessorLock::markWorkOutsideLocks();
        destination.reset();

        {
            // The inner scope matters: the stream trims the block to the bytes written only when
            // it is destroyed, and the count is derived from that size.
            juce::MemoryOutputStream out (destination, false);
            out.writeInt ((int) magicNumber);
            out.writeInt (0);
            document.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
            out.writeByte (0);
        }

        // The count of text bytes, now that it is known.
        const auto textBytes = (juce::uint32) (destination.getSize() - headerBytes - 1);
        auto* count = static_cast<char*> (destination.getData()) + 4;

        // Lowest byte first on any machine: a block of 309 bytes holds 300 of text, stored as 2c
        // 01 00 00.
        for (int i = 0; i < 4; ++i)
            count[i] = (char) ((textBytes >> (8 * i)) & 0xffu);
    }

    namespace
    {
        /** The framed text, empty when the frame is wrong. */
        std::string_view framedText (const void* data, int sizeInBytes) noexcept
        {
            // The signed comparison also refuses negative sizes, and keeps the subtraction below
            // from wrapping round.
            if (data == nullptr || sizeInBytes <= (int) headerBytes)
                return {};

            const auto* bytes = static_cast<const char*> (data);

            if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
                return {};

            const auto count = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
            const auto available = (size_t) sizeInBytes - headerBytes;
            const auto* text = bytes + headerBytes;
            // Without a zero byte the search stops at the limit, so the text may be unterminated
            // and travels with its length.
            const auto* textEnd = std::find (text, text + juce::jmin (count, available), '\0');
            return { text, (size_t) (textEnd - text) };
        }
    }

    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
    {
        ProcessorLock::markWorkOutsideLocks();
        const auto text = framedText (data, sizeInBytes);

        if (text.empty())
            return {};

        return DocumentReader::parseText (text.data(), text.size(), DocumentReader::maxChunkTextBytes);
    }

    std::unique_ptr<DocumentTree> readTree (const void* data, int sizeInBytes)
    {
        ProcessorLock::markWorkOutsideLocks();
        const auto text = framedText (data, sizeInBytes);

        if (text.empty())
            return {};

        // The tree points into the caller's data, which must outlive it unchanged.
        return DocumentReader::parseTree (text.data(), text.size(), DocumentReader::maxChunkTextBytes);
    }
}
