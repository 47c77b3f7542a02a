#pragma once

#include "bankgen/ProgramRecipe.h"
#include "processor/ZphsynthAAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

/** Builds the factory banks from their recipes inside a processor, through the
    processor's own operations, so that its rules refuse whatever a program may not
    hold, and writes each bank as a bank file.

    A program is made as a user would make it: selected, renamed, its values set and its
    routes assigned with setParameter (an assignment wires the route, inserts its drawer
    entry and modulator order, and resets its maps, which are set after it), its
    controller map given with assignParameterToController. Each value is checked after
    it is applied; anything refused or undone throws std::runtime_error naming the
    program. */
class BankBuilder
{
public:
    BankBuilder();
    ~BankBuilder();

    /** Replaces bank 0..2 with the 75 programs of the recipes. */
    void build (int bank, const std::vector<ProgramRecipe>& recipes);

    /** The bank's document as a bank file holds it. */
    juce::MemoryBlock bankFile (int bank);

    /** The names of the recipe file and of the document of factory bank 0..2. */
    static juce::String recipeFileName (int bank);
    static juce::String bankFileName (int bank);

    /** The three factory documents from the recipes in the folder. */
    static std::array<juce::MemoryBlock, ZphsynthAAudioProcessor::numBanks> generateFactoryBanks (const juce::File& recipeFolder);

private:
    void clearBank (int bank);
    void buildProgram (int bank, int program, const ProgramRecipe& recipe);
    void applySetting (const ProgramRecipe& recipe, const RecipeSetting& setting);
    void checkProgram (int bank, int program, const ProgramRecipe& recipe);

    std::unique_ptr<ZphsynthAAudioProcessor> processor;
};
