#pragma once

#include "params/ParameterCatalogue.h"
#include "synth/modulation/VoiceSources.h"

#include <array>
#include <bitset>

/** One bit per parameter id: at least one route acts on the value (engine-wide or in
    a voice), so the per-sample code must read it through its chain. */
using ModulatedSet = std::bitset<numParameters>;

/** What the engine's modulation routing reaches in a voice besides the voice's linked
    copies (which it finds as the children of the engine values, copy i belonging to
    voice i). A synthesising voice derives from it next to its voice base, fills
    routeSources in its constructor, and puts the routes on its copies with
    addVoiceRoutes, keeping them in a store of its own that goes before the copies and
    sources. The engine calls it only while no render runs. */
class RoutedVoice
{
public:
    virtual ~RoutedVoice() = default;

    /** Sets the modulated flag of each of the voice's own values (its oscillator and
        shared copies) to the bit of the engine value it links to. The LFO and envelope
        values' flags are set by the engine through routeSources. */
    virtual void setModulatedFlags (const ModulatedSet& modulated) = 0;

    VoiceRouteSources routeSources;

    /** Indexes (0..3) of the envelopes that have a routed target, ended by -1; kept by
        the engine. */
    std::array<int, ModSource::numEnvelopes + 1> activeEnvelopeList { -1, -1, -1, -1, -1 };
};
