/*
 * Turns document text into a juce::XmlElement or a DocumentTree, returning null for what it does
 * not accept. On the JUCE route the bytes pass a size limit, an encoding check and SubsetScanner
 * before they reach juce::XmlDocument, so that parser is given no document type, entity definition
 * or name outside the chosen vocabulary. The scanner builds nothing: it moves one pointer forward
 * and answers yes or no. The tree route shares the size limit and byte-order-mark handling, then
 * leaves the rest to DocumentTree::build.
 */
#include "processor/DocumentReader.h"

#include "processor/DocumentNames.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
    // Bytes from 0x80 up fall in none of these classes, so names are ASCII only, while such bytes
    // may still occur in text and values.
    bool isAsciiLetter (char c) noexcept    { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isDigit (char c) noexcept          { return c >= '0' && c <= '9'; }
    bool isHexDigit (char c) noexcept       { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    bool isSpace (char c) noexcept          { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool isNameStart (char c) noexcept      { return isAsciiLetter (c) || c == '_' || c == ':'; }
    bool isNameChar (char c) noexcept       { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

    /** Whether the bytes are UTF-8 without overlong forms, surrogates, code points above
        U+10FFFF, zero bytes or control characters other than tab and line ends. */
    bool isCleanUtf8 (const unsigned char* text, size_t size) noexcept
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = text[i];

            if (lead < 0x80)
            {
                if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                    return false;

                ++i;
                continue;
            }

            int length = 0;
            // lowest is the smallest code point that needs this many bytes. The pair C0 80 decodes
            // to 0, below 0x80, and is refused as overlong; E2 82 AC decodes to 0x20AC, above
            // 0x800, and passes. A stray continuation byte in the lead position fits no case.
            juce::uint32 codePoint = 0, lowest = 0;

            if      ((lead & 0xe0) == 0xc0) { length = 2; codePoint = lead & 0x1fu; lowest = 0x80; }
            else if ((lead & 0xf0) == 0xe0) { length = 3; codePoint = lead & 0x0fu; lowest = 0x800; }
            else if ((lead & 0xf8) == 0xf0) { length = 4; codePoint = lead & 0x07u; lowest = 0x10000; }
            else return false;

            // Compares against the bytes left, so a sequence cut off at the end is refused before
            // its continuation bytes are read.
            if (size - i < (size_t) length)
                return false;

            for (int k = 1; k < length; ++k)
            {
                const auto next = text[i + (size_t) k];

                if ((next & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += (size_t) length;
        }

        return true;
    }

    char lowerCase (char c) noexcept        { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

    bool equalIgnoringCase (std::string_view a, std::string_view b) noexcept
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
            if (lowerCase (a[i]) != lowerCase (b[i]))
                return false;

        return true;
    }

    std::vector<std::string> namesOf (std::initializer_list<const juce::Identifier*> identifiers)
    {
        std::vector<std::string> names;

        for (const auto* identifier : identifiers)
            names.push_back (identifier->toString().toStdString());

        return names;
    }

    /** Walks a text through the subset of XML that DocumentReader accepts. */
    class SubsetScanner
    {
    public:
        // Keeps only pointers and a reference: the text and the vocabulary must outlive the
        // scanner.
        SubsetScanner (const char* text, size_t size, const DocumentReader::Vocabulary& vocabularyToUse)
            : position (text), end (text + size), vocabulary (vocabularyToUse)
        {
        }

        bool scanDocument()
        {
            skipSpaces();

            if (startsWith ("<?xml") && ! skipPast ("?>"))
                return false;

            if (! skipMisc() || ! scanElements())
                return false;

            // Anything else after the root, a second root element included, leaves position short
            // of end and fails the document.
            return skipMisc() && position == end;
        }

    private:
        using Name = std::string_view;

        bool startsWith (std::string_view text) const noexcept
        {
            // The length test comes first, so memcmp does not read past end; the text need not
            // finish with a zero.
            return (size_t) (end - position) >= text.size() && std::memcmp (position, text.data(), text.size()) == 0;
        }

        bool atEnd() const noexcept     { return position == end; }

        void skipSpaces() noexcept
        {
            while (! atEnd() && isSpace (*position))
                ++position;
        }

        bool skipPast (std::string_view terminator) noexcept
        {
            const std::string_view rest (position, (size_t) (end - position));
            const auto found = rest.find (terminator);

            if (found == std::string_view::npos)
                return false;

            position += found + terminator.size();
            return true;
        }

        /** Blanks and comments between the declaration, the root element and the end. */
        bool skipMisc() noexcept
        {
            for (;;)
            {
                skipSpaces();

                if (! startsWith ("<!--"))
                    return true;

                // Stepping over the whole opening first keeps its two dashes from serving as part
                // of the closing mark.
                position += 4;

                if (! skipPast ("-->"))
                    return false;
            }
        }

        /** JUCE keeps every element and attribute name it reads in a pool for the whole
            process, and the pool's cost grows faster than its size: a document may use the
            formats' names only, each element name in one spelling of its letter case. */
        bool isKnownElement (Name name)
        {
            if (vocabulary.anyName)
                return true;

            const auto& names = vocabulary.elementNames;

            // The first spelling met fixes entry i for the rest of the text: after "SETTING", a
            // later "Setting" is refused, though either alone is accepted. elementSpellings is
            // parallel to elementNames, and its views point into the scanned text.
            for (size_t i = 0; i < names.size(); ++i)
            {
                if (equalIgnoringCase (name, names[i]))
                {
                    if (elementSpellings[i].empty())
                        elementSpellings[i] = name;

                    return name == elementSpellings[i];
                }
            }

            return false;
        }

        // Exact comparison, unlike elements: DocumentFields looks attributes up by exact name, so
        // another spelling would count as absent there.
        bool isKnownAttribute (Name name) const
        {
            if (vocabulary.anyName)
                return true;

            for (const auto& known : vocabulary.attributeNames)
                if (name == known)
                    return true;

            return false;
        }

        bool readName (Name& name) noexcept
        {
            const auto* start = position;

            if (atEnd() || ! isNameStart (*position))
                return false;

            while (! atEnd() && isNameChar (*position))
                ++position;

            // The name is a view into the document, not a copy, so it costs no allocation and
            // lives as long as the text.
            name = Name (start, (size_t) (position - start));
            return true;
        }

        /** The predefined references and numeric ones naming a character other than 0. */
        bool skipReference() noexcept
        {
            // The caller has position on the ampersand. A named reference other than the five
            // below, such as nbsp, is refused, since the subset has no place to define one.
            ++position;

            for (auto predefined : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            {
                if (startsWith (predefined))
                {
                    position += std::strlen (predefined);
                    return true;
                }
            }

            if (! startsWith ("#"))
                return false;

            ++position;
            // Only a lowercase x marks hex, as in XML; after a capital X the digit count stays 0
            // and the reference fails.
            const bool hex = startsWith ("x");
            position += hex ? 1 : 0;

            juce::uint32 codePoint = 0;
            int digits = 0;
            // Six hex digits reach at most 0xFFFFFF and seven decimal ones 9999999, so codePoint
            // cannot overflow, while the highest code point, 10FFFF or 1114111, still fits.
            // Leading zeros count towards the limit.
            const int maxDigits = hex ? 6 : 7;

            for (; ! atEnd() && (hex ? isHexDigit (*position) : isDigit (*position)); ++position)
            {
                if (++digits > maxDigits)
                    return false;

                codePoint = codePoint * (hex ? 16u : 10u)
                              + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *position);
            }

            if (digits == 0 || atEnd() || *position != ';')
                return false;

            ++position;
            // References to 65 and to x41 both give 65 and pass; 0 and the surrogate xD800 are
            // refused.
            return codePoint != 0 && codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);
        }

        bool skipQuotedValue() noexcept
        {
            // The caller has checked that a quote stands here; the same character must close the
            // value, so the other kind may appear inside it.
            const char quote = *position++;

            while (! atEnd() && *position != quote)
            {
                if (*position == '<')
                    return false;

                if (*position == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else
                {
                    ++position;
                }
            }

            if (atEnd())
                return false;

            ++position;
            return true;
        }

        /** From "<name" to the end of its start tag; selfClosed tells whether it was "/>". */
        bool scanStartTag (Name& name, bool& selfClosed)
        {
            if (! startsWith ("<"))
                return false;

            ++position;

            if (! readName (name) || ! isKnownElement (name))
                return false;

            for (int attributes = 0;; ++attributes)
            {
                // A blank must separate attributes: if skipSpaces moved nothing and the tag has
                // not ended, position still equals beforeSpaces and the tag is refused, as when
                // two attributes are run together.
                const auto* beforeSpaces = position;
                skipSpaces();

                if (startsWith ("/>") || startsWith (">"))
                {
                    selfClosed = *position == '/';
                    position += selfClosed ? 2 : 1;
                    return true;
                }

                Name attribute;

                // Reached only when the tag has not ended, so exactly maxAttributes are allowed
                // and one more fails.
                if (position == beforeSpaces || attributes == DocumentReader::maxAttributes
                      || ! readName (attribute) || ! isKnownAttribute (attribute))
                    return false;

                skipSpaces();

                if (! startsWith ("="))
                    return false;

                ++position;
                skipSpaces();

                if (! startsWith ("\"") && ! startsWith ("'"))
                    return false;

                if (! skipQuotedValue())
                    return false;
            }
        }

        bool scanText() noexcept
        {
            while (! atEnd() && *position != '<')
            {
                if (*position == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else
                {
                    ++position;
                }
            }

            return true;
        }

        /** The root element and everything inside it, without recursion. */
        bool scanElements()
        {
            // open[depth - 1] is the innermost element still waiting for its end tag. A
            // self-closed root starts at depth 0 and skips the loop; otherwise the loop ends when
            // the root closes.
            std::array<Name, DocumentReader::maxDepth> open;
            bool selfClosed = false;

            if (! scanStartTag (open[0], selfClosed))
                return false;

            for (int depth = selfClosed ? 0 : 1; depth > 0;)
            {
                if (! scanText() || atEnd())
                    return false;

                if (startsWith ("<!--") || startsWith ("<![CDATA["))
                {
                    const bool comment = startsWith ("<!--");
                    // Four and nine are the lengths of the two openings; what lies inside is
                    // skipped, so ampersands there need not form references.
                    position += comment ? 4 : 9;

                    if (! skipPast (comment ? "-->" : "]]>"))
                        return false;
                }
                else if (startsWith ("</"))
                {
                    position += 2;
                    Name name;

                    // Names must agree letter for letter, as XML requires; the vocabulary's case
                    // folding does not extend to a start and end tag pair.
                    if (! readName (name) || name != open[(size_t) depth - 1])
                        return false;

                    skipSpaces();

                    if (! startsWith (">"))
                        return false;

                    ++position;
                    --depth;
                }
                else
                {
                    Name name;

                    if (! scanStartTag (name, selfClosed))
                        return false;

                    if (! selfClosed)
                    {
                        // Only an element that stays open needs a slot: a self-closed one is
                        // accepted even at maxDepth. Testing before the write keeps the index
                        // within the array.
                        if (depth == DocumentReader::maxDepth)
                            return false;

                        open[(size_t) depth++] = name;
                    }
                }
            }

            return true;
        }

        const char* position;
        const char* const end;
        const DocumentReader::Vocabulary& vocabulary;
        // Sized from vocabulary, so it must stay declared after it: members are initialised in
        // declaration order.
        std::vector<Name> elementSpellings = std::vector<Name> (vocabulary.elementNames.size());
    };
}

const DocumentReader::Vocabulary& DocumentReader::Vocabulary::documents()
{
    using namespace DocumentNames;

    // Building on the first call, not at start-up, avoids depending on the order in which the name
    // constants and other globals are initialised; C++ also makes concurrent first calls wait for
    // one another.
    static const auto vocabulary = []
    {
        Vocabulary v;
        v.elementNames = namesOf ({ &programTag, &clipboardProgramTag, &programBodyTag, &parametersTag, &settingTag,
                                    &drawerOrderTag, &drawerElementTag, &modderMutesTag, &modderMuteTag, &modderOrdersTag,
                                    &modderOrderTag, &bankDocumentTag, &bankBodyTag, &stateTag, &copiedControllersTag,
                                    &pairTag, &revertStatesTag, &drawerScrollTag, &revertNamesTag, &nameTag,
                                    &revertValuesTag, &revertValueTag, &revertMutesTag, &revertMuteTag, &revertOrdersTag,
                                    &revertOrderTag, &selectedKnobsTag, &selectedKnobTag, &revertDrawerListTag,
                                    &revertDrawerTag });

        // The state's numbered bank elements.
        for (char digit = '1'; digit <= '9'; ++digit)
            v.elementNames.push_back (bankBodyTag.toString().toStdString() + digit);

        v.attributeNames = namesOf ({ &versionAttribute, &programNameAttribute, &numParametersAttribute,
                                      &idAttribute, &valueAttribute, &controllerAttribute, &targetIdAttribute,
                                      &targetValueAttribute, &orderAttribute, &paramIndexAttribute,
                                      &modderIndexAttribute, &modderOrderAttribute, &numProgramsAttribute,
                                      &currentProgramAttribute, &currentBankAttribute, &drawerOpenAttribute,
                                      &browseDirectoryAttribute, &bankNameAttribute, &pairControllerAttribute,
                                      &pairParameterAttribute, &progIndexAttribute, &scrollOffsetAttribute,
                                      &revertNameAttribute, &revertValueAttribute, &indexAttribute });
        return v;
    }();

    return vocabulary;
}

const DocumentReader::Vocabulary& DocumentReader::Vocabulary::anyNames()
{
    static const auto vocabulary = []
    {
        Vocabulary v;
        // The name lists stay empty; anyName makes both lookups return before consulting them, so
        // mixed spellings of an element name pass too.
        v.anyName = true;
        return v;
    }();

    return vocabulary;
}

bool DocumentReader::isWithinSubset (const char* utf8, size_t numBytes, const Vocabulary& vocabulary)
{
    // The encoding check runs first, so the scanner can step byte by byte: in UTF-8 no byte of a
    // multi-byte character equals an ASCII mark such as a quote.
    return isCleanUtf8 (reinterpret_cast<const unsigned char*> (utf8), numBytes)
            && SubsetScanner (utf8, numBytes, vocabulary).scanDocument();
}

namespace
{
    /** The text without a leading byte-order mark, or null when there is none or it is too long. */
    const char* documentText (const char* utf8, size_t& numBytes, size_t maxBytes) noexcept
    {
        constexpr std::string_view byteOrderMark ("\xef\xbb\xbf");

        if (utf8 == nullptr || numBytes > maxBytes)
            return nullptr;

        if (numBytes >= byteOrderMark.size() && std::memcmp (utf8, byteOrderMark.data(), byteOrderMark.size()) == 0)
        {
            // numBytes is a reference, so the caller's length shrinks along with the moved
            // pointer. The limit was applied before this, so it counts the mark.
            utf8 += byteOrderMark.size();
            numBytes -= byteOrderMark.size();
        }

        return utf8;
    }
}

std::unique_ptr<DocumentTree> DocumentReader::parseTree (const char* utf8, size_t numBytes, size_t maxBytes)
{
    utf8 = documentText (utf8, numBytes, maxBytes);
    return utf8 != nullptr ? DocumentTree::build ({ utf8, numBytes }) : nullptr;
}

std::unique_ptr<juce::XmlElement> DocumentReader::parseText (const char* utf8, size_t numBytes, size_t maxBytes,
                                                             const Vocabulary& vocabulary)
{
    utf8 = documentText (utf8, numBytes, maxBytes);

    // The check must come before XmlDocument: parsing is what puts names into JUCE's pool, so a
    // refused document adds none.
    if (utf8 == nullptr || ! isWithinSubset (utf8, numBytes, vocabulary))
        return {};

    juce::XmlDocument document (juce::String::fromUTF8 (utf8, (int) numBytes));
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> DocumentReader::parseFile (const juce::File& file, size_t maxBytes,
                                                             const Vocabulary& vocabulary)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    // One byte more than allowed is enough to tell that the file is too long.
    juce::MemoryOutputStream data;
    // With a limit of 100, a 5000-byte file is read only as far as 101 bytes, and parseText then
    // refuses 101 as more than 100.
    data.writeFromInputStream (in, (juce::int64) maxBytes + 1);

    return parseText (static_cast<const char*> (data.getData()), data.getDataSize(), maxBytes, vocabulary);
}
