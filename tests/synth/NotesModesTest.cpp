/*
 * Runs short scripts of key presses against a synth with recording voices and checks which calls
 * the voices get. Two tables drive much of it: one for starts, retargets and releases in the three
 * note modes, one for where a glide begins. In both, a setup script runs first and its calls are
 * thrown away, then the act script's calls are compared. Single tests cover unison ids, the
 * held-key list and the voice slots. A recording voice does not run out by itself, so scripts use
 * a step to end one.
 */
#include "NotesTestRig.h"

#include <algorithm>

namespace
{
    using notes_test::NotesRig;
    using notes_test::Step;
    using notes_test::VoiceCall;

    /** A call a voice should receive: detail is the note for start and prepare, and
        noKeyWaiting (1 or 0) for release. */
    struct ExpectedCall
    {
        VoiceCall::Kind kind;
        int voice;
        int detail;
    };

    // One script and its outcome. Each case gets a new rig, so voice numbers can be written down:
    // the first note takes voice 0 and the next newly started one voice 1.
    struct SequenceCase
    {
        const char* name;
        int noteMode;
        int maxPolyphony;
        int unisonVoices;
        std::vector<Step> setup;
        std::vector<Step> act;
        std::vector<ExpectedCall> calls;        // what the act's steps made the voices do
        std::vector<int> heldAfter;             // the held keys afterwards, oldest first
    };

    constexpr auto start = VoiceCall::start;
    constexpr auto prepare = VoiceCall::prepare;
    constexpr auto release = VoiceCall::release;

