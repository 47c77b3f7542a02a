/*
 * Renders fake voices through the engine's groups and checks the summed output, how voices end,
 * and how unison members tick. The tests start voices in an EngineRig, tell them how to behave,
 * render one or more runs, and read back the samples, the tick lists and the rig's book of
 * released voices and freed ids. With shared steps, leaders tick in a first pass and followers in
 * a second, so that followers can replay what their leader did in the same run. Several tests
 * repeat with 1, 2, 4 and 8 groups, because the results must not depend on how the voices are
 * spread.
 */
#include "EngineTestRig.h"

#include <algorithm>

namespace
{
    using engine_test::EngineRig;
    using engine_test::FakeVoice;

    // Lists the mode of each tick in order. Comparing it with a one-element list therefore checks
    // the mode and also that the voice ticked exactly once.
    std::vector<int> modesOf (const FakeVoice& voice)
    {
        std::vector<int> modes;

        for (const auto& t : voice.ticks)
            modes.push_back (t.mode);

        return modes;
    }

    // Processor counts that give 1, 2, 4 and 8 groups.
    constexpr int processorCounts[] = { 1, 2, 4, 8 };

    TEST (EngineGroupRenderTest, MasterGainScalesEveryGroupsOutput)
    {
        // The three factors fit half the square of the gain: 0.5 × 0.5 / 2 = 0.125.
        const struct { float gain; float factor; } cases[] =
        {
            { 0.5f, 0.125f },
            { 1.0f, 0.5f },
            { 0.0f, 0.0f },
        };

        for (const auto processors : processorCounts)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (::testing::Message() << processors << " processors, gain " << c.gain);
                EngineRig rig (processors);
                rig.engine().master (VoiceEngine::masterGain).setValue (c.gain);
                rig.start (0);
                // Voices 0 and 13 fall into different groups as soon as there is more than one, so
                // the expected 2.0 also checks that groups are added together.
                rig.start (13);

                const auto out = rig.render (100);

                for (const auto sample : out)
                    ASSERT_EQ (sample, 2.0f * c.factor);
            }
        }
    }

    TEST (EngineGroupRenderTest, WithoutActiveVoicesOnlyASingleGroupWritesTheOutput)
    {
        // The buffer is filled with 7 beforehand; with several groups and no voice to render, it
        // must come back untouched.
        EngineRig several (4);
        for (const auto sample : several.render (64, 7.0f))
            ASSERT_EQ (sample, 7.0f);

        // One group scales the caller's (normally cleared) buffer by the master gain.
        EngineRig one (1);
        for (const auto sample : one.render (64, 7.0f))
            ASSERT_EQ (sample, 7.0f * 0.125f);
    }

    TEST (EngineGroupRenderTest, AFinishedSingleVoiceEndsAndIsReleasedOnTheAudioThread)
    {
        for (const auto processors : processorCounts)
        {
            SCOPED_TRACE (processors);
            EngineRig rig (processors);
            auto& voice = rig.start (11);
            // The voice stops in its first render, so a single run is enough to see it end.
            voice.rendersUntilStop = 1;
            voice.endRequested = true;

            rig.render (32);

            EXPECT_FALSE (voice.active || voice.fading || voice.endRequested);
            EXPECT_FALSE (rig.maskBit (11));
            // Exactly one entry: the voice is released once, under its own group and slot.
            EXPECT_EQ (rig.book.released, (std::vector<std::pair<int, int>> { { voice.group, voice.slot } }));
            // A single voice has no unison id to give back.
            EXPECT_TRUE (rig.book.freedIds.empty());
            // Groups may render on other threads, but the book must be changed from the audio
            // thread alone.
            EXPECT_EQ (rig.book.callsOffAudioThread, 0);
        }
    }

    TEST (EngineGroupRenderTest, AUnisonGroupEndsOnceWhenItsLastMemberFinishes)
    {
        for (const auto processors : processorCounts)
        {
            SCOPED_TRACE (processors);
            EngineRig rig (processors);
            // A unison group ends when this many of its members have finished.
            rig.book.unisonVoices = 2;
            auto& leader = rig.start (2, UnisonRole::leader, 3);
            auto& follower = rig.start (9, UnisonRole::follower, 3);
            leader.rendersUntilStop = 1;
            // The follower finishes one run after the leader, which leaves a run in between where
            // the group is half done.
            follower.rendersUntilStop = 2;

            rig.render (16);
            EXPECT_TRUE (leader.active);       // finished, silent, waiting for its group
            EXPECT_EQ (rig.book.finished[3], 1);

            rig.render (16);
            EXPECT_FALSE (leader.active || follower.active);
            EXPECT_FALSE (rig.maskBit (2) || rig.maskBit (9));
            // Two members were released, but their shared id is given back once.
            EXPECT_EQ (rig.book.freedIds, std::vector<int> { 3 });
            EXPECT_EQ (rig.book.released.size(), 2u);
            // The count returns to zero, so the next note with this id starts counting afresh.
            EXPECT_EQ (rig.book.finished[3], 0);
            EXPECT_EQ (rig.book.callsOffAudioThread, 0);
        }
    }

    // "Max Polyphony" 2 with "Unison Voices" 4: the finished count never reaches 4.
    TEST (EngineGroupRenderTest, FinishedMembersOfAnIncompleteGroupStayUntilStolen)
    {
        EngineRig rig (4);
        rig.book.unisonVoices = 4;
        auto& leader = rig.start (4, UnisonRole::leader, 0);
        auto& follower = rig.start (5, UnisonRole::follower, 0);
        leader.rendersUntilStop = 1;
        follower.rendersUntilStop = 1;

        // Renders well past the point where both have finished, to show that later runs do not
        // count them again.
        for (int run = 0; run < 5; ++run)
            rig.render (64);

        EXPECT_TRUE (leader.active && follower.active);
        EXPECT_EQ (rig.book.finished[0], 2);    // each counted once

        // Stealing fades them out; each ends on its own when its fade runs out.
        rig.engine().fadeOutVoices (4, 0b11, 8);
        // The id is given back at the moment of stealing, before the fade has run out.
        EXPECT_EQ (rig.book.freedIds, std::vector<int> { 0 });

        rig.render (256);
        EXPECT_FALSE (leader.active || follower.active);
        EXPECT_FALSE (rig.maskBit (4) || rig.maskBit (5));
        // Still one entry: the voices ended as singles, so their end does not free the id a second
        // time.
        EXPECT_EQ (rig.book.freedIds, std::vector<int> { 0 });
        EXPECT_EQ (rig.book.released.size(), 2u);
    }

    TEST (EngineGroupRenderTest, StolenVoicesFadeAsSingleVoicesAndALeaderGivesItsIdBack)
    {
        EngineRig rig (4);
        auto& leader = rig.start (4, UnisonRole::leader, 5);
        auto& follower = rig.start (5, UnisonRole::follower, 5);
        auto& untouched = rig.start (6);

        // Bits count from voice 4, so 0b011 names voices 4 and 5 and leaves voice 6 alone.
        rig.engine().fadeOutVoices (4, 0b011, 8);

        for (const auto* v : { &leader, &follower })
        {
            EXPECT_TRUE (v->fading);
            // The first fade step is already taken when the voice is stolen.
            EXPECT_EQ (v->fadeGain, 1.0f - rig.engine().fadeStep);
            EXPECT_EQ (v->unisonRole, UnisonRole::single);
        }

        EXPECT_FALSE (untouched.fading);
        EXPECT_EQ (rig.book.freedIds, std::vector<int> { 5 });
    }

    TEST (EngineGroupRenderTest, EachRoleTicksInItsModeAndAFollowerWithoutTickedLeaderWaits)
    {
        for (const auto processors : processorCounts)
        {
            SCOPED_TRACE (processors);
            EngineRig rig (processors);
            // Turns on the sharing of steps between members; the leader and follower modes below
            // depend on it.
            rig.shareUnisonSteps();
            auto& leader = rig.start (0, UnisonRole::leader, 0);
            auto& follower = rig.start (15, UnisonRole::follower, 0);
            auto& single = rig.start (7);
            auto& orphan = rig.start (9, UnisonRole::follower, 6);   // its leader was stolen

            rig.render (64);

            EXPECT_EQ (modesOf (leader), std::vector<int> { TickMode::leaderPass });
            EXPECT_EQ (modesOf (follower), std::vector<int> { TickMode::followerPass });
            EXPECT_EQ (modesOf (single), std::vector<int> { TickMode::plain });
            EXPECT_TRUE (orphan.ticks.empty());
            // Followers go by this flag: id 0 has a leader that ticked, while id 6 has none.
            EXPECT_EQ (rig.thumb.leaderTicked[0], 1);
            EXPECT_EQ (rig.thumb.leaderTicked[6], 0);

            // A run in which the leader no longer ticks: its follower waits again.
            leader.active = false;
            // Emptied so that a tick from the earlier run is not mistaken for a new one.
            follower.ticks.clear();
            rig.render (64);
            EXPECT_TRUE (follower.ticks.empty());
            // The flag holds for one run and must not linger from the last.
            EXPECT_EQ (rig.thumb.leaderTicked[0], 0);
            leader.active = true;

            // Without shared steps every active voice ticks plainly.
            rig.engine().voiceLfosInUse = false;

            for (auto* v : { &leader, &follower, &single, &orphan })
                v->ticks.clear();

            rig.render (64);

            for (auto* v : { &leader, &follower, &single, &orphan })
                EXPECT_EQ (modesOf (*v), std::vector<int> { TickMode::plain });
        }
    }

    // A leader that begins its fade during the first pass becomes single; it has had its
    // tick for this run and must not be ticked again in the second.
    TEST (EngineGroupRenderTest, ALeaderThatStartsFadingInTheFirstPassTicksOnce)
    {
        for (const auto processors : processorCounts)
        {
            SCOPED_TRACE (processors);
            EngineRig rig (processors);
            rig.shareUnisonSteps();
            auto& leader = rig.start (4, UnisonRole::leader, 2);
            auto& follower = rig.start (10, UnisonRole::follower, 2);
            leader.fadeOnNextTick = true;

            rig.render (128);

            EXPECT_EQ (modesOf (leader), std::vector<int> { TickMode::leaderPass });
            EXPECT_EQ (leader.unisonRole, UnisonRole::single);
            // The follower still gets its pass, because its leader did tick in this run before
            // turning single.
            EXPECT_EQ (modesOf (follower), std::vector<int> { TickMode::followerPass });
            EXPECT_EQ (rig.book.freedIds, std::vector<int> { 2 });
            EXPECT_EQ (rig.book.callsOffAudioThread, 0);

            leader.ticks.clear();
            rig.render (128);
            // From the next run on, the former leader ticks like any other single voice.
            EXPECT_EQ (modesOf (leader), std::vector<int> { TickMode::plain });
        }
    }

    TEST (EngineGroupRenderTest, FollowersReplayTheirLeadersStepsFromTheBlockStart)
    {
        for (const auto processors : processorCounts)
        {
            SCOPED_TRACE (processors);
            EngineRig rig (processors);
            rig.shareUnisonSteps();
            auto& engine = rig.engine();
            auto& leader = rig.start (1, UnisonRole::leader, 4);
            auto& follower = rig.start (14, UnisonRole::follower, 4);
            // Lfo 0 is the one in use; the entries of -1 are empty places.
            leader.activeLfoList = { 0, -1, -1, -1 };
            // Both voices are silent themselves, so the output holds nothing but the replayed sum.
            leader.level = 0.0f;
            follower.level = 0.0f;
            engine.master (VoiceEngine::masterGain).setValue (1.0f);
            engine.sharedSteps[4][0].fill (1.0f);

            // Has to run before the render: it copies the shared steps as the block's starting
            // point and clears old events.
            engine.prepareUnisonSteps();
            const auto out = rig.render (64);
            // Writes the leader's recorded changes into the shared steps after the render, when no
            // follower needs the old values any more.
            engine.applyRecordedSteps();

            // The leader changed step 0 from 1 to 64: the follower sounds 64 + 7 × 1.
            EXPECT_EQ (follower.replayedSum, 71.0f);
            // Gain 1 gives the factor 0.5, so the first sample is 35.5.
            EXPECT_EQ (out[0], 71.0f * 0.5f);
            EXPECT_EQ (engine.sharedSteps[4][0][0], 64.0f);
            // A step the leader did not change keeps its value.
            EXPECT_EQ (engine.sharedSteps[4][0][1], 1.0f);
        }
    }
}
