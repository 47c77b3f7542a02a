#pragma once

#include <utility>
#include <vector>

/** A program's modulation source orders: for each parameter, the modulation slots of its
    routes in the order they are applied.

    Only the parameters that have an order are kept, sorted by parameter id, since a
    program orders the sources of a few parameters only. A parameter without an entry has
    the empty order, and an entry whose list was emptied reads, compares and walks as if
    it were absent.
*/
class SourceOrders
{
public:
    /** The parameter's order; the empty list when it has none. */
    const std::vector<int>& of (int parameterId) const noexcept;

    /** The parameter's order to change in place, added empty if it has none. */
    std::vector<int>& edit (int parameterId);

    /** Takes the first occurrence of the slot out of the parameter's order, if it has one. */
    void removeSlot (int parameterId, int slot);

    /** Forgets every order. */
    void clear() noexcept                                           { entries.clear(); }

    /** The number of parameters with a non-empty order. */
    int countOrdered() const noexcept;

    /** Calls visit (parameterId, order) for each non-empty order, in ascending parameter id. */
    template <typename Visit>
    void forEachOrder (Visit&& visit) const
    {
        for (const auto& [id, order] : entries)
            if (! order.empty())
                visit (id, order);
    }

    bool operator== (const SourceOrders& other) const noexcept;
    bool operator!= (const SourceOrders& other) const noexcept     { return ! operator== (other); }

private:
    using Entry = std::pair<int, std::vector<int>>;

    std::vector<Entry> entries;

    /** The parameter's entry, or where it would go. */
    std::vector<Entry>::iterator position (int parameterId) noexcept;
    std::vector<Entry>::const_iterator position (int parameterId) const noexcept;
};