    // In the first row 60 plays on voice 0, then 62 plays on voice 1 and steals voice 0. Step::end
    // finishes that fade, so when 62 goes up, 60 can start on voice 0 again. The second row leaves
    // the step out: voice 0 is still fading, the release carries 1 and nothing is replayed. The
    // third row shows that a release with 0 need not be followed by a start. In Mono(Legato) a
    // voice already playing gets prepare instead of a new start, as long as a key is held and its
    // note was played in that mode.
    const SequenceCase sequenceCases[] =
    {
        { "Poly at max polyphony 1: releasing the newer key plays the stolen one again",
          SynthEngine::poly, 1, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::end, 0 } }, { { Step::off, 62 } },
          { { release, 1, 0 }, { start, 0, 60 } }, { 60 } },

        { "Poly: no replay while the stolen voice still fades out",
          SynthEngine::poly, 1, 1, { { Step::on, 60 }, { Step::on, 62 } }, { { Step::off, 62 } },
          { { release, 1, 1 } }, { 60 } },

        { "Poly: a key whose voices were all stolen plays nothing again when it goes up",
          SynthEngine::poly, 1, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::end, 0 }, { Step::on, 64 } }, { { Step::off, 62 } },
          { { release, 1, 0 } }, { 60, 64 } },

        { "Poly: a note-off for a key that is not held releases nothing",
          SynthEngine::poly, 8, 1, { { Step::on, 60 } }, { { Step::off, 62 } },
          {}, { 60 } },

        { "Mono: releasing the newer key plays the older held one again",
          SynthEngine::mono, 8, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::end, 0 } }, { { Step::off, 62 } },
          { { release, 1, 0 }, { start, 0, 60 } }, { 60 } },

        { "Mono(Legato): a key pressed while another is held retargets the same voice",
          SynthEngine::monoLegato, 8, 1, { { Step::on, 60 } }, { { Step::on, 62 } },
          { { prepare, 0, 62 } }, { 60, 62 } },

        { "Mono(Legato): releasing it retargets the voice back to the held key",
          SynthEngine::monoLegato, 8, 1, { { Step::on, 60 }, { Step::on, 62 } }, { { Step::off, 62 } },
          { { prepare, 0, 60 } }, { 60 } },

        { "Mono(Legato): the last key going up releases the voice",
          SynthEngine::monoLegato, 8, 1, { { Step::on, 60 }, { Step::on, 62 }, { Step::off, 62 } }, { { Step::off, 60 } },
          { { release, 0, 1 } }, {} },

        { "Mono(Legato) with unison 2 retargets both members",
          SynthEngine::monoLegato, 8, 2, { { Step::on, 60 } }, { { Step::on, 62 } },
          { { prepare, 0, 62 }, { prepare, 1, 62 } }, { 60, 62 } },

        { "Mono(Legato): with no key held a note starts afresh and steals the released voice",
          SynthEngine::monoLegato, 8, 1, { { Step::on, 60 }, { Step::off, 60 } }, { { Step::on, 62 } },
          { { start, 1, 62 } }, { 62 } },

        { "Mono(Legato) entered without a restart: voices of Poly notes have nothing to retarget, so the note starts afresh",
          SynthEngine::poly, 8, 1, { { Step::on, 60 }, { Step::mode, SynthEngine::monoLegato } }, { { Step::on, 62 } },
          { { start, 1, 62 } }, { 60, 62 } },
    };

    // GoogleTest finds this through the argument's type and prints the case's name in its
    // messages; without it the struct would show up as raw bytes.
    void PrintTo (const SequenceCase& c, std::ostream* os)  { *os << c.name; }

    class NoteSequences : public testing::TestWithParam<SequenceCase> {};

    TEST_P (NoteSequences, VoicesReceiveTheExpectedCalls)
    {
        const auto& c = GetParam();
        SCOPED_TRACE (c.name);
        NotesRig rig;
        rig.configure (c.noteMode, c.maxPolyphony, c.unisonVoices);
        rig.play (c.setup);
        // Drops the setup's calls, so that call 0 below is the act's first.
        rig.takeCalls();

        rig.play (c.act);
        const auto calls = rig.takeCalls();

        ASSERT_EQ (calls.size(), c.calls.size());

        for (size_t i = 0; i < calls.size(); ++i)
        {
            SCOPED_TRACE ("call " + std::to_string (i));
            EXPECT_EQ (calls[i].kind, c.calls[i].kind);
            EXPECT_EQ (calls[i].voice, c.calls[i].voice);

            // A release is recorded with an empty event, so its note says nothing.
            if (calls[i].kind == release)
                EXPECT_EQ (calls[i].noKeyWaiting ? 1 : 0, c.calls[i].detail);
            else
                EXPECT_EQ (calls[i].event.note, c.calls[i].detail);
        }

        std::vector<int> held;

        for (const auto& h : rig.synth.getHeldNotes())
            held.push_back (h.note);

        EXPECT_EQ (held, c.heldAfter);
    }

    // Test names may hold only letters, digits and underscores, which the case names don't keep
    // to. The index is used instead, so case0 is the table's first row.
    INSTANTIATE_TEST_SUITE_P (Cases, NoteSequences, testing::ValuesIn (sequenceCases),
                              [] (const testing::TestParamInfo<SequenceCase>& info)
                              {
                                  return "case" + std::to_string (info.index);
                              });

    TEST (NoteModes, LegatoRetargetKeepsTheVoiceOnItsNoteAndStartsNothing)
    {
        NotesRig rig;
        rig.configure (SynthEngine::monoLegato, 8, 1);
        rig.play ({ { Step::on, 60 }, { Step::on, 62 } });

        const auto& slots = rig.synth.getVoiceSlots();
        // The slot now names the new key but keeps the serial from the start with 60: the voice
        // was retargeted, not started again, and no second voice came in.
        EXPECT_EQ (slots.note[0], 62);
        EXPECT_EQ (slots.startSerial[0], 1);
        EXPECT_EQ (rig.soundingCount(), 1);
        EXPECT_TRUE (VoiceSlots::has (slots.keyHeld[0], 0));
    }

    //==============================================================================
    struct GlideCase
    {
        const char* name;
        int noteMode;
        bool portamento;
        bool currentPitch;
        std::vector<Step> setup;
        std::vector<Step> act;
        VoiceCall::Kind kind;           // of the act's last voice call
        int glide;
        // The origin is either a note with frequency -1 or a frequency with note -1. The recording
        // voice looks at the frequency first, then at the note, and takes 0 Hz if neither is
        // given.
        int startNote;
        float startFrequency;
    };

    // With portamento on in a mono mode, a note that must not glide names itself as the origin
    // with glide 0: the first row has 60 starting from 60. Poly, or portamento off, gives -1 for
    // both. With Current Pitch the origin is the last voice's glideFrequency: the pitch step sets
    // it to 300, and the next start carries 300 with note -1. After forget that frequency is 0, so
    // 62 starts from itself. Step::pitch acts on the voice of the last recorded call, so it has to
    // follow a note in the same script.
    const GlideCase glideCases[] =
    {
        { "Mono, Last Destination: the first note does not glide",
          SynthEngine::mono, true, false, {}, { { Step::on, 60 } }, start, 0, 60, -1.0f },

        { "Mono, Last Destination: the next note glides from the last one",
          SynthEngine::mono, true, false, { { Step::on, 60 } }, { { Step::on, 62 } }, start, 1, 60, -1.0f },

        { "Mono: every note after the first glides, released keys too",
          SynthEngine::mono, true, false, { { Step::on, 60 }, { Step::off, 60 } }, { { Step::on, 62 } }, start, 1, 60, -1.0f },

        { "Mono, Current Pitch: the glide starts where the last voice sounds now",
          SynthEngine::mono, true, true, { { Step::on, 60 }, { Step::pitch, 0, 300.0f } }, { { Step::on, 62 } }, start, 1, -1, 300.0f },

        { "Mono(Legato), Last Destination: a key pressed over a held one glides from it",
          SynthEngine::monoLegato, true, false, { { Step::on, 60 } }, { { Step::on, 62 } }, prepare, 1, 60, -1.0f },

        { "Mono(Legato): going back to the held key glides back",
          SynthEngine::monoLegato, true, false, { { Step::on, 60 }, { Step::on, 62 } }, { { Step::off, 62 } }, prepare, 1, 62, -1.0f },

        { "Mono(Legato), Current Pitch: a retarget glides from the current pitch",
          SynthEngine::monoLegato, true, true, { { Step::on, 60 }, { Step::pitch, 0, 275.0f } }, { { Step::on, 62 } }, prepare, 1, -1, 275.0f },

        { "Mono(Legato): a phrase's first note does not glide",
          SynthEngine::monoLegato, true, false, { { Step::on, 60 }, { Step::off, 60 } }, { { Step::on, 62 } }, start, 0, 62, -1.0f },

        { "Poly never glides",
          SynthEngine::poly, true, false, { { Step::on, 60 } }, { { Step::on, 62 } }, start, 0, -1, -1.0f },

        { "Mono without portamento does not glide",
          SynthEngine::mono, false, false, { { Step::on, 60 } }, { { Step::on, 62 } }, start, 0, -1, -1.0f },

        { "Mono, Current Pitch, after the glide memory was forgotten: no glide",
          SynthEngine::mono, true, true, { { Step::on, 60 }, { Step::forget } }, { { Step::on, 62 } }, start, 0, 62, -1.0f },

        { "Mono(Legato), Current Pitch, after forgetting: no glide from 0 Hz",
          SynthEngine::monoLegato, true, true, { { Step::on, 60 }, { Step::forget } }, { { Step::on, 62 } }, prepare, 0, 62, -1.0f },

        { "Mono(Legato), Last Destination, after forgetting: no glide from no note",
          SynthEngine::monoLegato, true, false, { { Step::on, 60 }, { Step::forget } }, { { Step::on, 62 } }, prepare, 0, 62, -1.0f },
    };

    void PrintTo (const GlideCase& c, std::ostream* os)  { *os << c.name; }

    class GlideOrigins : public testing::TestWithParam<GlideCase> {};

    TEST_P (GlideOrigins, EventCarriesTheExpectedOrigin)
    {
        const auto& c = GetParam();
        SCOPED_TRACE (c.name);
        NotesRig rig;
        // One unison voice means one call for each new note, so the last call is the one that
        // carries the origin to check.
        rig.configure (c.noteMode, 8, 1, c.portamento, c.currentPitch);
        rig.play (c.setup);
        rig.takeCalls();

        rig.play (c.act);
        const auto calls = rig.takeCalls();
        // back() on an empty vector is undefined, so the test has to stop here if no call came.
        ASSERT_FALSE (calls.empty());

        const auto& call = calls.back();
        EXPECT_EQ (call.kind, c.kind);
        EXPECT_EQ (call.event.glide, c.glide);
        EXPECT_EQ (call.event.glideStartNote, c.startNote);
        EXPECT_EQ (call.event.glideStartFrequency, c.startFrequency);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, GlideOrigins, testing::ValuesIn (glideCases),
                              [] (const testing::TestParamInfo<GlideCase>& info)
                              {
                                  return "case" + std::to_string (info.index);
                              });

    TEST (NoteModes, ForgettingTheGlideClearsEveryMembersLastNoteAndTheVoicesPitch)
    {
        NotesRig rig;
        // Portamento has to be on: the first note then names itself as the origin, which puts the
        // frequency of 60 into its voices' glideFrequency. With it off that field would be 0 from
        // the start, and the clearing below would prove nothing.
        rig.configure (SynthEngine::mono, 8, 2, true);
        rig.play ({ { Step::on, 60 } });
        ASSERT_EQ (rig.synth.getLastNote (0), 60);
        ASSERT_EQ (rig.synth.getLastNote (1), 60);
        ASSERT_GT (rig.voice (0).glideFrequency, 0.0f);

        rig.play ({ { Step::forget } });

        for (int i = 0; i < maxNoteMembers; ++i)
            EXPECT_EQ (rig.synth.getLastNote (i), -1);

        for (int v = 0; v < numVoices; ++v)
            EXPECT_EQ (rig.voice (v).glideFrequency, 0.0f);
    }

    //==============================================================================
    TEST (NoteUnison, MembersShareTheLeadersIdAndKnowTheirPlace)
    {
        NotesRig rig (4);
        rig.configure (SynthEngine::poly, 8, 4);
        rig.play ({ { Step::on, 60 }, { Step::on, 64 } });

        const auto calls = rig.takeCalls();
        ASSERT_EQ (calls.size(), 8u);

        // Calls come note by note with the leader first, so note 1, member 2 is call 1 * 4 + 2 =
        // 6. Ids are given out from 0 up, so the note's number here is also its unisonId.
        for (int note = 0; note < 2; ++note)
        {
            for (int member = 0; member < 4; ++member)
            {
                const auto& e = calls[(size_t) (note * 4 + member)].event;
                EXPECT_EQ (e.unisonId, note);
                EXPECT_EQ (e.unisonRole, member == 0 ? UnisonRole::leader : UnisonRole::follower);
                EXPECT_EQ (e.member, member);
                EXPECT_EQ (e.lastMember, 3);
                EXPECT_EQ (e.threadGroup, e.group);
                EXPECT_EQ (e.threadBit, e.slot);
                // With this processor count a group holds four voices, so group 2, slot 1 is voice
                // 9.
                EXPECT_EQ (e.voiceIndex, e.group * 4 + e.slot);
            }
        }

        EXPECT_TRUE (rig.synth.isUnisonIdTaken (0));
        EXPECT_TRUE (rig.synth.isUnisonIdTaken (1));
        EXPECT_FALSE (rig.synth.isUnisonIdTaken (2));
        EXPECT_EQ (rig.synth.getFinishedMembers (1), 0);

        // Only member 0 of each note counts as a chord start.
        int chordStarts = 0;

        for (const auto mask : rig.synth.getVoiceSlots().firstOfChord)
            chordStarts += __builtin_popcount ((unsigned) mask);

        EXPECT_EQ (chordStarts, 2);
    }

    TEST (NoteUnison, WithEveryIdTakenANewUnisonNoteTurnsAllNotesOff)
    {
        NotesRig rig;
        rig.configure (SynthEngine::poly, 8, 2);

        // These voices keep their ids when they are stolen.
        for (auto* v : notes_test::RecordingVoice::all())
            v->handsBackUnisonIds = false;

        // Eight notes of two members use up ids 0 to 7. The limit of 8 voices means older notes
        // are stolen on the way, but their ids stay taken.
        for (int note = 60; note < 68; ++note)
            rig.synth.noteOn (1, note, 1.0f);

        ASSERT_TRUE (rig.synth.isUnisonIdTaken (7));
        rig.takeCalls();

        // The ninth note finds no id. It isn't played itself, and the eight held keys are
        // forgotten along with their voices.
        rig.synth.noteOn (1, 68, 1.0f);

        EXPECT_TRUE (rig.takeCalls().empty());
        EXPECT_TRUE (rig.synth.getHeldNotes().empty());
        EXPECT_EQ (rig.soundingCount(), 0);
        EXPECT_FALSE (rig.synth.isUnisonIdTaken (0));

        for (const auto mask : rig.synth.getThumbMaster().activeMasks)
            EXPECT_EQ (mask, 0);
    }

    TEST (NoteBookkeeping, RepeatedNoteOnsWithoutNoteOffsForgetTheOldestKeyInsteadOfGrowing)
    {
        NotesRig rig;
        rig.configure (SynthEngine::poly, 1, 1);

        const auto capacity = rig.synth.getHeldNotes().capacity();
        ASSERT_GT (capacity, 0u);

        // Ten more presses than the list has room for push out the first ten. Press i is key 40 +
        // i % 40, so the oldest one left is press 10, key 50, and the newest is press capacity +
        // 9.
        for (size_t i = 0; i < capacity + 10; ++i)
            rig.synth.noteOn (1, 40 + (int) (i % 40), 1.0f);

        const auto& held = rig.synth.getHeldNotes();
        EXPECT_EQ (held.capacity(), capacity);
        ASSERT_EQ (held.size(), capacity);
        EXPECT_EQ (held.front().note, 40 + (int) (10 % 40));
        EXPECT_EQ (held.back().note, 40 + (int) ((capacity + 9) % 40));
    }

    TEST (NoteUnison, ARestartThatRunsOutOfIdsStopsReplaying)
    {
        NotesRig rig;
        rig.configure (SynthEngine::poly, 8, 1);

        for (auto* v : notes_test::RecordingVoice::all())
            v->handsBackUnisonIds = false;

        // Ten held keys, two more than there are ids for once each note has two members.
        for (int note = 60; note < 70; ++note)
            rig.synth.noteOn (1, note, 1.0f);

        rig.takeCalls();

        // Two members a note: the ninth replayed note finds no id and empties the
        // held list the restart is walking.
        rig.set (SynthEngine::unisonVoices, notes_test::voiceCountValue (2), true);

        const auto calls = rig.takeCalls();
        // Eight replayed notes of two members make 16 calls, the last of them for 60 + 7 = 67.
        ASSERT_EQ (calls.size(), 16u);
        EXPECT_EQ (calls.back().event.note, 67);
        EXPECT_TRUE (rig.synth.getHeldNotes().empty());
        EXPECT_EQ (rig.soundingCount(), 0);
    }

    //==============================================================================
    TEST (NoteBookkeeping, AnEndedVoiceFreesItsSlotAndNote)
    {
        NotesRig rig (2);
        rig.configure (SynthEngine::poly, 8, 2);
        rig.play ({ { Step::on, 60 } });

        const auto calls = rig.takeCalls();
        ASSERT_EQ (calls.size(), 2u);
        const auto leader = calls[0].voice;
        const auto follower = calls[1].voice;

        // A follower reports -1 in place of an id, so the id stays taken until the leader ends,
        // although the follower's own slot and note serial are already free.
        rig.voice (follower).end();
        EXPECT_FALSE (rig.sounding (follower));
        EXPECT_EQ (rig.synth.getVoiceSlots().noteSerial[(size_t) follower], -1);
        EXPECT_TRUE (rig.synth.isUnisonIdTaken (0));

        rig.voice (leader).end();
        EXPECT_FALSE (rig.sounding (leader));
        EXPECT_FALSE (rig.synth.isUnisonIdTaken (0));

        const auto& masks = rig.synth.getThumbMaster().activeMasks;
        EXPECT_TRUE (std::all_of (masks.begin(), masks.end(), [] (int m) { return m == 0; }));
    }

    TEST (NoteBookkeeping, AllNotesOffSilencesAndForgetsEverything)
    {
        NotesRig rig (4);
        rig.configure (SynthEngine::poly, 8, 2);
        // Leaves one note held and one released, so voices in both states have to be cleared.
        rig.play ({ { Step::on, 60 }, { Step::on, 64 }, { Step::off, 64 } });

        rig.synth.allNotesOff();

        const auto& slots = rig.synth.getVoiceSlots();
        EXPECT_TRUE (rig.synth.getHeldNotes().empty());
        EXPECT_EQ (rig.soundingCount(), 0);

        for (int g = 0; g < slots.groupCount; ++g)
        {
            EXPECT_EQ (slots.keyHeld[(size_t) g], 0);
            EXPECT_EQ (slots.fading[(size_t) g], 0);
            EXPECT_EQ (slots.firstOfChord[(size_t) g], 0);
            EXPECT_EQ (rig.synth.getThumbMaster().activeMasks[(size_t) g], 0);
        }

        for (int v = 0; v < numVoices; ++v)
        {
            EXPECT_EQ (slots.noteSerial[(size_t) v], -1);
            // The recording voice clears active only in end(), which this test does not call, so
            // the flag has to be cleared from the engine's side.
            EXPECT_FALSE (rig.voice (v).active);
            EXPECT_FALSE (rig.voice (v).keyDown);
        }

        for (int id = 0; id < numUnisonGroups; ++id)
            EXPECT_FALSE (rig.synth.isUnisonIdTaken (id));
    }

    TEST (NoteBookkeeping, RestartPlaysHeldKeysAgainOldestFirstWithoutAddingThem)
    {
        NotesRig rig;
        rig.configure (SynthEngine::poly, 8, 1);
        rig.play ({ { Step::on, 64 }, { Step::on, 60 }, { Step::on, 67 }, { Step::off, 60 } });
        rig.takeCalls();

        rig.synth.restartHeldNotes();

        const auto calls = rig.takeCalls();
        ASSERT_EQ (calls.size(), 2u);
        EXPECT_EQ (calls[0].event.note, 64);
        EXPECT_EQ (calls[1].event.note, 67);
        // The replay must leave the list at two keys; adding them again would make it grow with
        // each restart. Two sounding voices show that the old ones no longer count.
        EXPECT_EQ (rig.synth.getHeldNotes().size(), 2u);
        EXPECT_EQ (rig.soundingCount(), 2);
    }

    TEST (NoteBookkeeping, NotesOutsideTheMidiRangeAreIgnored)
    {
        NotesRig rig;
        // Keys run from 0 to 127, so these two lie just outside on either side. An ignored key
        // must not enter the held list either, or a later restart would try to play it.
        rig.synth.noteOn (1, 128, 1.0f);
        rig.synth.noteOn (1, -1, 1.0f);
        rig.synth.noteOff (200);

        EXPECT_TRUE (rig.takeCalls().empty());
        EXPECT_TRUE (rig.synth.getHeldNotes().empty());
    }
}
