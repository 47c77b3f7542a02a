/*
 * Fills one processor with the banks of the recipes, then has it write each bank as a document and
 * turns that document into tables. generateFactoryBanks is the whole path: it reads and builds the
 * banks first, then collects the bank files, then derives the tables from the bytes of those files
 * and not from the processor's state. Within a bank the order matters, because a program is
 * selected before it is edited and its controller map is stored by the switch to another program.
 * A refused value, route or controller throws, so the caller gets a full set of files or none.
 */
#include "bankgen/BankBuilder.h"

#include "bankgen/RecipeBook.h"
#include "processor/DocumentNames.h"
#include "processor/DocumentReader.h"
#include "processor/FactoryBankTables.h"
#include "processor/ProcessorTestAccess.h"
#include "processor/ProgramReader.h"

#include <stdexcept>

namespace
{
    // The message in build spells this number out as 75, so the two change together.
    constexpr int programsPerBank = ZphsynthAAudioProcessor::programsPerBank;

    // The location comes first, so a message reads as FactoryBank1.txt:12: program "Name": and
    // then the reason.
    [[noreturn]] void refuse (const ProgramRecipe& recipe, const std::string& what)
    {
        throw std::runtime_error (recipe.location + ": program \"" + recipe.name + "\": " + what);
    }

    const auto& parameterTableOf (const ZphsynthAAudioProcessor& processor)
    {
        return processor.getParameterModel().parameterTable;
    }

    // Nine decimals keep a near miss visible: floats just below 1 lie about 0.00000006 apart, so
    // two neighbours still print differently.
    std::string describeValue (double value)
    {
        return juce::String (value, 9).toStdString();
    }
}

BankBuilder::BankBuilder()
    : processor (std::make_unique<ZphsynthAAudioProcessor>())
{
}

BankBuilder::~BankBuilder() = default;

// Banks count from 0 in the code and from 1 in file names: bank 0 is FactoryBank1.txt.
juce::String BankBuilder::recipeFileName (int bank)
{
    return "FactoryBank" + juce::String (bank + 1) + ".txt";
}

juce::String BankBuilder::bankFileName (int bank)
{
    return "FactoryBank" + juce::String (bank + 1) + ".bxl";
}

juce::String BankBuilder::tablesFileName (int bank)
{
    return "FactoryBank" + juce::String (bank + 1) + ".tables";
}

std::vector<BankBuilder::GeneratedFile> BankBuilder::generateFactoryBanks (const juce::File& recipeFolder)
{
    // One builder, and so one processor, holds the banks side by side until they are written.
    BankBuilder builder;

    for (int bank = 0; bank < ZphsynthAAudioProcessor::numBanks; ++bank)
    {
        const auto path = recipeFolder.getChildFile (recipeFileName (bank)).getFullPathName();
        builder.build (bank, RecipeBook::readBank (path.toStdString()));
    }

    std::vector<GeneratedFile> files;

    // The documents go in first, so files[bank] is the document of that bank when the loop below
    // looks it up.
    for (int bank = 0; bank < ZphsynthAAudioProcessor::numBanks; ++bank)
        files.push_back ({ bankFileName (bank), builder.bankFile (bank) });

    // The tables are finished before push_back runs, so the reference into files is no longer
    // needed when the vector grows.
    for (int bank = 0; bank < ZphsynthAAudioProcessor::numBanks; ++bank)
        files.push_back ({ tablesFileName (bank), builder.tablesFile (files[(size_t) bank].data) });

    return files;
}

juce::MemoryBlock BankBuilder::tablesFile (const juce::MemoryBlock& bankFileData)
{
    // Read as the processor reads a factory document: any version, the bank reader's rules.
    const auto document = DocumentReader::parseText (static_cast<const char*> (bankFileData.getData()),
                                                     bankFileData.getSize(), DocumentReader::maxFileBytes);
    // A text that does not parse gives a null document, which becomes a null bank here and ends in
    // the same exception below.
    const auto* bank = document != nullptr ? document->getChildByName (DocumentNames::bankBodyTag) : nullptr;
    std::vector<ProgramTables> programs;

    if (bank == nullptr || ! ProgramReader (processor->getParameterModel(), ProgramReader::Tolerance::none).readBank (*bank, programs))
        throw std::runtime_error ("the processor cannot read the bank file it wrote");

    return FactoryBankTables::write (programs);
}

void BankBuilder::build (int bank, const std::vector<ProgramRecipe>& recipes)
{
    // Counted before anything is cleared, so a recipe file of the wrong length leaves the bank as
    // it was.
    if (recipes.size() != (size_t) programsPerBank)
        throw std::runtime_error (recipeFileName (bank).toStdString() + ": a bank has 75 programs, not "
                                  + std::to_string (recipes.size()));

    // Starting from default programs means a recipe needs to name only what differs, and nothing
    // of an earlier build shows through.
    clearBank (bank);

    // Each buildProgram starts by selecting its program, and that switch stores the controller map
    // of the one built before it.
    for (int program = 0; program < programsPerBank; ++program)
        buildProgram (bank, program, recipes[(size_t) program]);

    // An ordinary switch stores the last program's controller map with it; the next
    // bank's load, a bulk load, would drop it.
    processor->setCurrentProgram (bank * programsPerBank);
}

