/*
 * Unpacks the gzip resources of the factory banks and hands them to the matching reader. Both
 * entry points first check the index, then inflate the resource that the index selects, and pass
 * the bytes on: parse to DocumentReader, readTables to FactoryBankTables. Nothing is cached, so
 * each call inflates again.
 */
#include "processor/FactoryBanks.h"

#include "processor/DocumentReader.h"
#include "processor/FactoryBankTables.h"

// The documents and tables come from the resource target of cmake/Resources.cmake.
#include <FactoryBankData.h>

namespace FactoryBanks
{
    namespace
    {
        // The resource names of FactoryBank1.bxl.gz to FactoryBank3.bxl.gz, and of
        // FactoryBank1.tables.gz to FactoryBank3.tables.gz.
        constexpr const char* documentNames[numFactoryBanks] =
        {
            "FactoryBank1_bxl_gz", "FactoryBank2_bxl_gz", "FactoryBank3_bxl_gz"
        };

        constexpr const char* tableNames[numFactoryBanks] =
        {
            "FactoryBank1_tables_gz", "FactoryBank2_tables_gz", "FactoryBank3_tables_gz"
        };

        /** The uncompressed resource, empty when there is none. */
        juce::MemoryBlock inflated (const char* resourceName)
        {
            // A missing resource leaves this stream empty. readTables then fails at once, since an
            // empty block has no room for the mark.
            juce::MemoryOutputStream text;

            int size = 0;
            const auto* data = FactoryBankData::getNamedResource (resourceName, size);

            if (data != nullptr)
            {
                // Neither stream copies or owns its source: this one reads the resource bytes in
                // place, and the decompressor reads from this one, which must therefore be
                // declared first and destroyed last.
                juce::MemoryInputStream compressed (data, (size_t) size, false);
                juce::GZIPDecompressorInputStream document (&compressed, false,
                                                            juce::GZIPDecompressorInputStream::gzipFormat);
                // The one byte beyond the limit keeps an oversized resource distinguishable from
                // one of exactly maxFileBytes, while still bounding what is inflated.
                text.writeFromInputStream (document, (juce::int64) DocumentReader::maxFileBytes + 1);
            }

            return text.getMemoryBlock();
        }

        bool isBank (int index) noexcept
        {
            return index >= 0 && index < numFactoryBanks;
        }
    }

    std::unique_ptr<juce::XmlElement> parse (int index)
    {
        if (! isBank (index))
            return {};

        const auto text = inflated (documentNames[index]);
        return DocumentReader::parseText (static_cast<const char*> (text.getData()), text.getSize(),
                                          DocumentReader::maxFileBytes);
    }

    bool readTables (int index, const ProgramReader& reader, std::vector<ProgramTables>& programs)
    {
        if (! isBank (index))
            return false;

        // The block need only last for the call, since the reader copies names and numbers out of
        // it.
        const auto tables = inflated (tableNames[index]);
        return FactoryBankTables::read (tables.getData(), tables.getSize(), reader, programs);
    }
}
