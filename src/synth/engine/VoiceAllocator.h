#pragma once

#include "synth/engine/EngineConstants.h"
#include "synth/engine/NoteEvent.h"

#include <array>

/** The note-side state of the voice slots: groupCount groups of voicesPerGroup slots.
    Masks are per group with bit s for slot s; serials and notes are per voice index
    (group * voicesPerGroup + slot), -1 where a slot has none. Serials count from 1,
    so a smaller one is earlier. */
struct VoiceSlots
{
    VoiceSlots() noexcept;

    int groupCount = 1;
    int voicesPerGroup = numVoices;

    std::array<int, maxVoiceGroups> fading {};          // the voice fades out
    std::array<int, maxVoiceGroups> sounding {};        // the voice belongs to a note, fading or not
    std::array<int, maxVoiceGroups> firstOfChord {};    // the voice is member 0 of its note
    std::array<int, maxVoiceGroups> keyHeld {};         // the voice's key is down

    std::array<int, numVoices> startSerial;
    std::array<int, numVoices> releaseSerial;
    std::array<int, numVoices> noteSerial;              // the note-on the voice belongs to
    std::array<int, numVoices> note;                    // MIDI note

    int voiceIndex (int group, int slot) const noexcept { return group * voicesPerGroup + slot; }

    static bool has (int mask, int slot) noexcept       { return (mask & (1 << slot)) != 0; }

    /** Every mask 0 and every note serial -1; serials of starts and releases stay. */
    void clearNotes() noexcept;
};

/** Chooses a (group, slot) for each unison member of a new note and decides which
    sounding voices are stolen to stay within the polyphony limit. It only chooses:
    the caller fades the stolen voices and starts the chosen ones.

    Members go to the group with the most free slots, so the voice groups' threads
    share the load. On equal free slots the first member prefers the group with the
    fewest notes starting in it, then the group holding the voice released longest ago,
    then the longest-held voice, then the oldest fading voice, and last the highest
    group. Once the busy voices reach the limit, the voice released longest ago (else
    held longest) is stolen, and each further member steals the next voice of that
    same note. */
class VoiceAllocator
{
public:
    VoiceAllocator() noexcept;

    /** Places members (1..8) voices. With stealAll every sounding voice, fading ones
        included, is stolen and loses its note; the stolen voices still count by their
        real state while the members are placed. Writes the note serials of stolen
        voices (-1) and, with stealAll, clears every first-of-chord mask. */
    void allocate (VoiceSlots& slots, bool stealAll, int members, int maxPolyphony);

    // Results of the last allocation.
    std::array<int, maxNoteMembers> chosenGroup {};
    std::array<int, maxNoteMembers> chosenSlot {};
    std::array<int, maxVoiceGroups> stealMasks {};

private:
    struct GroupCounts
    {
        int freeCount = 0;
        int chordStarts = 0;            // busy first members, counted for member 0 only
        int firstFreeSlot = -1;
        int oldestReleased = 0;         // smallest release serial of a released voice, 0 none
        int oldestReleasedSlot = -1;
        int oldestHeld = 0;             // smallest start serial of a held voice, 0 none
        int oldestHeldSlot = -1;
        int oldestFading = 0;           // smallest start serial of a fading voice, 0 none
        int oldestFadingSlot = -1;
        int busyCount = 0;              // busy, plus stolen or chosen in this allocation
    };

    struct TieValues
    {
        int fewestChordStarts = 0;
        int oldestReleased = 0, releasedCount = 0;
        int oldestHeld = 0, heldCount = 0;
        int oldestFading = 0;
    };

    struct Victim
    {
        int group = -1, slot = -1;
    };

    void markAllStolen (VoiceSlots& slots);
    void count (const VoiceSlots& slots, int group, bool firstMember);
    TieValues findTieValues (int mostFree) const;
    int chooseGroup (int mostFree, int groupsWithMostFree, const TieValues& ties, bool firstMember) const;
    int busyTotal() const;
    Victim findOldestVoice() const;
    int stealNextOfNote (VoiceSlots& slots, int noteSerial);
    int slotFor (int group, bool stealing) const;

    int groupCount = 1;
    std::array<int, maxVoiceGroups> stealAllMasks {};
    std::array<int, maxVoiceGroups> chosenMasks {};
    std::array<GroupCounts, maxVoiceGroups> counts {};
};
