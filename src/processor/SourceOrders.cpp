#include "processor/SourceOrders.h"

#include "params/ParameterCatalogue.h"

#include <algorithm>

namespace
{
    const std::vector<int> noOrder;

    // Room for the orders of most programs at the first edit, so that building a program's
    // table one parameter at a time does not grow it again and again.
    constexpr size_t typicalOrderedParameters = 8;

    bool entryBefore (const std::pair<int, std::vector<int>>& entry, int parameterId) noexcept
    {
        return entry.first < parameterId;
    }
}

auto SourceOrders::position (int parameterId) noexcept -> std::vector<Entry>::iterator
{
    return std::lower_bound (entries.begin(), entries.end(), parameterId, entryBefore);
}

auto SourceOrders::position (int parameterId) const noexcept -> std::vector<Entry>::const_iterator
{
    return std::lower_bound (entries.begin(), entries.end(), parameterId, entryBefore);
}

const std::vector<int>& SourceOrders::of (int parameterId) const noexcept
{
    const auto entry = position (parameterId);
    return entry != entries.end() && entry->first == parameterId ? entry->second : noOrder;
}

std::vector<int>& SourceOrders::edit (int parameterId)
{
    auto entry = position (parameterId);

    if (entry == entries.end() || entry->first != parameterId)
    {
        if (entries.capacity() == 0)
        {
            entries.reserve (typicalOrderedParameters);
            entry = entries.begin();
        }

        entry = entries.emplace (entry, parameterId, std::vector<int>());
        entry->second.reserve (numModSources);
    }

    return entry->second;
}

void SourceOrders::removeSlot (int parameterId, int slot)
{
    const auto entry = position (parameterId);

    if (entry == entries.end() || entry->first != parameterId)
        return;

    auto& order = entry->second;

    // An emptied order stays, as the absent one it reads as, so that the parameter's next
    // route (a host moving a route back and forth) finds its room and allocates nothing.
    if (const auto found = std::find (order.begin(), order.end(), slot); found != order.end())
        order.erase (found);
}

int SourceOrders::countOrdered() const noexcept
{
    return (int) std::count_if (entries.begin(), entries.end(), [] (const Entry& entry) { return ! entry.second.empty(); });
}

bool SourceOrders::operator== (const SourceOrders& other) const noexcept
{
    auto a = entries.begin(), b = other.entries.begin();

    for (;;)
    {
        while (a != entries.end() && a->second.empty())
            ++a;

        while (b != other.entries.end() && b->second.empty())
            ++b;

        if (a == entries.end() || b == other.entries.end())
            return a == entries.end() && b == other.entries.end();

        if (*a != *b)
            return false;

        ++a;
        ++b;
    }
}
