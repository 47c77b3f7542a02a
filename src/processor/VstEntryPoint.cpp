/*
    The library's exported entry point. JUCE's wrapper builds the effect record;
    this layer answers the few host queries whose answers the instrument fixes
    itself (its capability list and its vendor version) and passes every other
    call on to the wrapper unchanged.
*/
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

    VstIntPtr VSTCALLBACK dispatch (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                    VstIntPtr value, void* ptr, float opt)
    {
        if (opcode == effCanDo)
            return answerCanDo (ptr);

        if (opcode == effGetVendorVersion)
            return vendorVersion;

        return wrapperDispatcher (effect, opcode, index, value, ptr, opt);
    }
}

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback hostCallback)
{
    auto* effect = juceVSTPluginMain (hostCallback);

    if (effect != nullptr)
    {
        wrapperDispatcher = effect->dispatcher;
        effect->dispatcher = dispatch;
    }

    return effect;
}
