/*
    The library's exported entry point. JUCE's wrapper builds the effect record;
    this layer answers the few host queries whose answers the instrument fixes
    itself (its capability list, its vendor version, its output pins and whether it
    has an editor), keeps the texts the host reads within the buffer sizes hosts
    provide, marks the program names the host sets as its own text, splits process
    calls longer than the declared block size into pieces the wrapper's buffers take,
    and passes every other call on to the wrapper unchanged.
*/
#include "processor/HostNameCall.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

// The same namespace as the wrapper's, so both sides name one record type.
namespace Vst2
{
struct AEffect;
#include "pluginterfaces/vst2.x/aeffect.h"
#include "pluginterfaces/vst2.x/aeffectx.h"
}

using namespace Vst2;

#undef VSTPluginMain

extern "C" AEffect* juceVSTPluginMain (audioMasterCallback hostCallback);

namespace
{
    constexpr VstIntPtr vendorVersion = 100;

    // The record's editor flag, the same from the entry point on: the wrapper sets it
    // when it builds the record and answers effOpen with the processor's own answer,
    // so a host that reads the flags before opening would see another instrument.
    constexpr bool hasEditor = true;

    struct CanDoAnswer
    {
        const char* capability;
        VstIntPtr answer;
    };

    // Every capability the instrument admits to or denies; anything else is unknown (0).
    constexpr CanDoAnswer canDoAnswers[] =
    {
        { "receiveVstEvents",      1 },
        { "receiveVstMidiEvent",   1 },
        { "receiveVstMidiEvents",  1 },
        { "receiveVstTimeInfo",    1 },
        { "conformsToWindowRules", 1 },
        { "bypass",                1 },
        { "sendVstEvents",        -1 },
        { "sendVstMidiEvent",     -1 },
        { "sendVstMidiEvents",    -1 },
        { "openCloseAnyThread",   -1 },
    };

    struct TextLimit
    {
        VstInt32 opcode;
        size_t bytes;    // including the terminating zero
    };

    // Hosts size these buffers for the classic lengths; the wrapper would write more.
    constexpr TextLimit textLimits[] =
    {
        { effGetParamName,          16 },
        { effGetParamDisplay,       24 },
        { effGetParamLabel,         kVstMaxParamStrLen + 1 },
        { effGetProgramName,        kVstMaxProgNameLen },
        { effGetProgramNameIndexed, kVstMaxProgNameLen },
    };

    // Room for anything the wrapper writes for the opcodes above.
    constexpr size_t wrapperTextRoom = 256;

    // The wrapper uses one static dispatcher and one pair of process calls for every
    // instance it creates.
    AEffectDispatcherProc wrapperDispatcher = nullptr;
    AEffectProcessProc wrapperProcess = nullptr;
    AEffectProcessDoubleProc wrapperProcessDouble = nullptr;

    // The block size the wrapper assumes until the host declares one.
    constexpr int wrapperDefaultBlockSize = 1024;

    // The most output and input pins a split call passes on; the instrument has two outputs.
    constexpr int maxSplitPins = 8;

    /** What the entry point keeps of one open instance. The wrapper sizes the buffers it
        uses for shared or missing output pointers by the block size declared when they
        are made, after each resume, so a call is cut to the smallest size declared
        since then. Records are reused, never freed, so that the audio thread can read
        them without a lock; the library frees them when it is unloaded. */
    struct InstanceRecord
    {
        std::atomic<AEffect*> effect { nullptr };
        std::atomic<int> pieceLength { wrapperDefaultBlockSize };
        int declaredBlockSize = wrapperDefaultBlockSize;
        bool resumed = false;
        InstanceRecord* next = nullptr;
    };

    std::atomic<InstanceRecord*> instanceRecords { nullptr };

    // When the library is unloaded, no instance is left to use the records.
    struct InstanceRecordsRelease
    {
        ~InstanceRecordsRelease()
        {
            for (auto* record = instanceRecords.exchange (nullptr); record != nullptr;)
                delete std::exchange (record, record->next);
        }
    } instanceRecordsRelease;

