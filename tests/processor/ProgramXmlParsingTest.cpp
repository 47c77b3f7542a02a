/*
 * Feeds DocumentReader texts and files and looks at whether an element tree or null comes back,
 * then checks how NumberText writes doubles and reads them. The reader tests go from what must be
 * accepted, through forms that must be refused, to the byte limit of texts and files. The number
 * tests first fix the written form, then send random values through formatDouble and readDecimal,
 * then cover loose and unreadable input. The two halves share no state, so the tests can run in
 * any order.
 */
#include "processor/DocumentReader.h"
#include "processor/NumberText.h"
#include "support/UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace
{
    // Passes the text by pointer and length, so a zero byte inside it reaches the parser instead
    // of ending the text early. A non-null result counts as accepted.
    bool accepted (const std::string& text)
    {
        return DocumentReader::parseText (text.data(), text.size(), DocumentReader::maxFileBytes) != nullptr;
    }

    // Builds one chain of elements with the root as level one: nested (2) is
    // "<Program><Program></Program></Program>", and nested (0) is empty.
    std::string nested (int depth)
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text += "<Program>";

        for (int i = 0; i < depth; ++i)
            text += "</Program>";

        return text;
    }
}

TEST (DocumentReaderTest, AcceptsThePlainSubsetOfXmlTheDocumentsUse)
{
    // Each text has to parse as a whole. Between them they cover a byte order mark, both quote
    // styles, CRLF line ends, comments around the root, character references, CDATA, multi-byte
    // UTF-8 and names in other cases. The QuorvaneState entry spans two adjacent literals, which
    // join into one document.
    const char* const documents[] =
    {
        "<QuorvaneProgram Version=\"1.0.0\"/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Bank>\r\n  <Program ID='1' Value=\"2\"/>\r\n</Bank>\r\n",
        "\xef\xbb\xbf<Bank/>",
        "<!-- before --><Bank><!-- inside --><Program/>text &amp; &lt;more&gt; &quot;&apos; &#65;&#x42;</Bank><!-- after -->",
        "<Bank><![CDATA[ <not an element> ]]></Bank>",
        "<Bank ProgramName=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9\"/>",
        "<Bank ID=\"a &gt; b\" >text > more</Bank >",
        "<QuorvaneState Version=\"1.0.0\" CurrentProgram=\"0\" CurrentBank=\"0\" DrawerOpen=\"FALSE\" LastBrowseDirectory=\"\">"
            "<Bank1 BankName=\"x\"/><Bank3 BankName=\"y\"/></QuorvaneState>",
        "<QUORVANEBANK><bank><QuorvaneProgram/><QuorvaneProgram/></bank></QUORVANEBANK>"
    };

    for (const auto* document : documents)
        EXPECT_TRUE (accepted (document)) << document;

    // The limit itself is still allowed; the refusal table below tries one level more, which pins
    // the boundary from both sides.
    EXPECT_TRUE (accepted (nested (DocumentReader::maxDepth)));
}

