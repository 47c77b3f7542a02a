/*
 * Reads program and bank documents into ProgramTables, checking each entry on the way. The element
 * type is a template parameter, so parsed XML and the host state's tree pass through the same
 * checks. readBank prepares a fresh table for each program and hands its body to readSections,
 * which runs the four section readers one after another. The first bad entry ends the read with
 * false and leaves the tables partly filled, so they are usable only after true. readSections
 * clears nothing itself, so resetToDefaults has to come before it.
 */
#include "processor/ProgramReader.h"

#include "processor/DocumentFields.h"
#include "processor/DocumentNames.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>

namespace
{
    using namespace DocumentNames;

    // Program files take values this far beyond 0..1 as the range's ends.
    constexpr double valueTolerance = 0.001;

    // The id is not checked here, so callers validate it before asking.
    int parameterKind (const ParameterModel& model, int id) noexcept
    {
        return model.parameterTable[(size_t) id]->kind;
    }
}

ProgramReader::ProgramReader (const ParameterModel& modelToRead, Tolerance toleranceToUse) noexcept
    : model (modelToRead), tolerance (toleranceToUse)
{
}

// Gives the readers a known start: a parameter the document leaves out keeps the default set here,
// and the lists must be empty because the readers add to what they find.
void ProgramReader::resetToDefaults (ProgramTables& tables) const
{
    tables.name.clear();

    for (int id = 0; id < numParameters; ++id)
        tables.values[(size_t) id] = model.parameterTable[(size_t) id]->defaultValue;

    tables.controllerPairs.clear();
    tables.drawerIds.clear();
    tables.drawerValues.clear();
    tables.mutes.clear();

    tables.orders.clear();
}

bool ProgramReader::isValidName (const juce::String& name) noexcept
{
    return name.isNotEmpty() && name.length() <= maxNameLength;
}

// Refusal is reported as NaN, which callers test with std::isnan. With the band, 1.0005 becomes
// 1.0 and -0.0005 becomes 0.0, while 1.002 is refused; without it all three are refused.
double ProgramReader::acceptValue (double value) const noexcept
{
    // NaN fails every comparison, so it is refused with the values out of range.
    const bool accepted = tolerance == Tolerance::band ? (value > -valueTolerance && value < 1.0 + valueTolerance)
                                                       : (value >= 0.0 && value <= 1.0);

    if (! accepted)
        return std::numeric_limits<double>::quiet_NaN();

    // Values within the band become the range's ends; a negative zero becomes zero.
    return juce::jlimit (0.0, 1.0, value) + 0.0;
}

// An order may name some of the slots or none, but no slot twice: {2, 0, 2} fails at its third
// entry.
bool ProgramReader::isValidSlotList (const std::vector<int>& slots) noexcept
{
    if (slots.size() > (size_t) numModSources)
        return false;

    std::bitset<numModSources> seen;

    for (auto slot : slots)
    {
        // The range check has to come first, as indexing a bitset beyond its size is undefined.
        if (! isValidSlot (slot) || seen[(size_t) slot])
            return false;

        seen[(size_t) slot] = true;
    }

    return true;
}

//==============================================================================
template <typename Element>
bool ProgramReader::readSections (const Element& program, ProgramTables& tables) const
{
    using DocumentFields::firstChildNamed;
    ProcessorLock::markWorkOutsideLocks();

    const auto* parameters = firstChildNamed (program, parametersTag);
    const auto* drawer = firstChildNamed (program, drawerOrderTag);
    const auto* mutes = firstChildNamed (program, modderMutesTag);
    const auto* orders = firstChildNamed (program, modderOrdersTag);

    // All four sections must be present, though each may be empty.
    if (parameters == nullptr || drawer == nullptr || mutes == nullptr || orders == nullptr)
        return false;

    return readParameters (*parameters, tables) && readDrawer (*drawer, tables)
            && readMutes (*mutes, tables) && readOrders (*orders, tables);
}

template <typename Element>
bool ProgramReader::readBank (const Element& bank, std::vector<ProgramTables>& programs) const
{
    programs.clear();
    // With the capacity reserved up front, adding programs up to the limit never moves the tables
    // already read.
    programs.reserve ((size_t) ZphsynthAAudioProcessor::programsPerBank);

    for (auto* programElement : bank.getChildIterator())
    {
        // Foreign elements are passed over, whereas a program without a body, or one more than a
        // bank holds, fails the whole read. Fewer programs than a full bank still give true, so
        // the count is the caller's to check.
        if (! DocumentFields::isNamed (*programElement, programTag))
            continue;

        const auto* program = DocumentFields::firstChildNamed (*programElement, programBodyTag);

        if (program == nullptr || programs.size() == (size_t) ZphsynthAAudioProcessor::programsPerBank)
            return false;

        auto& tables = programs.emplace_back();
        resetToDefaults (tables);
        tables.name = program->getStringAttribute (programNameAttribute);

        if (! isValidName (tables.name) || ! readSections (*program, tables))
            return false;
    }

    return true;
}

