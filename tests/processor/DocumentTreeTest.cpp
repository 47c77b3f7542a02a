// The tree the host state is read from holds what JUCE's parser gives for the same
// text: the elements in order, their attribute values with references replaced, and a
// text node wherever JUCE keeps a text element.
#include "ProgramXmlTestSupport.h"

#include "processor/DocumentReader.h"
#include "processor/DocumentTree.h"
#include "processor/XmlChunk.h"

namespace
{
    /** Where the tree first differs from JUCE's element, or empty. */
    std::string firstDifference (const juce::XmlElement& expected, const DocumentTree::Node& node, const std::string& path)
    {
        const auto where = path + "/" + expected.getTagName().toStdString();

        // A node without a tag name is the tree's form of a text element. Only its presence is
        // compared, not its text.
        if (expected.isTextElement() != node.getTagName().empty())
            return where + ": text and element";

        if (expected.isTextElement())
            return {};

        if (expected.getTagName().toStdString() != node.getTagName())
            return where + ": name " + std::string (node.getTagName());

        // The loop below looks only for the attributes JUCE has. This count catches one that only
        // the tree has.
        if (expected.getNumAttributes() != node.getNumAttributes())
            return where + ": number of attributes";

        for (int i = 0; i < expected.getNumAttributes(); ++i)
        {
            const juce::Identifier name (expected.getAttributeName (i));

            // Presence is checked apart from the value, so that a missing attribute cannot pass
            // for an empty one such as BankName="".
            if (! node.hasAttribute (name) || expected.getStringAttribute (name) != node.getStringAttribute (name))
                return where + ": attribute " + name.toString().toStdString();
        }

        auto children = node.getChildIterator().begin();

        for (auto* child : expected.getChildIterator())
        {
            // Both child lists advance in step. The end has to be ruled out before the iterator is
            // dereferenced for the recursive call.
            if (! (children != node.getChildIterator().end()))
                return where + ": fewer children";

            if (auto difference = firstDifference (*child, **children, where); ! difference.empty())
                return difference;

            ++children;
        }

        // Children left over in the tree are a difference too, which the loop over JUCE's children
        // cannot see.
        return children != node.getChildIterator().end() ? where + ": more children" : std::string();
    }

    // Gives an empty string when both parsers accept the text and agree, and "refused" when both
    // reject it. A caller that expects an empty string therefore also requires the text to be
    // accepted.
    std::string compareWithJuce (const std::string& text)
    {
        const auto expected = DocumentReader::parseText (text.data(), text.size(), DocumentReader::maxFileBytes);
        const auto tree = DocumentReader::parseTree (text.data(), text.size(), DocumentReader::maxFileBytes);

        if ((expected == nullptr) != (tree == nullptr))
            return "accepted by one only";

        return expected == nullptr ? "refused" : firstDifference (*expected, tree->getDocumentElement(), "");
    }
}

class DocumentTreeTest : public DocumentFixture {};

TEST_F (DocumentTreeTest, HoldsWhatJuceParsesFromAHostState)
{
    editCurrentProgram();
    // The name holds all five characters that XML has references for, and a two-byte UTF-8
    // character, so writing and reading the state must both treat them correctly.
    processor->changeProgramName (0, "R&D <\"1\"> 'x' \xc3\xa9");
    processor->copyCurrentProgramToClipboard();
    processor->copyControllerPairs();

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The XML starts behind the chunk's header and ends one byte before the end of the block, so
    // the last byte is kept out of the parsed text.
    const std::string text (static_cast<const char*> (state.getData()) + XmlChunk::headerBytes,
                            state.getSize() - XmlChunk::headerBytes - 1);
    EXPECT_EQ ("", compareWithJuce (text));
}

