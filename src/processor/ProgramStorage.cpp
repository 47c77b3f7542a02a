/*
 * Sets up the stored programs, tests them against their revert baseline and keeps their cached
 * documents. The constructor gives each program and its baseline the same values and names, so a
 * new program shows no difference. After edits made through get and setName, differsFromRevert
 * reports what has moved, and setBankRevertBaseline turns the present state into the new baseline.
 * Cached copies are matched to their program by documentRevision, and cacheMutex covers the cache
 * slots alone.
 */
#include "processor/ProgramStorage.h"

#include "params/ParameterModel.h"
#include "processor/ProgramDocument.h"

#include <algorithm>

// Row order counts here: swapping two drawer rows is a difference although the same routes remain.
bool StoredProgram::drawerDiffersFromRevert() const
{
    return drawerIds != revertDrawerIds || drawerValues != revertDrawerValues;
}

// Order is ignored, unlike in the drawer: (5, 1), (9, 2) against (9, 2), (5, 1) is no difference.
bool StoredProgram::mutesDifferFromRevert() const
{
    if (modderMutes.size() != revertModderMutes.size())
        return true;

    for (const auto& mute : modderMutes)
        if (std::find (revertModderMutes.begin(), revertModderMutes.end(), mute) == revertModderMutes.end())
            return true;

    return false;
}

bool StoredProgram::ordersDifferFromRevert() const
{
    return modderOrders != revertModderOrders;
}

//==============================================================================
ProgramStorage::ProgramStorage (const ParameterModel& model)
{
    for (int bank = 0; bank < numBanks; ++bank)
    {
        bankNames.add (defaultBankName (bank));

        for (int program = 0; program < programsPerBank; ++program)
        {
            const auto name = defaultProgramName (program);
            // Appending in loop order puts each name at the index of its program, which getName
            // and setName rely on.
            programNames[(size_t) bank].add (name);
            revertNames[(size_t) bank].add (name);

            auto& stored = get (bank, program);

            for (int id = 0; id < numParameters; ++id)
                stored.programValues[(size_t) id] = model.parameterTable[(size_t) id]->defaultValue;

            stored.revertValues = stored.programValues;
        }
    }
}

bool ProgramStorage::isProgram (int bank, int program) noexcept
{
    return isBank (bank) && program >= 0 && program < programsPerBank;
}

bool ProgramStorage::isBank (int bank) noexcept
{
    return bank >= 0 && bank < numBanks;
}

juce::String ProgramStorage::defaultBankName (int bank)
{
    return "Default Bank " + juce::String (bank + 1);
}

juce::String ProgramStorage::defaultProgramName (int program)
{
    return "init" + juce::String (program + 1);
}

//==============================================================================
void ProgramStorage::setBankRevertBaseline (int bank)
{
    // documentRevision stays as it is: takeProgramSnapshot copies no revert data, so a cached
    // document remains current.
    for (int program = 0; program < programsPerBank; ++program)
    {
        auto& stored = get (bank, program);
        stored.differsBits.reset();
        stored.programDiffers = false;
        setRevertName (bank, program, getName (bank, program));
        stored.revertValues = stored.programValues;
        stored.revertDrawerIds = stored.drawerIds;
        stored.revertDrawerValues = stored.drawerValues;
        stored.revertModderMutes = stored.modderMutes;
        stored.revertModderOrders = stored.modderOrders;
    }
}

StoredProgram::DiffersBits ProgramStorage::differsFromRevert (int bank, int program) const
{
    const auto& stored = get (bank, program);
    StoredProgram::DiffersBits bits;

    // Values are compared exactly, without a tolerance, and bits 0 to 780 are the parameter ids
    // themselves.
    for (int id = 0; id < numParameters; ++id)
        bits[(size_t) id] = stored.programValues[(size_t) id] != stored.revertValues[(size_t) id];

    bits[drawerDiffersBit] = stored.drawerDiffersFromRevert();
    bits[nameDiffersBit] = getName (bank, program) != getRevertName (bank, program);
    bits[mutesDifferBit] = stored.mutesDifferFromRevert();
    bits[ordersDifferBit] = stored.ordersDifferFromRevert();
    return bits;
}

//==============================================================================
std::shared_ptr<const ProgramSnapshot> ProgramStorage::findCachedDocument (int bank, int program) const
{
    const std::lock_guard<std::mutex> scope (cacheMutex);
    const auto& cached = cachedProgramXml[(size_t) bank][(size_t) program];

    // The revision is read from the program, which cacheMutex does not guard, so the caller needs
    // the processor's locks as well.
    if (cached == nullptr || cached->revision != get (bank, program).documentRevision)
        return {};

    return cached;
}

void ProgramStorage::storeCachedDocument (int bank, int program, std::shared_ptr<const ProgramSnapshot> snapshot)
{
    const std::lock_guard<std::mutex> scope (cacheMutex);
    auto& cached = cachedProgramXml[(size_t) bank][(size_t) program];

    // With revision 7 kept, an incoming 6 is dropped while 7 or 8 replaces it, so a slow reader
    // cannot put back an older document.
    if (cached == nullptr || snapshot->revision >= cached->revision)
        cached = std::move (snapshot);
}

bool ProgramStorage::cachedXmlDirty (int bank, int program) const
{
    return findCachedDocument (bank, program) == nullptr;
}
