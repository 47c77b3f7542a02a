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

    /** The bank's programs as reading its bank file gives them (FactoryBankTables). */
    juce::MemoryBlock tablesFile (const juce::MemoryBlock& bankFileData);

    /** The names of the recipe file, of the document and of the tables of factory bank 0..2. */
    static juce::String recipeFileName (int bank);
    static juce::String bankFileName (int bank);
    static juce::String tablesFileName (int bank);

    /** A file of the resources folder and what it must hold. */
    struct GeneratedFile
    {
        juce::String name;
        juce::MemoryBlock data;
    };

    /** The three factory documents from the recipes in the folder, then their tables. */
    static std::vector<GeneratedFile> generateFactoryBanks (const juce::File& recipeFolder);

private:
    void clearBank (int bank);
    void buildProgram (int bank, int program, const ProgramRecipe& recipe);
    void applySetting (const ProgramRecipe& recipe, const RecipeSetting& setting);
    void checkProgram (int bank, int program, const ProgramRecipe& recipe);

    std::unique_ptr<ZphsynthAAudioProcessor> processor;
};
