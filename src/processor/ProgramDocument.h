#pragma once

#include "params/ParameterCatalogue.h"
#include "processor/ProgramStorage.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** What the document of one stored program is made of, copied from the program under
    the processor's locks so that the document can be built after they are released.
    It is the compact form in which the storage keeps every program's cached document:
    the values, and only the entries of the sparse tables. */
struct ProgramSnapshot
{
    int program = -1;
    std::uint64_t revision = 0;             // the program's documentRevision when copied

    juce::String name;
    std::array<double, numParameters> values {};
    std::vector<std::pair<int, int>> controllers;               // (parameter id, controller), ascending ids
    std::vector<int> drawerIds;
    std::vector<float> drawerValues;
    std::vector<ModderMute> mutes;
    std::vector<std::pair<int, std::vector<int>>> orders;       // (parameter id, order), ascending ids, none empty
};

/** The program document ("QuorvaneProgram", or with forClipboard
    "ClipboardQuorvaneProgram") of a snapshot. */
std::unique_ptr<juce::XmlElement> buildProgramDocument (const ProgramSnapshot& snapshot, const juce::String& versionText,
                                                        bool forClipboard);

/** What a bank document is made of: the cached snapshot of each program. */
struct BankSnapshot
{
    int bank = -1;
    std::array<std::shared_ptr<const ProgramSnapshot>, ProcessorLimits::programsPerBank> programs;
};

/** The bank document ("QuorvaneBank" with its 75 programs) of a snapshot. */
std::unique_ptr<juce::XmlElement> buildBankDocument (const BankSnapshot& snapshot, const juce::String& versionText);
