#pragma once

#include "synth/engine/EngineConstants.h"
#include "synth/engine/EngineVoice.h"
#include "synth/engine/GroupRenderer.h"
#include "synth/engine/NoteBookkeeper.h"
#include "synth/engine/RunSignal.h"
#include "synth/engine/VoiceEngine.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

/** Renders the engine's 16 voices in voice groups: group 0 on the thread that calls
    render (the host's audio thread), every further group on a worker thread of its own,
    or on the calling thread when its worker has not started it by the time the calling
    thread has rendered group 0. A run in which only one group has active voices renders
    that group on the calling thread and wakes no worker.

    Each group draws its random numbers from a generator state of its own (group 0 from
    the calling thread's), so a group sounds the same whichever thread renders it. The
    calling thread and the workers meet through atomics: a job state per group and a
    signal per worker, which the worker spins on when the next run is due soon and
    sleeps on otherwise (waking it takes no lock it could hold). After the last
    group has finished, the group buffers are mixed in group order, so the same input
    gives the same output on every run. Workers take the scheduling of the thread that
    calls render, where the system allows it.

    Voices that end during a run are recorded by the thread that renders their group
    and handed to the owner's bookkeeping on the audio thread after the run, in group
    order, so no thread ever touches another group's state. */
class ThumbMaster
{
public:
    /** The number of voice groups for a processor count: the largest of 8, 4, 2 and 1
        that does not exceed it. */
    static int groupCountFor (int processorCount) noexcept;

    /** Builds the engine with its voices and starts one worker per group after the first;
        the workers sleep until the first run. If a worker cannot be started, every
        voice is rendered on the calling thread as one group. groupRenderer, when given,
        renders the groups in the engine's place. */
    ThumbMaster (NoteBookkeeper& owner, int processorCount, VoiceFactory createVoice,
                 GroupRenderer* groupRenderer = nullptr);

    /** Stops and joins the workers, then frees the engine. No run may be in progress. */
    ~ThumbMaster();

    ThumbMaster (const ThumbMaster&) = delete;
    ThumbMaster& operator= (const ThumbMaster&) = delete;

    /** Renders frames (1..256) frames of every active voice into out (interleaved stereo).
        With more than one group, out is written only where some group has an active voice:
        the first active group's buffer is copied over it and the others are added, in
        group order. Audio thread only. */
    void render (float* out, int frames);

    /** A voice has ended: its bit in its thread group's mask, its note bookkeeping and,
        for unisonId 0 or more, that unison group id are released. During a run this is
        recorded on the rendering thread and applied after the run. */
    void onVoiceEnded (int group, int slot, int unisonId, int threadGroup, int threadBit);

    /** A member of a unison group has finished; once as many have finished as notes
        start members, the whole unison group ends. Deferred like onVoiceEnded. */
    void onUnisonMemberFinished (int unisonId, int threadGroup);

    /** A fading leader gives its unison group id back. Deferred like onVoiceEnded. */
    void freeUnisonId (int unisonId, int threadGroup);

    /** Every mask cleared; every voice inactive with its key up. */
    void deactivateAllVoices();

    int getGroupCount() const noexcept          { return groupCount; }
    int getVoicesPerGroup() const noexcept      { return voicesPerGroup; }
    int getWorkerCount() const noexcept         { return groupCount - 1; }

    VoiceEngine& getEngine() noexcept           { return *engine; }

    /** Per group: bit s is set while slot s holds an active voice. */
    std::array<int, maxVoiceGroups> activeMasks {};

    /** Per unison group id: its leader has been ticked in the current run. */
    std::array<int, numUnisonGroups> leaderTicked {};

private:
    enum JobMode
    {
        tickAndRender,
        leadersOnly,
        othersAndRender
    };

    enum JobState
    {
        jobIdle,
        jobPosted,      // handed out, not started
        jobClaimed,     // started by a worker or the calling thread
        jobDone
    };

    using Clock = std::chrono::steady_clock;

    // Each group's and each worker's state on cache lines of its own; a group's job
    // state, which the calling thread polls, apart from the buffer its renderer writes.
    struct alignas (64) Group
    {
        std::atomic<int> state { jobIdle };
        std::uint32_t randomState = 1;      // a new thread's generator state; not used by group 0
        alignas (64) std::array<float, 2 * maxRunFrames> buffer {};
    };

    /** How long a worker spins for its next job. The calling thread's runs come
        back to back (a host block longer than a run, or a host that renders ahead), or
        a host period apart; spinning pays only in the first case. The pause before a
        run is remembered for the last two runs, so a host that alternates between the
        two is predicted as well as one that keeps to one. On a busy machine a spinning
        worker loses its processor and starts late; it then rests from spinning. */
    struct SpinPlan
    {
        void runPosted (Clock::time_point posted) noexcept;
        void jobFinished (int mode) noexcept;
        std::chrono::microseconds spinTime() const noexcept     { return spin; }
        std::chrono::microseconds plannedSpin (int mode) noexcept;

        Clock::time_point lastRunEnd {}, spinEnd {};
        Clock::duration lastPause = Clock::duration::max(), pauseBefore = Clock::duration::max();
        std::chrono::microseconds spin { 0 };
        int restingRuns = 0;
    };

    struct alignas (64) Worker
    {
        RunSignal wake;
        std::thread thread;
        SpinPlan spinPlan;      // used by the worker only
    };

    struct EndEvent
    {
        enum Kind { voiceEnded, memberFinished, unisonIdFreed };

        Kind kind = voiceEnded;
        int group = 0, slot = 0, unisonId = -1, threadGroup = 0, threadBit = 0;
    };

    // A voice reports at most twice in one run: a leader that starts its fade (freeing
    // its id) and ends it (ending the voice).
    struct EndList
    {
        std::array<EndEvent, 2 * numVoices> events {};
        int count = 0;
    };

    void startWorkers();
    void stopWorkers (int started) noexcept;
    void workerLoop (int index);

    int findActiveGroups() const noexcept;
    void runPass (int activeGroups, int mode, int frames);
    void postJobs (int activeGroups) noexcept;
    bool claim (int group) noexcept;
    void renderJob (int group, int mode, int frames);
    void waitForGroups (int activeGroups);
    void mixGroups (int activeGroups, float* out, int frames) const;
    void followCallerScheduling();
    void finishRun();

    void report (int threadGroup, const EndEvent& e);
    void apply (const EndEvent& e);

    NoteBookkeeper& owner;
    int groupCount;
    int voicesPerGroup;

    std::atomic<bool> quit { false };
    bool running = false;       // a run is in progress: voice ends are recorded

    // The pass being handed out; written before its jobs are posted.
    int passMode = tickAndRender;
    int passFrames = 0;
    Clock::time_point passPosted {};

    alignas (64) RunSignal doneSignal;      // raised by a worker that finishes a job
    std::thread::id scheduledFor;

    std::unique_ptr<VoiceEngine> engine;
    GroupRenderer& renderer;
    std::unique_ptr<Group[]> groups;
    std::unique_ptr<Worker[]> workers;
    std::array<EndList, maxVoiceGroups> endLists;
};
