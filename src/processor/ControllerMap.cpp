/*
 * Keeps which MIDI controller drives which parameter as a bit table, one row of parameter bits per
 * controller. Edits that add a mapping go through assign, which rewrites the parameter's whole
 * column, and the filter built in the constructor decides which ids it accepts. Programs exchange
 * the table as two parallel lists, while copy and paste use a separate pair list that outlives
 * changes to the rows. Nothing here locks, so callers must serialise access.
 */
#include "processor/ControllerMap.h"

#include <algorithm>

ControllerMap::ControllerMap()
{
    // The filter is computed once here; canFollow then needs only a range check and a bit test.
    // The catalogue index is the parameter id.
    const auto& catalogue = parameterCatalogue();

    for (size_t id = 0; id < catalogue.size(); ++id)
        followers[id] = catalogue[id].kind != ParamKind::assignment;
}

bool ControllerMap::canFollow (int parameterId) const noexcept
{
    return parameterId >= 0 && parameterId < numParameters && followers[(size_t) parameterId];
}

void ControllerMap::assign (int controller, int parameterId)
{
    if (! canFollow (parameterId))
        return;

    // Writing every row clears the old controller in the same pass. A controller of -1 equals no
    // row index, so it leaves the parameter unmapped.
    for (int c = 0; c < ProcessorLimits::numControllers; ++c)
        rows[(size_t) c][(size_t) parameterId] = c == controller;
}

void ControllerMap::remove (int controller, int parameterId)
{
    if (controller >= 0 && controller < ProcessorLimits::numControllers
         && parameterId >= 0 && parameterId < ProcessorLimits::parameterBitCount)
        rows[(size_t) controller][(size_t) parameterId] = false;
}

int ControllerMap::controllerFor (int parameterId) const
{
    if (parameterId < 0 || parameterId >= ProcessorLimits::parameterBitCount)
        return -1;

    for (int c = 0; c < ProcessorLimits::numControllers; ++c)
        if (rows[(size_t) c][(size_t) parameterId])
            return c;

    return -1;
}

std::array<int, numParameters> ControllerMap::controllerOfEach() const
{
    std::array<int, numParameters> controllers;
    // With id 5 set in rows 7 and 74, 74 is written first and 7 overwrites it, matching
    // controllerFor.
    controllers.fill (-1);

    // From the highest controller down, so that the lowest one stands.
    for (int c = ProcessorLimits::numControllers; --c >= 0;)
    {
        const auto& row = rows[(size_t) c];

        if (row.none())
            continue;

        for (int id = 0; id < numParameters; ++id)
            if (row[(size_t) id])
                controllers[(size_t) id] = c;
    }

    return controllers;
}

bool ControllerMap::hasMappings() const
{
    return std::any_of (rows.begin(), rows.end(), [] (const ParameterSet& row) { return row.any(); });
}

void ControllerMap::clear()
{
    for (auto& row : rows)
        row.reset();
}

bool ControllerMap::unmapAll (const ParameterSet& parameters)
{
    bool cleared = false;

    for (auto& row : rows)
    {
        // Once cleared is true the test is skipped, but the mask on the next line must still run
        // for each row.
        cleared = cleared || (row & parameters).any();
        row &= ~parameters;
    }

    return cleared;
}

// Pairs come out by ascending controller, then id; entry i of one list belongs to entry i of the
// other.
void ControllerMap::storeInto (std::vector<int>& controllers, std::vector<int>& parameters) const
{
    controllers.clear();
    parameters.clear();

    for (int c = 0; c < ProcessorLimits::numControllers; ++c)
    {
        const auto& row = rows[(size_t) c];

        if (row.none())
            continue;

        for (int id = 0; id < ProcessorLimits::parameterBitCount; ++id)
        {
            if (row[(size_t) id])
            {
                controllers.push_back (c);
                parameters.push_back (id);
            }
        }
    }
}

void ControllerMap::loadFrom (const std::vector<int>& controllers, const std::vector<int>& parameters)
{
    // A file can pair one parameter with several controllers: its first pair stands, the
    // one the controller pages show for a stored program.
    std::bitset<numParameters> mapped;
    const auto numPairs = std::min (controllers.size(), parameters.size());

    for (size_t i = 0; i < numPairs; ++i)
    {
        const auto controller = controllers[i];
        const auto parameterId = parameters[i];

        // assign would let the last pair win, so ids already seen are skipped: pairs (7, 5) and
        // (74, 5) leave 5 on controller 7. Rows are not cleared here, so mappings of ids absent
        // from the lists stay.
        if (controller < 0 || controller >= ProcessorLimits::numControllers
             || parameterId < 0 || parameterId >= numParameters || mapped[(size_t) parameterId])
            continue;

        mapped[(size_t) parameterId] = true;
        assign (controller, parameterId);
    }
}

void ControllerMap::setLearnArmed (int parameterId, bool armed)
{
    if (parameterId >= 0 && parameterId < ProcessorLimits::parameterBitCount)
        learnArmed[(size_t) parameterId] = armed;
}

void ControllerMap::copyMappingsOf (const ParameterSet& parameters)
{
    copiedPairs.clear();

    for (int c = 0; c < ProcessorLimits::numControllers; ++c)
        for (int id = 0; id < numParameters; ++id)
            if (parameters[(size_t) id] && rows[(size_t) c][(size_t) id])
                copiedPairs.emplace_back (c, id);
}

void ControllerMap::pasteMappingsOf (const ParameterSet& parameters)
{
    // Parameters in the set without a copied pair end up unmapped; copied pairs outside the set
    // are ignored.
    for (auto& row : rows)
        row &= ~parameters;

    // Through assign, so that a parameter paired twice still follows one controller.
    for (const auto& [controller, id] : copiedPairs)
        if (controller >= 0 && controller < ProcessorLimits::numControllers
             && id >= 0 && id < numParameters && parameters[(size_t) id])
            assign (controller, id);
}
