#pragma once

#include "synth/engine/EngineConstants.h"
#include "synth/engine/EngineVoice.h"
#include "synth/engine/GroupRenderer.h"
#include "synth/engine/NoteBookkeeper.h"
#include "synth/engine/VoiceEngine.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

/** Renders the engine's 16 voices in voice groups: group 0 on the thread that calls
    render (the host's audio thread), every further group on a worker thread of its own.
    It owns the VoiceEngine, the workers, each group's active-voice mask and the mix
    buffers.

    The audio thread and the workers meet only through one go flag, mutex and condition
    per worker, a completion count under its own mutex and condition, and a mixing
    mutex; there is no time-out. Voices that end during a run are recorded by the thread
    that renders their group and handed to the owner's bookkeeping on the audio thread
    after the run, in group order, so no worker ever touches another group's state. */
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
        the first group to finish copies, the others add. Audio thread only. */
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
        idle = -1,
        tickAndRender = 0,
        leadersOnly = 1,
        othersAndRender = 2
    };

    struct WorkerJob
    {
        float* buffer = nullptr;
        int firstVoice = 0;
        int frames = 0;
        int mode = idle;
        int index = 0;
    };

    // Each worker's state on its own cache lines, away from the others'.
    struct alignas (64) Worker
    {
        int go = 0;
        std::mutex mutex;
        std::condition_variable wake;
        WorkerJob job;
        std::array<float, 2 * maxRunFrames> buffer {};
        std::thread thread;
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
    void runJob (Worker& worker);
    void signalDone (int n);

    void handOut (int mode, int frames, bool clearBuffers);
    bool waitForWorkers();
    void mixMainBuffer();
    void mixWorkerBuffer (int index);
    void mix (const float* buffer);
    void finishRun();

    void report (int threadGroup, const EndEvent& e);
    void apply (const EndEvent& e);

    NoteBookkeeper& owner;
    int groupCount;
    int voicesPerGroup;

    std::mutex doneMutex;
    std::condition_variable doneCondition;
    std::mutex mixMutex;
    int doneCount = 0;
    int expectedCount = 0;
    int floatCount = 0;
    bool mixed = false;
    float* output = nullptr;
    bool quit = false;

    bool running = false;       // a run is in progress: voice ends are recorded
    int handedOut = 0;          // bit g: group g's worker has a job in the current run

    std::unique_ptr<VoiceEngine> engine;
    GroupRenderer& renderer;
    std::unique_ptr<Worker[]> workers;
    std::array<float, 2 * maxRunFrames> mainBuffer {};
    std::array<EndList, maxVoiceGroups> endLists;
};