    void addInstanceRecord (AEffect* effect)
    {
        for (auto* record = instanceRecords.load(); record != nullptr; record = record->next)
        {
            AEffect* unused = nullptr;

            if (record->effect.compare_exchange_strong (unused, effect))
            {
                record->pieceLength = record->declaredBlockSize = wrapperDefaultBlockSize;
                record->resumed = false;
                return;
            }
        }

        auto* record = new InstanceRecord();
        record->effect = effect;
        record->next = instanceRecords.load();

        while (! instanceRecords.compare_exchange_weak (record->next, record))
        {
        }
    }

    InstanceRecord* findInstanceRecord (const AEffect* effect) noexcept
    {
        for (auto* record = instanceRecords.load(); record != nullptr; record = record->next)
            if (record->effect.load() == effect)
                return record;

        return nullptr;
    }

    void noteBlockSize (AEffect* effect, int blockSize)
    {
        if (auto* record = findInstanceRecord (effect))
        {
            record->declaredBlockSize = blockSize;
            record->pieceLength = record->resumed ? std::min (record->pieceLength.load(), blockSize) : blockSize;
        }
    }

    void noteResumed (AEffect* effect, bool resumed)
    {
        if (auto* record = findInstanceRecord (effect))
        {
            if (resumed)
                record->pieceLength = record->declaredBlockSize;

            record->resumed = resumed;
        }
    }

    /** Passes the call on in pieces no longer than the instance's piece length, each
        with every pin moved on by the frames done; shared pointers stay shared and
        missing ones missing. A missing pointer list stands for missing pointers. */
    template <typename Sample, typename Process>
    void processInPieces (Process process, AEffect* effect, Sample** inputs, Sample** outputs, VstInt32 frames)
    {
        const auto* record = findInstanceRecord (effect);
        const int pieceLength = record != nullptr ? record->pieceLength.load() : wrapperDefaultBlockSize;
        const int numInputs = std::clamp (effect->numInputs, 0, maxSplitPins);
        const int numOutputs = std::clamp (effect->numOutputs, 0, maxSplitPins);
        const int total = std::max (0, (int) frames);

        std::array<Sample*, maxSplitPins> in {}, out {};
        int done = 0;

        do
        {
            const int length = std::min (pieceLength, total - done);

            for (int pin = 0; pin < numInputs; ++pin)
                in[(size_t) pin] = inputs != nullptr && inputs[pin] != nullptr ? inputs[pin] + done : nullptr;

            for (int pin = 0; pin < numOutputs; ++pin)
                out[(size_t) pin] = outputs != nullptr && outputs[pin] != nullptr ? outputs[pin] + done : nullptr;

            process (effect, in.data(), out.data(), length);
            done += length;
        }
        while (done < total);
    }

