#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/** A read-only tree of a document's elements, made in a few large allocations instead of
    JUCE's several for every element and attribute: the host state is 5.4 MB of some
    200,000 elements, which JUCE's parser builds with about 900,000 allocations.

    It holds what juce::XmlDocument would give for the same text, for a text within the
    subset DocumentReader accepts (which is the only text it is made from): the same
    elements in the same order with the same attribute values (references replaced by
    their characters), and a text node wherever JUCE would make a text element (a run of
    character data that holds anything but blanks, or a CDATA section). Names and values
    refer to the text the tree was made from, which must outlive it. */
class DocumentTree
{
public:
    class Node;

    /** The children of a node, in document order, for range-based loops. */
    class Children
    {
    public:
        struct Iterator
        {
            const Node* node;

            const Node* operator*() const noexcept      { return node; }
            Iterator& operator++() noexcept;
            bool operator!= (const Iterator& other) const noexcept  { return node != other.node; }
        };

        Iterator begin() const noexcept     { return { first }; }
        Iterator end() const noexcept       { return { nullptr }; }

    private:
        friend class Node;
        explicit Children (const Node* firstChild) noexcept : first (firstChild) {}
        const Node* first;
    };

    class Node
    {
    public:
        /** The element's name; empty for a text node. */
        std::string_view getTagName() const noexcept    { return tag; }

        Children getChildIterator() const noexcept;

        bool hasAttribute (const juce::Identifier& name) const noexcept;
        int getNumAttributes() const noexcept           { return (int) numAttributes; }

        /** The attribute's value (the first of that name, as JUCE reads it); empty when
            there is none. */
        std::string_view attributeText (const juce::Identifier& name) const noexcept;

        juce::String getStringAttribute (const juce::Identifier& name) const;

        /** The element's own text, from its start tag to the end of its end tag. */
        std::string_view getSourceText() const noexcept { return source; }

    private:
        friend class DocumentTree;
        friend struct Children::Iterator;

        const DocumentTree* tree = nullptr;
        std::string_view tag, source;
        std::uint32_t firstAttribute = 0, numAttributes = 0;
        std::int32_t firstChild = -1, nextSibling = -1;
    };

    /** The tree of a text that DocumentReader::isWithinSubset accepts; null for any
        other text. */
    static std::unique_ptr<DocumentTree> build (std::string_view text);

    const Node& getDocumentElement() const noexcept    { return nodes.front(); }

private:
    struct Attribute
    {
        std::string_view name, value;
    };

    class Builder;

    DocumentTree() = default;

    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    std::string decodedValues;      // values that held references, with their characters
};
