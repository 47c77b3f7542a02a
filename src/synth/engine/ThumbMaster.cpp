#include "synth/engine/ThumbMaster.h"

#include "platform/DenormalGuard.h"

#include <algorithm>
#include <cassert>
#include <system_error>

namespace
{
    // What a worker adds to the done count when it leaves its loop: more than any run
    // expects, so a render waiting for it returns.
    constexpr int leftLoopCount = 99;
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
        workers = std::make_unique<Worker[]> ((size_t) getWorkerCount());

        for (int i = 0; i < getWorkerCount(); ++i)
        {
            auto& job = workers[(size_t) i].job;
            job.buffer = workers[(size_t) i].buffer.data();
            job.firstVoice = (i + 1) * voicesPerGroup;
            job.index = i;
        }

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
        groupCount = 1;
        voicesPerGroup = numVoices;
        quit = false;
    }
}

void ThumbMaster::stopWorkers (int started) noexcept
{
    // Written before any worker is woken for the last time, read by each worker under
    // its own mutex once it wakes.
    quit = true;

    for (int i = 0; i < started; ++i)
    {
        auto& worker = workers[(size_t) i];
        const std::lock_guard<std::mutex> lock (worker.mutex);
        worker.go = 1;
        worker.wake.notify_one();
    }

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

    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock (worker.mutex);
            worker.wake.wait (lock, [&worker] { return worker.go != 0; });
            worker.go = 0;

            if (quit)
                break;
        }

        runJob (worker);
        signalDone (1);
    }

    signalDone (leftLoopCount);
}

void ThumbMaster::runJob (Worker& worker)
{
    const auto& job = worker.job;

    switch (job.mode)
    {
        case tickAndRender:
            renderer.tickAndRenderGroup (job.buffer, job.firstVoice, job.frames);
            mixWorkerBuffer (job.index);
            break;

        case leadersOnly:
            renderer.tickUnisonLeaders (job.firstVoice, job.frames);
            break;

        case othersAndRender:
            renderer.renderGroup (job.buffer, job.firstVoice, job.frames);
            mixWorkerBuffer (job.index);
            break;

        default:
            break;
    }
}

void ThumbMaster::signalDone (int n)
{
    const std::lock_guard<std::mutex> lock (doneMutex);
    doneCount += n;

    if (doneCount >= expectedCount)
        doneCondition.notify_one();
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

    floatCount = 2 * frames;
    mixed = false;
    output = out;

    handedOut = 0;
    int handedOutCount = 0;

    for (int g = 1; g < groupCount; ++g)
    {
        if (activeMasks[(size_t) g] != 0)
        {
            handedOut |= 1 << g;
            ++handedOutCount;
        }
    }

    {
        const std::lock_guard<std::mutex> lock (doneMutex);
        doneCount = 0;
        expectedCount = handedOutCount;
    }

    // Unison members that share LFO steps need every leader ticked before any other member.
    const bool twoPhase = engine->sharesUnisonSteps();
    const bool mainActive = activeMasks[0] != 0;

    handOut (twoPhase ? leadersOnly : tickAndRender, frames, true);

    if (! twoPhase)
    {
        if (mainActive)
        {
            std::fill_n (mainBuffer.data(), floatCount, 0.0f);
            renderer.tickAndRenderGroup (mainBuffer.data(), 0, frames);
            mixMainBuffer();
        }

        waitForWorkers();
        finishRun();
        return;
    }

    if (mainActive)
    {
        std::fill_n (mainBuffer.data(), floatCount, 0.0f);
        renderer.tickUnisonLeaders (0, frames);
    }

    if (handedOutCount > 0)
    {
        if (! waitForWorkers())
        {
            finishRun();
            return;
        }

        {
            const std::lock_guard<std::mutex> lock (doneMutex);
            doneCount = 0;
        }

        handOut (othersAndRender, frames, false);
    }

    if (mainActive)
    {
        renderer.renderGroup (mainBuffer.data(), 0, frames);
        mixMainBuffer();
    }

    waitForWorkers();
    finishRun();
}

void ThumbMaster::handOut (int mode, int frames, bool clearBuffers)
{
    for (int i = 0; i < getWorkerCount(); ++i)
    {
        if ((handedOut & (1 << (i + 1))) == 0)
            continue;

        auto& worker = workers[(size_t) i];

        if (clearBuffers)
            std::fill_n (worker.buffer.data(), floatCount, 0.0f);

        worker.job.frames = frames;
        worker.job.mode = mode;

        const std::lock_guard<std::mutex> lock (worker.mutex);
        worker.go = 1;
        worker.wake.notify_one();
    }
}

bool ThumbMaster::waitForWorkers()
{
    std::unique_lock<std::mutex> lock (doneMutex);
    doneCondition.wait (lock, [this] { return doneCount >= expectedCount; });

    // More than expected: a worker has left its loop.
    return doneCount <= expectedCount;
}

void ThumbMaster::mixMainBuffer()
{
    mix (mainBuffer.data());
}

void ThumbMaster::mixWorkerBuffer (int index)
{
    mix (workers[(size_t) index].buffer.data());
}

void ThumbMaster::mix (const float* buffer)
{
    const std::lock_guard<std::mutex> lock (mixMutex);

    if (! mixed)
    {
        std::copy_n (buffer, floatCount, output);
        mixed = true;
        return;
    }

    for (int i = 0; i < floatCount; ++i)
        output[i] += buffer[i];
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
