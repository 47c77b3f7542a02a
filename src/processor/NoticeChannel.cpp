/*
 * Keeps notices in a fixed ring described by head, the oldest slot, and count. push appends and
 * drain takes from the front; both only move these two numbers. Only a push that finds the ring
 * full pays for a scan: compact drops superseded notices, and makeRoom follows if too few went.
 * Both work through keepNewestWhere, which scans from the newest back.
 */
#include "processor/NoticeChannel.h"

#include <algorithm>

namespace
{
    constexpr int positionMask = NoticeChannel::capacity - 1;
    static_assert ((NoticeChannel::capacity & positionMask) == 0, "the ring wraps by masking");

    bool isParameterValue (const ChangeNotice& notice) noexcept
    {
        return notice.kind == ChangeNotice::valueChange && notice.index >= 0 && notice.index < numParameters;
    }
}

NoticeChannel::NoticeChannel()
    : ring ((size_t) capacity)
{
    const auto& catalogue = parameterCatalogue();

    for (size_t id = 0; id < catalogue.size(); ++id)
        selectors[id] = catalogue[id].kind == ParamKind::assignment;
}

// With head 8190, position 3 is slot 8193 & 8191 = 1.
ChangeNotice& NoticeChannel::at (int position) noexcept
{
    return ring[(size_t) ((head + position) & positionMask)];
}

const ChangeNotice& NoticeChannel::operator[] (int position) const noexcept
{
    return ring[(size_t) ((head + position) & positionMask)];
}

void NoticeChannel::push (const ChangeNotice& notice) noexcept
{
    if (size() == capacity)
    {
        compact();

        // Demanding 2048 free slots, not just one, keeps a full ring from being scanned again at
        // every push.
        if (size() > capacity - headroom)
            makeRoom();
    }

    const auto n = size();
    at (n) = notice;
    // Relaxed order suffices because controlLock guards the records; the count is atomic only for
    // readers without the lock.
    count.store (n + 1, std::memory_order_relaxed);
}

int NoticeChannel::drain (ChangeNotice* destination, int maxCount) noexcept
{
    const auto taken = std::min (size(), std::max (0, maxCount));

    for (int i = 0; i < taken; ++i)
        destination[i] = at (i);

    head = (head + taken) & positionMask;
    count.store (size() - taken, std::memory_order_relaxed);
    return taken;
}

void NoticeChannel::clear() noexcept
{
    head = 0;
    count.store (0, std::memory_order_relaxed);
}

template <typename Keep>
void NoticeChannel::keepNewestWhere (Keep&& keep) noexcept
{
    const auto n = size();
    int write = n - 1;

    // Kept notices move towards the newest end, so none is overwritten before it is read.
    for (int read = n - 1; read >= 0; --read)
    {
        if (keep (at (read)))
        {
            if (write != read)
                at (write) = at (read);

            --write;
        }
    }

    const auto kept = n - 1 - write;
    // With 5 notices of which 3 are kept, write ends at 1, so kept is 3 and head moves on by 2.
    head = (head + write + 1) & positionMask;
    count.store (kept, std::memory_order_relaxed);
}

void NoticeChannel::compact() noexcept
{
    std::bitset<numParameters> seen;
    bool programNameKept = false;

    keepNewestWhere ([&] (const ChangeNotice& notice)
    {
        if (notice.kind == ChangeNotice::programName)
        {
            const bool keep = ! programNameKept;
            programNameKept = true;
            return keep;
        }

        // This also keeps an index outside the parameters away from the bitset.
        if (! isParameterValue (notice))
            return true;

        const auto id = (size_t) notice.index;

        if (seen[id])
            return false;

        // The scan meets the newest value first, so marking its id drops the older ones. Selectors
        // are never marked and all stay.
        if (! selectors[id])
            seen[id] = true;

        return true;
    });
}

void NoticeChannel::makeRoom() noexcept
{
    // Program-level notices outlast values, since one of them can stand for many.
    constexpr int target = capacity - headroom;
    int others = 0;

    for (int i = 0; i < size(); ++i)
        others += isParameterValue (at (i)) ? 0 : 1;

    // The target is 6144: 100 other notices leave room for the newest 6044 values, while 7000
    // leave none and lose their own oldest 856.
    int valuesLeft = std::max (0, target - others);
    int othersLeft = std::min (others, target);

    keepNewestWhere ([&] (const ChangeNotice& notice)
    {
        auto& left = isParameterValue (notice) ? valuesLeft : othersLeft;

        if (left == 0)
            return false;

        --left;
        return true;
    });
}
