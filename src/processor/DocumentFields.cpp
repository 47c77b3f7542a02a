#include "processor/DocumentFields.h"

#include "platform/TextUtils.h"
#include "processor/DocumentNames.h"
#include "processor/NumberText.h"

#include <cmath>

namespace DocumentFields
{
    bool isNamed (const juce::XmlElement& element, const juce::Identifier& name) noexcept
    {
        return platform::compareIgnoringCase (element.getTagName().toRawUTF8(), name.toString().toRawUTF8()) == 0;
    }

    const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, const juce::Identifier& name) noexcept
    {
        for (auto* child : parent.getChildIterator())
            if (isNamed (*child, name))
                return child;

        return nullptr;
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

    juce::String majorVersion (const juce::XmlElement& element)
    {
        const auto version = element.getStringAttribute (DocumentNames::versionAttribute);

        if (! version.containsChar ('.'))
            return {};

        return version.upToFirstOccurrenceOf (".", false, false);
    }

    bool hasReadableVersion (const juce::XmlElement& element)
    {
        return majorVersion (element) == supportedMajorVersion;
    }

    void setNumber (juce::XmlElement& element, const juce::Identifier& attribute, double value)
    {
        char text[NumberText::formattedSize];
        const auto length = NumberText::formatDouble (value, text);
        element.setAttribute (attribute, juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length)));
    }

    double clampToUnit (double value) noexcept
    {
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

        for (const auto& token : tokens)
            slots.push_back (platform::readInteger (token.toStdString()));

        return slots;
    }
}
