#include "synth/voice/VoiceValues.h"

#include "synth/engine/VoiceEngine.h"
#include "synth/modulation/TModderKinds.h"

#include <cassert>

namespace
{
    // Ids below this belong to the oscillators, the SPM, the filters and portamento.
    constexpr int soundValueCount = 2 * numOscillatorParameters + numSoundParameters;

    // A voice's 75 copies fit one block.
    constexpr size_t blockBytes = size_t (1) << 15;
    constexpr size_t expectedCopies = 80;
}

ObjectStore::ObjectStore (size_t blockBytesToUse, size_t expectedObjects)
    : blockBytes (blockBytesToUse)
{
    destructors.reserve (expectedObjects);
}

ObjectStore::~ObjectStore()
{
    for (auto d = destructors.rbegin(); d != destructors.rend(); ++d)
        d->destroy (d->object);
}

void* ObjectStore::allocate (size_t bytes, size_t alignment)
{
    assert (bytes + alignment <= blockBytes);

    auto offset = (used + alignment - 1) / alignment * alignment;

    if (blocks.empty() || offset + bytes > blockBytes)
    {
        // New blocks come from operator new[], aligned for every fundamental type.
        blocks.push_back (std::make_unique<std::byte[]> (blockBytes));
        offset = 0;
    }

    used = offset + bytes;
    return blocks.back().get() + offset;
}

//==============================================================================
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

void VoiceValues::addRoutes (const VoiceRouteSources& sources)
{
    for (auto* copy : copies)
        if (copy != nullptr && carriesRoutes (*copy->link))
            addVoiceRoutes (*copy, sources);
}
