#include "synth/engine/ThumbMaster.h"

#include "platform/CrtRandom.h"
#include "platform/DenormalGuard.h"
#include "platform/ThreadScheduling.h"

#include <algorithm>
#include <cassert>
#include <system_error>

namespace
{
    // A worker spins for its next job only when that is expected within workerSpinLimit
    // (twice the expected pause and a margin, for the host's jitter), and sleeps at once
    // otherwise: waking a sleeping thread costs the calling thread a system call and the
    // run the worker's wake-up latency, but spinning through a host period only burns
    // processor time. The calling thread waits for jobs that are running, so it spins
    // for about as long as one takes.
    constexpr std::chrono::microseconds workerSpinLimit { 150 };
    constexpr std::chrono::microseconds workerSpinMargin { 30 };
    constexpr std::chrono::microseconds callerSpin { 1000 };

    // A spinning worker that starts its job later than this after it was posted was
    // not running; it then sleeps between runs for the next spinRestRuns runs.
    constexpr std::chrono::microseconds spinningWorkerLateness { 50 };
    constexpr int spinRestRuns = 512;

    bool hasGroup (int groups, int g) noexcept
    {
        return (groups & (1 << g)) != 0;
    }
}

int ThumbMaster::groupCountFor (int processorCount) noexcept
{
    for (const auto groups : { 8, 4, 2 })
        if (processorCount >= groups)
            return groups;

    return 1;
}

ThumbMaster::ThumbMaster (NoteBookkeeper& ownerToUse, int processorCount, VoiceFactory createVoice,
                          GroupRenderer* groupRenderer)
    : owner (ownerToUse),
      groupCount (groupCountFor (processorCount)),
      voicesPerGroup (numVoices / groupCount),
      engine (std::make_unique<VoiceEngine> (*this, createVoice)),
      renderer (groupRenderer != nullptr ? *groupRenderer : *engine)
{
    if (groupCount > 1)
    {
        groups = std::make_unique<Group[]> ((size_t) groupCount);
        workers = std::make_unique<Worker[]> ((size_t) getWorkerCount());
        startWorkers();
    }
}

ThumbMaster::~ThumbMaster()
{
    stopWorkers (getWorkerCount());
}

//==============================================================================
void ThumbMaster::startWorkers()
{
    int started = 0;

    try
    {
        for (; started < getWorkerCount(); ++started)
            workers[(size_t) started].thread = std::thread (&ThumbMaster::workerLoop, this, started);
    }
    catch (const std::exception&)
    {
        // No exception may reach the host: without all its workers the engine renders
        // every voice on the audio thread.
        stopWorkers (started);
        workers.reset();
        groups.reset();
        groupCount = 1;
        voicesPerGroup = numVoices;
        quit = false;
    }
}

void ThumbMaster::stopWorkers (int started) noexcept
{
    quit.store (true, std::memory_order_release);

    for (int i = 0; i < started; ++i)
        workers[(size_t) i].wake.raise();

    for (int i = 0; i < started; ++i)
    {
        try
        {
            workers[(size_t) i].thread.join();
        }
        catch (const std::system_error&)
        {
        }
    }
}

void ThumbMaster::workerLoop (int index)
{
    const platform::DenormalGuard denormalGuard;
    auto& worker = workers[(size_t) index];
    const auto group = index + 1;
    std::uint32_t seen = 0;

    for (;;)
    {
        seen = worker.wake.waitPast (seen, worker.spinPlan.spinTime());

        if (quit.load (std::memory_order_acquire))
            break;

        // The calling thread may have started the job already.
        if (! claim (group))
            continue;

        const auto mode = passMode;

        if (mode != othersAndRender)
            worker.spinPlan.runPosted (passPosted);

        renderJob (group, mode, passFrames);
        worker.spinPlan.jobFinished (mode);
        groups[(size_t) group].state.store (jobDone, std::memory_order_release);
        doneSignal.raise();
    }
}

void ThumbMaster::SpinPlan::runPosted (Clock::time_point posted) noexcept
{
    // A job posted while the worker spun, and still started late: the worker lost its
    // processor while spinning. The machine is busy, and a sleeper that the run wakes
    // gets a processor sooner.
    if (posted < spinEnd && Clock::now() - posted > spinningWorkerLateness)
        restingRuns = spinRestRuns;

    pauseBefore = lastPause;
    lastPause = lastRunEnd == Clock::time_point() ? Clock::duration::max()
                                                  : std::max (Clock::duration::zero(), posted - lastRunEnd);
}

