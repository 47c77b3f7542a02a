/*
 * Turns an XML text into a flat tree in one forward pass. DocumentTree::build first has the text
 * checked, then a Builder moves a single read position through it, appending nodes and attributes
 * to the tree's vectors and linking nodes by index. Names and plain values are views into the
 * text, while values holding references are decoded into one buffer reserved beforehand. Each node
 * gets its pointer to the tree only after the walk, and the child iterator and attribute lookups
 * depend on that pointer.
 */
#include "processor/DocumentTree.h"

#include "processor/DocumentReader.h"

#include <cstring>

namespace
{
    bool isAsciiBlank (char c) noexcept     { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == ':' || c == '-' || c == '.';
    }

    // Four bytes hold the longest UTF-8 sequence. U+00E9, for example, appends the two bytes C3
    // A9.
    void appendUtf8 (std::string& text, juce::uint32 codePoint)
    {
        char bytes[4];
        const auto count = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) codePoint);
        juce::CharPointer_UTF8 (bytes).write ((juce::juce_wchar) codePoint);
        text.append (bytes, count);
    }
}

//==============================================================================
/** Walks a text that the subset check has accepted, so that every construct is known to
    be complete and well formed. */
class DocumentTree::Builder
{
public:
    Builder (DocumentTree& treeToFill, std::string_view textToRead) noexcept
        : tree (treeToFill), position (textToRead.data()), end (position + textToRead.size())
    {
    }

    // Keeps the open elements on an explicit stack instead of recursing. Each round reads
    // character data up to the next markup, then closes, adds or opens one item.
    void build()
    {
        skipMisc (true);
        std::vector<Open> open;
        open.push_back ({ startElement(), -1 });

        if (selfClosed)
            return;

        while (! open.empty())
        {
            readCharacterBlock (open.back());

            if (startsWith ("</"))
            {
                // The end tag's name is not compared here. The source view, so far only the start
                // tag, is widened to the end tag: for <a><b/></a> the root's view grows from 3 to
                // 11 bytes.
                position = find ('>') + 1;
                auto& node = tree.nodes[(size_t) open.back().node];
                node.source = std::string_view (node.source.data(), (size_t) (position - node.source.data()));
                open.pop_back();
            }
            else if (startsWith ("<![CDATA["))
            {
                position = skipPast ("]]>");
                addChild (open.back(), addTextNode());
            }
            else
            {
                const auto child = startElement();
                // The child must be linked before it is pushed, because afterwards open.back()
                // would be the child itself.
                addChild (open.back(), child);

                if (! selfClosed)
                    open.push_back ({ child, -1 });
            }
        }
    }

private:
    struct Open
    {
        // Indexes rather than pointers, since tree.nodes may reallocate as it grows. A lastChild
        // of -1 means no child yet.
        std::int32_t node, lastChild;
    };

    bool startsWith (std::string_view text) const noexcept
    {
        // The length test comes first so that memcmp never reads past the end.
        return (size_t) (end - position) >= text.size() && std::memcmp (position, text.data(), text.size()) == 0;
    }

    // The terminator must lie ahead, as the result of the search is not checked.
    const char* skipPast (std::string_view terminator) const noexcept
    {
        const std::string_view rest (position, (size_t) (end - position));
        return position + rest.find (terminator) + terminator.size();
    }

    const char* find (char c) const noexcept
    {
        return static_cast<const char*> (std::memchr (position, c, (size_t) (end - position)));
    }

    void skipBlanks() noexcept
    {
        while (position != end && isAsciiBlank (*position))
            ++position;
    }

    /** Blanks, comments and (before the root) the declaration. */
    void skipMisc (bool atStart) noexcept
    {
        for (;;)
        {
            skipBlanks();

            if (startsWith ("<!--"))
                position = skipPast ("-->");
            else if (atStart && startsWith ("<?"))
                position = skipPast ("?>");
            else
                return;
        }
    }

    std::string_view readName() noexcept
    {
        const auto* start = position;

        while (position != end && isNameChar (*position))
            ++position;

        return { start, (size_t) (position - start) };
    }

