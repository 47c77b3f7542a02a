/*
    The library's exported entry point. JUCE's wrapper builds the effect record;
    this layer answers the few host queries whose answers the instrument fixes
    itself (its capability list, its vendor version, its output pins and whether it
    has an editor), keeps the texts the host reads within the buffer sizes hosts
    provide, marks the program names the host sets as its own text, and passes every
    other call on to the wrapper unchanged.
*/
#include "processor/HostNameCall.h"

#include <cstring>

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
    constexpr bool hasEditor = false;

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

    // The wrapper uses one static dispatcher for every instance it creates.
    AEffectDispatcherProc wrapperDispatcher = nullptr;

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
        effect->version = vendorVersion;
        setEditorFlag (*effect);
    }

    return effect;
}