void ThumbMaster::SpinPlan::jobFinished (int mode) noexcept
{
    const auto now = Clock::now();

    if (mode != leadersOnly)
        lastRunEnd = now;

    spin = plannedSpin (mode);
    spinEnd = now + spin;
}

std::chrono::microseconds ThumbMaster::SpinPlan::plannedSpin (int mode) noexcept
{
    if (restingRuns > 0)
    {
        if (mode != leadersOnly)
            --restingRuns;

        return std::chrono::microseconds::zero();
    }

    // The second pass of a run follows as soon as every leader has been ticked.
    if (mode == leadersOnly)
        return workerSpinLimit;

    if (pauseBefore >= workerSpinLimit)
        return std::chrono::microseconds::zero();

    const auto expected = std::chrono::duration_cast<std::chrono::microseconds> (pauseBefore);
    return std::min (workerSpinLimit, 2 * expected + workerSpinMargin);
}

//==============================================================================
void ThumbMaster::render (float* out, int frames)
{
    assert (frames >= 1 && frames <= maxRunFrames);

    // Every buffer, ring and phase table holds one run of at most 256 frames.
    if (frames < 1 || frames > maxRunFrames)
        return;

    leaderTicked.fill (0);
    running = true;

    if (groupCount == 1)
    {
        renderer.renderAll (out, frames);
        finishRun();
        return;
    }

    // Groups are rendered alike on the workers and on this thread.
    const platform::DenormalGuard denormalGuard;
    const auto activeGroups = findActiveGroups();

    // Unison members that share LFO steps need every leader ticked before any other member.
    const bool twoPhase = engine->sharesUnisonSteps();

    if ((activeGroups & (activeGroups - 1)) == 0)
    {
        // No group, or only one: nothing to hand out.
        for (int g = 0; g < groupCount; ++g)
        {
            if (! hasGroup (activeGroups, g))
                continue;

            if (twoPhase)
                renderJob (g, leadersOnly, frames);

            renderJob (g, twoPhase ? othersAndRender : tickAndRender, frames);
        }
    }
    else
    {
        followCallerScheduling();

        if (twoPhase)
            runPass (activeGroups, leadersOnly, frames);

        runPass (activeGroups, twoPhase ? othersAndRender : tickAndRender, frames);
    }

    mixGroups (activeGroups, out, frames);
    finishRun();
}

int ThumbMaster::findActiveGroups() const noexcept
{
    int active = 0;

    for (int g = 0; g < groupCount; ++g)
        if (activeMasks[(size_t) g] != 0)
            active |= 1 << g;

    return active;
}

void ThumbMaster::runPass (int activeGroups, int mode, int frames)
{
    passMode = mode;
    passFrames = frames;
    passPosted = Clock::now();
    postJobs (activeGroups);

    if (hasGroup (activeGroups, 0))
        renderJob (0, mode, frames);

    // A group whose worker has not started it yet is rendered here rather than waited for.
    for (int g = 1; g < groupCount; ++g)
    {
        if (hasGroup (activeGroups, g) && claim (g))
        {
            renderJob (g, mode, frames);
            groups[(size_t) g].state.store (jobDone, std::memory_order_relaxed);
        }
    }

    waitForGroups (activeGroups);
}

void ThumbMaster::postJobs (int activeGroups) noexcept
{
    int sleeping = 0;

    for (int g = 1; g < groupCount; ++g)
    {
        if (hasGroup (activeGroups, g))
        {
            groups[(size_t) g].state.store (jobPosted, std::memory_order_release);

            if (workers[(size_t) (g - 1)].wake.isSleeping())
                sleeping |= 1 << g;
        }
    }

    // Waking a sleeping worker takes a system call: the workers that spin are told first.
    for (const auto told : { activeGroups & ~sleeping, sleeping })
        for (int g = 1; g < groupCount; ++g)
            if (hasGroup (told, g))
                workers[(size_t) (g - 1)].wake.raise();
}

bool ThumbMaster::claim (int group) noexcept
{
    auto expected = (int) jobPosted;
    return groups[(size_t) group].state.compare_exchange_strong (expected, jobClaimed, std::memory_order_acq_rel);
}

