/*
 * Checks a container that keeps, for each parameter id, an ordered list of slots. The cases build
 * it through edit, change it through edit, removeSlot, assignment and clear, and read it back
 * through of, forEachOrder and the comparisons. The rule running through them is that an emptied
 * order counts as none, although its memory stays for the next edit.
 */
#include "processor/SourceOrders.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
    using Order = std::vector<int>;
    using Listing = std::vector<std::pair<int, Order>>;

    // Goes through edit in the order given, so a case can choose the sequence in which parameters
    // are added. An empty list still calls edit, which gives an emptied order rather than an
    // absent one.
    SourceOrders ordersOf (std::initializer_list<std::pair<int, Order>> lists)
    {
        SourceOrders orders;

        for (const auto& [id, order] : lists)
            orders.edit (id) = order;

        return orders;
    }

    // Copies what forEachOrder visits, in its sequence, so one comparison checks ids, contents and
    // sorting.
    Listing walk (const SourceOrders& orders)
    {
        Listing listing;
        orders.forEachOrder ([&listing] (int id, const Order& order) { listing.emplace_back (id, order); });
        return listing;
    }
}

TEST (SourceOrders, AnEmptiedOrAbsentOrderComparesEqualToNone)
{
    struct Case { const char* what; SourceOrders a, b; bool equal; };

    const Case cases[] = {
        { "both without orders",           {},                                   {},                                true },
        { "an emptied order against none", ordersOf ({ { 12, {} } }),             {},                                true },
        { "emptied orders on either side", ordersOf ({ { 3, {} }, { 9, { 1 } } }), ordersOf ({ { 9, { 1 } }, { 40, {} } }), true },
        { "the same orders, edited in another sequence", ordersOf ({ { 500, { 2, 0 } }, { 7, { 4 } } }),
                                           ordersOf ({ { 7, { 4 } }, { 500, { 2, 0 } } }), true },
        { "an order against none",         ordersOf ({ { 12, { 0 } } }),          {},                                false },
        { "another parameter",             ordersOf ({ { 12, { 0 } } }),          ordersOf ({ { 13, { 0 } } }),      false },
        { "the slots in another order",    ordersOf ({ { 12, { 0, 1 } } }),       ordersOf ({ { 12, { 1, 0 } } }),   false },
        { "a longer order",                ordersOf ({ { 12, { 0 } } }),          ordersOf ({ { 12, { 0, 1 } } }),   false },
    };

    for (const auto& c : cases)
    {
        // Compared from both sides, as a leftover empty order may be on either one.
        EXPECT_EQ (c.equal, c.a == c.b) << c.what;
        EXPECT_EQ (c.equal, c.b == c.a) << c.what;
        EXPECT_NE (c.equal, c.a != c.b) << c.what;
    }
}

TEST (SourceOrders, EditsKeepTheParametersSortedAndTheWalkSkipsEmptyOrders)
{
    SourceOrders orders;
    // Asking for a parameter that was never edited gives an empty order.
    EXPECT_TRUE (orders.of (0).empty());
    EXPECT_TRUE (orders.of (780).empty());

    orders.edit (300).push_back (5);
    orders.edit (2).push_back (1);
    orders.edit (780) = { 3, 4 };
    // An edit that adds nothing: 150 must appear neither in the walk nor in the count.
    orders.edit (150);
    orders.edit (300).push_back (0);
    orders.edit (2).clear();

    EXPECT_EQ ((Order { 5, 0 }), orders.of (300));
    EXPECT_TRUE (orders.of (2).empty());
    EXPECT_TRUE (orders.of (151).empty());
    // 300 was edited before 780 and 2, yet the walk is sorted by id; 2 was cleared and 150 never
    // filled, which leaves two orders.
    EXPECT_EQ ((Listing { { 300, { 5, 0 } }, { 780, { 3, 4 } } }), walk (orders));
    EXPECT_EQ (2, orders.countOrdered());
}

TEST (SourceOrders, RemovingASlotTakesItsFirstOccurrenceOnly)
{
    auto orders = ordersOf ({ { 10, { 1, 2, 1 } }, { 20, { 7 } } });

    orders.removeSlot (10, 1);
    // Neither this slot nor, on the next line, parameter 30 is present; both calls must change
    // nothing.
    orders.removeSlot (20, 3);
    orders.removeSlot (30, 1);
    EXPECT_EQ ((Listing { { 10, { 2, 1 } }, { 20, { 7 } } }), walk (orders));

    // Taking the last slot of 20 drops it from the walk.
    orders.removeSlot (20, 7);
    EXPECT_EQ ((Listing { { 10, { 2, 1 } } }), walk (orders));
    EXPECT_TRUE (orders == ordersOf ({ { 10, { 2, 1 } } }));
}

// A route moved off a parameter and back again, as host automation of a selector does,
// finds the room its order had: the change needs no allocation under the locks.
TEST (SourceOrders, AnOrderEmptiedAndEditedAgainKeepsItsRoom)
{
    SourceOrders orders;
    orders.edit (10).push_back (4);
    // The address and capacity are noted while the order has one slot, to be compared after it is
    // emptied and refilled.
    const auto* room = orders.of (10).data();
    const auto roomSize = orders.of (10).capacity();

    orders.removeSlot (10, 4);
    EXPECT_EQ (0, orders.countOrdered());
    EXPECT_TRUE (orders == SourceOrders());

    // Room the order gave back would go to the next allocation of its size.
    std::vector<int> otherOrder;
    // Asks for the same size, so it would probably take the block if it had been freed, and the
    // address check below would then fail.
    otherOrder.reserve (roomSize);

    orders.edit (10).push_back (5);
    EXPECT_EQ (room, orders.of (10).data());
    EXPECT_EQ ((Listing { { 10, { 5 } } }), walk (orders));
}

TEST (SourceOrders, AnAssignedCopyIsIndependentAndClearForgetsAll)
{
    auto orders = ordersOf ({ { 4, { 0 } }, { 90, { 2, 1 } } });
    SourceOrders baseline;
    baseline = orders;

    // One edit changes an order the copy shares by value and the other adds a parameter; neither
    // may show in baseline.
    orders.edit (4).push_back (3);
    orders.edit (50) = { 6 };

    EXPECT_EQ ((Listing { { 4, { 0 } }, { 90, { 2, 1 } } }), walk (baseline));
    EXPECT_TRUE (orders != baseline);

    orders = baseline;
    EXPECT_TRUE (orders == baseline);

    orders.clear();
    EXPECT_TRUE (walk (orders).empty());
    EXPECT_TRUE (orders == SourceOrders());
    EXPECT_EQ (0, orders.countOrdered());
}
