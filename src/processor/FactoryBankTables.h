#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class ProgramReader;
struct ProgramTables;

/** The programs of a factory bank in the form the processor loads them at construction:
    the tables the bank reader gives for the bank's document, written as plain binary
    numbers, so that a construction neither parses megabytes of XML nor makes the
    million allocations that takes. quorvane-bankgen writes them beside the documents,
    and a test checks that they load exactly what reading the documents gives.

    Little-endian throughout: a mark, the program count, then for each program its name
    (byte count and UTF-8 bytes), its 781 values, and its controller pairs, drawer
    entries, mutes and modulator orders, each list preceded by its length. */
namespace FactoryBankTables
{
    /** The tables of a bank's programs, as bank reading left them. */
    juce::MemoryBlock write (const std::vector<ProgramTables>& programs);

    /** Reads tables that write made; false when the data is cut short, carries anything
        after its last program or holds an entry the program reader would refuse. */
    bool read (const void* data, size_t size, const ProgramReader& reader, std::vector<ProgramTables>& programs);
}
