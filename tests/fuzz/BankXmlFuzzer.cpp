// Bank files: any bytes through the document reader and the bank loader, then the
// first loaded program written out again.
#include "FuzzProcessor.h"

#include "processor/DocumentReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzProcessor();
    const auto document = DocumentReader::parseText (reinterpret_cast<const char*> (data), size, DocumentReader::maxFileBytes);

    if (processor.loadBankXml (document.get(), 1, "Fuzz.bxl", false, true))
        processor.createProgramXml (1, 0, false);

    return 0;
}
