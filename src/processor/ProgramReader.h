#pragma once

#include "processor/SourceOrders.h"
#include "processor/ZphsynthAAudioProcessor.h"

#include <array>
#include <utility>
#include <vector>

/** One program as a document gives it, read into tables of its own before anything of
    the processor changes. */
struct ProgramTables
{
    juce::String name;
    std::array<double, numParameters> values {};

    /** (controller, parameter id), in document order; at most one pair per parameter. */
    std::vector<std::pair<int, int>> controllerPairs;

    /** The drawer: routes onto values first, then routes onto other routes' maps. */
    std::vector<int> drawerIds;
    std::vector<float> drawerValues;

    std::vector<ModderMute> mutes;
    SourceOrders orders;
};

/** Reads the sections of a program element ("Parameters", "DrawerOrder", "ModderMutes",
    "ModderOrders") into ProgramTables. It reads nothing of the processor but the
    parameters' defaults and kinds, which never change, so it needs no lock.

    Besides the checks every reader of these documents has made, it refuses whatever
    the processor would later use as an index outside its tables, so a program that
    passes can be stored as it is: controllers outside 0..127, parameter ids outside
    0..780, slots outside 0..12, order lists longer than 13 slots or with a slot twice,
    drawer entries whose TargetID is not a route-assignment selector (or comes twice)
    or whose TargetVal selects nothing a route can act on, and numbers that are NaN or
    infinite. A parameter mapped to two controllers keeps the later one.
*/
class ProgramReader
{
public:
    /** Program names are 1 to 24 characters. */
    static constexpr int maxNameLength = 24;

    /** What a value a little outside 0..1 becomes: program files take values up to
        0.001 beyond the range as its ends; bank documents take none. */
    enum class Tolerance
    {
        band,
        none
    };

    ProgramReader (const ParameterModel& model, Tolerance tolerance) noexcept;

    /** The tables of a default program: every parameter at its default, empty lists. */
    void resetToDefaults (ProgramTables& tables) const;

    /** Fills the tables (which must hold a default program) from the sections of a
        "Program" element; false when a section is missing or any entry fails a check.
        Element is juce::XmlElement or DocumentTree::Node. */
    template <typename Element>
    bool readSections (const Element& program, ProgramTables& tables) const;

    /** Fills one set of tables per "QuorvaneProgram" child of a bank's "Bank" element, in
        document order, skipping other children; false when there are more than 75, or a
        program lacks its "Program" element, has a name that cannot be stored or fails
        readSections. */
    template <typename Element>
    bool readBank (const Element& bank, std::vector<ProgramTables>& programs) const;

    /** Whether a program name can be stored: 1 to 24 characters. */
    static bool isValidName (const juce::String& name) noexcept;

    /** Whether a modulator order can be stored: at most 13 slots, each 0..12 and once. */
    static bool isValidSlotList (const std::vector<int>& slots) noexcept;

    static bool isValidParameterId (int id) noexcept     { return id >= 0 && id < numParameters; }
    static bool isValidSlot (int slot) noexcept          { return slot >= 0 && slot < numModSources; }
    static bool isValidController (int number) noexcept  { return number >= 0 && number < ZphsynthAAudioProcessor::numControllers; }

    /** A stored value read from a document: within 0..1, or NaN when refused. */
    double acceptValue (double value) const noexcept;

    /** Whether a drawer entry can be stored: the id of a route-assignment selector with
        a value that selects a modulatable value or a route map; target gets that id. */
    bool isDrawerEntry (int assignmentId, float value, int& target) const noexcept;

private:
    template <typename Element> bool readParameters (const Element& section, ProgramTables& tables) const;
    template <typename Element> bool readDrawer (const Element& section, ProgramTables& tables) const;
    template <typename Element> bool readMutes (const Element& section, ProgramTables& tables) const;
    template <typename Element> bool readOrders (const Element& section, ProgramTables& tables) const;

    const ParameterModel& model;
    const Tolerance tolerance;
};
