#pragma once

#include "params/PluginParameter.h"

#include <array>
#include <memory>
#include <string>

class ParameterModel;

/** The parameters of one modulation source: its settings (LFOs and envelopes only, in
    the derived classes) and its 12 routes, as runs of 12 indexed by route. A set owns
    its parameters; the registering form enters them into the processor's table, the
    mirroring form (used by the ModMirror) builds a linked copy of each.
*/
class ModSourceParams
{
public:
    virtual ~ModSourceParams();

    ModSourceParams (const ModSourceParams&) = delete;
    ModSourceParams& operator= (const ModSourceParams&) = delete;

    using RouteRun = std::array<std::unique_ptr<PluginParameter>, routesPerSource>;

    RouteRun assignments, lowMaps, highMaps, amounts;
    RouteRun phaseOffsets;      // LFO routes only; empty elsewhere

protected:
    ModSourceParams() = default;

    // The protected constructors of the derived classes build the mirrored form.

    /** Registers the route runs and writes the id of the route-0 selector into firstAssignment. */
    void registerRoutes (ParameterModel& processor, const ModSourceIdentity& source, int& firstAssignment);

    /** Builds a linked copy of each of the master's route parameters. */
    void copyRoutes (ParameterModel& processor, const ModSourceParams& master);
};

class UnDetParams : public ModSourceParams
{
public:
    explicit UnDetParams (ParameterModel& processor);

protected:
    UnDetParams (ParameterModel& processor, const UnDetParams& master);
};

class RandParams : public ModSourceParams
{
public:
    explicit RandParams (ParameterModel& processor);

protected:
    RandParams (ParameterModel& processor, const RandParams& master);
};

class KeyParams : public ModSourceParams
{
public:
    explicit KeyParams (ParameterModel& processor);

protected:
    KeyParams (ParameterModel& processor, const KeyParams& master);
};

class VelParams : public ModSourceParams
{
public:
    explicit VelParams (ParameterModel& processor);

protected:
    VelParams (ParameterModel& processor, const VelParams& master);
};

/** An oscillator used as a modulation source. */
class OscModParams : public ModSourceParams
{
public:
    OscModParams (ParameterModel& processor, const std::string& prefix, int slot, int oscIndex);

protected:
    OscModParams (ParameterModel& processor, const OscModParams& master);
};

class LFOParams : public ModSourceParams
{
public:
    LFOParams (ParameterModel& processor, const std::string& prefix, int slot, int lfoIndex);

    std::unique_ptr<PluginParameter> wavetype, sync, direction, rate, swing, freerun, phaseStart, syncRange;

protected:
    LFOParams (ParameterModel& processor, const LFOParams& master);
};

class ADSRParams : public ModSourceParams
{
public:
    ADSRParams (ParameterModel& processor, const std::string& prefix, int slot, int envelopeIndex);

    std::unique_ptr<PluginParameter> delay, initial, attack, hold, decay, sustain, release,
                                     shape, sync, clampMode, repeat;

protected:
    ADSRParams (ParameterModel& processor, const ADSRParams& master);
};
