/*
 * Loads a VST 2.4 plug-in, calls its entry point and then talks to it both ways: dispatch and
 * process call into the effect record, while the static hostCallback receives the plug-in's calls
 * and passes them to the RawVstHost stored in the record's resvd1. Those calls can arrive on other
 * threads, so they are logged under callLock, which the query methods take as well. Callers
 * construct the host, check isOpen, then resume, process and suspend. The plug-in may call back in
 * the middle of these steps.
 */
#include "RawVstHost.h"

#if defined (_WIN32)
 #include <windows.h>

 #include <filesystem>
#else
 #include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace
{
    // The host object for the callback of the effect being created, before its record exists.
    thread_local RawVstHost* hostBeingCreated = nullptr;

   #if defined (_WIN32)
    void* openLibrary (const std::string& path)
    {
        return LoadLibraryW (std::filesystem::path (path).wstring().c_str());
    }

    void* findSymbol (void* library, const char* name)
    {
        return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
    }

    void closeLibrary (void* library)
    {
        FreeLibrary (static_cast<HMODULE> (library));
    }

   #else
    // RTLD_NOW resolves undefined symbols while loading, so a missing one gives a null handle
    // here. RTLD_LOCAL keeps the plug-in's symbols out of the lookup for libraries loaded later.
    void* openLibrary (const std::string& path)            { return dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL); }
    void* findSymbol (void* library, const char* name)     { return dlsym (library, name); }
    void closeLibrary (void* library)                      { dlclose (library); }
   #endif

    constexpr int midiEventType = 1;
    constexpr int timeTempoValid = 1 << 10;
    constexpr int timePpqValid = 1 << 9;
    constexpr int transportPlaying = 1 << 1;

    // The capabilities this host admits to when the plug-in asks.
    constexpr const char* hostCapabilities[] = { "sizeWindow" };

    bool hostCan (const void* ptr)
    {
        if (ptr == nullptr)
            return false;

        for (const auto* capability : hostCapabilities)
            if (std::strcmp (static_cast<const char*> (ptr), capability) == 0)
                return true;

        return false;
    }
}

// A failed step leaves effect null, which isOpen reports; a library already loaded is still
// released by the destructor.
RawVstHost::RawVstHost (const std::string& libraryPath)
{
    library = openLibrary (libraryPath);

    if (library == nullptr)
        return;

    using EntryPoint = AEffect* (*) (audioMasterCallback);
    auto entry = reinterpret_cast<EntryPoint> (findSymbol (library, "VSTPluginMain"));

    if (entry == nullptr)
        return;

    hostBeingCreated = this;
    effect = entry (hostCallback);
    hostBeingCreated = nullptr;

    if (effect != nullptr)
    {
        // This has to precede opOpen: the plug-in may call the host while it opens, and by then
        // hostBeingCreated is null again, so resvd1 is the only way back to this object.
        effect->resvd1 = reinterpret_cast<VstIntPtr> (this);
        flagsBeforeOpen = effect->flags;
        dispatch (opOpen);
    }
}

RawVstHost::~RawVstHost()
{
    if (effect != nullptr)
        dispatch (opClose);

    if (library != nullptr)
        closeLibrary (library);
}

VstIntPtr RawVstHost::dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

std::string RawVstHost::dispatchText (int opcode, int index)
{
    // The zeroed buffer yields an empty string when the plug-in writes nothing. It has room for
    // 255 characters and the terminator.
    char text[256] {};
    dispatch (opcode, index, 0, text);
    return text;
}

// Compares with the text the plug-in returns, so a name it shortens must be given in its shortened
// form. The first match wins, at the cost of one dispatch per parameter tried.
int RawVstHost::findParameter (const std::string& name)
{
    for (int id = 0; id < effect->numParams; ++id)
        if (dispatchText (opGetParamName, id) == name)
            return id;

    return -1;
}

void RawVstHost::resume (double rate, int block)
{
    // Stored before the dispatches, so that a plug-in asking hostGetSampleRate or hostGetBlockSize
    // during them gets the new values.
    sampleRate = rate;
    blockSize = block;
    dispatch (opSetSampleRate, 0, 0, nullptr, (float) rate);
    dispatch (opSetBlockSize, 0, block);
    dispatch (opMainsChanged, 0, 1);
    dispatch (opStartProcess);
}

void RawVstHost::suspend()
{
    dispatch (opStopProcess);
    dispatch (opMainsChanged, 0, 0);
}

