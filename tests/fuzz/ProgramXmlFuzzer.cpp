// Program files and clipboard programs: any bytes through the document reader and the
// program loader, then the loaded program written out again.
#include "FuzzProcessor.h"

#include "processor/DocumentReader.h"
#include "processor/ProcessorTestAccess.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzProcessor();
    const auto document = DocumentReader::parseText (reinterpret_cast<const char*> (data), size, DocumentReader::maxFileBytes);

    if (processor.loadProgramXml (document.get()))
    {
        const auto& storage = ProcessorTestAccess::storage (processor);
        processor.createProgramXml (storage.getCurrentBank(), storage.getCurrentProgram(), false);
    }

    return 0;
}
