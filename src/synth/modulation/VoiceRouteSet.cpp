/*
 * Builds the routes of one modulatable copy as a single object and enters the address of each in
 * the copy's slot table. addVoiceRoutes creates the set in the store, which binds the routes to
 * the voice's sources, and placeIn then links them to the copy. The slots point into the set, so
 * it has to stay where it is for as long as the copy uses them.
 */
#include "synth/modulation/VoiceRouteSet.h"

#include <cassert>

// The constructor below spells out every array element, so a changed count needs its initialiser
// lists changed too.
static_assert (ModSource::numLfos == 3 && ModSource::numEnvelopes == 4 && ModSource::numOscillators == 2,
               "VoiceRouteSet builds one route per source");

VoiceRouteSet::VoiceRouteSet (const VoiceRouteSources& s)
    : unDet (*s.unDet),
      rand (*s.rand),
      key (*s.key),
      vel (*s.vel),
      lfos { { TLFOModder (*s.lfos[0], 0), TLFOModder (*s.lfos[1], 1), TLFOModder (*s.lfos[2], 2) } },
      envelopes { { TADSRModder (*s.envelopes[0]), TADSRModder (*s.envelopes[1]),
                    TADSRModder (*s.envelopes[2]), TADSRModder (*s.envelopes[3]) } },
      oscillators { { TOscModder (*s.oscillators[0]), TOscModder (*s.oscillators[1]) } }
{
}

void VoiceRouteSet::placeIn (ModValue& copy) noexcept
{
    auto& slots = copy.routeSlots;
    slots[ModSource::unDet] = &unDet;
    slots[ModSource::rand] = &rand;
    slots[ModSource::key] = &key;
    slots[ModSource::vel] = &vel;

    // Relies on the slots of one kind being consecutive: lfo1 + 2 is the third LFO's slot.
    for (int i = 0; i < ModSource::numLfos; ++i)
        slots[(size_t) (ModSource::lfo1 + i)] = &lfos[(size_t) i];

    for (int i = 0; i < ModSource::numEnvelopes; ++i)
        slots[(size_t) (ModSource::env1 + i)] = &envelopes[(size_t) i];

    for (int i = 0; i < ModSource::numOscillators; ++i)
        slots[(size_t) (ModSource::osc1 + i)] = &oscillators[(size_t) i];
}

//==============================================================================
void addVoiceRoutes (ModValue& copy, const VoiceRouteSources& sources, ObjectStore& store)
{
    assert (sources.unDet != nullptr && sources.rand != nullptr && sources.key != nullptr && sources.vel != nullptr);

    store.create<VoiceRouteSet> (sources).placeIn (copy);
}
