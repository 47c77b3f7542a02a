#include "processor/FactoryBanks.h"

#include "processor/DocumentReader.h"

// The documents come from the resource target of cmake/Resources.cmake.
#include <FactoryBankData.h>

namespace FactoryBanks
{
    namespace
    {
        // The resource names of FactoryBank1.bxl.gz to FactoryBank3.bxl.gz.
        constexpr const char* resourceNames[numFactoryBanks] =
        {
            "FactoryBank1_bxl_gz", "FactoryBank2_bxl_gz", "FactoryBank3_bxl_gz"
        };

        /** The uncompressed document text, empty when there is none. */
        juce::MemoryBlock documentText (int index)
        {
            juce::MemoryOutputStream text;

            int size = 0;
            const auto* data = FactoryBankData::getNamedResource (resourceNames[index], size);

            if (data != nullptr)
            {
                juce::MemoryInputStream compressed (data, (size_t) size, false);
                juce::GZIPDecompressorInputStream document (&compressed, false,
                                                            juce::GZIPDecompressorInputStream::gzipFormat);
                text.writeFromInputStream (document, (juce::int64) DocumentReader::maxFileBytes + 1);
            }

            return text.getMemoryBlock();
        }
    }

    std::unique_ptr<juce::XmlElement> parse (int index)
    {
        if (index < 0 || index >= numFactoryBanks)
            return {};

        const auto text = documentText (index);
        return DocumentReader::parseText (static_cast<const char*> (text.getData()), text.getSize(),
                                          DocumentReader::maxFileBytes);
    }
}
