#pragma once

#include "params/ModValue.h"
#include "params/ParameterCatalogue.h"
#include "synth/engine/ObjectStore.h"

#include <array>

class Envelope;
class KeyValues;
class OscModValues;
class RandValues;
class SourceValueSet;
class UnDetValues;
class VelValues;
class VoiceEngine;
class VoiceLfo;

/** A voice's linked copies of one source's route values: the Assignments and the Low
    Map, High Map and Amount runs, and for an LFO the Phase Offsets, each run indexed by
    route. Only the base value comes from the engine value; the chain is the voice's.
    The copies share one block of memory. */
class RouteCopies
{
public:
    explicit RouteCopies (SourceValueSet& set);

    RouteCopies (const RouteCopies&) = delete;
    RouteCopies& operator= (const RouteCopies&) = delete;

    using Run = std::array<ModValue*, routesPerSource>;

    /** The copies of one route part (RoutePart order); the Phase Offsets exist for LFOs only. */
    Run& run (int part) noexcept;

    /** Calls f (ModValue&) for every map copy: the values that carry routes. */
    template <typename Function>
    void forEachMap (Function&& f)
    {
        for (int part = RoutePart::lowMap; part < numParts; ++part)
            for (auto& copy : run (part))
                f (*copy);
    }

    const int numParts;

private:
    ObjectStore store;
    Run assignments {}, lowMaps {}, highMaps {}, amounts {}, phaseOffsets {};
};

/** The Key source of a voice: routes read the key after the "Keytrack Curve". */
class KeySource
{
public:
    KeySource (VoiceEngine& engine, KeyValues& values, const float& key, float& curvedKey);

    VoiceEngine& engine;
    KeyValues& values;
    RouteCopies routes;
    const float& key;       // note / 127
    float& curvedKey;
};

/** The Vel source of a voice: routes read the velocity after the "Velocity Curve". */
class VelSource
{
public:
    VelSource (VoiceEngine& engine, VelValues& values, const float& velocity, float& curvedVelocity);

    VoiceEngine& engine;
    VelValues& values;
    RouteCopies routes;
    const float& velocity;
    float& curvedVelocity;
};

/** The Rand source of a voice: the note's random value. */
class RandSource
{
public:
    RandSource (VoiceEngine& engine, RandValues& values, const float& randomValue);

    VoiceEngine& engine;
    RandValues& values;
    RouteCopies routes;
    const float& randomValue;
};

/** The UnDet source of a voice: the unison detune position, which the engine recomputes
    from the member's spread and random value when "Unison Asymmetry" changes. */
class UnDetSource
{
public:
    UnDetSource (VoiceEngine& engine, UnDetValues& values, float& detunePosition,
                 const float& unisonSpread, const float& unisonRandom);

    /** Places the member: unisonSpread moved by unisonRandom times "Unison Asymmetry"
        (its raw value) times the asymmetry's reach, limited to 0..1. A note's start and
        every change of the asymmetry place the members through it. */
    void updateDetunePosition (float asymmetry) noexcept;

    VoiceEngine& engine;
    UnDetValues& values;
    RouteCopies routes;
    float& detunePosition;
    const float& unisonSpread;   // member position / (members - 1)
    const float& unisonRandom;   // -1..1
};

/** One oscillator of a voice as a modulation source. The voice clears hasOutput at the
    start of each frame and sets it once the oscillator's output of the frame exists;
    until then its routes pass their input through. */
class OscModSource
{
public:
    OscModSource (VoiceEngine& engine, OscModValues& values, const float& output);

    VoiceEngine& engine;
    OscModValues& values;
    RouteCopies routes;
    const float& output;
    bool hasOutput = false;

    /** At least one route of this oscillator has a target; kept by the engine. */
    bool drivesRoutes = false;
};

/** A voice's 13 modulation sources in ModSource order; every per-voice route is bound
    to one of them. */
struct VoiceRouteSources
{
    UnDetSource* unDet = nullptr;
    RandSource* rand = nullptr;
    KeySource* key = nullptr;
    VelSource* vel = nullptr;
    std::array<VoiceLfo*, ModSource::numLfos> lfos {};
    std::array<Envelope*, ModSource::numEnvelopes> envelopes {};
    std::array<OscModSource*, ModSource::numOscillators> oscillators {};
};

/** The "Keytrack Curve" and "Velocity Curve" response: a blend of the straight line with
    the convex curve E(x) or the concave 1 - E(1 - x), E being expShapeCurve. */
struct ResponseCurve
{
    /** From the curve value c (0..1, read raw): 0.5 straight, 0 convex, 1 concave. */
    static ResponseCurve forValue (float c);

    /** The curved value of x (0..1). */
    float apply (float x) const;

    float convexWeight = 0.0f;
    float linearWeight = 1.0f;
    float concaveWeight = 0.0f;
};
