/*
 * Creates an LFO's settings in enum order, which fixes their parameter ids, then its routes.
 */
#include "synth/engine/EngineLfo.h"

#include "synth/engine/VoiceEngine.h"

EngineLfo::EngineLfo (VoiceEngine& engineToUse, int slotToUse, int instanceToUse)
    : SourceValueSet (engineToUse, slotToUse, instanceToUse)
{
    for (auto& setting : settings)
        setting = engine.createValue();

    createRoutes();
}
