#pragma once

#include <array>
#include <cmath>

/** One corner of an oscillator's output: where it lies, how large it is, and the phases
    over which its band-limited residual is added. Step amplitudes are (a - b) / 2 for a
    jump from a to b; slope amplitudes (a - b) / 8 for a change from slope a to slope b
    (output units per cycle). */
struct CorrectionRecord
{
    float position = 0.0f;      // cycles; may lie up to one cycle outside 0..1
    float amplitude = 0.0f;
    float windowStart = 0.0f;   // may lie below 0
    float windowEnd = 0.0f;     // may lie above 1
    bool active = false;

    /** Moves the record and its window by whole cycles. */
    void shift (float cycles)
    {
        position += cycles;
        windowStart += cycles;
        windowEnd += cycles;
    }

    /** Moves the record by a cycle when its window reaches over the cycle's end toward
        phase x, then tells whether its window holds x. */
    bool reaches (float x)
    {
        if (x < windowStart && windowEnd > 1.0f && x <= windowEnd - 1.0f)
            shift (-1.0f);
        else if (windowStart < 0.0f && x > windowEnd && x >= windowStart + 1.0f)
            shift (1.0f);

        if (windowStart >= 0.0f)
            return x >= windowStart && (windowEnd > 1.0f || x <= windowEnd);

        return x <= windowEnd;
    }

    /** Whether the record acts at phase x: its window holds x and x lies less than reach
        from it, at distance d. */
    bool actsAt (float x, float reach, float& d)
    {
        if (! reaches (x))
            return false;

        d = std::fabs (x - position);
        return d < reach;
    }
};

/** The corners of one output: a list of step records and a list of slope records. The
    windows of one list never overlap, and a list is walked from its first record. */
struct CorrectionSet
{
    static constexpr int listLength = 5;

    using List = std::array<CorrectionRecord, listLength>;

    List steps;
    List ramps;

    /** Deactivates, in each list, the records up to the first one already inactive. */
    void clear();
};

/** The slots of the records that mergeCorrections inserted; -1 where none was. */
struct MergedRecords
{
    int step = -1;
    int ramp = -1;
};

/** Rewrites destination as source with a new step and a new ramp record put in: the
    corrections of an event (a note start or a jump) at the new records' position, for
    the phases from there on. Records before the event are dropped, a record at the
    event takes the new amplitude, and the new records' windows reach half-way to the
    next corner (a quarter cycle when there is none). */
MergedRecords mergeCorrections (const CorrectionSet& source, CorrectionSet& destination,
                                const CorrectionRecord& newStep, const CorrectionRecord& newRamp);

/** The correction slots of one transition or note start of an oscillator. Each group of
    four holds the step of the oscillator, the step of its partner, the slope of the
    oscillator and the slope of its partner; slots 12 to 15 are spare. */
struct EventSlots
{
    static constexpr int slotCount = 16;

    enum Group
    {
        fullWaveGroup = 0,   // the first oscillator's share sounding without its SPM window
        mainGroup = 4,       // the output, or its window-A part
        windowBGroup = 8     // the first oscillator's window-B part
    };

    /** The step and slope slots that an evaluation mode (1 oscillator, 2 partner,
        3 oscillator without window, 4 partner without window) reads for window A
        (window 0) or window B (window 1). */
    static int stepSlot (int mode, int window);
    static int slopeSlot (int mode, int window);

    void deactivateAll();

    std::array<CorrectionRecord, slotCount> slots;
};

/** The note-start corrections of one window instance of the second oscillator: one step
    and one ramp record per window variant and the variants' weights. */
struct TermRecord
{
    static constexpr int variantCount = 4;
    static constexpr int preparedState = 10;

    void reset();
    bool isPrepared() const     { return state == preparedState; }

    std::array<CorrectionRecord, variantCount> steps;
    std::array<CorrectionRecord, variantCount> ramps;
    std::array<float, variantCount> weights {};
    int state = 0;
    int variants = 0;
};
