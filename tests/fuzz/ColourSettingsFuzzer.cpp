// Settings files: any bytes through the document reader into a colour table, then the
// table's colours written out as a settings document again.
#include "look/ColourTable.h"
#include "processor/DocumentReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = DocumentReader::parseText (reinterpret_cast<const char*> (data), size,
                                                     ColourTable::maxSettingsFileBytes, DocumentReader::Vocabulary::anyNames());
    ColourTable table;

    if (document != nullptr)
        table.applyColourSettings (*document);

    for (int i = 0; i < ColourTable::size(); ++i)
        if (! table[i].current.isOpaque())
            std::abort();

    table.createColourSettingsXml()->toString();
    return 0;
}
