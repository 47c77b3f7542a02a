#pragma once

#include "params/ModValue.h"

/** One value as a modulation source reads it: through the copy that carries its routes
    while any route acts on it, otherwise straight from the engine-wide value, which
    skips the chain walk. For a voice the copy is the voice's linked copy; for an
    engine-wide LFO it is the engine value itself. */
struct RoutedValue
{
    ModValue* engineValue = nullptr;
    ModValue* copy = nullptr;
    bool modulated = false;   // set by the routing rebuild

    /** In engine units. */
    float read() const              { return modulated ? readRouted (*copy) : engineValue->mapped; }

    /** The routes applied to the base value, neither limited nor mapped. */
    float readRaw() const           { return modulated ? readRoutedRaw (*copy) : engineValue->value; }

    /** What ModValue's read and readRaw give, from a walk of the chain that calls the
        engine's route kinds directly: the per-sample reads of modulated values. */
    static float readRouted (ModValue& v)   { return v.mapRouted (readRoutedRaw (v)); }
    static float readRoutedRaw (const ModValue& v);
};
