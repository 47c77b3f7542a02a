/*
 * Pins down the binary frame that XmlChunk puts around an XML document: magic number,
 * little-endian byte count, text and a terminating zero. One test writes a document, compares the
 * frame byte by byte and reads it back. The other builds sound and damaged frames by hand and
 * expects read and readTree to agree on which of them hold a document.
 */
#include "processor/DocumentReader.h"
#include "processor/XmlChunk.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Writes count and magic as given, without checking them against the text, which lets a test
    // build frames that contradict themselves. No terminating zero is added; a caller that wants
    // one puts it in the text.
    juce::MemoryBlock frame (const std::string& text, juce::uint32 count, juce::uint32 magic = XmlChunk::magicNumber)
    {
        juce::MemoryBlock chunk;
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt ((int) magic);
        out.writeInt ((int) count);
        out.write (text.data(), text.size());
        out.flush();
        return chunk;
    }

    std::unique_ptr<juce::XmlElement> read (const juce::MemoryBlock& chunk)
    {
        return XmlChunk::read (chunk.getData(), (int) chunk.getSize());
    }
}

TEST (HostStateChunkTest, WritesTheFrameWithoutADeclaration)
{
    juce::XmlElement document ("QuorvaneState");
    document.setAttribute ("Version", "1.0.0");
    document.createNewChildElement ("Bank1")->setAttribute ("BankName", juce::String::fromUTF8 ("caf\xc3\xa9\nnext"));

    // The block starts with five old bytes; the size check below fails if write appends to them
    // instead of replacing them.
    juce::MemoryBlock chunk ("stale", 5);
    XmlChunk::write (document, chunk);

    // JUCE writes characters beyond ASCII and line ends as references: one line of ASCII.
    const std::string expectedText = "<QuorvaneState Version=\"1.0.0\"><Bank1 BankName=\"caf&#233;&#10;next\"/></QuorvaneState>";
    const auto* bytes = static_cast<const char*> (chunk.getData());

    // The extra byte is the terminating zero, which the stored count leaves out.
    ASSERT_EQ (XmlChunk::headerBytes + expectedText.size() + 1, chunk.getSize());
    EXPECT_EQ (std::string ("\x56\x43\x32\x21", 4), std::string (bytes, 4));
    EXPECT_EQ ((juce::uint32) expectedText.size(), juce::ByteOrder::littleEndianInt (bytes + 4));
    EXPECT_EQ (expectedText, std::string (bytes + 8, expectedText.size()));
    EXPECT_EQ (0, bytes[chunk.getSize() - 1]);

    const auto back = read (chunk);
    ASSERT_NE (nullptr, back);
    // With false, the attributes have to come back in the same order too.
    EXPECT_TRUE (back->isEquivalentTo (&document, false));
}

TEST (HostStateChunkTest, ReadsFramesAsJuceReadsThem)
{
    const std::string text = "<QuorvaneState Version=\"1.0.0\"/>";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text;
    const auto count = (juce::uint32) text.size();

    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
        bool readable;
    };

    // The text has 32 bytes. A count of 37 also covers the zero and "junk", yet parsing ends at
    // the zero; a count of 31 loses the closing bracket, and the document no longer parses.
    const Case cases[] =
    {
        { "a terminating zero",                         frame (text + '\0', count), true },
        { "a declaration",                              frame (declared + '\0', (juce::uint32) declared.size()), true },
        { "no terminating zero",                        frame (text, count), true },
        { "a count beyond the data, cut to it",         frame (text, count + 1000), true },
        { "text after its zero",                        frame (text + '\0' + "junk", count + 5), true },
        { "another magic number",                       frame (text, count, 0x21324357), false },
        { "a count of 0",                               frame (text, 0), false },
        { "no text",                                    frame ("", 0), false },
        { "a cut document",                             frame (text, count - 1), false }
    };

    // The restore reads the tree, the tests the elements: both take the same frames.
    for (const auto& testCase : cases)
    {
        EXPECT_EQ (testCase.readable, read (testCase.chunk) != nullptr) << testCase.what;
        EXPECT_EQ (testCase.readable, XmlChunk::readTree (testCase.chunk.getData(), (int) testCase.chunk.getSize()) != nullptr)
            << testCase.what;
    }

    // A null pointer with a positive size and a valid pointer with a negative size both have to
    // give null.
    EXPECT_EQ (nullptr, XmlChunk::read (nullptr, 100));
    EXPECT_EQ (nullptr, XmlChunk::read (text.data(), -1));
    EXPECT_EQ (nullptr, XmlChunk::readTree (nullptr, 100));
    EXPECT_EQ (nullptr, XmlChunk::readTree (text.data(), -1));
}
