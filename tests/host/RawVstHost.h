#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

/**
    A minimal VST 2.4 host for tests: loads a plug-in library (dlopen or LoadLibrary),
    calls its entry point and drives the effect record directly. It speaks to the
    plug-in with literal opcode numbers, written out here, so that a wrong value in
    the interface headers the plug-in is built with is caught rather than shared.
*/
class RawVstHost
{
public:
    // Plug-in opcodes, as numbers.
    enum Opcode
    {
        opOpen = 0, opClose = 1, opSetProgram = 2, opGetProgram = 3, opSetProgramName = 4, opGetProgramName = 5,
        opGetParamDisplay = 7, opGetParamName = 8, opSetSampleRate = 10, opSetBlockSize = 11,
        opMainsChanged = 12, opEditGetRect = 13, opEditOpen = 14, opEditClose = 15, opEditIdle = 19, opGetChunk = 23, opSetChunk = 24, opProcessEvents = 25,
        opCanBeAutomated = 26, opGetProgramNameIndexed = 29, opGetInputProperties = 33, opGetOutputProperties = 34,
        opGetPlugCategory = 35, opSetBypass = 44,
        opGetEffectName = 45, opGetVendorString = 47, opGetProductString = 48, opGetVendorVersion = 49,
        opCanDo = 51, opGetTailSize = 52, opGetVstVersion = 58, opStartProcess = 71, opStopProcess = 72
    };

    // Host opcodes the plug-in may call, as numbers.
    enum HostOpcode
    {
        hostAutomate = 0, hostVersion = 1, hostGetTime = 7, hostIOChanged = 13, hostSizeWindow = 15,
        hostGetSampleRate = 16, hostGetBlockSize = 17, hostCanDo = 37, hostUpdateDisplay = 42,
        hostBeginEdit = 43, hostEndEdit = 44
    };

    struct HostCall
    {
        int opcode, index;
    };

    struct Automation
    {
        int index;
        float value;
    };

    struct WindowSize
    {
        int width = 0, height = 0;
    };

    explicit RawVstHost (const std::string& libraryPath);
    ~RawVstHost();

    bool isOpen() const noexcept  { return effect != nullptr; }
    AEffect& getEffect() noexcept { return *effect; }

    /** The record's flags as the entry point returned it, before the host opened it. */
    VstInt32 getFlagsBeforeOpen() const noexcept  { return flagsBeforeOpen; }

    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string dispatchText (int opcode, int index = 0);

    /** The index of the parameter the plug-in gives this name; -1 when none has it. */
    int findParameter (const std::string& name);

    /** Sets the rate and block size and switches the plug-in on. */
    void resume (double sampleRate, int blockSize);
    void suspend();

    /** Processes one block of numFrames into the given output channels, after sending
        the events (deltaFrames, status, data1, data2). */
    struct Event
    {
        int deltaFrames;
        unsigned char status, data1, data2;
    };

    void process (std::vector<std::vector<float>>& outputs, int numFrames, const std::vector<Event>& events = {});

    /** Waits up to timeoutMs for the plug-in to have called the host with an opcode. */
    bool waitForHostCall (int hostOpcode, int timeoutMs);
    int countHostCalls (int hostOpcode);

    /** The plug-in's calls since the last clearHostCalls, in the order it made them. */
    std::vector<HostCall> hostCallsInOrder();
    void clearHostCalls();
    std::vector<Automation> automations();

    /** Whether the plug-in's calls are recorded (they are at first); a host that does not
        record them allocates nothing when the plug-in calls it. */
    void setRecording (bool shouldRecord) noexcept    { recording = shouldRecord; }

    /** The host's transport for audioMasterGetTime; nothing when tempo is 0. */
    void setTransport (double tempo, double ppqPosition);

    /** The size the plug-in last asked its editor window to take (audioMasterSizeWindow,
        which this host offers), once; 0 × 0 when it asked for none since. */
    WindowSize takeWindowSizeRequest();

    /** Delivers the window messages waiting for this thread (on Windows, where the
        plug-in's framework posts its delayed calls to a hidden window of the thread
        that opened it; elsewhere nothing waits). */
    static void dispatchWindowMessages();

private:
    static VstIntPtr VSTCALLBACK hostCallback (AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr handleHostCall (VstInt32 opcode, VstInt32 index, VstIntPtr value, const void* ptr, float opt);

    void* library = nullptr;
    AEffect* effect = nullptr;
    VstInt32 flagsBeforeOpen = 0;
    double sampleRate = 44100.0;
    int blockSize = 512;

    std::mutex callLock;
    std::vector<HostCall> hostCalls;
    std::vector<Automation> automated;
    VstTimeInfo timeInfo {};
    bool hasTransport = false;
    WindowSize requestedWindowSize;
    std::atomic<bool> recording { true };
};
