/*
 * Picks a voice group and slot for each member of a new note, and marks the voices that must give
 * way once the polyphony limit is reached. allocate works member by member: count summarises a
 * group, findTieValues and chooseGroup settle the group, and slotFor settles the slot. Members go
 * where the most slots are free, which spreads them over the groups. The caller reads the result
 * from the chosen arrays and steal masks; in VoiceSlots, allocate changes only note serials and,
 * when everything is stolen, the chord-start marks.
 */
#include "synth/engine/VoiceAllocator.h"

#include <algorithm>
#include <cassert>
#include <tuple>
#include <utility>

VoiceSlots::VoiceSlots() noexcept
{
    startSerial.fill (-1);
    releaseSerial.fill (-1);
    noteSerial.fill (-1);
    note.fill (-1);
}

void VoiceSlots::clearNotes() noexcept
{
    // The start and release serials keep their old values; count reads them only for slots whose
    // sounding bit is set.
    fading.fill (0);
    sounding.fill (0);
    firstOfChord.fill (0);
    keyHeld.fill (0);
    noteSerial.fill (-1);
}

//==============================================================================
VoiceAllocator::VoiceAllocator() noexcept
{
    chosenGroup.fill (-1);
    chosenSlot.fill (-1);
}

namespace
{
    // Keeps the smallest serial seen so far (0: none yet) and where it was.
    void keepOldest (int& oldest, int& oldestSlot, int serial, int slot) noexcept
    {
        if (oldest == 0 || serial < oldest)
        {
            oldest = serial;
            oldestSlot = slot;
        }
    }

    // The smallest positive value of field among the groups that pass, and how many have it.
    template <typename Passes, typename Field>
    std::pair<int, int> smallestPositive (int groupCount, Passes&& passes, Field&& field)
    {
        // Both stay 0 when no passing group has a positive value. Values 5, 0, 3, 3 give 3 with a
        // count of 2.
        int smallest = 0;
        int howMany = 0;

        for (int k = 0; k < groupCount; ++k)
        {
            if (! passes (k))
                continue;

            const auto v = field (k);

            if (v <= 0)
                continue;

            if (smallest == 0 || v < smallest)
            {
                smallest = v;
                howMany = 1;
            }
            else if (v == smallest)
            {
                ++howMany;
            }
        }

        return { smallest, howMany };
    }
}

// On idle slots in 8 groups of 2, with room under the limit, members 0, 1 and 2 get groups 7, 6
// and 5, slot 0 each: all groups tie at first, the highest wins, and it then has one free slot
// fewer than the rest.
void VoiceAllocator::allocate (VoiceSlots& slots, bool stealAll, int members, int maxPolyphony)
{
    assert (members >= 1 && members <= maxNoteMembers);
    // Where assert is compiled out, this still bounds the member loop.
    members = std::clamp (members, 1, maxNoteMembers);
    groupCount = slots.groupCount;

    stealMasks.fill (0);
    stealAllMasks.fill (0);
    chosenMasks.fill (0);

    if (stealAll)
        markAllStolen (slots);

    int lastChosenGroup = -1;
    int lastStealGroup = -1;
    int stolenNoteSerial = -1;

    for (int member = 0; member < members; ++member)
    {
        const bool firstMember = member == 0;

        // Only the groups the previous member chose from or stole in have changed.
        for (int k = 0; k < groupCount; ++k)
            if (lastChosenGroup < 0 || k == lastChosenGroup || k == lastStealGroup)
                count (slots, k, firstMember);

        int mostFree = 0;

        for (int k = 0; k < groupCount; ++k)
            mostFree = std::max (mostFree, counts[(size_t) k].freeCount);

        int groupsWithMostFree = 0;

        if (mostFree > 0)
            for (int k = 0; k < groupCount; ++k)
                if (counts[(size_t) k].freeCount == mostFree)
                    ++groupsWithMostFree;

        // With a single winner chooseGroup returns before it reads the ties, so defaults will do.
        // A count of 0 means no slot is free anywhere, and every group then competes.
        const auto ties = groupsWithMostFree != 1 ? findTieValues (mostFree) : TieValues {};
        const auto group = chooseGroup (mostFree, groupsWithMostFree, ties, firstMember);
        lastChosenGroup = group;

        int slot = 0;

        // Fading voices do not count towards the limit, but slots chosen for earlier members and
        // voices already stolen do. With a limit of 8 and 8 busy voices, member 0 steals one and
        // takes a free slot, the total becomes 9, and member 1 has to steal too.
        if (busyTotal() < maxPolyphony)
        {
            lastStealGroup = -1;
            slot = slotFor (group, false);
        }
        else
        {
            // Once a victim with a note serial is found, later members take only voices of that
            // same note, so the new note does not cut into several old ones.
            if (stolenNoteSerial == -1)
            {
                const auto victim = findOldestVoice();
                lastStealGroup = victim.group;

                // Slots chosen for this note are never victims. On idle slots with a limit of 2,
                // the third member finds no victim, marks nothing and still gets a slot.
                if (victim.group >= 0)
                {
                    const auto v = slots.voiceIndex (victim.group, victim.slot);
                    stealMasks[(size_t) victim.group] |= 1 << victim.slot;
                    stolenNoteSerial = slots.noteSerial[(size_t) v];
                    // Cleared so that stealNextOfNote cannot find this voice again for the next
                    // member.
                    slots.noteSerial[(size_t) v] = -1;
                }
            }
            else
            {
                lastStealGroup = stealNextOfNote (slots, stolenNoteSerial);
            }

            slot = slotFor (group, true);
        }

        // The sounding masks do not show the new voice yet, so this bit is what keeps count from
        // offering the slot to the next member.
        chosenMasks[(size_t) group] |= 1 << slot;
        // Entries beyond the current member count keep the values of earlier allocations.
        chosenGroup[(size_t) member] = group;
        chosenSlot[(size_t) member] = slot;
    }
}