TEST_F (DocumentTreeTest, HoldsWhatJuceParsesFromTheFormsTheReaderAccepts)
{
    // Covers line endings, both quote styles, spaces around the equals sign, references, comments,
    // empty and filled CDATA, text made only of white space, tag names in other cases and a
    // repeated attribute. Each must be accepted by both parsers, not merely treated alike.
    const char* const documents[] =
    {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!-- a comment -->\r\n<QuorvaneProgram Version=\"1.0.0\"/>\r\n",
        "<QuorvaneProgram Version = '1.0.0' ><Program ProgramName=\"a&amp;b&lt;&gt;&quot;&apos;&#233;&#x4e2d;&#10;\"/></QuorvaneProgram>",
        "<QuorvaneProgram><Program><Parameters>\n  <Setting ID=\"1\" Value=\"0.5\"/>\n  <!-- between -->\n</Parameters></Program></QuorvaneProgram>",
        "<QuorvaneProgram><Program><Parameters> text <Setting ID=\"1\"/>more<!-- in text -->text</Parameters></Program></QuorvaneProgram>",
        "<QuorvaneProgram><Program><Parameters><![CDATA[]]><![CDATA[ x ]]> <Setting/> &#32;&#9; </Parameters></Program></QuorvaneProgram>",
        "<QuorvaneProgram><Program><Parameters>&amp;<Setting/>&#x20;\xc2\xa0</Parameters></Program></QuorvaneProgram>",
        "<quorvaneprogram><PROGRAM/><PROGRAM ProgramName=\"x\" ProgramName=\"y\"/></quorvaneprogram>",
        "<QuorvaneState Version=\"1.0.0\"><Bank1 BankName=\"\"><RevertStates></RevertStates></Bank1></QuorvaneState>"
    };

    for (const auto* document : documents)
        EXPECT_EQ ("", compareWithJuce (document)) << document;
}

TEST_F (DocumentTreeTest, AgreesWithJuceOnManyVariantsOfADocument)
{
    const std::string base = "<QuorvaneProgram Version=\"1.0.0\"><Program ProgramName=\"p\"><Parameters>"
                              "<Setting ID=\"0\" Value=\"0.5\"/><Setting ID=\"1\" Value=\"1\"/></Parameters>"
                              "<DrawerOrder/><ModderMutes></ModderMutes></Program></QuorvaneProgram>";
    const char* const snippets[] = { " ", "\r\n", "&amp;", "&#32;", "&#x4e2d;", "<!-- c -->", "<![CDATA[a]]>", "<![CDATA[]]>",
                                     "text", "\xc2\xa0", "\xe3\x80\x80", "<Setting ID='2'/>", "\"", "'", "<", ">", "=" };
    // A fixed seed makes each run try the same variants, so a failure can be repeated.
    juce::Random random (29);
    int accepted = 0;

    for (int variant = 0; variant < 20000; ++variant)
    {
        auto text = base;

        // Inserts one to three snippets: nextInt (3) gives 0 to 2, and a count of 3 runs the loop
        // with 2, 1 and 0. A position may equal the length of the text, which appends.
        for (int insertions = 1 + random.nextInt (3); --insertions >= 0;)
            text.insert ((size_t) random.nextInt ((int) text.size() + 1), snippets[random.nextInt ((int) std::size (snippets))]);

        const auto difference = compareWithJuce (text);
        accepted += difference.empty() ? 1 : 0;
        // Many insertions break the document, so refusal by both parsers is a valid outcome. Any
        // other difference stops the test and prints the text that caused it.
        ASSERT_TRUE (difference.empty() || difference == "refused") << difference << " in " << text;
    }

    // Without a lower bound the test would also pass if both parsers refused every variant and no
    // tree was ever compared.
    EXPECT_GT (accepted, 500);
}

TEST_F (DocumentTreeTest, RefusesWhatTheReaderRefuses)
{
    // Includes an empty text, an element left open, an unknown root, a document type declaration
    // and an undefined entity. Each must give a null tree, not a partly filled one.
    for (const auto* document : { "", "<QuorvaneProgram>", "<Unknown/>", "<QuorvaneProgram Version=\"1\" Version2=\"\"/>",
                                  "<!DOCTYPE x><QuorvaneProgram/>", "<QuorvaneProgram>&unknown;</QuorvaneProgram>" })
        EXPECT_EQ (nullptr, DocumentReader::parseTree (document, std::strlen (document), DocumentReader::maxFileBytes)) << document;
}
