/*
 * Checks where the members of a new note are placed and which sounding voices give way to them.
 * Table cases play a short history through a NotesRig, start one more note, and compare the
 * synth's allocation, the recorded voice starts and the fading bits with what the case expects.
 * The fallback tests fill a VoiceSlots by hand and call VoiceAllocator directly, to reach states
 * that playing cannot produce. The closing test returns to the rig and checks that unison ids
 * survive repeated stealing. A voice is one slot of one group throughout, and the masks hold one
 * bit per slot.
 */
#include "NotesTestRig.h"

#include "synth/engine/VoiceAllocator.h"

#include <algorithm>

namespace
{
    using notes_test::NotesRig;
    using notes_test::Step;
    using notes_test::VoiceCall;

    // Group and slot together give the voice number: with two groups of eight, slot 0 of group 1
    // is voice 8.
    struct Place
    {
        int group, slot;
    };

    // One table row: the settings, the history played before the tested note, and the outcome. The
    // lengths of places and stealMasks matter too, as the test takes them as the number of members
    // started and of groups present.
    struct AllocationCase
    {
        const char* name;
        // Decides the number of groups. In this table the two are equal, so stealMasks needs as
        // many entries as this number.
        int processorCount;
        int noteMode;
        // Limits voices, not notes: with two unison members per note, a limit of 4 is reached by
        // two notes.
        int maxPolyphony;
        // Members asked for per note. The voice limit caps it: 8 members at a limit of 2 start
        // just two, and places then has two entries.
        int unisonVoices;
        // The steps on and off carry a note number, while end carries a voice number.
        std::vector<Step> setup;
        std::vector<Place> places;              // per member of the next note
        // Bit n stands for slot n, so 0b1000 means that the voice in slot 3 is stolen, and 0 that
        // the group loses none.
        std::vector<int> stealMasks;            // per group
    };

    // Higher than the notes of the setups, which span 60 to 76, so the tested note does not repeat
    // a key already played.
    constexpr int nextNote = 90;