void RawVstHost::process (std::vector<std::vector<float>>& outputs, int numFrames, const std::vector<Event>& events)
{
    // Sized once and not grown, since list keeps pointers into it. VstEvents already holds two
    // pointers, so one more per event is enough: three events get space for five. Both buffers
    // live until processReplacing has returned, as the plug-in may read the events that late.
    std::vector<VstMidiEvent> midi (events.size());
    std::vector<char> eventsBlock (sizeof (VstEvents) + events.size() * sizeof (VstEvent*));
    auto* list = reinterpret_cast<VstEvents*> (eventsBlock.data());
    list->numEvents = (VstInt32) events.size();

    for (size_t i = 0; i < events.size(); ++i)
    {
        midi[i] = {};
        midi[i].type = midiEventType;
        midi[i].byteSize = sizeof (VstMidiEvent);
        midi[i].deltaFrames = events[i].deltaFrames;
        midi[i].midiData[0] = (char) events[i].status;
        midi[i].midiData[1] = (char) events[i].data1;
        midi[i].midiData[2] = (char) events[i].data2;
        list->events[i] = reinterpret_cast<VstEvent*> (&midi[i]);
    }

    if (! events.empty())
        dispatch (opProcessEvents, 0, 0, list);

    std::vector<float*> channels;

    for (auto& channel : outputs)
        channels.push_back (channel.data());

    effect->processReplacing (effect, nullptr, channels.data(), numFrames);
}

void RawVstHost::dispatchWindowMessages()
{
   #if defined (_WIN32)
    MSG message;

    while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
   #endif
}

bool RawVstHost::waitForHostCall (int hostOpcode, int timeoutMs)
{
    // Calls recorded before the wait count too, so clear them first to wait for a new one.
    // Messages are delivered before each count because on Windows they can be what makes the
    // plug-in call.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < end)
    {
        dispatchWindowMessages();

        if (countHostCalls (hostOpcode) > 0)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return false;
}

int RawVstHost::countHostCalls (int hostOpcode)
{
    const std::lock_guard<std::mutex> lock (callLock);
    return (int) std::count_if (hostCalls.begin(), hostCalls.end(), [hostOpcode] (const HostCall& call) { return call.opcode == hostOpcode; });
}

std::vector<RawVstHost::HostCall> RawVstHost::hostCallsInOrder()
{
    const std::lock_guard<std::mutex> lock (callLock);
    return hostCalls;
}

void RawVstHost::clearHostCalls()
{
    const std::lock_guard<std::mutex> lock (callLock);
    hostCalls.clear();
    automated.clear();
}

std::vector<RawVstHost::Automation> RawVstHost::automations()
{
    const std::lock_guard<std::mutex> lock (callLock);
    return automated;
}

void RawVstHost::setTransport (double tempo, double ppqPosition)
{
    const std::lock_guard<std::mutex> lock (callLock);
    hasTransport = tempo != 0.0;
    timeInfo = {};
    timeInfo.sampleRate = sampleRate;
    timeInfo.tempo = tempo;
    timeInfo.ppqPos = ppqPosition;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = timeTempoValid | timePpqValid | transportPlaying;
}

VstIntPtr VSTCALLBACK RawVstHost::hostCallback (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // During the entry call the record may be null or have no resvd1 yet, so this thread's
    // hostBeingCreated stands in.
    auto* host = (effect != nullptr && effect->resvd1 != 0) ? reinterpret_cast<RawVstHost*> (effect->resvd1)
                                                             : hostBeingCreated;

    if (opcode == hostVersion)
        return 2400;

    return host != nullptr ? host->handleHostCall (opcode, index, value, ptr, opt) : 0;
}

RawVstHost::WindowSize RawVstHost::takeWindowSizeRequest()
{
    const std::lock_guard<std::mutex> lock (callLock);
    return std::exchange (requestedWindowSize, {});
}

VstIntPtr RawVstHost::handleHostCall (VstInt32 opcode, VstInt32 index, VstIntPtr value, const void* ptr, float opt)
{
    // Held for the whole call, and std::mutex is not recursive: a case that called countHostCalls
    // or another locking method would deadlock. With recording off neither list grows.
    const std::lock_guard<std::mutex> lock (callLock);

    if (recording)
        hostCalls.push_back ({ opcode, index });

    switch (opcode)
    {
        case hostAutomate:       if (recording) automated.push_back ({ index, opt }); return 0;
        case hostGetSampleRate:  return (VstIntPtr) sampleRate;
        case hostGetBlockSize:   return blockSize;
        // The plug-in reads timeInfo through this pointer after the lock is released, so change
        // the transport between blocks.
        case hostGetTime:        return hasTransport ? reinterpret_cast<VstIntPtr> (&timeInfo) : 0;
        case hostCanDo:          return hostCan (ptr) ? 1 : 0;
        case hostSizeWindow:     requestedWindowSize = { index, (int) value }; return 1;
        default:                 return 0;
    }
}