    void VSTCALLBACK processFloats (AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
    {
        processInPieces (wrapperProcess, effect, inputs, outputs, frames);
    }

    void VSTCALLBACK processDoubles (AEffect* effect, double** inputs, double** outputs, VstInt32 frames)
    {
        processInPieces (wrapperProcessDouble, effect, inputs, outputs, frames);
    }

    VstIntPtr answerCanDo (const void* ptr)
    {
        if (ptr == nullptr)
            return 0;

        const auto* capability = static_cast<const char*> (ptr);

        for (const auto& entry : canDoAnswers)
            if (std::strcmp (capability, entry.capability) == 0)
                return entry.answer;

        return 0;
    }

    const TextLimit* findTextLimit (VstInt32 opcode)
    {
        for (const auto& limit : textLimits)
            if (limit.opcode == opcode)
                return &limit;

        return nullptr;
    }

    /** Copies as many whole UTF-8 characters as fit in maxBytes with the terminating zero. */
    void copyWholeCharacters (char* destination, const char* source, size_t maxBytes)
    {
        size_t length = std::strlen (source);

        if (length > maxBytes - 1)
        {
            length = maxBytes - 1;

            // Step back over continuation bytes so no character is cut in half.
            while (length > 0 && (static_cast<unsigned char> (source[length]) & 0xc0) == 0x80)
                --length;
        }

        std::memcpy (destination, source, length);
        destination[length] = 0;
    }

    VstIntPtr dispatchLimitedText (const TextLimit& limit, AEffect* effect, VstInt32 index,
                                   VstIntPtr value, void* ptr, float opt)
    {
        if (ptr == nullptr)
            return 0;

        char text[wrapperTextRoom] {};
        const auto result = wrapperDispatcher (effect, limit.opcode, index, value, text, opt);
        text[wrapperTextRoom - 1] = 0;
        copyWholeCharacters (static_cast<char*> (ptr), text, limit.bytes);
        return result;
    }

    void setEditorFlag (AEffect& effect)
    {
        effect.flags = hasEditor ? (effect.flags | effFlagsHasEditor) : (effect.flags & ~effFlagsHasEditor);
    }

    /** Both output channels as the processor names them ("1", "2"), each the start of a
        stereo pair; the wrapper would name them after the bus and its channel types. */
    VstIntPtr answerOutputPin (AEffect* effect, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        if (ptr == nullptr || wrapperDispatcher (effect, effGetOutputProperties, index, value, ptr, opt) == 0)
            return 0;

        auto& pin = *static_cast<VstPinProperties*> (ptr);
        const char label[] = { static_cast<char> ('1' + index), 0 };
        std::memcpy (pin.label, label, sizeof (label));
        std::memcpy (pin.shortLabel, label, sizeof (label));
        pin.flags |= kVstPinIsActive | kVstPinIsStereo;
        return 1;
    }

    VstIntPtr VSTCALLBACK dispatch (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                    VstIntPtr value, void* ptr, float opt)
    {
        if (opcode == effCanDo)
            return answerCanDo (ptr);

        if (opcode == effGetOutputProperties)
            return answerOutputPin (effect, index, value, ptr, opt);

        if (opcode == effOpen)
        {
            const auto result = wrapperDispatcher (effect, opcode, index, value, ptr, opt);
            setEditorFlag (*effect);
            return result;
        }

        if (opcode == effGetVendorVersion)
            return vendorVersion;

        if (const auto* limit = findTextLimit (opcode))
            return dispatchLimitedText (*limit, effect, index, value, ptr, opt);

        if (opcode == effSetProgramName)
        {
            const HostNameCall call;
            return wrapperDispatcher (effect, opcode, index, value, ptr, opt);
        }

        if (opcode == effSetBlockSize)
        {
            // The wrapper's buffers could hold nothing.
            if (value < 1)
                return 0;

            noteBlockSize (effect, (int) std::min<VstIntPtr> (value, 1 << 30));
        }

        if (opcode == effMainsChanged)
            noteResumed (effect, value != 0);

        if (opcode == effClose)
        {
            const auto result = wrapperDispatcher (effect, opcode, index, value, ptr, opt);

            if (auto* record = findInstanceRecord (effect))
                record->effect = nullptr;

            return result;
        }

        return wrapperDispatcher (effect, opcode, index, value, ptr, opt);
    }
}

// Linux keeps this symbol alone visible (cmake/vst-exports.map); the Windows
// libraries name their exports in cmake/vst-exports-win64.def and -win32.def.
#if defined (_WIN32)
 #define QUORVANE_ENTRY_POINT extern "C"
#else
 #define QUORVANE_ENTRY_POINT extern "C" __attribute__ ((visibility ("default")))
#endif

QUORVANE_ENTRY_POINT AEffect* VSTPluginMain (audioMasterCallback hostCallback)
{
    auto* effect = juceVSTPluginMain (hostCallback);

    if (effect != nullptr)
    {
        wrapperDispatcher = effect->dispatcher;
        effect->dispatcher = dispatch;
        addInstanceRecord (effect);

        wrapperProcess = effect->processReplacing;
        effect->processReplacing = processFloats;

        if (effect->processDoubleReplacing != nullptr)
        {
            wrapperProcessDouble = effect->processDoubleReplacing;
            effect->processDoubleReplacing = processDoubles;
        }
        effect->version = vendorVersion;
        setEditorFlag (*effect);
    }

    return effect;
}