juce::MemoryBlock BankBuilder::bankFile (int bank)
{
    // buildProgram writes values straight into the storage, past the processor's own operations,
    // so the cached XML is made anew before the document is put together from it.
    processor->rebuildAllCachedProgramXml();
    const auto document = processor->createBankXml (bank);

    // The form of a bank file: declaration, CRLF lines, two blanks per level.
    juce::MemoryOutputStream text;
    document->writeTo (text, juce::XmlElement::TextFormat());
    return text.getMemoryBlock();
}

void BankBuilder::clearBank (int bank)
{
    // A bank document without programs makes every program of the bank a default one.
    juce::XmlElement document (DocumentNames::bankDocumentTag);
    // The document carries the processor's own version text, so it is loaded as one of the current
    // version.
    document.setAttribute (DocumentNames::versionAttribute, ProcessorTestAccess::versionText (*processor));
    document.createNewChildElement (DocumentNames::bankBodyTag)->setAttribute (DocumentNames::numProgramsAttribute, programsPerBank);

    if (! processor->loadBankXml (&document, bank, ZphsynthAAudioProcessor::defaultBankName (bank), true, true))
        throw std::runtime_error ("the processor refused an empty bank document");
}

void BankBuilder::buildProgram (int bank, int program, const ProgramRecipe& recipe)
{
    // Programs are numbered through all banks: with 75 to a bank, program 3 of bank 1 is 78.
    const int index = bank * programsPerBank + program;
    // setParameter and assignParameterToController take no program number, so the program has to
    // be the current one before anything is applied to it.
    processor->setCurrentProgram (index);
    processor->changeProgramName (index, juce::String::fromUTF8 (recipe.name.c_str()));

    for (const auto& setting : recipe.settings)
        applySetting (recipe, setting);

    for (const auto& route : recipe.routes)
    {
        // A selector takes its target as a normalised value like other parameters, so the index is
        // converted on the way in and read back as an index for the check.
        processor->setParameter (route.assignmentId, (float) targetIndexToValue (route.targetId));

        if (parameterTableOf (*processor)[(size_t) route.assignmentId]->getTargetIndex() != route.targetId)
            refuse (recipe, "the processor refused the route "
                              + parameterTableOf (*processor)[(size_t) route.assignmentId]->name + " -> "
                              + parameterTableOf (*processor)[(size_t) route.targetId]->name);
    }

    for (const auto& setting : recipe.mapSettings)
        applySetting (recipe, setting);

    for (const auto& controller : recipe.controllers)
    {
        processor->assignParameterToController (controller.controller, controller.parameterId);

        if (processor->getControllerForParameter (bank, program, controller.parameterId) != controller.controller)
            refuse (recipe, "the processor refused controller " + std::to_string (controller.controller) + " for "
                              + parameterTableOf (*processor)[(size_t) controller.parameterId]->name);
    }

    // This has to come before the recipe's doubles are stored below: after that the stored values
    // would match the recipe whatever the processor had done.
    checkProgram (bank, program, recipe);

    // The processor takes values as floats; the document keeps the recipe's own value,
    // the double that float was made from.
    auto& stored = ProcessorTestAccess::storage (*processor).get (bank, program);

    // A recipe's 0.1 is about 0.10000000149 once it has been a float; storing the double keeps the
    // 0.1. Route selectors are not touched and keep what setParameter gave them.
    for (const auto* settings : { &recipe.settings, &recipe.mapSettings })
        for (const auto& setting : *settings)
            stored.programValues[(size_t) setting.parameterId] = setting.value;
}

void BankBuilder::applySetting (const ProgramRecipe& recipe, const RecipeSetting& setting)
{
    const auto& parameter = *parameterTableOf (*processor)[(size_t) setting.parameterId];
    processor->setParameter (setting.parameterId, (float) setting.value);

    // Both sides are compared as floats, since the double 0.1 never equals the float made from it.
    // There is no tolerance: a value the processor clamps or rounds to another float is refused.
    if ((float) parameter.getValue() != (float) setting.value)
        refuse (recipe, "the processor refused " + parameter.name + " = " + describeValue (setting.value)
                          + " and holds " + describeValue (parameter.getValue()));
}

void BankBuilder::checkProgram (int bank, int program, const ProgramRecipe& recipe)
{
    // A later value or route may undo an earlier one (an unassigned route resets what
    // targeted its maps): everything the recipe gives must still stand at the end.
    const auto& stored = ProcessorTestAccess::storage (*processor).get (bank, program);

    for (const auto* settings : { &recipe.settings, &recipe.mapSettings })
    {
        for (const auto& setting : *settings)
        {
            const auto& parameter = *parameterTableOf (*processor)[(size_t) setting.parameterId];

            // The live parameter and the program's stored copy are held apart, so both must still
            // agree with the recipe.
            if ((float) parameter.getValue() != (float) setting.value
                || (float) stored.programValues[(size_t) setting.parameterId] != (float) setting.value)
                refuse (recipe, parameter.name + " did not keep its value " + describeValue (setting.value));
        }
    }

    for (const auto& route : recipe.routes)
        if (parameterTableOf (*processor)[(size_t) route.assignmentId]->getTargetIndex() != route.targetId)
            refuse (recipe, "the route of " + parameterTableOf (*processor)[(size_t) route.assignmentId]->name
                              + " did not keep its target");

    // The loop above looks only at the recipe's own routes; the count also catches a drawer entry
    // that is missing or left over.
    if (stored.drawerIds.size() != recipe.routes.size())
        refuse (recipe, "the drawer holds " + std::to_string (stored.drawerIds.size()) + " routes, not "
                          + std::to_string (recipe.routes.size()));
}