void ThumbMaster::renderJob (int group, int mode, int frames)
{
    auto& g = groups[(size_t) group];
    const auto firstVoice = group * voicesPerGroup;

    // Only the first pass of a run starts from an empty buffer.
    if (mode != othersAndRender)
        std::fill_n (g.buffer.data(), 2 * frames, 0.0f);

    const auto run = [&]
    {
        switch (mode)
        {
            case tickAndRender:     renderer.tickAndRenderGroup (g.buffer.data(), firstVoice, frames); break;
            case leadersOnly:       renderer.tickUnisonLeaders (firstVoice, frames); break;
            case othersAndRender:   renderer.renderGroup (g.buffer.data(), firstVoice, frames); break;
            default:                break;
        }
    };

    // Group 0 draws from the calling thread's own generator, as note starts do.
    if (group == 0)
    {
        run();
        return;
    }

    const platform::CrtRandomScope randomScope (g.randomState);
    run();
}

void ThumbMaster::waitForGroups (int activeGroups)
{
    for (int g = 1; g < groupCount; ++g)
    {
        if (! hasGroup (activeGroups, g))
            continue;

        auto& state = groups[(size_t) g].state;

        for (;;)
        {
            const auto seen = doneSignal.count();

            if (state.load (std::memory_order_acquire) == jobDone)
                break;

            doneSignal.waitPast (seen, callerSpin);
        }

        state.store (jobIdle, std::memory_order_relaxed);
    }
}

void ThumbMaster::mixGroups (int activeGroups, float* out, int frames) const
{
    const auto floats = 2 * frames;
    bool mixed = false;

    for (int g = 0; g < groupCount; ++g)
    {
        if (! hasGroup (activeGroups, g))
            continue;

        const auto* buffer = groups[(size_t) g].buffer.data();

        if (! mixed)
            std::copy_n (buffer, floats, out);
        else
            for (int i = 0; i < floats; ++i)
                out[i] += buffer[i];

        mixed = true;
    }
}

void ThumbMaster::followCallerScheduling()
{
    // Hosts keep one audio thread; a new one is looked at once.
    const auto caller = std::this_thread::get_id();

    if (caller == scheduledFor)
        return;

    scheduledFor = caller;
    const auto scheduling = platform::currentThreadScheduling();

    for (int i = 0; i < getWorkerCount(); ++i)
        platform::applyThreadScheduling (workers[(size_t) i].thread, scheduling);
}

void ThumbMaster::finishRun()
{
    running = false;

    // In group order, as the voices would have ended on one thread.
    for (int g = 0; g < groupCount; ++g)
    {
        auto& list = endLists[(size_t) g];

        for (int i = 0; i < list.count; ++i)
            apply (list.events[(size_t) i]);

        list.count = 0;
    }
}

//==============================================================================
void ThumbMaster::onVoiceEnded (int group, int slot, int unisonId, int threadGroup, int threadBit)
{
    report (threadGroup, { EndEvent::voiceEnded, group, slot, unisonId, threadGroup, threadBit });
}

void ThumbMaster::onUnisonMemberFinished (int unisonId, int threadGroup)
{
    EndEvent e;
    e.kind = EndEvent::memberFinished;
    e.unisonId = unisonId;
    report (threadGroup, e);
}

void ThumbMaster::freeUnisonId (int unisonId, int threadGroup)
{
    EndEvent e;
    e.kind = EndEvent::unisonIdFreed;
    e.unisonId = unisonId;
    report (threadGroup, e);
}

void ThumbMaster::report (int threadGroup, const EndEvent& e)
{
    if (! running)
    {
        apply (e);
        return;
    }

    // Only the thread that renders threadGroup writes its list.
    assert (threadGroup >= 0 && threadGroup < groupCount);
    auto& list = endLists[(size_t) threadGroup];
    assert (list.count < static_cast<int> (list.events.size()));

    if (list.count < static_cast<int> (list.events.size()))
        list.events[(size_t) list.count++] = e;
}

void ThumbMaster::apply (const EndEvent& e)
{
    switch (e.kind)
    {
        case EndEvent::voiceEnded:
            activeMasks[(size_t) e.threadGroup] &= ~(1 << e.threadBit);
            owner.releaseVoice (e.group, e.slot);

            if (e.unisonId >= 0)
                owner.freeUnisonId (e.unisonId);

            break;

        case EndEvent::memberFinished:
            if (owner.addFinishedMember (e.unisonId) == owner.getUnisonVoiceCount())
            {
                engine->endUnisonGroup (e.unisonId);
                owner.resetFinishedMembers (e.unisonId);
            }

            break;

        case EndEvent::unisonIdFreed:
            owner.freeUnisonId (e.unisonId);
            break;
    }
}

void ThumbMaster::deactivateAllVoices()
{
    activeMasks.fill (0);

    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = engine->getVoice (v);
        voice.active = false;
        voice.keyDown = false;
    }
}
