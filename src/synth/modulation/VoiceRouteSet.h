#pragma once

#include "synth/engine/ObjectStore.h"
#include "synth/modulation/TModderKinds.h"

#include <array>

/** The 13 routes of one of a voice's copies, one of each slot's kind in slot order,
    built together so that the voice holds them as one object in its store. Each is
    still a route of its own, with its own state. */
struct VoiceRouteSet
{
    /** Binds each route to the voice's source of its slot. */
    explicit VoiceRouteSet (const VoiceRouteSources& sources);

    /** Points the copy's 13 slots at these routes. */
    void placeIn (ModValue& copy) noexcept;

    TUnDetModder unDet;
    TRandModder rand;
    TKeyModder key;
    TVelModder vel;
    std::array<TLFOModder, ModSource::numLfos> lfos;
    std::array<TADSRModder, ModSource::numEnvelopes> envelopes;
    std::array<TOscModder, ModSource::numOscillators> oscillators;
};

/** Builds the 13 routes of a voice's copy in the voice's store, each bound to the
    voice's source of its slot, and puts them in the copy's slots. Called by the voice's
    constructor for every copy of a modulatable value or route map. */
void addVoiceRoutes (ModValue& copy, const VoiceRouteSources& sources, ObjectStore& store);