    /** The character at position (a reference or one UTF-8 sequence), moving past it. */
    juce::uint32 readCharacter() noexcept
    {
        if (*position != '&')
        {
            auto pointer = juce::CharPointer_UTF8 (position);
            const auto character = (juce::uint32) pointer.getAndAdvance();
            position = pointer.getAddress();
            return character;
        }

        // The names below include the semicolon, so a match consumes the whole rest of the
        // reference.
        ++position;

        for (const auto& [name, character] : { std::pair<std::string_view, char> { "amp;", '&' }, { "lt;", '<' },
                                               { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' } })
        {
            if (startsWith (name))
            {
                position += name.size();
                return (juce::uint32) character;
            }
        }

        ++position;     // '#'
        const bool hex = *position == 'x';
        position += hex ? 1 : 0;
        juce::uint32 codePoint = 0;

        // One digit routine serves both bases: &#x41; gives 4 * 16 + 1 = 65, and &#65; gives 6 *
        // 10 + 5 = 65.
        for (; *position != ';'; ++position)
            codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *position);

        ++position;
        return codePoint;
    }

    // Reads a start tag, appends its node and returns the node's index. It also sets selfClosed,
    // which the caller must read before the next call overwrites it.
    std::int32_t startElement()
    {
        const auto* start = position;
        ++position;

        Node node;
        node.tag = readName();
        node.firstAttribute = (std::uint32_t) tree.attributes.size();

        for (;;)
        {
            skipBlanks();

            if (startsWith ("/>") || startsWith (">"))
            {
                selfClosed = *position == '/';
                position += selfClosed ? 2 : 1;
                break;
            }

            Attribute attribute;
            attribute.name = readName();
            skipBlanks();
            ++position;     // '='
            skipBlanks();
            attribute.value = readValue();
            tree.attributes.push_back (attribute);
        }

        // A tag's attributes are all read before any child starts, so they are contiguous and a
        // first index with a count describes them.
        node.numAttributes = (std::uint32_t) tree.attributes.size() - node.firstAttribute;
        node.source = std::string_view (start, (size_t) (position - start));
        tree.nodes.push_back (node);
        return (std::int32_t) tree.nodes.size() - 1;
    }

    /** A quoted value; one that holds references is kept with their characters. */
    std::string_view readValue()
    {
        const char quote = *position++;
        const auto* start = position;
        const auto* closing = find (quote);
        const std::string_view raw (start, (size_t) (closing - start));

        if (raw.find ('&') == std::string_view::npos)
        {
            position = closing + 1;
            return raw;
        }

        // The room reserved for these holds every value of the text, so earlier ones stay put.
        auto& decoded = tree.decodedValues;
        const auto first = decoded.size();

        // The closing quote was located in the raw text, so a decoded &quot; cannot end the value
        // early. Other bytes are copied singly, which leaves multi-byte sequences intact.
        while (position != closing)
        {
            if (*position == '&')
                appendUtf8 (decoded, readCharacter());
            else
                decoded.push_back (*position++);
        }

        ++position;
        return { decoded.data() + first, decoded.size() - first };
    }

    /** Character data and comments up to the next markup; a text node when JUCE would
        keep it: when any of its characters is not a blank by JUCE's test. */
    void readCharacterBlock (Open& parent)
    {
        // Stays set across comments, so a<!--x-->b makes one text node, not two.
        bool hasContent = false;

        for (;;)
        {
            if (startsWith ("<!--"))
            {
                position = skipPast ("-->");
                continue;
            }

            if (*position == '<')
                break;

            // readCharacter() has to stand left of the ||. With hasContent first, the call would
            // be skipped once it is true and the position would never advance.
            hasContent = ! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) readCharacter()) || hasContent;
        }

        if (hasContent)
            addChild (parent, addTextNode());
    }

    std::int32_t addTextNode()
    {
        tree.nodes.emplace_back();
        return (std::int32_t) tree.nodes.size() - 1;
    }

    void addChild (Open& parent, std::int32_t child) noexcept
    {
        // For <a><b/><c/></a>, with nodes 0, 1 and 2, node 0 gets firstChild 1 and node 1 gets
        // nextSibling 2. Remembering the last child spares a walk along the siblings.
        if (parent.lastChild < 0)
            tree.nodes[(size_t) parent.node].firstChild = child;
        else
            tree.nodes[(size_t) parent.lastChild].nextSibling = child;

        parent.lastChild = child;
    }

    DocumentTree& tree;
    // Must be declared before end, whose initialiser reads it.
    const char* position;
    const char* const end;
    bool selfClosed = false;
};

//==============================================================================
DocumentTree::Children::Iterator& DocumentTree::Children::Iterator::operator++() noexcept
{
    // The last sibling leads to null, which is what end() holds.
    node = node->nextSibling >= 0 ? &node->tree->nodes[(size_t) node->nextSibling] : nullptr;
    return *this;
}

DocumentTree::Children DocumentTree::Node::getChildIterator() const noexcept
{
    return Children (firstChild >= 0 ? &tree->nodes[(size_t) firstChild] : nullptr);
}

bool DocumentTree::Node::hasAttribute (const juce::Identifier& name) const noexcept
{
    const std::string_view wanted (name.getCharPointer().getAddress());

    for (auto i = firstAttribute; i < firstAttribute + numAttributes; ++i)
        if (tree->attributes[i].name == wanted)
            return true;

    return false;
}

// A missing attribute and one with an empty value both give an empty view; hasAttribute tells them
// apart.
std::string_view DocumentTree::Node::attributeText (const juce::Identifier& name) const noexcept
{
    const std::string_view wanted (name.getCharPointer().getAddress());

    for (auto i = firstAttribute; i < firstAttribute + numAttributes; ++i)
        if (tree->attributes[i].name == wanted)
            return tree->attributes[i].value;

    return {};
}

juce::String DocumentTree::Node::getStringAttribute (const juce::Identifier& name) const
{
    const auto text = attributeText (name);
    // The length is passed because a view has no terminating null.
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::unique_ptr<DocumentTree> DocumentTree::build (std::string_view text)
{
    if (! DocumentReader::isWithinSubset (text.data(), text.size()))
        return {};

    std::unique_ptr<DocumentTree> tree (new DocumentTree());
    // A reference is never shorter than the UTF-8 it stands for, so the decoded values fit in
    // text.size() bytes. Without this reserve, growth could move the buffer and leave earlier
    // value views dangling.
    tree->decodedValues.reserve (text.size());
    Builder (*tree, text).build();

    // Done on the finished vector, so that text nodes and elements alike are covered.
    for (auto& node : tree->nodes)
        node.tree = tree.get();

    return tree;
}