TEST (DocumentReaderTest, RefusesWhatNoDocumentNeedsBeforeJuceParsesIt)
{
    // The second member is a std::string because some texts are computed and one holds a zero
    // byte. That one needs its length spelled out, 6 + 1 + 7 = 14 bytes, or the string would stop
    // after "<Bank>" and test an unclosed element instead.
    const std::pair<const char*, std::string> documents[] =
    {
        { "a document type",            "<!DOCTYPE Bank [<!ENTITY e \"x\">]><Bank>&e;</Bank>" },
        { "an external entity",         "<!DOCTYPE Bank SYSTEM \"/etc/passwd\"><Bank/>" },
        { "an entity in the text",      "<Bank>&e;</Bank>" },
        { "elements hidden in a name",  "<Bank>&<Name><Name><Name>;</Bank>" },
        { "an entity in an attribute",  "<Bank ID=\"&e;\"/>" },
        { "the character zero",         "<Bank>&#0;</Bank>" },
        { "a surrogate",                "<Bank>&#xD800;</Bank>" },
        { "beyond Unicode",             "<Bank>&#x110000;</Bank>" },
        { "too deep",                   nested (DocumentReader::maxDepth + 1) },
        { "very deep",                  nested (200000) },
        { "unclosed",                   "<Bank><Name></Name>" },
        { "mismatched",                 "<Bank><Name></Bank></Name>" },
        { "a stray closing tag",        "</Bank>" },
        { "two roots",                  "<Bank/><Name/>" },
        { "text after the root",        "<Bank/>text" },
        { "text before the root",       "text<Bank/>" },
        { "a quote where a name goes",  "<Bank \"<Name><Name>\"/>" },
        { "an unquoted value",          "<Bank ID=1/>" },
        { "no blank between attributes", "<Bank ID=\"1\"Value=\"2\"/>" },
        { "a raw < in a value",         "<Bank ID=\"<\"/>" },
        { "a processing instruction",   "<Bank><?pi x?></Bank>" },
        { "an unterminated comment",    "<Bank><!-- </Bank>" },
        { "a control character",        std::string ("<Bank>\x01</Bank>") },
        { "a zero byte",                std::string ("<Bank>\0</Bank>", 14) },
        { "an overlong form",           "<Bank>\xc0\xaf</Bank>" },
        { "an encoded surrogate",       "<Bank>\xed\xa0\x80</Bank>" },
        { "a lone continuation byte",   "<Bank>\x80</Bank>" },
        { "a cut sequence",             "<Bank>\xe2\x82" },
        { "nothing",                    "" },
        { "no element",                 "<?xml version=\"1.0\"?>" },
        { "a foreign element",          "<Bank><Preset/></Bank>" },
        { "a foreign root",             "<a/>" },
        { "a known name extended",      "<QuorvaneState><Bank10/></QuorvaneState>" },
        { "a foreign attribute",        "<Bank x=\"1\"/>" },
        { "an attribute in other case", "<QuorvaneProgram version=\"1.0.0\"/>" },
        { "two spellings of a name",    "<Bank><Program/><program/></Bank>" },
        { "more attributes than any element has",
          "<QuorvaneState Version=\"1\" CurrentProgram=\"0\" CurrentBank=\"0\" DrawerOpen=\"FALSE\" "
          "LastBrowseDirectory=\"\" BankName=\"x\"/>" },
        { "one attribute many times",   "<Setting ID=\"1\" ID=\"1\" ID=\"1\" ID=\"1\" ID=\"1\" ID=\"1\"/>" }
    };

    // A failure prints the label and not the text: nested (200000) alone is 200000 * 19 = 3800000
    // characters long.
    for (const auto& [what, document] : documents)
        EXPECT_FALSE (accepted (document)) << what;
}

TEST (DocumentReaderTest, TextsAndFilesAreReadOnlyUpToTheirLimit)
{
    const std::string document = "<Bank/>";
    // "<Bank/>" has 7 bytes, so a limit of 7 must pass and a limit of 6 must fail: the limit is
    // inclusive.
    EXPECT_NE (nullptr, DocumentReader::parseText (document.data(), document.size(), 7));
    EXPECT_EQ (nullptr, DocumentReader::parseText (document.data(), document.size(), 6));
    // A null pointer with no bytes has to be refused like any other empty text.
    EXPECT_EQ (nullptr, DocumentReader::parseText (nullptr, 0, 3));

    const auto folder = uniqueTemporaryFolder ("quorvane-reader");
    ASSERT_TRUE (folder.createDirectory());

    const auto small = folder.getChildFile ("small.pxl");
    ASSERT_TRUE (small.replaceWithText ("<QuorvaneProgram/>"));
    EXPECT_NE (nullptr, DocumentReader::parseFile (small));

    // A valid document just over the limit: a long comment before the root.
    const auto large = folder.getChildFile ("large.pxl");
    {
        // The inner scope closes the stream before parseFile opens the same file, so all bytes
        // have been written out by then.
        juce::FileOutputStream out (large);
        // If the file could not be opened, parseFile would return null for that reason and the
        // check below would prove nothing about the limit.
        ASSERT_TRUE (out.openedOk());
        out.writeText ("<!--", false, false, nullptr);
        // The filler alone reaches the limit. The comment marks and the root add 4 + 10 bytes, so
        // the file is 14 bytes too long and its size is the reason for the refusal.
        out.writeRepeatedByte ('x', DocumentReader::maxFileBytes);
        out.writeText ("--><Bank/>", false, false, nullptr);
    }
    EXPECT_EQ (nullptr, DocumentReader::parseFile (large));

    EXPECT_EQ (nullptr, DocumentReader::parseFile (folder.getChildFile ("missing.pxl")));
    // An existing path that is a folder must give null just as a missing file does.
    EXPECT_EQ (nullptr, DocumentReader::parseFile (folder));
    folder.deleteRecursively();
}

