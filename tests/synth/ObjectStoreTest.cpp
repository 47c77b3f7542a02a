#include "synth/engine/ObjectStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
    struct Tracked
    {
        Tracked (std::vector<int>& logToUse, int idToUse) : log (logToUse), id (idToUse) {}
        ~Tracked()     { log.push_back (id); }

        std::vector<int>& log;
        const int id;
    };

    // As aligned as a store can place, and not a multiple of that in size.
    struct alignas (__STDCPP_DEFAULT_NEW_ALIGNMENT__) Wide
    {
        char bytes[__STDCPP_DEFAULT_NEW_ALIGNMENT__ + 8];
    };

    bool isAligned (const void* p, size_t alignment)
    {
        return reinterpret_cast<std::uintptr_t> (p) % alignment == 0;
    }
}

TEST (ObjectStore, ObjectsSpillIntoNewBlocksStayAlignedAndGoInReverseOrder)
{
    constexpr int count = 10;
    std::vector<int> destroyed;

    {
        // A block holds a few objects only, so that most of them open a new one.
        ObjectStore store (3 * sizeof (Wide), 2);
        std::vector<std::pair<const Wide*, const Tracked*>> objects;

        for (int i = 0; i < count; ++i)
        {
            auto& wide = store.create<Wide>();
            std::fill (std::begin (wide.bytes), std::end (wide.bytes), static_cast<char> (i));
            const auto& tracked = store.create<Tracked> (destroyed, i);
            EXPECT_TRUE (isAligned (&wide, alignof (Wide)));
            EXPECT_TRUE (isAligned (&tracked, alignof (Tracked)));
            objects.push_back ({ &wide, &tracked });
        }

        EXPECT_EQ ((size_t) (2 * count), store.size());
        EXPECT_TRUE (destroyed.empty());

        // No object was written over by a later one.
        for (int i = 0; i < count; ++i)
        {
            const auto [wide, tracked] = objects[(size_t) i];
            EXPECT_EQ (i, tracked->id);

            for (const auto b : wide->bytes)
                EXPECT_EQ (static_cast<char> (i), b);
        }
    }

    EXPECT_EQ ((std::vector<int> { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }), destroyed);
}
