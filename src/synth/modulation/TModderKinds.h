#pragma once

#include "params/ModValue.h"
#include "params/TModder.h"
#include "synth/modulation/Envelope.h"
#include "synth/modulation/RoutedValue.h"
#include "synth/modulation/VoiceSources.h"

#include <array>

class EngineLfoState;
class VoiceLfo;

/** A route of one source onto one target: M = L + (H - L) s from the source value s
    through the Low Map L and High Map H, blended into the incoming value by the Amount
    A. Every route kind derives from it; the routing binds its maps when the route is
    assigned and sets their modulated flags when it rebuilds the chains. */
class TRouteModder : public TModder
{
public:
    enum Map { lowMap, highMap, amount, phaseOffset, numMaps };

    TRouteModder (const TRouteModder&) = delete;
    TRouteModder& operator= (const TRouteModder&) = delete;

    /** The maps of one route, each as its engine value and the copy this route reads
        while the map is modulated (the engine value itself for engine-wide routes). */
    using MapSet = std::array<RoutedValue, numMaps>;

    /** Takes the route index (0..11) and the maps of that route; their modulated flags
        start clear until the next rebuild. */
    void bind (int routeIndexToUse, const MapSet& mapsToUse);

    /** The route kinds, as TModder::kind. */
    enum Kind { noteValueKind = 1, lfoKind, freeLfoKind, envelopeKind, oscillatorKind };

    /** x through a chain as ModValue's own walk takes it (up to the first null, muted
        routes skipped), with each route kind's arithmetic called directly rather than
        through apply; routes of other kinds go through apply. */
    static float applyChain (const std::array<TModder*, ModValue::routeSlotCount + 1>& chain, float x);

    int routeIndex = -1;
    MapSet maps {};

protected:
    explicit TRouteModder (Kind k) noexcept : TModder (k) {}

    /** A map's value: the copy's routes applied to its base value while it is
        modulated, else the engine value's base value; neither limited nor mapped. */
    float readMap (Map m) const     { return maps[(size_t) m].readRaw(); }

    static float mapSource (float low, float high, float s)     { return low + (high - low) * s; }
    static float blend (float x, float mapped, float amountToUse)
    {
        return amountToUse == 1.0f ? mapped : x + (mapped - x) * amountToUse;
    }
};

/** The last inputs of a route's arithmetic and their result; 1.5 means nothing is
    remembered. Exact equality, so a NaN never matches. */
struct RouteMemo
{
    bool matches (float x, float s, float low, float high, float amountToUse) const
    {
        return x == lastX && s == lastSource && low == lastLow && high == lastHigh && amountToUse == lastAmount;
    }

    void store (float x, float s, float low, float high, float amountToUse, float resultToStore)
    {
        lastX = x;
        lastSource = s;
        lastLow = low;
        lastHigh = high;
        lastAmount = amountToUse;
        result = resultToStore;
    }

    float lastX = 1.5f, lastSource = 1.5f, lastLow = 1.5f, lastHigh = 1.5f, lastAmount = 1.5f;
    float result = 1.5f;
};

/** A route whose source is one of the voice's note values; remembers its last call. */
class TNoteValueModder : public TRouteModder
{
public:
    float apply (float x) override     { return evaluate (x); }
    float evaluate (float x);

protected:
    explicit TNoteValueModder (const float& sourceValue) : TRouteModder (noteValueKind), source (sourceValue) {}

private:
    const float& source;
    RouteMemo memo;
};

class TUnDetModder : public TNoteValueModder
{
public:
    explicit TUnDetModder (const UnDetSource& s) : TNoteValueModder (s.detunePosition) {}
};

class TRandModder : public TNoteValueModder
{
public:
    explicit TRandModder (const RandSource& s) : TNoteValueModder (s.randomValue) {}
};

class TKeyModder : public TNoteValueModder
{
public:
    explicit TKeyModder (const KeySource& s) : TNoteValueModder (s.curvedKey) {}
};

class TVelModder : public TNoteValueModder
{
public:
    explicit TVelModder (const VelSource& s) : TNoteValueModder (s.curvedVelocity) {}
};

/** A route of one of the voice's LFOs. Its source is the LFO's wave at the route's
    Phase Offset. Only "Square" and "S/H" hold still long enough for the memo to pay,
    so only they look it up; it is filled on every call, so a wave switch can never
    meet a result that belongs to other inputs. */
class TLFOModder : public TRouteModder
{
public:
    TLFOModder (const VoiceLfo& lfo, int lfoIndex);

    float apply (float x) override     { return evaluate (x); }
    float evaluate (float x);

    const VoiceLfo& lfo;
    const int lfoIndex;   // 0..2

    /** What an envelope holds while this route is assigned to its Attack, Decay or
        Release time. */
    StepHoldRoute stepHold;

private:
    RouteMemo memo;
};

/** A route of a free-running LFO that runs once for all voices: it sits in the engine
    value and in the chains of every voice's copy of it, and is applied from several
    render threads at once. It therefore keeps no memo: every call computes, which
    gives what a memo would. Its maps are engine values. */
class TLFOModderFree : public TRouteModder
{
public:
    TLFOModderFree (const EngineLfoState& lfo, int lfoIndex);

    float apply (float x) override     { return evaluate (x); }
    float evaluate (float x) const;

    const EngineLfoState& lfo;
    const int lfoIndex;   // 0..2

    /** Set while the routing resolves which free routes must run engine-wide. */
    bool keep = false;
};

/** A route of one of the voice's envelopes; in "Clamp" mode the envelope scales the
    incoming value. An ended envelope gives 0. */
class TADSRModder : public TRouteModder
{
public:
    explicit TADSRModder (const Envelope& e) : TRouteModder (envelopeKind), envelope (e) {}

    float apply (float x) override     { return evaluate (x); }
    float evaluate (float x) const;

    const Envelope& envelope;
};

/** A route of one of the voice's oscillators; before the oscillator's output of the
    frame exists it passes its input through. */
class TOscModder : public TRouteModder
{
public:
    explicit TOscModder (const OscModSource& s) : TRouteModder (oscillatorKind), source (s) {}

    float apply (float x) override     { return evaluate (x); }
    float evaluate (float x) const;

    const OscModSource& source;
};

/** The route kind of a slot, or null when the route is not one of these kinds. */
TRouteModder* asRoute (TModder* route) noexcept;

