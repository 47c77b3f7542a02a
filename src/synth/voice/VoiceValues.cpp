#include "synth/voice/VoiceValues.h"

#include "synth/engine/VoiceEngine.h"
#include "synth/modulation/VoiceRouteSet.h"

#include <cassert>

namespace
{
    // Ids below this belong to the oscillators, the SPM, the filters and portamento.
    constexpr int soundValueCount = 2 * numOscillatorParameters + numSoundParameters;

    // A voice's 75 copies fit one block.
    constexpr size_t blockBytes = size_t (1) << 15;
    constexpr size_t expectedCopies = 80;
}

VoiceValues::VoiceValues (VoiceEngine& engine)
    : store (blockBytes, expectedCopies)
{
    for (int id = 0; id < numParameters; ++id)
    {
        auto* engineValue = engine.values[(size_t) id];
        assert (engineValue != nullptr);

        if (! hasCopy (*engineValue))
            continue;

        // One copy per voice: growing the list once instead of voice by voice.
        engineValue->children.reserve (numVoices);
        copies[(size_t) id] = &store.create<ModValue> (engineValue->defaultValue, engineValue->mappingType, engine, engineValue);
    }
}

bool VoiceValues::hasCopy (const ModValue& engineValue) noexcept
{
    if (engineValue.id < soundValueCount)
        return engineValue.mappingType != static_cast<int> (ModValue::MappingType::LockRatio);

    return engineValue.kind == ParamKind::modulatable;
}

bool VoiceValues::carriesRoutes (const ModValue& engineValue) noexcept
{
    return hasCopy (engineValue) && engineValue.kind == ParamKind::modulatable;
}

void VoiceValues::addRoutes (const VoiceRouteSources& sources, ObjectStore& routeStore)
{
    for (auto* copy : copies)
        if (copy != nullptr && carriesRoutes (*copy->link))
            addVoiceRoutes (*copy, sources, routeStore);
}
