#pragma once

#include "params/ParameterCatalogue.h"
#include "processor/ChangeNotice.h"

#include <atomic>
#include <bitset>
#include <vector>

/** The processor's queue of notices to the editor: a ring of plain records, allocated
    once, which nothing on any thread ever grows.

    Every call except size and isEmpty must be made holding the processor's controlLock
    for writing. When a notice arrives at a full channel the channel is compacted first
    (only the newest value of each parameter other than a route's Assignment selector,
    and only the newest program-name notice, survive); when that leaves it nearly full,
    as when nobody drains it and route assignments keep changing, the oldest value
    notices make room, then the oldest of the others. Nothing queued while no editor
    exists is ever shown: the editor's creation selects a program, which purges the
    channel.
*/
class NoticeChannel
{
public:
    /** Far more than a program change or an editor's creation queues at once. */
    static constexpr int capacity = 8192;

    /** What a full channel keeps free once it has made room. */
    static constexpr int headroom = capacity / 4;

    NoticeChannel();

    /** Appends a notice after the others; never allocates or waits. */
    void push (const ChangeNotice& notice) noexcept;

    /** Moves up to maxCount notices, oldest first, into destination; returns how many. */
    int drain (ChangeNotice* destination, int maxCount) noexcept;

    /** Deletes every notice. */
    void clear() noexcept;

    /** Of several value notices for one parameter keeps only the newest, unless the
        parameter is a route's Assignment selector, whose every change the editor
        replays; of several program-name notices the newest. Others all stay, in order. */
    void compact() noexcept;

    /** How many notices are queued; may be read without the lock, as a hint. */
    int size() const noexcept                       { return count.load (std::memory_order_relaxed); }
    bool isEmpty() const noexcept                   { return size() == 0; }

    /** The notice at a position, 0 the oldest. */
    const ChangeNotice& operator[] (int position) const noexcept;

private:
    ChangeNotice& at (int position) noexcept;

    /** Keeps the notices the test accepts, newest first, and closes the gaps. */
    template <typename Keep>
    void keepNewestWhere (Keep&& keep) noexcept;

    void makeRoom() noexcept;

    std::vector<ChangeNotice> ring;
    std::bitset<numParameters> selectors;
    int head = 0;
    std::atomic<int> count { 0 };
};
