#pragma once

#include "params/ParameterCatalogue.h"
#include "processor/ProgramStorage.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** What the document of one stored program is made of, copied from the program under
    the processor's locks so that the document can be built after they are released. */
struct ProgramSnapshot
{
    int program = -1;
    std::uint64_t revision = 0;             // the program's documentRevision when copied

    juce::String name;
    std::array<double, numParameters> values {};
    std::array<int, numParameters> controllers {};     // -1: none
    std::vector<int> drawerIds;
    std::vector<float> drawerValues;
    std::vector<ModderMute> mutes;
    std::array<std::vector<int>, numParameters> orders;
};

/** The program document ("QuorvaneProgram", or with forClipboard
    "ClipboardQuorvaneProgram") of a snapshot. */
std::unique_ptr<juce::XmlElement> buildProgramDocument (const ProgramSnapshot& snapshot, const juce::String& versionText,
                                                        bool forClipboard);

/** What a bank document is made of: the current cached document of each program, and
    snapshots of the programs whose documents must be built first. */
struct BankSnapshot
{
    int bank = -1;
    std::array<std::shared_ptr<const juce::XmlElement>, ProcessorLimits::programsPerBank> documents;
    std::vector<ProgramSnapshot> stale;

    /** Room for every program's snapshot, so that taking them allocates no list. */
    BankSnapshot()      { stale.reserve ((size_t) ProcessorLimits::programsPerBank); }
};

/** Builds the documents the snapshot lacks, keeps them in the storage's cache and
    returns the bank document ("QuorvaneBank" with its 75 programs). */
std::unique_ptr<juce::XmlElement> buildBankDocument (BankSnapshot& snapshot, ProgramStorage& storage,
                                                     const juce::String& versionText);
