/*
 * Creates one modulation source's values through the engine, which numbers them in creation order.
 * The derived constructors therefore fix the ids: own settings first, then createRoutes for the
 * route runs.
 */
#include "synth/engine/SourceValueSets.h"

#include "synth/engine/VoiceEngine.h"

#include <cassert>

SourceValueSet::SourceValueSet (VoiceEngine& engineToUse, int slotToUse, int instanceToUse)
    : engine (engineToUse), slot (slotToUse), instance (instanceToUse)
{
}

SourceValueSet::~SourceValueSet() = default;

void SourceValueSet::createRoutes()
{
    const auto kind = modSourceIdentity (slot).modderKind;
    RouteRun* const runs[] = { &assignments, &lowMaps, &highMaps, &amounts, &phaseOffsets };

    // Phase offsets stand last in the list, so a smaller part count leaves that run null.
    for (int part = 0; part < numRouteParts (kind); ++part)
    {
        for (auto& value : *runs[part])
        {
            value = engine.createValue();
            assert (value->sourceSlot == slot && value->sourceInstance == instance);
        }
    }
}

RouteOnlyValueSet::RouteOnlyValueSet (VoiceEngine& engineToUse, int slotToUse, int instanceToUse)
    : SourceValueSet (engineToUse, slotToUse, instanceToUse)
{
    createRoutes();
}

EnvelopeValues::EnvelopeValues (VoiceEngine& engineToUse, int slotToUse, int instanceToUse)
    : SourceValueSet (engineToUse, slotToUse, instanceToUse)
{
    // Ids follow the Setting enum, from delay to repeat, since operator[] indexes the same array.
    for (auto& setting : settings)
        setting = engine.createValue();

    createRoutes();
}
