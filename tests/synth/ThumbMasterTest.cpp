/*
 * Checks how ThumbMaster divides the voices into groups, hands the groups to worker threads and
 * mixes their buffers. Most tests set entries of activeMasks, call rig.render and then read what a
 * GroupRenderer written for the test logged, drew or filled. Those renderers are called from
 * several threads at once, so what they record is guarded by a mutex, and the tests read it after
 * render has returned. The rig keeps working with the renderer until it is destroyed, so the
 * renderer is declared first. playScript takes another path: it drives the engine over fake voices
 * and compares the audio between group counts.
 */
#include "EngineTestRig.h"

#include "platform/CrtRandom.h"
#include "platform/DenormalGuard.h"
#include "platform/ThreadScheduling.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <pthread.h>
 #include <sched.h>
#endif

namespace
{
    using engine_test::EngineRig;
    using engine_test::FakeVoice;

    /** Renders nothing of the engine's: logs every group call with its thread and fills
        the group's buffer with firstVoice + 1, so the output shows which groups mixed. */
    class RecordingRenderer : public GroupRenderer
    {
    public:
        // One value for each entry point: tickAndRender is the one-phase call, leaders and others
        // are the two passes of a two-phase run, and all is the call for a single group holding
        // every voice.
        enum Kind { tickAndRender, leaders, others, all };

        // The thread and the denormal state are sampled inside the call, so they describe the
        // thread that did the work rather than the test's own.
        struct Call
        {
            Kind kind;
            int firstVoice;
            std::thread::id thread;
            bool flushesDenormals;
        };

        void tickAndRenderGroup (float* buffer, int firstVoice, int frames) override
        {
            // Logged before the wait, so that group 0 counts towards its own target. With a target
            // of 4, three other calls release it; logged afterwards, the count would stop at 3 and
            // the wait would run to its timeout.
            log (tickAndRender, firstVoice);

            if (firstVoice == 0)
                waitForCalls (holdFirstVoice0UntilCalls);

            fill (buffer, firstVoice, frames);
        }

        // Gets no buffer and writes no audio, so in a two-phase run the group's samples come from
        // renderGroup alone.
        void tickUnisonLeaders (int firstVoice, int) override
        {
            log (leaders, firstVoice);
        }

        void renderGroup (float* buffer, int firstVoice, int frames) override
        {
            log (others, firstVoice);
            fill (buffer, firstVoice, frames);
        }

        void renderAll (float* out, int frames) override
        {
            log (all, 0);
            fill (out, 0, frames);
        }

        /** Group 0's one-phase render lasts until this many calls have been logged (or
            a few seconds have passed, so a fault shows as a failure, not a hang). */
        size_t holdFirstVoice0UntilCalls = 0;

        // Leaves the log empty, so each run is counted from zero. The hold on group 0 also counts
        // from the last take.
        std::vector<Call> takeCalls()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return std::exchange (calls, {});
        }

