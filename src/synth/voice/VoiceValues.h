#pragma once

#include "params/ModValue.h"
#include "params/ParameterCatalogue.h"
#include "synth/engine/ObjectStore.h"

#include <array>

class VoiceEngine;
struct VoiceRouteSources;

/**
    A voice's linked copies of the engine values its oscillators, its shared settings,
    its LFOs and its envelopes read, by parameter id. (Their routes live in the voice's
    route store; the copies of the sources' route values belong to the voice's sources.)

    Which parameters have a copy here: the oscillators' twelve values each, the SPM,
    filter and portamento values except "SPM Osc2 Lock", and the sources' modulatable
    values (LFO Wavetype, Rate and Swing; envelope Delay to Release). The master settings
    and the sources' plain settings have none; the voice reads their engine values.

    Copies register with their engine value (ModValue::children) as they are built; the
    engine builds voice 0 first, so children[i] is voice i's copy.
*/
class VoiceValues
{
public:
    /** Builds every copy, linked to the engine's values; no routes yet. */
    explicit VoiceValues (VoiceEngine& engine);

    VoiceValues (const VoiceValues&) = delete;
    VoiceValues& operator= (const VoiceValues&) = delete;

    /** Puts one route per slot on every copy of a modulatable value, bound to the
        voice's sources and kept in the voice's route store. Called once, after the
        sources exist. */
    void addRoutes (const VoiceRouteSources& sources, ObjectStore& routeStore);

    /** The voice's copy of a parameter, or null when it has none. */
    ModValue* copyOf (int parameterId) const noexcept
    {
        return parameterId >= 0 && parameterId < numParameters ? copies[(size_t) parameterId] : nullptr;
    }

    /** Whether a parameter has a per-voice copy, and whether that copy carries routes. */
    static bool hasCopy (const ModValue& engineValue) noexcept;
    static bool carriesRoutes (const ModValue& engineValue) noexcept;

private:
    ObjectStore store;
    std::array<ModValue*, numParameters> copies {};
};
