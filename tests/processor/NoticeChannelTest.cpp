/*
 * Pushes change notices into a bounded ring, drains them again, and checks which survive when
 * nobody drains in time. Each value notice carries its step number as its value, so both what was
 * kept and its order can be read from the values. A full ring keeps just the newest value of a
 * plain setting, but for a selector it keeps as many of the newest changes as fit.
 */
#include "processor/NoticeChannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    int firstSelector()
    {
        const auto& catalogue = parameterCatalogue();

        for (size_t id = 0; id < catalogue.size(); ++id)
            if (catalogue[id].kind == ParamKind::assignment)
                return (int) id;

        return -1;
    }

    const int masterGain = findParameterId ("Master Gain");

    // The step survives the cast unchanged: the largest used here, 299999, is far below the range
    // where a float skips whole numbers.
    ChangeNotice valueNotice (int id, int step)   { return { id, (float) step, ChangeNotice::valueChange, 0 }; }

    std::vector<ChangeNotice> contents (const NoticeChannel& channel)
    {
        std::vector<ChangeNotice> copies;

        for (int i = 0; i < channel.size(); ++i)
            copies.push_back (channel[i]);

        return copies;
    }
}

TEST (NoticeChannel, UndrainedSelectorChangesStayWithinTheCapacityKeepingTheNewestInOrder)
{
    const auto channel = std::make_unique<NoticeChannel>();
    const int selector = firstSelector();
    constexpr int numChanges = 300000;
    int largest = 0;

    channel->push ({ -1, -1.0f, ChangeNotice::programChanged, 0 });

    for (int step = 0; step < numChanges; ++step)
    {
        channel->push (valueNotice (selector, step));
        largest = std::max (largest, channel->size());
    }

    EXPECT_EQ (NoticeChannel::capacity, largest);

    // The program-level notice outlasts every value; the values left are the newest, in order.
    const auto kept = contents (*channel);
    ASSERT_GT (kept.size(), 1u);
    EXPECT_EQ (ChangeNotice::programChanged, kept[0].kind);

    for (size_t i = 1; i < kept.size(); ++i)
    {
        ASSERT_EQ (ChangeNotice::valueChange, kept[i].kind);
        // The last entry must hold step 299999: with i equal to size minus 1, the expected value
        // is 300000 minus 1.
        EXPECT_EQ ((float) (numChanges - (int) (kept.size() - i)), kept[i].value) << i;
    }
}

TEST (NoticeChannel, AFullChannelOfOneSettingCompactsToItsNewestValue)
{
    const auto channel = std::make_unique<NoticeChannel>();

    for (int step = 0; step <= NoticeChannel::capacity; ++step)
        channel->push (valueNotice (masterGain, step));

    // Steps 0 to capacity - 1 fill the ring. The push after them finds it full, which reduces them
    // to capacity - 1 alone, and then adds its own value.
    const auto kept = contents (*channel);
    ASSERT_EQ (2u, kept.size());
    EXPECT_EQ ((float) (NoticeChannel::capacity - 1), kept[0].value);
    EXPECT_EQ ((float) NoticeChannel::capacity, kept[1].value);
}

TEST (NoticeChannel, DrainingMovesTheOldestFirstAndLeavesTheRestForTheNextCall)
{
    const auto channel = std::make_unique<NoticeChannel>();

    // Across the end of the ring, so that the positions wrap.
    for (int step = 0; step < NoticeChannel::capacity - 2; ++step)
        channel->push (valueNotice (masterGain, step));

    std::vector<ChangeNotice> taken ((size_t) NoticeChannel::capacity);
    ASSERT_EQ (NoticeChannel::capacity - 2, channel->drain (taken.data(), NoticeChannel::capacity));

    for (int step = 0; step < 5; ++step)
        channel->push (valueNotice (masterGain, step));

    // Of the values 0 to 4, the first call takes 0, 1 and 2; the second asks for ten and gets the
    // remaining 3 and 4.
    ASSERT_EQ (3, channel->drain (taken.data(), 3));
    EXPECT_EQ (2.0f, taken[2].value);
    ASSERT_EQ (2, channel->drain (taken.data(), 10));
    EXPECT_EQ (3.0f, taken[0].value);
    EXPECT_EQ (4.0f, taken[1].value);
    EXPECT_EQ (0, channel->drain (taken.data(), 10));
    EXPECT_TRUE (channel->isEmpty());
}
