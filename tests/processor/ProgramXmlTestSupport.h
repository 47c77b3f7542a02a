/*
 * Gives the document tests a processor with a known set of edits, plain copies of its stored state
 * and helpers for taking XML documents apart. A test typically calls tables(), lets the processor
 * load a document made with changed(), and passes both copies to firstDifference, which names the
 * first field that moved. The copies hold values and text, not references, so they stay as they
 * were while the processor goes on. Further helpers turn host state chunks into documents and
 * back.
 */
#pragma once

#include "ProcessorFixture.h"

#include "processor/DocumentReader.h"
#include "processor/XmlChunk.h"
#include "support/UniqueTemporaryFolder.h"

#include <functional>
#include <sstream>
#include <string>

/** A folder of its own for a test, deleted with everything in it afterwards. */
struct TemporaryFolder
{
    // A juce::File is just a path, so the folder has to be created on disk. The member below is
    // initialised before this body runs.
    TemporaryFolder()   { folder.createDirectory(); }
    ~TemporaryFolder()  { folder.deleteRecursively(); }

    // Being const, the path cannot change between creation and the recursive deletion in the
    // destructor.
    const juce::File folder { uniqueTemporaryFolder ("quorvane-documents") };
};

/** A processor with helpers for the document tests: every bank holding default programs
    (whatever the factory banks hold), program edits that touch every kind of stored list,
    and a copy of everything a document can change, compared field by field so that a
    refused document can be shown to have changed nothing. */
