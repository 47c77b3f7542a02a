/*
 * Checks how the timer callback thins the processor's queue of notices once it has grown past the
 * threshold. The tests fill the queue through queueNotice, run the callback themselves and look at
 * what is left. A plain setting and the program name each fall back to their newest notice, while
 * selector values and the other program-level notices all stay. The callback does this only when
 * it can have the lock at once. A program change does not wait for the callback: it replaces what
 * was queued.
 */
#include "ProcessorFixture.h"

#include <chrono>
#include <future>
#include <thread>

namespace
{
    // The compaction leaves a queue of this many notices alone.
    constexpr int compactionThreshold = 1000;
}

class NoticeQueue : public ProcessorFixture
{
public:
    // Values rise from 0 in steps of 1 / count, so the newest one is the largest: 1001 notices end
    // at 1000 / 1001.
    void queueValues (int parameterId, int count)
    {
        for (int i = 0; i < count; ++i)
            processor->queueNotice (parameterId, (float) i / (float) count, ChangeNotice::valueChange);
    }

    void queueProgramName()   { processor->queueNotice (-1, -2.0f, ChangeNotice::programName); }

    int plainSetting() const  { return idOf ("Master Gain"); }
    int selector() const      { return selectorOf (ModSource::vel); }
};

TEST_F (NoticeQueue, CompactionKeepsTheNewestValueOfEachSetting)
{
    queueValues (plainSetting(), compactionThreshold + 1);
    processor->timerCallback();

    ASSERT_EQ (1u, notices().size());
    EXPECT_EQ (plainSetting(), notices()[0].index);
    EXPECT_EQ ((float) compactionThreshold / (float) (compactionThreshold + 1), notices()[0].value);
}

TEST_F (NoticeQueue, CompactionKeepsEverySelectorValue)
{
    queueValues (selector(), compactionThreshold + 1);
    processor->timerCallback();

    EXPECT_EQ ((size_t) compactionThreshold + 1, notices().size());
}

TEST_F (NoticeQueue, ASmallQueueIsLeftAlone)
{
    // Exactly the threshold, one notice fewer than in the tests above, so the limit itself must
    // not start a compaction.
    queueValues (plainSetting(), compactionThreshold);
    processor->timerCallback();

    EXPECT_EQ ((size_t) compactionThreshold, notices().size());
}

TEST_F (NoticeQueue, CompactionKeepsOnlyTheNewestProgramName)
{
    queueProgramName();
    queueValues (selector(), 500);
    queueProgramName();
    queueValues (selector(), 500);
    queueProgramName();
    queueValues (selector(), 1);
    processor->timerCallback();

    const auto remaining = notices();
    // Of 1004 notices queued, 1001 are selector values and three are names. Two names go, leaving
    // 1002, and the newest name stands at index 1000, behind the first 1000 selector values and
    // before the last one.
    ASSERT_EQ (1002u, remaining.size());
    EXPECT_EQ (1u, noticesOfKind (ChangeNotice::programName).size());
    EXPECT_EQ (ChangeNotice::programName, remaining[1000].kind);
}

TEST_F (NoticeQueue, CompactionKeepsEveryProgramLevelNotice)
{
    // A learned controller's index is a controller number, which is also some parameter's id.
    const int controller = plainSetting();
    processor->queueNotice (controller, 0.0f, ChangeNotice::controllerLearned, 300);
    processor->queueNotice (controller, 0.0f, ChangeNotice::controllerLearned, 301);
    queueValues (plainSetting(), compactionThreshold + 1);
    // This one comes after the run of values, so learned controllers on both sides of it must be
    // kept, though they share the index whose values collapse to one.
    processor->queueNotice (controller, 0.0f, ChangeNotice::controllerLearned, 302);

    const ChangeNotice programLevel[] =
    {
        { -1, -4.0f, ChangeNotice::bankBaseline, 0 },
        { -10000, -1000.0f, ChangeNotice::controllerMapsDropped, 0 },
        { -1, -1.0f, ChangeNotice::programChanged, 0 },
        { -5, 3.0f, ChangeNotice::drawerScroll, 0 },
        { -6, 0.0f, ChangeNotice::ringsRestored, 0 },
        { -1, 0.0f, ChangeNotice::drawerRowsSwapped, 1 },
        { -29, 0.0f, ChangeNotice::modulatorMuted, 4 },
        { -29, 0.0f, ChangeNotice::modulatorOrder, 1000 },
    };

    for (const auto& notice : programLevel)
        processor->queueNotice (notice.index, notice.value, notice.kind, notice.extra);

    processor->timerCallback();

    EXPECT_EQ (3u, noticesOfKind (ChangeNotice::controllerLearned).size());
    EXPECT_EQ (1u, noticesOfKind (ChangeNotice::valueChange).size());

    // The eight kinds differ, so one notice of each means none was merged, even where two share an
    // index, as the two with -29 do.
    for (const auto& notice : programLevel)
        EXPECT_EQ (1u, noticesOfKind (notice.kind).size()) << "kind " << notice.kind;
}

TEST_F (NoticeQueue, CompactionNeverWaitsForTheLock)
{
    queueValues (plainSetting(), compactionThreshold + 1);

    std::promise<void> taken, release;
    std::thread holder ([&]
    {
        // A read hold is enough to keep out a compaction that needs the lock for writing.
        const juce::ScopedReadLock scope (processor->getControlLock());
        taken.set_value();
        release.get_future().wait();
    });

    taken.get_future().wait();
    auto compaction = std::async (std::launch::async, [this] { processor->timerCallback(); });
    const auto status = compaction.wait_for (std::chrono::seconds (5));

    // Let the holder go before checking anything: a callback that did wait can then finish, and
    // the test fails instead of hanging.
    release.set_value();
    holder.join();
    compaction.wait();

    EXPECT_EQ (std::future_status::ready, status);
    EXPECT_EQ ((size_t) compactionThreshold + 1, notices().size());

    // With the lock free again, the next callback does the work that the first one skipped.
    processor->timerCallback();
    EXPECT_EQ (1u, notices().size());
}

TEST_F (NoticeQueue, AProgramChangeReplacesEveryQueuedNotice)
{
    processor->queueNotice (-1, 0.0f, ChangeNotice::drawerRowsSwapped, 1);
    queueProgramName();
    processor->setCurrentProgram (1);

    const auto queued = notices();
    ASSERT_GE (queued.size(), 3u);
    EXPECT_TRUE (noticesOfKind (ChangeNotice::drawerRowsSwapped).empty());
    EXPECT_TRUE (noticesOfKind (ChangeNotice::programName).empty());

    // Counted from the end, because notices of changed values may stand before these three.
    EXPECT_EQ (ChangeNotice::programChanged, queued[queued.size() - 3].kind);
    EXPECT_EQ (ChangeNotice::drawerScroll, queued[queued.size() - 2].kind);
    EXPECT_EQ (ChangeNotice::ringsRestored, queued.back().kind);
}
