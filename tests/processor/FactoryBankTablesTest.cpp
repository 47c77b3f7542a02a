// The tables of the factory programs that a construction loads: they hold exactly what
// reading the factory documents gives, so a constructed processor is the one that
// loading the documents makes, and data that is not such tables is refused.
#include "ProgramXmlTestSupport.h"

#include "bankgen/BankBuilder.h"
#include "processor/FactoryBankTables.h"
#include "processor/FactoryBanks.h"
#include "processor/ProgramReader.h"

namespace
{
    constexpr int numBanks = ZphsynthAAudioProcessor::numBanks;
    constexpr int programsPerBank = ZphsynthAAudioProcessor::programsPerBank;

    /** The first field in which two programs' tables differ, or empty. */
    std::string firstTableDifference (const ProgramTables& a, const ProgramTables& b)
    {
        // Each pair holds whether a field is equal and the name to report, so a failed comparison
        // says which table differs. All the comparisons are made up front, and the first unequal
        // one in this order is returned.
        const std::pair<bool, const char*> fields[] =
        {
            { a.name == b.name, "name" },                           { a.values == b.values, "values" },
            { a.controllerPairs == b.controllerPairs, "controller pairs" },
            { a.drawerIds == b.drawerIds, "drawer ids" },           { a.drawerValues == b.drawerValues, "drawer values" },
            { a.mutes == b.mutes, "mutes" },                        { a.orders == b.orders, "orders" }
        };

        for (const auto& [same, field] : fields)
            if (! same)
                return field;

        return {};
    }
}

class FactoryBankTablesTest : public DocumentFixture
{
public:
    ProgramReader reader() const    { return ProgramReader (model(), ProgramReader::Tolerance::none); }

    // A missing document is recorded as a failure but does not stop the caller, which then gets an
    // empty list. The per-program test therefore checks the size before it indexes.
    std::vector<ProgramTables> documentPrograms (int bank) const
    {
        const auto document = FactoryBanks::parse (bank);
        std::vector<ProgramTables> programs;
        EXPECT_NE (document, nullptr);

        if (document != nullptr)
        {
            EXPECT_TRUE (reader().readBank (*document->getChildByName ("Bank"), programs));
        }

        return programs;
    }
};

TEST_F (FactoryBankTablesTest, EveryProgramIsWhatReadingItsDocumentGives)
{
    for (int bank = 0; bank < numBanks; ++bank)
    {
        const auto fromDocument = documentPrograms (bank);
        std::vector<ProgramTables> fromTables;
        ASSERT_TRUE (FactoryBanks::readTables (bank, reader(), fromTables)) << "bank " << bank + 1;
        // Both sizes are asserted before the loop, which uses one index for both lists.
        ASSERT_EQ ((size_t) programsPerBank, fromDocument.size());
        ASSERT_EQ (fromDocument.size(), fromTables.size());

        for (size_t program = 0; program < fromTables.size(); ++program)
            EXPECT_EQ ("", firstTableDifference (fromDocument[program], fromTables[program])) << "bank " << bank + 1 << " program " << program;
    }

    std::vector<ProgramTables> none;
    // Bank indices count from 0, so numBanks is the first one past the end and has to be refused.
    EXPECT_FALSE (FactoryBanks::readTables (numBanks, reader(), none));
}

TEST_F (FactoryBankTablesTest, AConstructionLeavesWhatLoadingTheDocumentsLeaves)
{
    ZphsynthAAudioProcessor constructed;
    // Taken before anything else touches the processor, because the same object is loaded again
    // from the documents further down and then compared with this snapshot.
    const auto afterConstruction = tablesOf (constructed);

    juce::MemoryBlock constructedState;
    constructed.getStateInformation (constructedState);

    // Every program written again is its committed document, byte for byte.
    for (int bank = 0; bank < numBanks; ++bank)
    {
        juce::MemoryOutputStream text;
        constructed.createBankXml (bank)->writeTo (text, juce::XmlElement::TextFormat());
        juce::MemoryBlock committed;
        ASSERT_TRUE (juce::File (QUORVANE_FACTORY_BANK_FOLDER).getChildFile (BankBuilder::bankFileName (bank)).loadFileAsData (committed));
        EXPECT_TRUE (committed == text.getMemoryBlock()) << "bank " << bank + 1;
    }

    // The constructor's own sequence, from the documents.
    for (int bank = 0; bank < numBanks; ++bank)
        ASSERT_TRUE (constructed.loadBankXml (FactoryBanks::parse (bank).get(), bank,
                                              ZphsynthAAudioProcessor::defaultBankName (bank), true, true));

    // The snapshot and the saved state are compared after this selection, since loading the banks
    // alone does not settle which program is current.
    constructed.setCurrentProgram (0);
    EXPECT_EQ ("", firstDifference (afterConstruction, tablesOf (constructed)));

    juce::MemoryBlock loadedState;
    constructed.getStateInformation (loadedState);
    EXPECT_TRUE (constructedState == loadedState);
}

TEST_F (FactoryBankTablesTest, DataThatIsCutChangedOrExtendedIsRefused)
{
    const auto programs = documentPrograms (2);
    const auto written = FactoryBankTables::write (programs);
    // The first program's name follows 12 bytes: four each for the mark at 0, the program count at
    // 4 and the name's length at 8. Its values follow the name, so an 11-byte name puts the first
    // value at offset 23. The length is counted in UTF-8 bytes, not characters.
    const auto firstValueOffset = 12 + (size_t) programs.front().name.getNumBytesAsUTF8();

    std::vector<ProgramTables> read;
    // The unchanged data must be accepted first; otherwise the refusals below could all have some
    // other cause.
    ASSERT_TRUE (FactoryBankTables::read (written.getData(), written.getSize(), reader(), read));

    // Returns a changed copy and leaves the written data as it was, so each case differs from
    // valid data only in the bytes it names.
    const auto patched = [&written] (size_t offset, std::initializer_list<juce::uint8> bytes)
    {
        juce::MemoryBlock copy (written);

        for (auto byte : bytes)
            copy[offset++] = (char) byte;

        return copy;
    };

    auto extended = written;
    // The explicit length of 1 is what adds the zero byte; the contents up to there stay valid, so
    // only a check for leftover data can refuse this case.
    extended.append ("\0", 1);

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
    };

    // The three value cases replace all eight bytes of one stored number. Minus zero compares
    // equal to zero, so a plain check for the range 0 to 1 would let it through.
    const Case cases[] =
    {
        { "nothing",                     {} },
        { "cut by one byte",             juce::MemoryBlock (written.getData(), written.getSize() - 1) },
        { "a byte after the last program", extended },
        { "another mark",                patched (0, { 0 }) },
        { "76 programs",                 patched (4, { 76 }) },
        { "a value above 1",             patched (firstValueOffset, { 0, 0, 0, 0, 0, 0, 0xf8, 0x3f }) },
        { "a negative value",            patched (firstValueOffset, { 0, 0, 0, 0, 0, 0, 0xf0, 0xbf }) },
        { "minus zero",                  patched (firstValueOffset, { 0, 0, 0, 0, 0, 0, 0, 0x80 }) },
        { "a name of no characters",     patched (8, { 0, 0, 0, 0 }) }
    };

    for (const auto& testCase : cases)
        EXPECT_FALSE (FactoryBankTables::read (testCase.data.getData(), testCase.data.getSize(), reader(), read)) << testCase.what;
}