class DocumentFixture : public ProcessorFixture
{
public:
    // googletest calls the most derived SetUp, so the base version has to be called here, and
    // before anything that uses the processor.
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        forgetNoticesAndReports();
    }


    // Parameters are looked up by name, so the tests do not depend on their numbers.
    int lpfCutoff() const   { return idOf ("LPF Fc"); }
    int hpfCutoff() const   { return idOf ("HPF Fc"); }
    int masterGain() const  { return idOf ("Master Gain"); }

    /** Values, routes onto values and onto a route map, a mute, a reordering, two
        controllers and a selected ring, all in the current program. */
    void editCurrentProgram (float level = 0.3f)
    {
        const int vel = selectorOf (ModSource::vel), key = selectorOf (ModSource::key);

        processor->setParameter (lpfCutoff(), level);
        processor->setParameter (masterGain(), 0.8f);
        // vel and key both lead onto the cutoff because the mute and the reordering below need a
        // parameter with more than one slot in use.
        assign (vel, lpfCutoff());
        assign (key, lpfCutoff());
        // This route leads onto the amount of the vel route instead of a value, which is the kind
        // that the drawer order keeps behind the others.
        assign (selectorOf (ModSource::rand), mapOf (vel, RoutePart::amount));
        assign (selectorOf (ModSource::env1), hpfCutoff());
        processor->setParameter (mapOf (vel, RoutePart::amount), 0.7f);
        processor->setModderMute (lpfCutoff(), ModSource::key, true);
        processor->setModderOrder (lpfCutoff(), { ModSource::key, ModSource::vel, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, 1, 0);
        processor->assignParameterToController (7, lpfCutoff());
        processor->assignParameterToController (9, masterGain());
        // Added straight to the stored record. Program documents do not carry it, so a loaded
        // program must come back without it.
        currentStored().selectedRingLists.push_back ({ lpfCutoff(), ModSource::vel });
    }

    //==============================================================================
    /** Everything of one stored program that documents carry or the restore sets. */
    struct ProgramCopy
    {
        // Each revert member copies the baseline beside the current state, so a refused load that
        // disturbed only the baseline is found too.
        std::vector<double> values, revertValues;
        std::vector<int> controllerNumbers, controllerParams;
        std::vector<int> drawerIds, revertDrawerIds;
        std::vector<float> drawerValues, revertDrawerValues;
        std::vector<ModderMute> mutes, revertMutes;
        std::vector<std::vector<int>> orders, revertOrders;
        std::vector<std::pair<int, int>> rings;
        int drawerScroll = 0;
        // The bits as text, which compares simply and does not tie this type to the size of the
        // bitset.
        std::string differsBits;
        bool programDiffers = false;
        juce::String name, revertName;
    };

    /** The processor's stored tables and the state the host chunk carries. */
    struct Tables
    {
        // Stored bank after bank, so a program's position gives its bank and number;
        // firstDifference relies on this order.
        std::vector<ProgramCopy> programs;
        juce::StringArray bankNames;
        int currentBank = -1, currentProgram = -1;
        // One text of bits for each controller, with one bit for each parameter.
        std::vector<std::string> controllerRows;
        juce::String clipboard, browseFolder;
        bool drawerOpen = false;
        std::vector<std::pair<int, int>> copiedPairs;
    };

    // Fills in what the stored record itself holds. The two names stay empty here, because they
    // are kept by the storage; programCopyOf adds them.
    static ProgramCopy copyOf (const StoredProgram& stored)
    {
        ProgramCopy copy;
        copy.values.assign (stored.programValues.begin(), stored.programValues.end());
        copy.revertValues.assign (stored.revertValues.begin(), stored.revertValues.end());
        copy.controllerNumbers = stored.programControllerNumbers;
        copy.controllerParams = stored.programControllerParams;
        copy.drawerIds = stored.drawerIds;
        copy.revertDrawerIds = stored.revertDrawerIds;
        copy.drawerValues = stored.drawerValues;
        copy.revertDrawerValues = stored.revertDrawerValues;
        copy.mutes = stored.modderMutes;
        copy.revertMutes = stored.revertModderMutes;
        // Keeps one list for each parameter, including empty ones, so that the position in the
        // outer vector is the parameter's ID.
        for (int id = 0; id < numParameters; ++id)
        {
            copy.orders.push_back (stored.modderOrders.of (id));
            copy.revertOrders.push_back (stored.revertModderOrders.of (id));
        }

        // Turned into pairs, which can be compared with == as part of a vector.
        for (const auto& ring : stored.selectedRingLists)
            copy.rings.emplace_back (ring.parameterId, ring.slot);

        copy.drawerScroll = stored.drawerScroll;
        copy.differsBits = stored.differsBits.to_string();
        copy.programDiffers = stored.programDiffers;
        return copy;
    }

    // Static and given its source, so a test can also copy from a processor other than the
    // fixture's own.
    static ProgramCopy programCopyOf (const ZphsynthAAudioProcessor& source, int bank, int program)
    {
        const auto& storage = ProcessorTestAccess::storage (source);
        auto copy = copyOf (storage.get (bank, program));
        copy.name = storage.getName (bank, program);
        copy.revertName = storage.getRevertName (bank, program);
        return copy;
    }

    ProgramCopy programCopy (int bank, int program) const   { return programCopyOf (*processor, bank, program); }

    static Tables tablesOf (const ZphsynthAAudioProcessor& source)
    {
        Tables copy;

        // The bank is the outer loop, which gives program p of bank b the index b *
        // programsPerBank + p.
        for (int bank = 0; bank < ZphsynthAAudioProcessor::numBanks; ++bank)
            for (int program = 0; program < ZphsynthAAudioProcessor::programsPerBank; ++program)
                copy.programs.push_back (programCopyOf (source, bank, program));

        const auto& storage = ProcessorTestAccess::storage (source);
        const auto& controllers = ProcessorTestAccess::controllers (source);

        for (int bank = 0; bank < ZphsynthAAudioProcessor::numBanks; ++bank)
            copy.bankNames.add (storage.getBankName (bank));

        copy.currentBank = storage.getCurrentBank();
        copy.currentProgram = storage.getCurrentProgram();

        for (int controller = 0; controller < ZphsynthAAudioProcessor::numControllers; ++controller)
            copy.controllerRows.push_back (controllers.row (controller).to_string());

        // Kept as text so that the comparison goes by content and not by address. With no
        // clipboard program it stays empty.
        if (const auto& clipboard = ProcessorTestAccess::clipboardProgram (source))
            copy.clipboard = clipboard->toString();

        copy.browseFolder = ProcessorTestAccess::browseFolder (source);
        copy.drawerOpen = ProcessorTestAccess::drawerOpen (source);
        copy.copiedPairs = controllers.getCopiedPairs();
        return copy;
    }

    Tables tables() const   { return tablesOf (*processor); }

    /** The first field in which two programs differ, or empty. */
    static std::string firstDifference (const ProgramCopy& a, const ProgramCopy& b)
    {
        // All comparisons are made up front and the first false one in table order is named: if
        // mutes and name both differ, the answer is "mutes".
        const std::pair<bool, const char*> fields[] =
        {
            { a.values == b.values, "values" },                 { a.revertValues == b.revertValues, "revert values" },
            { a.controllerNumbers == b.controllerNumbers, "controller numbers" },
            { a.controllerParams == b.controllerParams, "controller parameters" },
            { a.drawerIds == b.drawerIds, "drawer ids" },       { a.drawerValues == b.drawerValues, "drawer values" },
            { a.revertDrawerIds == b.revertDrawerIds, "revert drawer ids" },
            { a.revertDrawerValues == b.revertDrawerValues, "revert drawer values" },
            { a.mutes == b.mutes, "mutes" },                    { a.revertMutes == b.revertMutes, "revert mutes" },
            { a.orders == b.orders, "orders" },                 { a.revertOrders == b.revertOrders, "revert orders" },
            { a.rings == b.rings, "selected rings" },           { a.drawerScroll == b.drawerScroll, "drawer scroll" },
            { a.differsBits == b.differsBits, "modified bits" }, { a.programDiffers == b.programDiffers, "differs flag" },
            { a.name == b.name, "name" },                       { a.revertName == b.revertName, "revert name" }
        };

        for (const auto& [same, field] : fields)
            if (! same)
                return field;

        return {};
    }

    static std::string firstDifference (const Tables& a, const Tables& b)
    {
        // Takes its bound from the first table and indexes both, so the two must hold equally many
        // programs, as any two results of tablesOf do.
        for (size_t i = 0; i < a.programs.size(); ++i)
        {
            const auto difference = firstDifference (a.programs[i], b.programs[i]);

            if (! difference.empty())
            {
                std::ostringstream text;
                // Undoes the index from tablesOf with 75 programs to a bank: 80 / 75 = 1 and 80 %
                // 75 = 5, so index 80 is bank 1 program 5, both counted from 0.
                text << "bank " << i / 75 << " program " << i % 75 << ": " << difference;
                return text.str();
            }
        }

        // Reached when all programs agree; these are the fields that belong to the processor as a
        // whole.
        const std::pair<bool, const char*> fields[] =
        {
            { a.bankNames == b.bankNames, "bank names" },
            { a.currentBank == b.currentBank && a.currentProgram == b.currentProgram, "current program" },
            { a.controllerRows == b.controllerRows, "controller map" },
            { a.clipboard == b.clipboard, "clipboard" },        { a.browseFolder == b.browseFolder, "browse folder" },
            { a.drawerOpen == b.drawerOpen, "drawer open" },    { a.copiedPairs == b.copiedPairs, "copied pairs" }
        };

        for (const auto& [same, field] : fields)
            if (! same)
                return field;

        return {};
    }

    //==============================================================================
    /** A document from its text, parsed as the processor parses files. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        // The byte count leaves out the terminating zero. If it were included, the reader would
        // see a zero byte and refuse the text.
        return DocumentReader::parseText (text.toRawUTF8(), text.getNumBytesAsUTF8(), DocumentReader::maxFileBytes);
    }

    /** A copy of a document with one change made to it. */
    static std::unique_ptr<juce::XmlElement> changed (const juce::XmlElement& document,
                                                      const std::function<void (juce::XmlElement&)>& change)
    {
        // The copy includes all children, so the original can serve as the starting point for the
        // next change.
        auto copy = std::make_unique<juce::XmlElement> (document);
        change (*copy);
        return copy;
    }

    /** The first element of that name at any depth below the root, or the root itself. */
    static juce::XmlElement* find (juce::XmlElement& root, const juce::String& name)
    {
        // Searches depth first in document order and wants the full name in the same case, so
        // "Program" does not match the root "QuorvaneProgram".
        if (root.getTagName() == name)
            return &root;

        for (auto* child : root.getChildIterator())
            if (auto* found = find (*child, name))
                return found;

        return nullptr;
    }

    // A missing element is reported as a failure, but the root is returned so that the test can go
    // on without a null reference. Later failures in the same test may just follow from this one.
    static juce::XmlElement& child (juce::XmlElement& root, const juce::String& name)
    {
        auto* found = find (root, name);
        EXPECT_NE (found, nullptr) << name;
        return found != nullptr ? *found : root;
    }

    /** The "Setting" element of one parameter in a program document. */
    static juce::XmlElement& setting (juce::XmlElement& program, int id)
    {
        // Returns the first match, so where an ID occurs twice the earlier element is the one
        // changed or checked.
        for (auto* element : child (program, "Parameters").getChildIterator())
            if (element->getIntAttribute ("ID") == id)
                return *element;

        ADD_FAILURE() << "no setting " << id;
        return program;
    }

    /** The host state chunk of a processor. */
    static juce::MemoryBlock stateOf (ZphsynthAAudioProcessor& source)
    {
        // getStateInformation is not const in juce::AudioProcessor, which is why the source is
        // taken by plain reference.
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    }

    // The counterpart of chunkOf: a test can read a chunk into a document, alter it with changed()
    // and pack it again for restore().
    static std::unique_ptr<juce::XmlElement> stateDocument (const juce::MemoryBlock& chunk)
    {
        return XmlChunk::read (chunk.getData(), (int) chunk.getSize());
    }

    static juce::MemoryBlock chunkOf (const juce::XmlElement& state)
    {
        juce::MemoryBlock chunk;
        XmlChunk::write (state, chunk);
        return chunk;
    }

    // Goes through the same call that a host uses, which takes the size as an int.
    static void restore (ZphsynthAAudioProcessor& target, const juce::MemoryBlock& chunk)
    {
        target.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
};