    // Notes fill a lone group from slot 0 upward, and a stolen voice keeps its slot while it
    // fades. In the case where slot 0 is restarted, notes 60 to 74 take slots 0 to 14 at a limit
    // of one voice, so all but the last are fading. Ending voice 0 frees slot 0 for note 75, and
    // note 76 takes slot 15. The tested note then steals slot 15 and lands on slot 1, which holds
    // the fading voice that started first.
    const AllocationCase allocationCases[] =
    {
        { "4 groups, unison 4, nothing sounding: one member per group, the audio thread's last",
          4, SynthEngine::poly, 8, 4, {},
          { { 3, 0 }, { 2, 0 }, { 1, 0 }, { 0, 0 } }, { 0, 0, 0, 0 } },

        { "8 groups of 2: a chord's first note goes to group 7",
          8, SynthEngine::poly, 8, 1, {},
          { { 7, 0 } }, { 0, 0, 0, 0, 0, 0, 0, 0 } },

        { "8 groups of 2: the eighth note of a chord takes group 0",
          8, SynthEngine::poly, 8, 1, { { Step::on, 60 }, { Step::on, 61 }, { Step::on, 62 }, { Step::on, 63 },
                                        { Step::on, 64 }, { Step::on, 65 }, { Step::on, 66 } },
          { { 0, 0 } }, { 0, 0, 0, 0, 0, 0, 0, 0 } },

        { "8 groups of 2 at the limit: the longest-held voice is stolen, the new one sits beside it",
          8, SynthEngine::poly, 8, 1, { { Step::on, 60 }, { Step::on, 61 }, { Step::on, 62 }, { Step::on, 63 },
                                        { Step::on, 64 }, { Step::on, 65 }, { Step::on, 66 }, { Step::on, 67 } },
          { { 7, 1 } }, { 0, 0, 0, 0, 0, 0, 0, 0b01 } },

        { "max polyphony 2: the longest-held voice is stolen, the new voice takes a free slot",
          1, SynthEngine::poly, 2, 1, { { Step::on, 60 }, { Step::on, 62 } },
          { { 0, 2 } }, { 0b001 } },

        { "max polyphony 4: a released voice is stolen before held ones, though it is the newest",
          1, SynthEngine::poly, 4, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::on, 64 }, { Step::on, 65 }, { Step::off, 65 } },
          { { 0, 4 } }, { 0b1000 } },

        { "max polyphony 2, both released: the voice released first is stolen, though it started later",
          1, SynthEngine::poly, 2, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::off, 62 }, { Step::off, 60 } },
          { { 0, 2 } }, { 0b010 } },

        { "unison 2 at max polyphony 4: both voices of the older note go, the second in group-then-slot order",
          4, SynthEngine::poly, 4, 2, { { Step::on, 60 }, { Step::on, 62 } },
          { { 2, 1 }, { 0, 1 } }, { 0, 0, 0b1, 0b1 } },

        { "steal-all in Mono takes the fading voice as well as the held one",
          1, SynthEngine::mono, 8, 1, { { Step::on, 60 }, { Step::on, 62 } },
          { { 0, 2 } }, { 0b011 } },

        { "every slot taken: the new voice reuses the oldest fading voice, not the stolen one",
          1, SynthEngine::poly, 1, 1, { { Step::on, 60 }, { Step::on, 61 }, { Step::on, 62 }, { Step::on, 63 },
                                        { Step::on, 64 }, { Step::on, 65 }, { Step::on, 66 }, { Step::on, 67 },
                                        { Step::on, 68 }, { Step::on, 69 }, { Step::on, 70 }, { Step::on, 71 },
                                        { Step::on, 72 }, { Step::on, 73 }, { Step::on, 74 }, { Step::on, 75 } },
          { { 0, 0 } }, { 1 << 15 } },

        { "every slot taken, slot 0 restarted since: the new voice reuses the oldest fading voice in slot 1",
          1, SynthEngine::poly, 1, 1, { { Step::on, 60 }, { Step::on, 61 }, { Step::on, 62 }, { Step::on, 63 },
                                        { Step::on, 64 }, { Step::on, 65 }, { Step::on, 66 }, { Step::on, 67 },
                                        { Step::on, 68 }, { Step::on, 69 }, { Step::on, 70 }, { Step::on, 71 },
                                        { Step::on, 72 }, { Step::on, 73 }, { Step::on, 74 }, { Step::end, 0 },
                                        { Step::on, 75 }, { Step::on, 76 } },
          { { 0, 1 } }, { 1 << 15 } },

        { "equal free slots: the group with the voice released longest ago",
          2, SynthEngine::poly, 8, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::off, 62 } },
          { { 0, 1 } }, { 0, 0 } },

        { "equal free slots: the group with the voice released longest ago, though it is the higher group",
          2, SynthEngine::poly, 8, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::off, 60 } },
          { { 1, 1 } }, { 0, 0 } },

        { "equal free slots, only fading voices: the group whose fading voice started first",
          2, SynthEngine::poly, 1, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::end, 8 }, { Step::on, 64 },
                                        { Step::on, 65 }, { Step::end, 1 } },
          { { 0, 1 } }, { 0, 0 } },

        { "equal free slots: the group with the longest-held voice",
          2, SynthEngine::poly, 8, 1, { { Step::on, 60 }, { Step::on, 62 } },
          { { 1, 1 } }, { 0, 0 } },

        { "equal free slots: the first member goes where fewer notes start",
          2, SynthEngine::poly, 8, 2, { { Step::on, 60 } },
          { { 0, 1 }, { 1, 1 } }, { 0, 0 } },

        { "8 groups of 2, unison 4, every slot taken: each member follows the longest-held voice to its group, "
          "and all restart that group's one fading slot",
          8, SynthEngine::poly, 8, 4, { { Step::on, 60 }, { Step::on, 61 }, { Step::on, 62 }, { Step::on, 63 } },
          { { 5, 0 }, { 5, 0 }, { 5, 0 }, { 5, 0 } }, { 0, 0b10, 0b10, 0, 0, 0b10, 0b10, 0 } },

        { "unison 8 at max polyphony 2: a note starts two members",
          4, SynthEngine::poly, 2, 8, {},
          { { 3, 0 }, { 2, 0 } }, { 0, 0, 0, 0 } },
    };

    // GoogleTest finds this overload by argument lookup and prints the case's sentence; without it
    // a failure would show the struct as raw bytes.
    void PrintTo (const AllocationCase& c, std::ostream* os)  { *os << c.name; }

    class AllocationTable : public testing::TestWithParam<AllocationCase> {};

    TEST_P (AllocationTable, PlacesMembersAndStealsAsExpected)
    {
        const auto& c = GetParam();
        SCOPED_TRACE (c.name);
        // A rig per case, so that a row with an empty setup starts from silence.
        NotesRig rig (c.processorCount);
        rig.configure (c.noteMode, c.maxPolyphony, c.unisonVoices);
        rig.play (c.setup);
        // Throws away the calls recorded during the setup, so that the next takeCalls returns
        // those of the tested note alone.
        rig.takeCalls();

        rig.synth.noteOn (1, nextNote, 1.0f);

        // Read after noteOn, so the allocation and the slots show the state the tested note left
        // behind.
        const auto& allocation = rig.synth.getAllocation();
        const auto& slots = rig.synth.getVoiceSlots();
        const auto calls = rig.takeCalls();

        // Ends the test on a mismatch, because the loop below indexes calls by member. The equal
        // count also means that stealing adds no entry to this list.
        ASSERT_EQ (calls.size(), c.places.size());
        ASSERT_EQ (slots.groupCount, static_cast<int> (c.stealMasks.size()));

        for (size_t i = 0; i < c.places.size(); ++i)
        {
            SCOPED_TRACE ("member " + std::to_string (i));
            EXPECT_EQ (allocation.chosenGroup[i], c.places[i].group);
            EXPECT_EQ (allocation.chosenSlot[i], c.places[i].slot);

            // The member really started there, with the note.
            EXPECT_EQ (calls[i].kind, VoiceCall::start);
            EXPECT_EQ (calls[i].voice, slots.voiceIndex (c.places[i].group, c.places[i].slot));
            EXPECT_EQ (calls[i].event.note, nextNote);
            EXPECT_EQ (calls[i].event.member, static_cast<int> (i));
            // This is the index of the last member, not a count: a note with four members reports
            // 3 in each of its starts.
            EXPECT_EQ (calls[i].event.lastMember, static_cast<int> (c.places.size()) - 1);
        }

        for (size_t g = 0; g < c.stealMasks.size(); ++g)
        {
            SCOPED_TRACE ("group " + std::to_string (g));
            EXPECT_EQ (allocation.stealMasks[g], c.stealMasks[g]);

            // Stolen voices fade unless this note restarted them.
            int restarted = 0;

            // Gathers the slots of this group that the new note took. Several members may name the
            // same slot, which the OR absorbs.
            for (const auto& p : c.places)
                if (p.group == static_cast<int> (g))
                    restarted |= 1 << p.slot;

            // With a steal mask of 0b01 and the new voice in slot 1, restarted is 0b10, both sides
            // come to 0b01, and slot 0 must be fading. Bits outside the steal mask are left out,
            // since voices stolen during the setup may still be fading.
            EXPECT_EQ (slots.fading[g] & c.stealMasks[g] & ~restarted, c.stealMasks[g] & ~restarted);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, AllocationTable, testing::ValuesIn (allocationCases),
                              [] (const testing::TestParamInfo<AllocationCase>& info)
                              {
                                  // GoogleTest does not accept spaces or punctuation in a test
                                  // name, so the index stands in for the sentence, which
                                  // SCOPED_TRACE and PrintTo show instead.
                                  return "case" + std::to_string (info.index);
                              });

    //==============================================================================
    // States that playing cannot reach with every slot busy and no fading voice.
    VoiceSlots allHeld (int groupCount)
    {
        VoiceSlots slots;
        slots.groupCount = groupCount;
        slots.voicesPerGroup = numVoices / groupCount;

        for (int g = 0; g < groupCount; ++g)
        {
            // Sets one bit per slot: four slots give (1 << 4) - 1 = 0b1111.
            slots.sounding[(size_t) g] = (1 << slots.voicesPerGroup) - 1;
            // Every sounding voice is also held; a test that wants fading voices edits the masks
            // afterwards.
            slots.keyHeld[(size_t) g] = slots.sounding[(size_t) g];
        }

        // Voice 15 was started first, voice 0 last; every voice is its own note.
        for (int v = 0; v < numVoices; ++v)
        {
            // A lower serial means an earlier start. No two voices share a serial, so the choice
            // of the longest-held voice has one answer.
            slots.startSerial[(size_t) v] = numVoices - v;
            slots.noteSerial[(size_t) v] = numVoices - v;
            slots.note[(size_t) v] = 40 + v;
        }

        return slots;
    }

    TEST (AllocationFallback, AFullGroupWithoutFadingVoicesRestartsSlotZero)
    {
        auto slots = allHeld (1);
        VoiceAllocator allocator;
        // The last argument is the voice limit. Although 16 voices are held against a limit of 8,
        // one steal follows: the allocator does not cut the count down to the limit.
        allocator.allocate (slots, false, 1, 8);

        // The longest-held voice is stolen; the new note still lands on slot 0.
        EXPECT_EQ (allocator.stealMasks[0], 1 << 15);
        EXPECT_EQ (allocator.chosenGroup[0], 0);
        EXPECT_EQ (allocator.chosenSlot[0], 0);
        // The allocator writes into the slots it was given: -1 marks a voice that no longer
        // belongs to a note.
        EXPECT_EQ (slots.noteSerial[15], -1);
    }

    TEST (AllocationFallback, BelowTheLimitAFullGroupTakesSlotZeroEvenWithFadingVoices)
    {
        // 7 held voices and 9 fading ones: the limit of 8 is not reached, so nothing
        // is stolen and the held voice in slot 0 is started again.
        auto slots = allHeld (1);
        // Bits 7 to 15 are the nine fading voices; clearing them from keyHeld leaves the seven
        // held ones in bits 0 to 6.
        slots.fading[0] = 0xff80;
        slots.keyHeld[0] &= ~slots.fading[0];

        VoiceAllocator allocator;
        allocator.allocate (slots, false, 1, 8);

        EXPECT_EQ (allocator.stealMasks[0], 0);
        // In the table's full groups a voice is stolen and the new one takes the oldest fading
        // slot; here nothing is stolen, and slot 0 is taken without regard to fading.
        EXPECT_EQ (allocator.chosenSlot[0], 0);
    }

    TEST (AllocationFallback, StealAllClearsEveryNoteAndChordMark)
    {
        auto slots = allHeld (4);
        // allHeld leaves these marks alone, so they are set here to give the check below something
        // to see cleared.
        slots.firstOfChord.fill (0b1111);
        VoiceAllocator allocator;
        allocator.allocate (slots, true, 2, 2);

        for (int g = 0; g < 4; ++g)
        {
            EXPECT_EQ (allocator.stealMasks[(size_t) g], 0b1111);
            EXPECT_EQ (slots.firstOfChord[(size_t) g], 0);
        }

        // The new note leaves no serial either: allocate chooses its places, and entering it in
        // the slots is up to the caller.
        EXPECT_TRUE (std::all_of (slots.noteSerial.begin(), slots.noteSerial.end(), [] (int s) { return s == -1; }));
    }
    //==============================================================================
    // With every slot taken a note may start on a voice that still leads a unison note.
    TEST (AllocationFallback, UnisonNotesNeverRunOutOfIdsWhenEverySlotIsTaken)
    {
        for (const int processors : { 1, 2, 4, 8 })
        {
            NotesRig rig (processors);
            // With four members per note and a limit of 8, the 16 notes keep stealing from each
            // other while their keys stay held.
            rig.configure (SynthEngine::poly, 8, 4);

            for (int restart = 0; restart < 2; ++restart)
            {
                // The second round uses the same rig, so the notes restart on top of the voices
                // and ids left by the first.
                if (restart == 0)
                    for (int i = 0; i < 16; ++i)
                        rig.synth.noteOn (1, 40 + i, 1.0f);
                else
                    rig.synth.restartHeldNotes();

                // Every key is still held: no note found its unison ids used up.
                EXPECT_EQ (rig.synth.getHeldNotes().size(), 16u) << processors << " " << restart;

                // Each unison note still sounding has one leader, and only its id is taken.
                std::array<int, 8> leaders {}, members {};

                for (auto* v : notes_test::RecordingVoice::all())
                {
                    // Singles and fading voices are skipped before unisonId serves as an array
                    // index.
                    if (! v->active || v->fading || v->unisonRole == UnisonRole::single)
                        continue;

                    ++members[(size_t) v->unisonId];

                    if (v->unisonRole == UnisonRole::leader)
                        ++leaders[(size_t) v->unisonId];
                }

                for (int id = 0; id < 8; ++id)
                {
                    // An id without sounding members may be free, so no leader is expected for it.
                    if (members[(size_t) id] > 0)
                    {
                        EXPECT_EQ (leaders[(size_t) id], 1) << processors << " " << restart << " id " << id;
                    }
                }
            }
        }
    }
}
