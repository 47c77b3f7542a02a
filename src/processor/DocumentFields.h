#pragma once

#include "processor/DocumentTree.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Reading and writing the fields of the processor's documents. Element names are
    matched without regard to letter case (documents from other writers differ in it),
    attribute names exactly. */
namespace DocumentFields
{
    /** The major version that this plug-in writes and reads. */
    inline const char* const supportedMajorVersion = "1";

    /** Whether the element's tag is the name, letter case ignored. */
    bool isNamed (const juce::XmlElement& element, const juce::Identifier& name) noexcept;
    bool isNamed (const DocumentTree::Node& element, const juce::Identifier& name) noexcept;

    /** The first child element with that name, letter case ignored, or null; of a
        juce::XmlElement or a DocumentTree::Node. */
    template <typename Element>
    const Element* firstChildNamed (const Element& parent, const juce::Identifier& name) noexcept
    {
        for (auto* child : parent.getChildIterator())
            if (isNamed (*child, name))
                return child;

        return nullptr;
    }

    /** An integer attribute read as atoi reads it, except that values beyond the int
        range stop at its limits; whenAbsent when the element has no such attribute. */
    int readInteger (const juce::XmlElement& element, const juce::Identifier& attribute, int whenAbsent);

    /** A decimal attribute (NumberText::readDecimal); whenAbsent when there is none. */
    double readNumber (const juce::XmlElement& element, const juce::Identifier& attribute, double whenAbsent);

    /** The text of the "Version" attribute before its first "."; empty when the
        attribute is absent or has no ".". */
    juce::String majorVersion (const juce::XmlElement& element);

    /** Whether the element's major version is the one this plug-in reads. */
    bool hasReadableVersion (const juce::XmlElement& element);

    /** Writes a double attribute in the documents' 20-digit form. */
    void setNumber (juce::XmlElement& element, const juce::Identifier& attribute, double value);

    /** A stored value as documents carry it: limited to 0..1, NaN as 0. */
    double clampToUnit (double value) noexcept;

    /** A modulator order as documents carry it: the slots separated by one blank. */
    juce::String formatSlotList (const std::vector<int>& slots);

    /** The same readings of a DocumentTree's nodes. */
    int readInteger (const DocumentTree::Node& element, const juce::Identifier& attribute, int whenAbsent);
    double readNumber (const DocumentTree::Node& element, const juce::Identifier& attribute, double whenAbsent);
    juce::String majorVersion (const DocumentTree::Node& element);
    bool hasReadableVersion (const DocumentTree::Node& element);

    /** The slots of a modulator-order text: the numbers between blanks, tabs and line
        ends, each read as atoi reads it. */
    std::vector<int> readSlotList (const juce::String& text);
}
