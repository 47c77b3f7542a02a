#pragma once

#include "params/ModValue.h"
#include "params/ParameterCatalogue.h"

#include <array>
#include <memory>

class VoiceEngine;

/** The engine-wide values of one modulation source: its settings, if it has any (in the
    derived sets), and the values of its 12 routes as runs indexed by route. Every value
    is registered under the engine's next parameter id. */
class SourceValueSet
{
public:
    virtual ~SourceValueSet();

    SourceValueSet (const SourceValueSet&) = delete;
    SourceValueSet& operator= (const SourceValueSet&) = delete;

    using RouteRun = std::array<std::unique_ptr<ModValue>, routesPerSource>;

    VoiceEngine& engine;
    const int slot;         // the source's ModSource slot
    const int instance;     // its index among the sources of its kind

    RouteRun assignments, lowMaps, highMaps, amounts;
    RouteRun phaseOffsets;  // LFO routes only; empty elsewhere

protected:
    SourceValueSet (VoiceEngine& engine, int slot, int instance);

    /** Registers the route runs: all Assignments, then the Low Maps, High Maps, Amounts
        and, for an LFO, the Phase Offsets. */
    void createRoutes();
};

/** A source that has routes only. */
class RouteOnlyValueSet : public SourceValueSet
{
protected:
    RouteOnlyValueSet (VoiceEngine& engine, int slot, int instance);
};

class UnDetValues : public RouteOnlyValueSet
{
public:
    explicit UnDetValues (VoiceEngine& engine) : RouteOnlyValueSet (engine, ModSource::unDet, 0) {}
};

class RandValues : public RouteOnlyValueSet
{
public:
    explicit RandValues (VoiceEngine& engine) : RouteOnlyValueSet (engine, ModSource::rand, 0) {}
};

class KeyValues : public RouteOnlyValueSet
{
public:
    explicit KeyValues (VoiceEngine& engine) : RouteOnlyValueSet (engine, ModSource::key, 0) {}
};

class VelValues : public RouteOnlyValueSet
{
public:
    explicit VelValues (VoiceEngine& engine) : RouteOnlyValueSet (engine, ModSource::vel, 0) {}
};

/** One oscillator as a modulation source. */
class OscModValues : public RouteOnlyValueSet
{
public:
    OscModValues (VoiceEngine& engine, int slot, int instance) : RouteOnlyValueSet (engine, slot, instance) {}
};

/** One envelope's eleven settings and its routes. */
class EnvelopeValues : public SourceValueSet
{
public:
    enum Setting
    {
        delay, initial, attack, hold, decay, sustain, release, shape, sync, clampMode, repeat
    };

    EnvelopeValues (VoiceEngine& engine, int slot, int instance);

    ModValue& operator[] (Setting s) noexcept               { return *settings[(size_t) s]; }
    const ModValue& operator[] (Setting s) const noexcept   { return *settings[(size_t) s]; }

    std::array<std::unique_ptr<ModValue>, numEnvelopeSettings> settings;
};
