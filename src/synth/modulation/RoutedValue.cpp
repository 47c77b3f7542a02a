/*
 * Runs a value's route chain on its base value through TRouteModder's direct dispatch.
 */
#include "synth/modulation/RoutedValue.h"

#include "synth/modulation/TModderKinds.h"

float RoutedValue::readRoutedRaw (const ModValue& v)
{
    return TRouteModder::applyChain (v.chain, v.baseValue());
}
