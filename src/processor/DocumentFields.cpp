/*
 * Reads and writes single fields of the stored documents, with one set of readers for
 * juce::XmlElement and one for DocumentTree nodes. The two sets follow the same rules, so a change
 * to one overload needs the same change in the other. An absent attribute gives the caller's
 * default, while a present one goes to the number readers whatever its text. Limits such as
 * clampToUnit are applied only where a caller asks for them.
 */
#include "processor/DocumentFields.h"

#include "platform/TextUtils.h"
#include "processor/DocumentNames.h"
#include "processor/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace DocumentFields
{
    bool isNamed (const juce::XmlElement& element, const juce::Identifier& name) noexcept
    {
        return platform::compareIgnoringCase (element.getTagName().toRawUTF8(), name.toString().toRawUTF8()) == 0;
    }

    int readInteger (const juce::XmlElement& element, const juce::Identifier& attribute, int whenAbsent)
    {
        if (! element.hasAttribute (attribute))
            return whenAbsent;

        return platform::readInteger (element.getStringAttribute (attribute).toStdString());
    }

    double readNumber (const juce::XmlElement& element, const juce::Identifier& attribute, double whenAbsent)
    {
        if (! element.hasAttribute (attribute))
            return whenAbsent;

        return NumberText::readDecimal (element.getStringAttribute (attribute).toRawUTF8());
    }

    namespace
    {
        juce::String majorVersionOf (const juce::String& version)
        {
            // Without a point there is no major version: "1.0" gives "1" and is readable, "10.2"
            // gives "10" and a bare "1" gives an empty text, so neither of those is.
            if (! version.containsChar ('.'))
                return {};

            return version.upToFirstOccurrenceOf (".", false, false);
        }
    }

    juce::String majorVersion (const juce::XmlElement& element)
    {
        return majorVersionOf (element.getStringAttribute (DocumentNames::versionAttribute));
    }

    bool hasReadableVersion (const juce::XmlElement& element)
    {
        return majorVersion (element) == supportedMajorVersion;
    }

    //==============================================================================
    bool isNamed (const DocumentTree::Node& element, const juce::Identifier& name) noexcept
    {
        const auto tag = element.getTagName();
        const std::string_view wanted (name.getCharPointer().getAddress());
        // Folds ASCII letters only; other bytes must match exactly. Comparing sizes first keeps
        // std::equal within the wanted name.
        const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };

        return tag.size() == wanted.size()
                && std::equal (tag.begin(), tag.end(), wanted.begin(), [&lower] (char a, char b) { return lower (a) == lower (b); });
    }

    int readInteger (const DocumentTree::Node& element, const juce::Identifier& attribute, int whenAbsent)
    {
        if (! element.hasAttribute (attribute))
            return whenAbsent;

        return platform::readInteger (std::string (element.attributeText (attribute)));
    }

    double readNumber (const DocumentTree::Node& element, const juce::Identifier& attribute, double whenAbsent)
    {
        if (! element.hasAttribute (attribute))
            return whenAbsent;

        // Numbers are short: most are read from a buffer on the stack.
        const auto text = element.attributeText (attribute);
        std::array<char, 64> buffer;

        // A text of 63 characters still fits with its terminating zero; from 64 on it takes the
        // heap copy. The zero has to be added because readDecimal takes a C string and the copied
        // characters bring none.
        if (text.size() >= buffer.size())
            return NumberText::readDecimal (std::string (text).c_str());

        std::copy (text.begin(), text.end(), buffer.begin());
        buffer[text.size()] = 0;
        return NumberText::readDecimal (buffer.data());
    }

    juce::String majorVersion (const DocumentTree::Node& element)
    {
        return majorVersionOf (element.getStringAttribute (DocumentNames::versionAttribute));
    }

    bool hasReadableVersion (const DocumentTree::Node& element)
    {
        return majorVersion (element) == supportedMajorVersion;
    }

    void setNumber (juce::XmlElement& element, const juce::Identifier& attribute, double value)
    {
        char text[NumberText::formattedSize];
        // The end pointer is built from the returned length, so the text needs no terminating
        // zero.
        const auto length = NumberText::formatDouble (value, text);
        element.setAttribute (attribute, juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length)));
    }

    double clampToUnit (double value) noexcept
    {
        // jlimit would let NaN through, since each of its comparisons with NaN is false.
        return std::isnan (value) ? 0.0 : juce::jlimit (0.0, 1.0, value);
    }

    juce::String formatSlotList (const std::vector<int>& slots)
    {
        juce::StringArray texts;

        for (auto slot : slots)
            texts.add (juce::String (slot));

        return texts.joinIntoString (" ");
    }

    std::vector<int> readSlotList (const juce::String& text)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " \t\r\n", {});
        tokens.removeEmptyStrings();

        std::vector<int> slots;

        // Each token yields one slot, even one that is no number, and repeated or out-of-range
        // slots pass through, so callers must check the result. A text of "3  0 1" gives 3, 0, 1.
        for (const auto& token : tokens)
            slots.push_back (platform::readInteger (token.toStdString()));

        return slots;
    }
}
