/*
 * Keeps the lists of output corners and merges a new event into them. mergeCorrections first
 * copies the source's records into the destination, moved into one cycle, then inserts the step
 * and the ramp through insertEventRecord, which drops earlier corners and fits the event's window
 * to the next one. The rest maps evaluation modes to event slots and clears records. Clearing a
 * record turns off its active flag and leaves its old position and amplitude, so a record counts
 * only while active.
 */
#include "synth/oscillator/CorrectionSet.h"

#include <algorithm>
#include <cassert>

namespace
{
    constexpr float loneRecordReach = 0.25f;

    void clearList (CorrectionSet::List& list)
    {
        for (auto& record : list)
        {
            if (! record.active)
                return;

            record.active = false;
        }
    }

    // Copies the records up to the first inactive one, each moved into the cycle 0..1.
    void copyIntoCycle (const CorrectionSet::List& source, CorrectionSet::List& destination)
    {
        // The whole list is cleared, since an earlier merge can leave inactive slots between
        // active ones.
        for (auto& record : destination)
            record.active = false;

        for (int i = 0; i < CorrectionSet::listLength && source[(size_t) i].active; ++i)
        {
            auto record = source[(size_t) i];

            if (record.position > 1.0f)
                record.shift (-1.0f);
            else if (record.position < 0.0f)
                record.shift (1.0f);

            destination[(size_t) i] = record;
        }
    }

    /** Puts the event record into the list: what lies before it goes (the output had
        other corners there), and the corner at the cycle's start becomes the one at its
        end, the next that the phase meets. */
    int insertEventRecord (CorrectionSet::List& list, CorrectionRecord record, bool isRampList)
    {
        // An event at 1.0 counts as one at 0, so that the whole cycle lies ahead of it.
        if (record.position >= 1.0f)
            record.shift (-1.0f);

        int inserted = -1;

        for (int i = 0; i < CorrectionSet::listLength; ++i)
        {
            auto& r = list[(size_t) i];

            if (! r.active)
                continue;

            r.windowEnd = std::min (r.windowEnd, 1.0f);

            if (r.position == 0.0f)
            {
                // A window of -0.1 to 0.1 becomes 0.9 to 1: the part before the corner is kept,
                // for the phase running up to it.
                r.position = 1.0f;
                r.windowEnd = 1.0f;

                if (isRampList || r.windowStart < 0.0f)
                    r.windowStart += 1.0f;
            }

            if (r.position < record.position)
            {
                r.active = false;
            }
            else if (r.position == record.position)
            {
                // The corner already here keeps its slot and its window start and takes the
                // event's size.
                r.amplitude = record.amplitude;
                inserted = i;
            }
        }

        if (inserted < 0)
        {
            for (int i = 0; i < CorrectionSet::listLength && inserted < 0; ++i)
                if (! list[(size_t) i].active)
                    inserted = i;

            assert (inserted >= 0);   // an output has fewer corners per list than a list holds

            // With asserts compiled out, a full list leaves the event out and reports -1.
            if (inserted < 0)
                return -1;

            list[(size_t) inserted] = record;
        }

        auto& event = list[(size_t) inserted];
        CorrectionRecord* next = nullptr;

        // The slots are not in order of position, so the whole list is searched for the nearest
        // later corner.
        for (auto& r : list)
            if (r.active && r.position > event.position && (next == nullptr || r.position < next->position))
                next = &r;

        if (next != nullptr)
        {
            // The two windows share this boundary and so do not overlap. With an event at 0.4 and
            // corners at 0.3 and 0.7, the corner at 0.3 is dropped and the windows meet at 0.55.
            event.windowEnd = 0.5f * (event.position + next->position);
            next->windowStart = event.windowEnd;
        }
        else
        {
            event.windowEnd = event.position + loneRecordReach;
        }

        return inserted;
    }
}

void CorrectionSet::clear()
{
    clearList (steps);
    clearList (ramps);
}

// source and destination must be different sets, because each destination list is cleared before
// the source list is read.
MergedRecords mergeCorrections (const CorrectionSet& source, CorrectionSet& destination,
                                const CorrectionRecord& newStep, const CorrectionRecord& newRamp)
{
    copyIntoCycle (source.steps, destination.steps);
    copyIntoCycle (source.ramps, destination.ramps);

    MergedRecords merged;

    if (newStep.active)
        merged.step = insertEventRecord (destination.steps, newStep, false);

    if (newRamp.active)
        merged.ramp = insertEventRecord (destination.ramps, newRamp, true);

    return merged;
}

// Mode 2 with window 1 gives 8 + 1 = 9, and its slope slot is 11; modes 3 and 4 ignore the window
// and give 0 and 1.
int EventSlots::stepSlot (int mode, int window)
{
    const bool fullWave = mode >= 3;
    const bool partner = mode == 2 || mode == 4;
    const int group = fullWave ? fullWaveGroup : (window == 0 ? mainGroup : windowBGroup);
    return group + (partner ? 1 : 0);
}

int EventSlots::slopeSlot (int mode, int window)
{
    return stepSlot (mode, window) + 2;
}

void EventSlots::deactivateAll()
{
    for (auto& slot : slots)
        slot.active = false;
}

void TermRecord::reset()
{
    for (int v = 0; v < variantCount; ++v)
    {
        steps[(size_t) v].active = false;
        ramps[(size_t) v].active = false;
        weights[(size_t) v] = 0.0f;
    }

    // isPrepared is false from here until state is set to preparedState again.
    state = 0;
    variants = 0;
}
