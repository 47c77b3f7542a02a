#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class ProgramReader;
struct ProgramTables;

/** The three factory bank documents compiled into the plug-in, and the tables of their
    programs (FactoryBankTables) that the processor loads. */
namespace FactoryBanks
{
    constexpr int numFactoryBanks = 3;

    /** The parsed document of factory bank 0..2, or null when the plug-in was built
        without it or it does not parse. */
    std::unique_ptr<juce::XmlElement> parse (int index);

    /** The programs of factory bank 0..2 as reading its document gives them; false when
        the plug-in was built without its tables or they cannot be read. */
    bool readTables (int index, const ProgramReader& reader, std::vector<ProgramTables>& programs);
}