//==============================================================================
TEST (NumberTextTest, WritesUpToTwentySignificantDigits)
{
    // Trailing zeros are dropped, so 1.0 gives "1". The float case shows the digits of the widened
    // float, not the shorter literal. 0.0001 still has the plain form, while 0.00001 changes to an
    // exponent.
    const std::pair<double, const char*> cases[] =
    {
        { 0.0, "0" },
        { 1.0, "1" },
        { 0.5, "0.5" },
        { 0.23923070699999998689, "0.23923070699999998689" },
        { (double) 0.033290654f, "0.033290654420852661133" },
        { 0.0001, "0.00010000000000000000479" },
        { 0.00001, "1.0000000000000000818e-05" },
        { 1.0 / 3.0, "0.33333333333333331483" }
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (std::string (text), NumberText::formatDouble (value));
}

TEST (NumberTextTest, EveryWrittenDoubleReadsBackExactly)
{
    // The fixed seed gives the same engine sequence on each run, so a failing value can be met
    // again.
    std::mt19937_64 generator (20240611);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    // The upper bound is the bit pattern of 1.0. Positive doubles sort like their bit patterns, so
    // a uniform pick from this range spreads over the exponents, where a uniform value would
    // hardly ever be tiny.
    std::uniform_int_distribution<std::uint64_t> bits (0, 0x3ff0000000000000ull);

    for (int i = 0; i < 100000; ++i)
    {
        // Uniform values and values spread over every exponent up to 1.
        const double values[] = { unit (generator), (double) (float) unit (generator) };
        const auto raw = bits (generator);
        double spread = 0.0;
        // Copying the bytes reinterprets the bits as a double without breaking the aliasing rules,
        // as a pointer cast would.
        std::memcpy (&spread, &raw, sizeof (spread));

        // Compares for exact equality, with no tolerance. ASSERT stops at the first mismatch;
        // otherwise a broken writer could report up to 300000 failures.
        for (auto value : { values[0], values[1], spread })
            ASSERT_EQ (value, NumberText::readDecimal (NumberText::formatDouble (value).c_str())) << NumberText::formatDouble (value);
    }
}

TEST (NumberTextTest, ReadsDecimalsAsDocumentsHaveAlwaysBeenRead)
{
    // Leading blanks and a plus sign are passed over, and reading ends at the first character that
    // cannot continue the number: "0.75abc" gives 0.75 and "1e" gives 1. Text with no number at
    // its start gives 0 and not an error.
    const std::pair<const char*, double> cases[] =
    {
        { "0.5", 0.5 },
        { "  0.25", 0.25 },
        { "+0.125", 0.125 },
        { "-0.0005", -0.0005 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "1e-3", 0.001 },
        { "2E+2", 200.0 },
        { "1e", 1.0 },
        { "0.75abc", 0.75 },
        { "abc", 0.0 },
        { "", 0.0 },
        { "-", 0.0 },
        { "-inf", -std::numeric_limits<double>::infinity() },
        { "INF", std::numeric_limits<double>::infinity() }
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (value, NumberText::readDecimal (text)) << text;

    // NaN also stands for numbers a double cannot hold, too large (1e400) or too small (1e-400),
    // while a written "inf" stays infinite. These cases need isnan, since NaN is not equal to
    // itself and would fail EXPECT_EQ.
    for (const auto* text : { "nan", "NaN", "-nan", "1e400", "1e-400" })
        EXPECT_TRUE (std::isnan (NumberText::readDecimal (text))) << text;
}