template <typename Element>
bool ProgramReader::readParameters (const Element& section, ProgramTables& tables) const
{
    for (auto* setting : section.getChildIterator())
    {
        const auto id = DocumentFields::readInteger (*setting, idAttribute, -1);
        const auto controller = DocumentFields::readInteger (*setting, controllerAttribute, -1);
        // A missing value falls back to -1.0, which acceptValue refuses with or without the band.
        const auto value = acceptValue (DocumentFields::readNumber (*setting, valueAttribute, -1.0));

        if (! isValidParameterId (id) || std::isnan (value) || controller >= ZphsynthAAudioProcessor::numControllers)
            return false;

        tables.values[(size_t) id] = value;

        // A negative controller means no mapping and is no error. If an id appears twice, the
        // later value wins, but a later entry without a controller leaves the earlier mapping in
        // place.
        if (controller < 0)
            continue;

        // A parameter follows one controller: a later mapping replaces an earlier one.
        auto& pairs = tables.controllerPairs;
        // Pairs are held as (controller, parameter), the reverse of the snapshot's order. With (7,
        // 3) present, a new mapping of parameter 3 to controller 9 leaves (9, 3). Only the
        // parameter is compared, so one controller can serve several parameters.
        pairs.erase (std::remove_if (pairs.begin(), pairs.end(), [id] (const auto& pair) { return pair.second == id; }),
                     pairs.end());
        pairs.emplace_back (controller, id);
    }

    return true;
}

// Follows the value of an assignment parameter to the parameter it points at, and accepts only
// targets of the two kinds below. The target is written before it is checked, so it means
// something only when the result is true.
bool ProgramReader::isDrawerEntry (int assignmentId, float value, int& target) const noexcept
{
    if (! isValidParameterId (assignmentId) || parameterKind (model, assignmentId) != ParamKind::assignment)
        return false;

    target = targetIndexFromValue ((double) value);

    if (! isValidParameterId (target))
        return false;

    const auto kind = parameterKind (model, target);
    return kind == ParamKind::modulatable || kind == ParamKind::routeMap;
}

template <typename Element>
bool ProgramReader::readDrawer (const Element& section, ProgramTables& tables) const
{
    // Map routes are held back here and appended after the loop, each group keeping its document
    // order: value route A, map route B, value route C end up as A, C, B.
    std::vector<int> mapIds;
    std::vector<float> mapValues;
    std::bitset<numParameters> seen;

    for (auto* element : section.getChildIterator())
    {
        const auto id = DocumentFields::readInteger (*element, targetIdAttribute, -1);
        const auto value = acceptValue (DocumentFields::readNumber (*element, targetValueAttribute, -1.0));
        int target = -1;

        // isDrawerEntry vets the id before it indexes the bitset. The value is narrowed to float
        // first, so the target is worked out from the very number that gets stored.
        if (std::isnan (value) || ! isDrawerEntry (id, (float) value, target) || seen[(size_t) id])
            return false;

        seen[(size_t) id] = true;

        // Routes onto other routes' maps are applied after the routes onto values.
        if (parameterKind (model, target) == ParamKind::routeMap)
        {
            mapIds.push_back (id);
            mapValues.push_back ((float) value);
        }
        else
        {
            tables.drawerIds.push_back (id);
            tables.drawerValues.push_back ((float) value);
        }
    }

    // Ids and values are appended in the same order, so equal indices still belong together.
    tables.drawerIds.insert (tables.drawerIds.end(), mapIds.begin(), mapIds.end());
    tables.drawerValues.insert (tables.drawerValues.end(), mapValues.begin(), mapValues.end());
    return true;
}

template <typename Element>
bool ProgramReader::readMutes (const Element& section, ProgramTables& tables) const
{
    for (auto* element : section.getChildIterator())
    {
        const ModderMute mute { DocumentFields::readInteger (*element, paramIndexAttribute, -1),
                                DocumentFields::readInteger (*element, modderIndexAttribute, -1) };

        // Only the ranges are checked; a mute listed twice is kept twice.
        if (! isValidParameterId (mute.parameterId) || ! isValidSlot (mute.slot))
            return false;

        tables.mutes.push_back (mute);
    }

    return true;
}

template <typename Element>
bool ProgramReader::readOrders (const Element& section, ProgramTables& tables) const
{
    for (auto* element : section.getChildIterator())
    {
        const auto id = DocumentFields::readInteger (*element, paramIndexAttribute, -1);

        if (! isValidParameterId (id))
            return false;

        const auto slots = DocumentFields::readSlotList (element->getStringAttribute (modderOrderAttribute));
        // Elements for the same parameter add to one order, and the check below covers the joined
        // list: {0, 1} followed by {2} gives {0, 1, 2}, while {0, 1} followed by {1} is refused
        // for the repeat.
        auto& order = tables.orders.edit (id);
        order.insert (order.end(), slots.begin(), slots.end());

        if (! isValidSlotList (order))
            return false;
    }

    return true;
}

// The two kinds of element the readers are given: parsed documents and the host state's tree.
template bool ProgramReader::readSections (const juce::XmlElement&, ProgramTables&) const;
// The template bodies live in this source file, so other sources can link only to the element
// types instantiated here. A further type needs its own lines for both readers.
template bool ProgramReader::readSections (const DocumentTree::Node&, ProgramTables&) const;
template bool ProgramReader::readBank (const juce::XmlElement&, std::vector<ProgramTables>&) const;
template bool ProgramReader::readBank (const DocumentTree::Node&, std::vector<ProgramTables>&) const;
