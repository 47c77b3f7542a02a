// The settings file of the colour table: reading, building and writing it.
#include "look/ColourTable.h"

#include "processor/DocumentReader.h"
#include "processor/DocumentWriter.h"

#include <vector>

namespace
{
    constexpr const char* rootTag = "Quorvane_Settings";
    constexpr const char* coloursTag = "GUIColors";
    constexpr const char* colourTag = "Color";
    constexpr const char* nameAttribute = "Component";
    constexpr const char* valueAttribute = "RGBvalue";

    constexpr int maxComponentValue = 255;
    constexpr int maxSignificantDigits = 3;

    bool isSeparator (juce::juce_wchar c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    /** Every separator ends a token, so two in a row make an empty one. */
    std::vector<juce::String> splitTokens (const juce::String& text)
    {
        // "255  0 7", with two blanks after 255, gives "255", "", "0" and "7", which parseRgbValue
        // reads as red 255, green 0 and blue 0, ignoring the 7.
        std::vector<juce::String> tokens;

        if (text.isEmpty())
            return tokens;

        auto tokenStart = text.getCharPointer();

        for (auto p = text.getCharPointer();; ++p)
        {
            // The end of the text counts as a separator too, so the last token is stored before
            // the loop returns.
            if (p.isEmpty() || isSeparator (*p))
            {
                tokens.emplace_back (tokenStart, p);

                if (p.isEmpty())
                    return tokens;

                tokenStart = p + 1;
            }
        }
    }

    /** A component of at most three significant digits and no more than 255; the
        empty token reads as 0. */
    std::optional<juce::uint8> parseComponent (const juce::String& token)
    {
        // Signs, decimal points and letters are refused here. An empty token passes, because it
        // holds no other character.
        if (! token.containsOnly ("0123456789"))
            return {};

        // Leading zeros do not count as digits: "0064" becomes "64", and "000" becomes empty,
        // which getIntValue reads as 0.
        const auto digits = token.trimCharactersAtStart ("0");

        // Checked before the conversion, so a long run of digits cannot overflow the int. "1000"
        // fails here, while "256" fails at the value check below.
        if (digits.length() > maxSignificantDigits)
            return {};

        const auto value = digits.getIntValue();

        if (value > maxComponentValue)
            return {};

        return (juce::uint8) value;
    }

    // Gives the first match among the direct children only; a second element with the same tag is
    // not looked at.
    const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const char* tag)
    {
        for (const auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }
}

std::optional<juce::Colour> ColourTable::parseRgbValue (const juce::String& text)
{
    const auto tokens = splitTokens (text);

    // "10 20" is refused, but "10 20 " ends in an empty third token and gives blue 0.
    if (tokens.size() < 3)
        return {};

    const auto red = parseComponent (tokens[0]);
    const auto green = parseComponent (tokens[1]);
    const auto blue = parseComponent (tokens[2]);

    if (! red || ! green || ! blue)
        return {};

    return juce::Colour (*red, *green, *blue);
}

// Entries the file does not name keep the colours they have; nothing is reset to the defaults
// first. The colours are copied into the entries, so the parsed document can go when this returns.
void ColourTable::loadColourSettings (const juce::File& settingsFile)
{
    if (settingsFile == juce::File() || ! settingsFile.existsAsFile())
        return;

    if (const auto document = DocumentReader::parseFile (settingsFile, maxSettingsFileBytes,
                                                           DocumentReader::Vocabulary::anyNames()))
        applyColourSettings (*document);
}

void ColourTable::applyColourSettings (const juce::XmlElement& document)
{
    // The root and the colours element are both checked before any entry is touched, so a document
    // of another kind leaves the table as it was.
    if (! document.getTagName().equalsIgnoreCase (rootTag))
        return;

    const auto* colours = findChildIgnoringCase (document, coloursTag);

    if (colours == nullptr)
        return;

    // The tag of a child is not checked, only its attributes. A child with an unreadable colour or
    // an unknown name is skipped and the rest still apply.
    for (const auto* element : colours->getChildIterator())
    {
        if (element->isTextElement())
            continue;

        const auto colour = parseRgbValue (element->getStringAttribute (valueAttribute));

        if (! colour)
            continue;

        // Names must match exactly, including case, unlike the tags. When two children name the
        // same entry the later one wins. The built-in default stays as it is.
        if (auto* entry = findEntry (element->getStringAttribute (nameAttribute)))
            entry->current = entry->saved = *colour;
    }
}

// Writes every entry in table order, including those still at their defaults. The untouched main
// background becomes "64 64 64". Exactly one blank goes between the numbers, since parseRgbValue
// would take a second one as an empty component.
std::unique_ptr<juce::XmlElement> ColourTable::createColourSettingsXml() const
{
    auto document = std::make_unique<juce::XmlElement> (rootTag);
    auto* colours = document->createNewChildElement (coloursTag);

    for (const auto& entry : entries)
    {
        auto* element = colours->createNewChildElement (colourTag);
        element->setAttribute (nameAttribute, entry.name);
        element->setAttribute (valueAttribute, juce::String (entry.current.getRed()) + " "
                                                   + juce::String (entry.current.getGreen()) + " "
                                                   + juce::String (entry.current.getBlue()));
    }

    return document;
}

// Being const, this leaves the saved colours alone; a caller that wants them to match the file
// must copy the current ones over after saveSucceeded. The checks run before anything is written.
ColourTable::SaveResult ColourTable::saveColourSettings (const juce::File& settingsFile) const
{
    const auto document = createColourSettingsXml();

    if (settingsFile == juce::File())
        return saveWriteFailed;

    // A target that does not exist yet passes, as it is created by the write below.
    if (settingsFile.exists() && (settingsFile.isDirectory() || ! settingsFile.hasWriteAccess()))
        return saveTargetUnusable;

    // The previous file stays where it is until the new one replaces it, so a failed
    // write loses nothing.
    if (settingsFile.existsAsFile() && ! settingsFile.copyFileTo (settingsFile.getSiblingFile (backupFileName)))
        return saveBackupFailed;

    // An existing folder counts as success. The backup above does not need this step, because a
    // file to copy implies its folder.
    if (settingsFile.getParentDirectory().createDirectory().failed())
        return saveWriteFailed;

    return DocumentWriter::replaceFileWith (settingsFile, document->toString()) ? saveSucceeded : saveWriteFailed;
}
