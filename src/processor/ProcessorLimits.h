#pragma once

/** The fixed sizes of the processor's storage. */
namespace ProcessorLimits
{
    constexpr int numBanks = 3;
    constexpr int programsPerBank = 75;
    constexpr int numPrograms = numBanks * programsPerBank;
    constexpr int numControllers = 128;

    /** Size of the processor's parameter sets: a bit per parameter id, with room above
        for the program-level flags of the modified set. */
    constexpr int parameterBitCount = 850;
}
