/*
 * Creates oscillator and sound values, either registered with the engine or linked to another
 * group's.
 */
#include "synth/engine/GlobalValueGroup.h"

#include "synth/engine/VoiceEngine.h"

OscValueGroup::OscValueGroup (VoiceEngine& engineToUse, OscValueGroup* link)
    : engine (engineToUse)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (link == nullptr)
        {
            values[i] = engine.createValue();
        }
        else
        {
            auto& linked = *link->values[i];
            // Bypasses createValue, so a voice's copy takes up no parameter id of its own.
            values[i] = std::make_unique<ModValue> (linked.defaultValue, linked.mappingType, engine, &linked);
        }
    }
}

OscValueGroup::~OscValueGroup() = default;

GlobalValueGroup::GlobalValueGroup (VoiceEngine& engineToUse)
    : osc1 (engineToUse, nullptr),
      osc2 (engineToUse, nullptr),
      engine (engineToUse)
{
    // osc1 and osc2 are built before this body, so ids run 0-11, 12-23, then 24-38 here.
    for (auto& value : values)
        value = engine.createValue();
}

GlobalValueGroup::~GlobalValueGroup() = default;