void VoiceAllocator::markAllStolen (VoiceSlots& slots)
{
    for (int g = 0; g < groupCount; ++g)
    {
        stealMasks[(size_t) g] = slots.sounding[(size_t) g];
        // The second mask lets count tell these voices from single steals: they still rank by age
        // and take part in the tie-breaks.
        stealAllMasks[(size_t) g] = slots.sounding[(size_t) g];
        slots.firstOfChord[(size_t) g] = 0;

        for (int s = 0; s < slots.voicesPerGroup; ++s)
            slots.noteSerial[(size_t) slots.voiceIndex (g, s)] = -1;
    }
}

void VoiceAllocator::count (const VoiceSlots& slots, int group, bool firstMember)
{
    auto& c = counts[(size_t) group];
    c = {};

    const auto g = (size_t) group;

    for (int l = 0; l < slots.voicesPerGroup; ++l)
    {
        const auto v = (size_t) slots.voiceIndex (group, l);
        const bool stolenHere = VoiceSlots::has (stealMasks[g], l) && ! VoiceSlots::has (stealAllMasks[g], l);

        // Tested before the fading and sounding bits, so that a stolen voice is not picked as
        // victim twice and a fading slot that was just chosen is not reused again.
        if (stolenHere || VoiceSlots::has (chosenMasks[g], l))
        {
            ++c.busyCount;
        }
        else if (VoiceSlots::has (slots.sounding[g], l) && VoiceSlots::has (slots.fading[g], l))
        {
            keepOldest (c.oldestFading, c.oldestFadingSlot, slots.startSerial[v], l);
        }
        else if (VoiceSlots::has (slots.sounding[g], l))
        {
            ++c.busyCount;

            if (firstMember && VoiceSlots::has (slots.firstOfChord[g], l))
                ++c.chordStarts;

            // Held voices age from their start, released ones from their release. The two serials
            // come from different fields and are kept apart, never compared with each other.
            if (VoiceSlots::has (slots.keyHeld[g], l))
                keepOldest (c.oldestHeld, c.oldestHeldSlot, slots.startSerial[v], l);
            else
                keepOldest (c.oldestReleased, c.oldestReleasedSlot, slots.releaseSerial[v], l);
        }
        else
        {
            ++c.freeCount;

            if (c.firstFreeSlot < 0)
                c.firstFreeSlot = l;
        }
    }
}

