/*
 * Works out what each kind of modulation route makes of an incoming value. applyChain hands the
 * value from route to route, so each one works on the result of the one before and their order
 * matters. A route reads its source and its maps, places the source between the low and high map,
 * and blends the outcome in by the amount. Reading a modulated map walks that map's own chain, so
 * evaluation can nest.
 */
#include "synth/modulation/TModderKinds.h"

#include "synth/modulation/EngineLfoState.h"
#include "synth/modulation/VoiceLfo.h"

namespace
{
    bool holdsStill (int waveIndex) noexcept
    {
        return waveIndex == static_cast<int> (LfoWave::square) || waveIndex == static_cast<int> (LfoWave::sampleAndHold);
    }
}

void TRouteModder::bind (int routeIndexToUse, const MapSet& mapsToUse)
{
    routeIndex = routeIndexToUse;
    maps = mapsToUse;

    // A flag carried in with mapsToUse would send readRaw through the copy's chain; cleared, each
    // map reads the engine value's base.
    for (auto& m : maps)
        m.modulated = false;
}

//==============================================================================
float TNoteValueModder::evaluate (float x)
{
    // Read once, so the lookup, the arithmetic and the stored key share one value.
    const auto s = source;
    const auto low = readMap (lowMap);
    const auto high = readMap (highMap);
    const auto a = readMap (amount);

    // The maps are part of the key and must be read first, so a match saves only the arithmetic
    // below.
    if (memo.matches (x, s, low, high, a))
        return memo.result;

    // With low 0.2, high 0.8 and source 0.5 the mapped value is 0.5; an amount of 0.5 then moves
    // an x of 0.1 to 0.3.
    const auto result = blend (x, mapSource (low, high, s), a);
    memo.store (x, s, low, high, a, result);
    return result;
}

//==============================================================================
TLFOModder::TLFOModder (const VoiceLfo& lfoToUse, int lfoIndexToUse)
    : TRouteModder (lfoKind), lfo (lfoToUse), lfoIndex (lfoIndexToUse)
{
    // These pointers refer to this route's own members. bind assigns the maps in place, so they
    // stay valid across rebinding, for as long as the route exists.
    stepHold.route = this;
    stepHold.lfo = &lfo;
    stepHold.phaseOffset = &maps[phaseOffset];
    stepHold.amount = &maps[amount];
}

float TLFOModder::evaluate (float x)
{
    const auto s = lfo.valueAt (readMap (phaseOffset));
    const auto low = readMap (lowMap);
    const auto high = readMap (highMap);
    const auto a = readMap (amount);

    if (holdsStill (lfo.getWaveIndex()) && memo.matches (x, s, low, high, a))
        return memo.result;

    const auto result = blend (x, mapSource (low, high, s), a);
    memo.store (x, s, low, high, a, result);
    return result;
}

//==============================================================================
TLFOModderFree::TLFOModderFree (const EngineLfoState& lfoToUse, int lfoIndexToUse)
    : TRouteModder (freeLfoKind), lfo (lfoToUse), lfoIndex (lfoIndexToUse)
{
}

float TLFOModderFree::evaluate (float x) const
{
    const auto s = lfo.valueAt (readMap (phaseOffset));
    return blend (x, mapSource (readMap (lowMap), readMap (highMap), s), readMap (amount));
}

//==============================================================================
float TADSRModder::evaluate (float x) const
{
    const auto low = readMap (lowMap);
    const auto high = readMap (highMap);
    const auto a = readMap (amount);
    // A source of 0 maps to the low map, not to 0, so an ended envelope still pulls the value
    // towards low.
    const auto s = envelope.hasEnded() ? 0.0f : envelope.getOutput();

    auto mapped = mapSource (low, high, s);

    // The mapped level acts as a gain on x: 0.4 on an x of 0.5 gives 0.2 at full amount, while
    // amount 0 leaves x unchanged.
    if (envelope.isClampMode())
        mapped *= x;

    return blend (x, mapped, a);
}

//==============================================================================
float TOscModder::evaluate (float x) const
{
    if (! source.hasOutput)
        return x;

    return blend (x, mapSource (readMap (lowMap), readMap (highMap), source.output), readMap (amount));
}

//==============================================================================
float TRouteModder::applyChain (const std::array<TModder*, ModValue::routeSlotCount + 1>& chain, float x)
{
    for (auto* route : chain)
    {
        // The first null ends the walk, whereas a muted route is merely passed over and those
        // behind it still apply.
        if (route == nullptr)
            break;

        if (route->muted)
            continue;

        // Tested in turn rather than through a jump table: most chains hold one or two
        // routes, and the first tests are the kinds programs use most.
        const auto kind = route->kind;

        // The casts below are unchecked and rely on each kind code being passed only by its
        // matching class; a new class that reuses a code would be cast to the wrong type.
        if (kind == envelopeKind)
            x = static_cast<const TADSRModder*> (route)->evaluate (x);
        else if (kind == lfoKind)
            x = static_cast<TLFOModder*> (route)->evaluate (x);
        else if (kind == noteValueKind)
            x = static_cast<TNoteValueModder*> (route)->evaluate (x);
        else if (kind == oscillatorKind)
            x = static_cast<const TOscModder*> (route)->evaluate (x);
        else if (kind == freeLfoKind)
            x = static_cast<const TLFOModderFree*> (route)->evaluate (x);
        else
            x = route->apply (x);
    }

    return x;
}

//==============================================================================
TRouteModder* asRoute (TModder* route) noexcept
{
    // Gives null for a null route as well as for one of another kind.
    return dynamic_cast<TRouteModder*> (route);
}