    private:
        // The order of the entries is the order in which threads got the lock. The inner scope
        // releases it before the notify, so a woken waiter does not block on it at once.
        void log (Kind kind, int firstVoice)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                calls.push_back ({ kind, firstVoice, std::this_thread::get_id(), platform::DenormalGuard::isActive() });
            }

            logged.notify_all();
        }

        void waitForCalls (size_t count)
        {
            std::unique_lock<std::mutex> lock (mutex);
            // The predicate is tested before sleeping, so calls logged earlier count and a target
            // of 0 returns at once. The result is ignored: after a timeout the render goes on and
            // the test's own checks fail.
            logged.wait_for (lock, std::chrono::seconds (5), [&] { return calls.size() >= count; });
        }

        // Writes both interleaved channels, hence 2 * frames. The + 1 keeps group 0 apart from
        // silence; with two voices per group, group 5 starts at voice 10 and fills with 11.
        static void fill (float* buffer, int firstVoice, int frames)
        {
            std::fill_n (buffer, 2 * frames, static_cast<float> (firstVoice + 1));
        }

        std::mutex mutex;
        std::condition_variable logged;
        std::vector<Call> calls;
    };

    // Keeps the logged order, so the first entry for a group is its earlier pass.
    std::vector<RecordingRenderer::Call> callsFor (const std::vector<RecordingRenderer::Call>& calls, int firstVoice)
    {
        std::vector<RecordingRenderer::Call> result;
        std::copy_if (calls.begin(), calls.end(), std::back_inserter (result),
                      [firstVoice] (const auto& c) { return c.firstVoice == firstVoice; });
        return result;
    }

    //==============================================================================
    TEST (ThumbMasterTest, GroupsFollowTheProcessorCount)
    {
        // The group count is the largest power of two that does not exceed the processors, held
        // between 1 and 8: 7 gives 4 and 12 gives 8. Groups times voices is 16 in each row, and
        // there is one worker fewer than groups because the calling thread renders too.
        const struct { int processors, groups, voicesPerGroup, workers; } cases[] =
        {
            { 0, 1, 16, 0 }, { 1, 1, 16, 0 }, { 2, 2, 8, 1 }, { 3, 2, 8, 1 }, { 4, 4, 4, 3 },
            { 5, 4, 4, 3 }, { 7, 4, 4, 3 }, { 8, 8, 2, 7 }, { 12, 8, 2, 7 }, { 16, 8, 2, 7 }, { 64, 8, 2, 7 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.processors);
            EXPECT_EQ (ThumbMaster::groupCountFor (c.processors), c.groups);

            // The rig is given the processor count, so the rows do not depend on the machine that
            // runs the test.
            EngineRig rig (c.processors);
            EXPECT_EQ (rig.thumb.getGroupCount(), c.groups);
            EXPECT_EQ (rig.thumb.getVoicesPerGroup(), c.voicesPerGroup);
            EXPECT_EQ (rig.thumb.getWorkerCount(), c.workers);
        }
    }

    class ThumbMasterProtocolTest : public ::testing::Test
    {
    protected:
        // Groups 0, 2, 5 and 7 of 8 have active voices.
        void activate (std::initializer_list<int> groups)
        {
            // Only adds groups; those set earlier stay active. A test that changes the set has to
            // fill activeMasks with 0 first.
            for (const auto g : groups)
                rig.thumb.activeMasks[(size_t) g] = 1;
        }

        // Adds up what RecordingRenderer fills in. Groups 0, 2, 5 and 7 of two voices give 1 + 5 +
        // 11 + 15 = 32. Such small whole numbers add exactly in float, so the tests can compare
        // with equality.
        float expectedSum (std::initializer_list<int> groups) const
        {
            float sum = 0.0f;

            for (const auto g : groups)
                sum += static_cast<float> (g * rig.thumb.getVoicesPerGroup() + 1);

            return sum;
        }

        // Must stay above rig: members are destroyed in reverse order, so the rig and its workers
        // are gone before the renderer they call.
        RecordingRenderer renderer;
        EngineRig rig { 8, &renderer };
        // The fixture is built on the thread that runs the test body, which is also the one that
        // calls render.
        const std::thread::id audioThread = std::this_thread::get_id();
    };

    TEST_F (ThumbMasterProtocolTest, OnePhaseRunsEachActiveGroupOnceAndSumsThemInGroupOrder)
    {
        const auto active = { 0, 2, 5, 7 };
        activate (active);

        // Group 0 lasts on the audio thread until every worker has started its own.
        renderer.holdFirstVoice0UntilCalls = active.size();
        const auto out = rig.render (200);
        const auto calls = renderer.takeCalls();

        // The loop covers both channels of every frame, so a group that was left out, mixed twice
        // or mixed for too few frames shows up.
        for (const auto sample : out)
            ASSERT_EQ (sample, expectedSum (active));

        ASSERT_EQ (calls.size(), 4u);
        std::set<std::thread::id> workerThreads;

        for (const auto g : active)
        {
            const auto groupCalls = callsFor (calls, g * 2);
            ASSERT_EQ (groupCalls.size(), 1u) << g;
            EXPECT_EQ (groupCalls[0].kind, RecordingRenderer::tickAndRender);
            EXPECT_TRUE (groupCalls[0].flushesDenormals);
            // Since group 0 is held back, the audio thread has no chance to take over another
            // group's job, and the other three must come from workers.
            EXPECT_EQ (groupCalls[0].thread == audioThread, g == 0) << g;

            if (g != 0)
                workerThreads.insert (groupCalls[0].thread);
        }

        // Three different threads for three groups: no worker ran two of them.
        EXPECT_EQ (workerThreads.size(), 3u);
    }

    TEST_F (ThumbMasterProtocolTest, AGroupIsRenderedByItsWorkerOrByTheAudioThreadAndMixesTheSameEitherWay)
    {
        // Quick groups: the audio thread often starts a job before its worker has woken.
        const auto active = { 0, 1, 3, 4, 6 };
        activate (active);
        std::map<int, std::thread::id> workerOf;

        for (int run = 0; run < 300; ++run)
        {
            // The second argument is what the output holds before the run. The groups add up to 1
            // + 3 + 7 + 9 + 13 = 33, so a leftover 9 would show as 42.
            const auto out = rig.render (16, 9.0f);

            for (const auto sample : out)
                ASSERT_EQ (sample, expectedSum (active)) << run;

            for (const auto& call : renderer.takeCalls())
            {
                // The audio thread may pick up any group's job, so its calls say nothing about
                // which worker a group belongs to.
                if (call.thread == audioThread)
                    continue;

                // Eight groups have two voices each, so halving the first voice gives the group.
                const auto g = call.firstVoice / 2;
                // Group 0 has no worker: it is the calling thread's own part.
                ASSERT_NE (g, 0);

                // Never another group's worker.
                if (workerOf.count (g) == 0)
                    workerOf[g] = call.thread;

                EXPECT_EQ (workerOf[g], call.thread) << g;
            }
        }
    }

    TEST_F (ThumbMasterProtocolTest, TwoPhaseRunsRenderEachActiveGroupTwiceLeadersFirst)
    {
        // Switches the rig to two-phase runs; without it each group would log a single
        // tickAndRender call.
        rig.shareUnisonSteps();
        const auto active = { 0, 1, 6 };
        activate (active);

        for (int run = 0; run < 3; ++run)
        {
            const auto out = rig.render (64);
            const auto calls = renderer.takeCalls();
            ASSERT_EQ (calls.size(), 6u);
            // The sum is 1 + 3 + 13 = 17. Each group is called twice but its buffer is mixed once.
            EXPECT_EQ (out[0], expectedSum (active));

            // Every leader pass ends before any second pass starts.
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ (calls[i].kind, RecordingRenderer::leaders);

            for (const auto g : active)
            {
                // The check above covers the passes as a whole. This one shows that each group had
                // one call in each pass, not two in one and none in the other.
                const auto groupCalls = callsFor (calls, g * 2);
                ASSERT_EQ (groupCalls.size(), 2u);
                EXPECT_EQ (groupCalls[0].kind, RecordingRenderer::leaders);
                EXPECT_EQ (groupCalls[1].kind, RecordingRenderer::others);
            }
        }
    }

    TEST_F (ThumbMasterProtocolTest, ALoneActiveGroupRendersOnTheAudioThreadAndIdleGroupsAreNotMixed)
    {
        // Group 5 goes to a worker or the audio thread when others are active too; alone, it must
        // stay on the calling thread, as group 0 does.
        for (const auto g : { 0, 5 })
        {
            // activate only adds, so without this the second round would have groups 0 and 5
            // active and log two calls.
            rig.thumb.activeMasks.fill (0);
            activate ({ g });
            const auto out = rig.render (32, 9.0f);
            const auto calls = renderer.takeCalls();
            ASSERT_EQ (calls.size(), 1u);
            EXPECT_EQ (calls[0].thread, audioThread);
            EXPECT_EQ (out[0], expectedSum ({ g }));   // the group's buffer replaces the output
        }

        rig.thumb.activeMasks.fill (0);

        // With no active group the output is left as it was, neither cleared nor overwritten.
        for (const auto sample : rig.render (32, 9.0f))
            ASSERT_EQ (sample, 9.0f);

        EXPECT_TRUE (renderer.takeCalls().empty());
    }

    /** Fills each group's buffer with random draws and records them per group. */
    class DrawingRenderer : public GroupRenderer
    {
    public:
        void tickAndRenderGroup (float* buffer, int firstVoice, int frames) override
        {
            // The draws are gathered locally and stored at the end, so the groups draw at the same
            // time instead of queueing for the lock.
            std::vector<int> values;

            for (int i = 0; i < frames; ++i)
            {
                // No generator is passed in, so the sequence this call continues depends on the
                // state ThumbMaster has put in place for the group.
                values.push_back (platform::crtRand());
                buffer[2 * i] = buffer[2 * i + 1] = (float) values.back();
            }

            const std::lock_guard<std::mutex> lock (mutex);
            // Keyed by the first voice, not the group number, and appended to, so the draws of
            // several runs form one continuous sequence.
            auto& drawn = draws[firstVoice];
            drawn.insert (drawn.end(), values.begin(), values.end());
        }

        void tickUnisonLeaders (int, int) override {}
        void renderGroup (float* buffer, int firstVoice, int frames) override  { tickAndRenderGroup (buffer, firstVoice, frames); }
        void renderAll (float*, int) override {}

        std::mutex mutex;
        std::map<int, std::vector<int>> draws;
    };

    TEST (ThumbMasterRandomTest, EachGroupDrawsItsOwnSequenceWhicheverThreadRendersIt)
    {
        DrawingRenderer renderer;
        EngineRig rig (8, &renderer);
        constexpr unsigned int audioSeed = 4242;
        // A seed other than the 1 expected for the later groups, so a group that drew from the
        // audio thread's sequence by mistake gives different numbers.
        platform::crtSrand (audioSeed);

        // Alone on the audio thread, with others, and alone again.
        const std::vector<std::vector<int>> runs { { 3 }, { 3 }, { 0, 3, 6 }, { 3, 6 }, { 6 }, { 0, 3 }, { 3 } };

        for (const auto& groups : runs)
        {
            // Each run has exactly the groups listed for it; masks left from the run before would
            // add draws and shift the counts below.
            rig.thumb.activeMasks.fill (0);

            for (const auto g : groups)
                rig.thumb.activeMasks[(size_t) g] = 1;

            rig.render (8);
        }

        // Reseeds the calling thread, so it may be used only after the last render; called
        // earlier, it would restart the sequence group 0 draws from.
        const auto sequence = [] (unsigned int seed, size_t count)
        {
            platform::crtSrand (seed);
            std::vector<int> values;

            for (size_t i = 0; i < count; ++i)
                values.push_back (platform::crtRand());

            return values;
        };

        // Groups after the first start where a new thread starts; group 0 draws from the audio thread's.
        EXPECT_EQ (renderer.draws[0], sequence (audioSeed, 16));
        // Key 6 is group 3. It is active in six of the seven runs and draws once per frame, so 6 *
        // 8 = 48 numbers without a gap or a restart.
        EXPECT_EQ (renderer.draws[6], sequence (1, 48));
        // Key 12 is group 6, active in three runs: 3 * 8 = 24. It starts from the same seed as
        // group 3 but advances separately.
        EXPECT_EQ (renderer.draws[12], sequence (1, 24));
    }

    /** Fills group g's buffer with levels[g], the later groups finishing first. */
    class ReverseFinishRenderer : public GroupRenderer
    {
    public:
        explicit ReverseFinishRenderer (std::vector<float> levelsToUse) : levels (std::move (levelsToUse)) {}

        void tickAndRenderGroup (float* buffer, int firstVoice, int frames) override
        {
            // Assumes eight groups of two voices. Each active group needs an entry in levels,
            // since the index is not checked.
            const auto g = (size_t) firstVoice / 2;
            // With five levels, group 0 sleeps 10 ms and group 4 only 2 ms, so the buffers tend to
            // be ready in the reverse of their group order.
            std::this_thread::sleep_for (std::chrono::milliseconds (2 * (int) (levels.size() - g)));
            std::fill_n (buffer, 2 * frames, levels[g]);
        }

        void tickUnisonLeaders (int, int) override {}
        void renderGroup (float* buffer, int firstVoice, int frames) override  { tickAndRenderGroup (buffer, firstVoice, frames); }
        void renderAll (float*, int) override {}

        // Read by several threads without a lock, which works because it never changes after
        // construction.
        const std::vector<float> levels;
    };

    TEST (ThumbMasterMixTest, GroupsAreSummedInGroupOrderWhateverOrderTheyFinishIn)
    {
        // Levels whose float sum depends on the order of the additions.
        const std::vector<float> levels { 3.0f, 1.0e8f, 5.0f, -1.0e8f, 7.0f };
        // Near 1e8 a float moves in steps of 8. Forwards, 3 + 1e8 rounds to 1e8, adding 5 rounds
        // up to 1e8 + 8, and the rest gives 8 + 7 = 15. Reversed, the later four levels are added
        // from the back, and the same kind of rounding ends at 16.
        const auto sumInOrder = [&levels] (bool reversed)
        {
            auto sum = levels[0];

            for (size_t i = 1; i < levels.size(); ++i)
                sum += levels[reversed ? levels.size() - i : i];

            return sum;
        };

        // Guards the test itself: if both orders gave one sum, the checks below would pass for any
        // mixing order.
        ASSERT_NE (sumInOrder (false), sumInOrder (true)) << "the levels should show the order";

        ReverseFinishRenderer renderer (levels);
        EngineRig rig (8, &renderer);

        for (size_t g = 0; g < levels.size(); ++g)
            rig.thumb.activeMasks[g] = 1;

        for (int run = 0; run < 5; ++run)
            for (const auto sample : rig.render (16))
                ASSERT_EQ (sample, sumInOrder (false)) << run;
    }

    /** Records the scheduling of each thread that renders a group other than group 0,
        which takes long enough for every worker to start its own. */
    class SchedulingRenderer : public GroupRenderer
    {
    public:
        // Group 0 returns before taking the lock, so its sleep does not hold up the workers that
        // are recording. No buffer is written, as the test looks only at the threads.
        void tickAndRenderGroup (float*, int firstVoice, int) override
        {
            if (firstVoice == 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
                return;
            }

            const std::lock_guard<std::mutex> lock (mutex);
            workers.push_back ({ std::this_thread::get_id(), platform::currentThreadScheduling() });
        }

        void tickUnisonLeaders (int, int) override {}
        void renderGroup (float*, int, int) override {}
        void renderAll (float*, int) override {}

        struct Seen
        {
            std::thread::id thread;
            platform::ThreadScheduling scheduling;
        };

        std::mutex mutex;
        std::vector<Seen> workers;
    };

    /** Gives the calling thread a scheduling that differs from a new thread's and that
        needs no privileges. */
    bool scheduleCallerDifferently()
    {
       #if defined (_WIN32)
        // Windows reports success as nonzero and pthreads as 0, so each branch turns its result
        // into true for success.
        return SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL) != 0;
       #else
        // The zeroed priority is needed: SCHED_BATCH accepts no static priority other than 0.
        sched_param parameters {};
        return pthread_setschedparam (pthread_self(), SCHED_BATCH, &parameters) == 0;
       #endif
    }

    TEST (ThumbMasterSchedulingTest, WorkersTakeTheSchedulingOfTheThreadThatRenders)
    {
        // Built on one thread, as a host builds the plug-in, and rendered on another.
        SchedulingRenderer renderer;
        // The workers belong to a rig built on this thread, so one that kept its builder's
        // scheduling would differ from the host thread's and fail below.
        EngineRig rig (8, &renderer);
        rig.thumb.activeMasks[0] = rig.thumb.activeMasks[3] = rig.thumb.activeMasks[6] = 1;
        // Written on the host thread and read here after join, which orders the accesses, so
        // neither needs a lock.
        platform::ThreadScheduling host;
        std::thread::id hostThread;

        std::thread ([&]
        {
            // A failure here leaves only the lambda. Nothing is rendered then, so the test still
            // stops at one of the two assertions after the join.
            ASSERT_TRUE (scheduleCallerDifferently());
            host = platform::currentThreadScheduling();
            hostThread = std::this_thread::get_id();
            rig.render (16);
        }).join();

        // If both threads were scheduled alike, workers that ignored the host thread would pass
        // too.
        ASSERT_NE (host, platform::currentThreadScheduling()) << "the host thread should be scheduled apart";
        // Without a recorded worker the loop below would check nothing and the test would pass.
        ASSERT_FALSE (renderer.workers.empty());

        for (const auto& seen : renderer.workers)
        {
            // The host thread has its own scheduling by definition, so a group it rendered itself
            // would prove nothing.
            EXPECT_NE (seen.thread, hostThread);
            EXPECT_EQ (seen.scheduling, host);
        }
    }

    TEST (ThumbMasterLifecycleTest, DestroyingWakesSleepingWorkersWithoutRunningAJob)
    {
        // Shared by all the rigs, so a call made while one of them is being destroyed stays in the
        // log for a later check.
        RecordingRenderer renderer;

        for (int i = 0; i < 100; ++i)
        {
            EngineRig rig (8, &renderer);

            // Even rounds destroy workers that have run a job and gone back to waiting; odd rounds
            // destroy workers that never had one.
            if (i % 2 == 0)
            {
                rig.thumb.activeMasks.fill (1);
                rig.render (16);
                // Also empties the log, so a call left over from destroying the previous rig would
                // make this count exceed eight.
                ASSERT_EQ (renderer.takeCalls().size(), 8u);
            }
        }

        EXPECT_TRUE (renderer.takeCalls().empty());
    }

    TEST (ThumbMasterLifecycleTest, OneGroupRendersEverythingOnTheCallersThread)
    {
        RecordingRenderer renderer;
        EngineRig rig (1, &renderer);
        rig.thumb.activeMasks[0] = 1;

        const auto out = rig.render (8);
        const auto calls = renderer.takeCalls();
        ASSERT_EQ (calls.size(), 1u);
        // A single group goes through renderAll, which writes straight to the output, not through
        // the one-phase group call.
        EXPECT_EQ (calls[0].kind, RecordingRenderer::all);
        EXPECT_EQ (calls[0].thread, std::this_thread::get_id());
        EXPECT_EQ (out[0], 1.0f);
    }

   #if defined (__GLIBC__) && ! defined (__SANITIZE_THREAD__)
    // Threads that cannot be created (here: every new thread asks for a stack no system
    // can give) leave the engine rendering on the caller's thread instead of throwing.
    TEST (ThumbMasterLifecycleTest, WorkersThatCannotStartLeaveOneGroup)
    {
        // The default attributes belong to the whole process, so they are saved here and put back
        // below.
        pthread_attr_t original;
        ASSERT_EQ (pthread_getattr_default_np (&original), 0);

        pthread_attr_t huge;
        pthread_attr_init (&huge);
        // That is 64 TiB. The cast comes first because shifting an int by 46 bits is undefined.
        pthread_attr_setstacksize (&huge, static_cast<size_t> (1) << 46);
        // Applies to threads created without attributes of their own, as std::thread creates them.
        ASSERT_EQ (pthread_setattr_default_np (&huge), 0);

        RecordingRenderer renderer;
        auto rig = std::make_unique<EngineRig> (8, &renderer);

        // Put back right after the rig is built and before the next assertion can leave the test;
        // otherwise later tests could not start threads either.
        pthread_setattr_default_np (&original);
        pthread_attr_destroy (&huge);
        pthread_attr_destroy (&original);

        // Eight processors were asked for, so without the failed threads this would be 8 groups
        // with 7 workers.
        EXPECT_EQ (rig->thumb.getGroupCount(), 1);
        EXPECT_EQ (rig->thumb.getVoicesPerGroup(), numVoices);
        EXPECT_EQ (rig->thumb.getWorkerCount(), 0);

        rig->thumb.activeMasks[0] = 1;
        rig->render (8);
        const auto calls = renderer.takeCalls();
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].kind, RecordingRenderer::all);
    }
   #endif

    TEST (ThumbMasterLifecycleTest, DenormalGuardFlushesAndRestores)
    {
        // Either state is accepted at the start; what counts is that the guard's destructor brings
        // the same one back.
        const auto before = platform::DenormalGuard::isActive();
        {
            const platform::DenormalGuard guard;
            EXPECT_TRUE (platform::DenormalGuard::isActive());

            // volatile makes the multiplication happen at run time, under the guard, instead of
            // being folded by the compiler. The product 1e-40 is below the smallest normal float,
            // about 1.2e-38, so it would be a denormal without flushing.
            volatile float tiny = 1e-30f;
            volatile float scale = 1e-10f;
            EXPECT_EQ (tiny * scale, 0.0f);
        }
        EXPECT_EQ (platform::DenormalGuard::isActive(), before);
    }

    //==============================================================================
    /** A long script of notes over fake voices: unison groups of two, leaders that start
        their fade during the first pass, stolen voices, voices that finish. Returns every
        sample of every run. Every rule that decides which voice ends when is applied on
        the audio thread, so the audio does not depend on the number of groups. */
    std::vector<float> playScript (int processors, int runs)
    {
        EngineRig rig (processors);
        rig.shareUnisonSteps();
        auto& engine = rig.engine();
        // A fixed seed gives each group count the same script. This holds only while the choices
        // do not depend on the group count, since one extra draw would shift all later ones.
        std::mt19937 random (1234);
        std::array<bool, numUnisonGroups> idTaken {};
        std::vector<float> audio;
        audio.reserve ((size_t) runs * 2 * 64);

        // Searches upwards from the given voice without wrapping round and returns -1 when none is
        // left. A voice is free only if both its flag and its mask bit are clear.
        const auto freeVoice = [&rig] (int from)
        {
            for (int v = from; v < numVoices; ++v)
                if (! rig.voice (v).active && ! rig.maskBit (v))
                    return v;

            return -1;
        };

        for (int run = 0; run < runs; ++run)
        {
            // Between runs, as the SynthEngine does: give back the ids that were freed...
            for (const auto id : rig.book.freedIds)
                idTaken[(size_t) id] = false;

            rig.book.freedIds.clear();

            // ... start a unison pair now and then ...
            const auto leaderVoice = freeVoice ((int) (random() % numVoices));
            // The lowest free voice, so it lies below the leader, often in another group, or is
            // the leader itself. In that case no pair is started.
            const auto followerVoice = leaderVoice >= 0 ? freeVoice (0) : -1;
            // Equals numUnisonGroups when all ids are taken, which the condition below rules out
            // before idTaken is indexed.
            const auto id = std::find (idTaken.begin(), idTaken.end(), false) - idTaken.begin();

            // The draw stands first so that it is made in every run, whatever voices or ids are
            // free.
            if (random() % 3 == 0 && followerVoice >= 0 && followerVoice != leaderVoice && id < numUnisonGroups)
            {
                idTaken[(size_t) id] = true;
                rig.book.finished[(size_t) id] = 0;

                for (const auto& [v, role] : { std::pair { leaderVoice, (int) UnisonRole::leader },
                                              std::pair { followerVoice, (int) UnisonRole::follower } })
                {
                    auto& voice = rig.start (v, role, (int) id);
                    // Each voice has its own level, so a voice that is missing or ends in the
                    // wrong run changes the sum.
                    voice.level = static_cast<float> (1 + v);
                    voice.rendersUntilStop = 1 + (int) (random() % 8);
                    voice.activeLfoList = { 0, -1, -1, -1 };
                    // Only a leader makes this draw; the && skips it for the follower.
                    voice.fadeOnNextTick = role == UnisonRole::leader && random() % 4 == 0;
                }
            }

            // ... and steal a voice now and then.
            if (random() % 5 == 0)
            {
                const auto victim = (int) (random() % numVoices);
                const auto perGroup = rig.thumb.getVoicesPerGroup();

                // Turns the voice into its group's first voice, a bit within the group and the
                // group's end. Voice 6 with four voices per group gives 4, 1 << 2 and 8; with
                // sixteen it gives 0, 1 << 6 and 16.
                if (rig.voice (victim).active && ! rig.voice (victim).fading)
                    engine.fadeOutVoices (victim - victim % perGroup, 1 << (victim % perGroup), victim - victim % perGroup + perGroup);
            }

            // Called before the groups render, and applyRecordedSteps after they have finished,
            // both on this thread; that keeps the shared unison bookkeeping off the workers.
            engine.prepareUnisonSteps();
            const auto out = rig.render (64);
            engine.applyRecordedSteps();
            audio.insert (audio.end(), out.begin(), out.end());

            for (int v = 0; v < numVoices; ++v)
            {
                rig.voice (v).ticks.clear();
                // The flag and the mask bit must agree between runs, as freeVoice and the steal
                // above rely on them.
                EXPECT_EQ (rig.voice (v).active, rig.maskBit (v)) << "voice " << v << " run " << run;
            }
        }

        // Counts over the whole script, so a single bookkeeping call from a worker fails it.
        EXPECT_EQ (rig.book.callsOffAudioThread, 0);
        return audio;
    }

    // Run under ThreadSanitizer in CI: any unsynchronised access between the groups
    // fails this test.
    TEST (ThumbMasterStressTest, EightGroupsWithUnisonAndTwoPhasesAgreeWithOneGroup)
    {
        constexpr int runs = 1500;
        // One processor means one group and no workers, so the reference involves no thread
        // hand-over.
        const auto reference = playScript (1, runs);

        for (const auto processors : { 2, 4, 8 })
        {
            SCOPED_TRACE (processors);
            const auto audio = playScript (processors, runs);
            ASSERT_EQ (audio.size(), reference.size());

            // Voices are summed within their group first, so the additions are bracketed
            // differently for each group count and may round apart. The tolerance is relative
            // above 1 and absolute below: a sample of 20 may differ by 2e-5.
            for (size_t i = 0; i < audio.size(); ++i)
                ASSERT_NEAR (audio[i], reference[i], 1e-6f * std::max (1.0f, std::abs (reference[i]))) << i;
        }
    }
}
