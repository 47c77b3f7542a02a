/*
 * Makes a voice's linked copies of a source's route values and shapes the source values that its
 * routes read. The source constructors keep references to the voice's variables, so those must
 * outlive the source. ResponseCurve works in two stages: forValue turns the curve setting into
 * three weights, and apply blends the curves with them.
 */
#include "synth/modulation/VoiceSources.h"

#include "params/LookupTables.h"
#include "synth/engine/SourceValueSets.h"
#include "synth/engine/VoiceEngine.h"

#include <algorithm>

namespace
{
    size_t routeCopyCount (int numParts) noexcept
    {
        return (size_t) numParts * routesPerSource;
    }
}

// numParts is declared before store and so is ready when the store's size is computed from it. The
// store gets room for one ModValue per part and route, plus slack for aligning the first.
RouteCopies::RouteCopies (SourceValueSet& set)
    : numParts (numRouteParts (modSourceIdentity (set.slot).modderKind)),
      store (routeCopyCount (numParts) * sizeof (ModValue) + alignof (ModValue), routeCopyCount (numParts))
{
    // The order must match run(): the same part number picks the engine's run here and the voice's
    // run there, so a swap would link copies to values of another part.
    const SourceValueSet::RouteRun* const engineRuns[] =
        { &set.assignments, &set.lowMaps, &set.highMaps, &set.amounts, &set.phaseOffsets };

    for (int part = 0; part < numParts; ++part)
    {
        auto& copies = run (part);

        for (size_t route = 0; route < copies.size(); ++route)
        {
            auto& linked = *(*engineRuns[part])[route];
            copies[route] = &store.create<ModValue> (linked.defaultValue, linked.mappingType, set.engine, &linked);
        }
    }
}

RouteCopies::Run& RouteCopies::run (int part) noexcept
{
    switch (part)
    {
        case RoutePart::assignment:  return assignments;
        case RoutePart::lowMap:      return lowMaps;
        case RoutePart::highMap:     return highMaps;
        case RoutePart::amount:      return amounts;
        // For a source whose numParts leaves the Phase Offsets out, the constructor does not fill
        // this run and its pointers stay null.
        default:                     return phaseOffsets;
    }
}

//==============================================================================
KeySource::KeySource (VoiceEngine& engineToUse, KeyValues& valuesToUse, const float& keyToUse, float& curvedKeyToUse)
    : engine (engineToUse), values (valuesToUse), routes (valuesToUse), key (keyToUse), curvedKey (curvedKeyToUse)
{
}

VelSource::VelSource (VoiceEngine& engineToUse, VelValues& valuesToUse, const float& velocityToUse, float& curvedVelocityToUse)
    : engine (engineToUse), values (valuesToUse), routes (valuesToUse), velocity (velocityToUse), curvedVelocity (curvedVelocityToUse)
{
}

RandSource::RandSource (VoiceEngine& engineToUse, RandValues& valuesToUse, const float& randomValueToUse)
    : engine (engineToUse), values (valuesToUse), routes (valuesToUse), randomValue (randomValueToUse)
{
}

UnDetSource::UnDetSource (VoiceEngine& engineToUse, UnDetValues& valuesToUse, float& detunePositionToUse,
                          const float& unisonSpreadToUse, const float& unisonRandomToUse)
    : engine (engineToUse), values (valuesToUse), routes (valuesToUse), detunePosition (detunePositionToUse),
      unisonSpread (unisonSpreadToUse), unisonRandom (unisonRandomToUse)
{
}

void UnDetSource::updateDetunePosition (float asymmetry) noexcept
{
    constexpr float asymmetryReach = 0.1f;   // how far "Unison Asymmetry" moves a member from its place
    // With asymmetry 1, a member at 0.5 with random value -1 goes to 0.4; one at 1.0 with random
    // value 1 would reach 1.1 and is held at 1.
    detunePosition = std::clamp (unisonSpread + asymmetryReach * asymmetry * unisonRandom, 0.0f, 1.0f);
}

OscModSource::OscModSource (VoiceEngine& engineToUse, OscModValues& valuesToUse, const float& outputToUse)
    : engine (engineToUse), values (valuesToUse), routes (valuesToUse), output (outputToUse)
{
}

//==============================================================================
ResponseCurve ResponseCurve::forValue (float c)
{
    // The weights add up to 1 and at most two differ from 0: c = 0.75 gives 0.5 linear and 0.5
    // concave, c = 0.25 gives 0.5 linear and 0.5 convex.
    ResponseCurve curve;

    if (c > 0.5f)
    {
        curve.linearWeight = 2.0f * (1.0f - c);
        curve.concaveWeight = 1.0f - curve.linearWeight;
    }
    else
    {
        curve.linearWeight = 2.0f * c;
        curve.convexWeight = 1.0f - curve.linearWeight;
    }

    return curve;
}

float ResponseCurve::apply (float x) const
{
    return convexWeight * expShapeCurve (x) + linearWeight * x + concaveWeight * (1.0f - expShapeCurve (1.0f - x));
}