VoiceAllocator::TieValues VoiceAllocator::findTieValues (int mostFree) const
{
    TieValues t;
    const auto at = [this] (int k) -> const GroupCounts& { return counts[(size_t) k]; };

    // With no free slot anywhere every group has mostFree (0) free slots.
    const auto tied = [&] (int k) { return at (k).freeCount == mostFree; };

    t.fewestChordStarts = -1;

    for (int k = 0; k < groupCount; ++k)
        if (tied (k) && (t.fewestChordStarts < 0 || at (k).chordStarts < t.fewestChordStarts))
            t.fewestChordStarts = at (k).chordStarts;

    const auto fewest = [&] (int k) { return tied (k) && at (k).chordStarts == t.fewestChordStarts; };

    std::tie (t.oldestReleased, t.releasedCount)
        = smallestPositive (groupCount, fewest, [&] (int k) { return at (k).oldestReleased; });

    // A later criterion is worked out only when the earlier one found nothing; chooseGroup skips
    // any criterion whose value is not positive.
    if (t.releasedCount != 0)
        return t;

    const auto noneReleased = [&] (int k) { return fewest (k) && at (k).oldestReleased == t.oldestReleased; };

    std::tie (t.oldestHeld, t.heldCount)
        = smallestPositive (groupCount, noneReleased, [&] (int k) { return at (k).oldestHeld; });

    if (t.heldCount != 0)
        return t;

    const auto noneHeld = [&] (int k) { return noneReleased (k) && at (k).oldestHeld == t.oldestHeld; };

    t.oldestFading = smallestPositive (groupCount, noneHeld, [&] (int k) { return at (k).oldestFading; }).first;
    return t;
}

// With free counts 1, 3, 3, 2 groups 1 and 2 tie. If they hold 1 and 0 chord starts, a first
// member goes to group 2. Remaining ties go to the group with the oldest released voice, then the
// oldest held, then the oldest fading.
int VoiceAllocator::chooseGroup (int mostFree, int groupsWithMostFree, const TieValues& ties, bool firstMember) const
{
    int candidate = 0;

    for (int k = 0; k < groupCount; ++k)
    {
        const auto& c = counts[(size_t) k];

        if (c.freeCount < mostFree)
            continue;

        if (groupsWithMostFree == 1)
            return k;

        if (firstMember && c.chordStarts != ties.fewestChordStarts)
            continue;

        if (ties.oldestReleased > 0)
        {
            if (c.oldestReleased <= 0 || c.oldestReleased > ties.oldestReleased)
                continue;

            if (ties.releasedCount == 1)
                return k;
        }

        if (ties.oldestHeld > 0)
        {
            if (c.oldestHeld <= 0 || c.oldestHeld > ties.oldestHeld)
                continue;

            if (ties.heldCount == 1)
                return k;
        }

        if (ties.oldestFading > 0 && (c.oldestFading <= 0 || c.oldestFading > ties.oldestFading))
            continue;

        // Equal in every respect: the walk goes on, so the highest such group wins.
        candidate = k;
    }

    return candidate;
}

int VoiceAllocator::busyTotal() const
{
    int total = 0;

    for (int k = 0; k < groupCount; ++k)
        total += counts[(size_t) k].busyCount;

    return total;
}

// A released voice is preferred even when a held one started long before it, so a key still down
// loses its voice only if no released voice is left.
VoiceAllocator::Victim VoiceAllocator::findOldestVoice() const
{
    Victim released, held;
    int oldestReleased = 0, oldestHeld = 0;

    for (int k = 0; k < groupCount; ++k)
    {
        const auto& c = counts[(size_t) k];

        if (c.oldestReleased > 0 && (oldestReleased == 0 || c.oldestReleased < oldestReleased))
        {
            oldestReleased = c.oldestReleased;
            released = { k, c.oldestReleasedSlot };
        }

        if (c.oldestHeld > 0 && (oldestHeld == 0 || c.oldestHeld < oldestHeld))
        {
            oldestHeld = c.oldestHeld;
            held = { k, c.oldestHeldSlot };
        }
    }

    return released.group >= 0 ? released : held;
}

int VoiceAllocator::stealNextOfNote (VoiceSlots& slots, int noteSerial)
{
    for (int g = 0; g < groupCount; ++g)
    {
        for (int s = 0; s < slots.voicesPerGroup; ++s)
        {
            auto& serial = slots.noteSerial[(size_t) slots.voiceIndex (g, s)];

            if (serial == noteSerial)
            {
                stealMasks[(size_t) g] |= 1 << s;
                serial = -1;
                return g;
            }
        }
    }

    // The stolen note has no voices left: the member steals nothing, and allocate has no steal
    // group to recount.
    return -1;
}

int VoiceAllocator::slotFor (int group, bool stealing) const
{
    const auto& c = counts[(size_t) group];

    // A free slot wins even during a steal, so the new voice need not start in its victim's slot.
    if (c.firstFreeSlot >= 0)
        return c.firstFreeSlot;

    // A full group only reuses its oldest fading voice when the limit forced a steal.
    if (stealing && c.oldestFadingSlot >= 0)
        return c.oldestFadingSlot;

    return 0;
}
