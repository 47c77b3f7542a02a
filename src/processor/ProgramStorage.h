#pragma once

#include "params/ParameterCatalogue.h"
#include "processor/ProcessorLimits.h"
#include "processor/RouteRecords.h"
#include "processor/SourceOrders.h"

#include <juce_core/juce_core.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ParameterModel;
struct ProgramSnapshot;

/** Bits of a program's modified set above the parameter ids. */
enum ProgramDiffersBit
{
    drawerDiffersBit = 781,
    nameDiffersBit = 782,
    mutesDifferBit = 783,
    ordersDifferBit = 784
};

/** One stored program with its revert baseline and what belongs to it alone. */
struct StoredProgram
{
    using DiffersBits = std::bitset<ProcessorLimits::parameterBitCount>;

    std::array<double, numParameters> programValues {};
    std::array<double, numParameters> revertValues {};

    std::vector<int> programControllerNumbers, programControllerParams;

    std::vector<int> drawerIds, revertDrawerIds;
    std::vector<float> drawerValues, revertDrawerValues;

    std::vector<ModderMute> modderMutes, revertModderMutes;
    SourceOrders modderOrders, revertModderOrders;

    int drawerScroll = 0;

    DiffersBits differsBits;
    bool programDiffers = false;

    std::vector<SelectedRing> selectedRingLists;

    /** Counts the changes that make the cached document stale; a document built from
        the program as it stood at one count is current until the count moves on. */
    std::uint64_t documentRevision = 0;

    void markCachedXmlDirty() noexcept     { ++documentRevision; }

    bool drawerDiffersFromRevert() const;
    bool mutesDifferFromRevert() const;
    bool ordersDifferFromRevert() const;
};

/** The processor's three banks of 75 stored programs: their values, names, routing lists
    and revert baselines, the bank names, which program is current, and the cached
    document of every program.

    A cached document is kept in the compact form it is made from, a ProgramSnapshot,
    and made into an XML element only when a reader asks for it: 225 element trees of
    781 settings each would hold far more memory than the programs themselves.

    The processor's locks guard everything but the cached documents, which have a guard of
    their own: a document is built from a copy of its program, without the locks, and
    several readers may store one at once. Stored copies are never changed, only
    replaced, so a reader can keep using one it took.
*/
class ProgramStorage
{
public:
    static constexpr int numBanks = ProcessorLimits::numBanks;
    static constexpr int programsPerBank = ProcessorLimits::programsPerBank;

    /** Every program at the parameters' defaults, named "init1" to "init75", in banks
        named "Default Bank 1" to "Default Bank 3"; none current. */
    explicit ProgramStorage (const ParameterModel& model);

    static bool isProgram (int bank, int program) noexcept;
    static bool isBank (int bank) noexcept;

    StoredProgram& get (int bank, int program)                     { return banks[(size_t) bank][(size_t) program]; }
    const StoredProgram& get (int bank, int program) const         { return banks[(size_t) bank][(size_t) program]; }

    //==============================================================================
    /** The current program; -1 for both until the first selection. */
    int getCurrentBank() const noexcept                             { return currentBank; }
    int getCurrentProgram() const noexcept                          { return currentProgram; }
    bool hasCurrent() const noexcept                                { return currentProgram != -1; }
    void setCurrent (int bank, int program) noexcept                { currentBank = bank; currentProgram = program; }
    StoredProgram& current()                                        { return get (currentBank, currentProgram); }

    //==============================================================================
    juce::String getName (int bank, int program) const              { return programNames[(size_t) bank][program]; }
    juce::String getRevertName (int bank, int program) const        { return revertNames[(size_t) bank][program]; }
    void setName (int bank, int program, const juce::String& name)  { programNames[(size_t) bank].set (program, name); }
    void setRevertName (int bank, int program, const juce::String& name) { revertNames[(size_t) bank].set (program, name); }

    juce::String getBankName (int bank) const                       { return bankNames[bank]; }
    void setBankName (int bank, const juce::String& name)           { bankNames.set (bank, name); }

    static juce::String defaultBankName (int bank);
    static juce::String defaultProgramName (int program);

    //==============================================================================
    /** Makes every program of the bank its own revert baseline and clears its
        modified flags. */
    void setBankRevertBaseline (int bank);

    /** The modified flags of a program compared with its revert baseline. */
    StoredProgram::DiffersBits differsFromRevert (int bank, int program) const;

    //==============================================================================
    /** The program's cached document, in its compact form, if it is current, else null. */
    std::shared_ptr<const ProgramSnapshot> findCachedDocument (int bank, int program) const;

    /** Keeps a program's copy as its cached document, unless one of a later revision of
        the program is kept already. */
    void storeCachedDocument (int bank, int program, std::shared_ptr<const ProgramSnapshot> snapshot);

    /** Whether the program's document must be built again before it is read. */
    bool cachedXmlDirty (int bank, int program) const;

private:
    std::vector<std::array<StoredProgram, programsPerBank>> banks { (size_t) numBanks };
    std::array<juce::StringArray, numBanks> programNames, revertNames;
    juce::StringArray bankNames;
    int currentBank = -1;
    int currentProgram = -1;

    mutable std::mutex cacheMutex;
    std::array<std::array<std::shared_ptr<const ProgramSnapshot>, programsPerBank>, numBanks> cachedProgramXml;
};
