// quorvane-bankgen: builds the three factory bank documents from their recipes.
//
//   quorvane-bankgen <recipe folder> <bank folder>           writes FactoryBank1.bxl .. FactoryBank3.bxl
//                                                            and FactoryBank1.tables .. FactoryBank3.tables
//   quorvane-bankgen --check <recipe folder> <bank folder>   exit status 1 when a file there differs
#include "bankgen/BankBuilder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <stdexcept>

namespace
{
    // Differs from the 1 of a failed or differing run, so a script can tell a wrong call from a
    // wrong file.
    constexpr int usageError = 2;

    // All files are generated in memory first, so a faulty recipe throws before any file in the
    // bank folder is touched.
    int generate (const juce::File& recipeFolder, const juce::File& bankFolder, bool checkOnly)
    {
        int differing = 0;

        for (const auto& [name, document] : BankBuilder::generateFactoryBanks (recipeFolder))
        {
            const auto file = bankFolder.getChildFile (name);

            if (checkOnly)
            {
                juce::MemoryBlock existing;

                // A file that is missing or cannot be read counts as differing, and the loop goes
                // on so that one run names them all.
                if (! file.loadFileAsData (existing) || existing != document)
                {
                    std::cerr << file.getFullPathName() << " differs from its recipes\n";
                    ++differing;
                }
            }
            else if (! file.replaceWithData (document.getData(), document.getSize()))
            {
                // Writing stops at the first failure; files replaced before it keep their new
                // content.
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
        }

        return differing == 0 ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    // Declared first so that JUCE stays initialised until the processor inside generate is gone.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const bool checkOnly = argc == 4 && juce::String (argv[1]) == "--check";

    if (argc != 3 && ! checkOnly)
    {
        std::cerr << "usage: quorvane-bankgen [--check] <recipe folder> <bank folder>\n";
        return usageError;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Counting from the end finds the folders with or without the option in front: argv[1] and
    // argv[2], or argv[2] and argv[3]. An absolute path is taken as it is, a relative one from the
    // working directory.
    const auto recipeFolder = cwd.getChildFile (argv[argc - 2]);
    const auto bankFolder = cwd.getChildFile (argv[argc - 1]);

    try
    {
        return generate (recipeFolder, bankFolder, checkOnly);
    }
    catch (const std::exception& error)
    {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
