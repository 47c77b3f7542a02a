/*
 * Builds a linked copy of the model's parameters and wires each modulation target's copy to one
 * slot object per modulation source. The constructor works in a fixed order: it creates the
 * parameter mirrors, counts the targets, allocates a pool of slot objects for each source, and
 * then stores pointers into those pools in the copies. A slot object in turn points to the
 * mirrored parameters of its source. As the copies hold raw pointers, the pools must keep their
 * size and this object must outlive their use.
 */
#include "params/ModMirror.h"

#include "params/ParameterModel.h"

#include <cassert>

namespace
{
    // Both passes over parameterTable in the constructor use this test, which keeps the count and
    // the numbering of targets in step.
    bool isModulationTarget (const PluginParameter& parameter) noexcept
    {
        return parameter.kind == ParamKind::modulatable || parameter.kind == ParamKind::routeMap;
    }

    template <typename SlotClass>
    void fillPool (std::vector<SlotClass>& pool, size_t numTargets, ModSourceParams& sourceSet)
    {
        // The vector is created at its full size and moved in, so no element is relocated. Calling
        // this again for a pool would invalidate the pointers already handed out to its elements.
        pool = std::vector<SlotClass> (numTargets);

        for (auto& slotObject : pool)
            slotObject.sourceSet = &sourceSet;
    }
}

SoundParamsMirror::SoundParamsMirror (ParameterModel& processor, const SoundParams& master)
{
    // Copy i belongs to the master's parameter i; the two oscillators have mirrors of their own
    // below.
    for (int i = 0; i < numSoundParameters; ++i)
        copies[(size_t) i] = createLinkedCopy (master.getParameter (i), processor);

    osc1 = std::make_unique<OscParamsMirror> (processor, *master.osc1);
    osc2 = std::make_unique<OscParamsMirror> (processor, *master.osc2);
}

ModMirror::ModMirror (ParameterModel& processorToUse)
    : processor (processorToUse),
      keyParamsMirror (std::make_unique<KeyParamsMirror> (processor, *processor.keyParams)),
      velParamsMirror (std::make_unique<VelParamsMirror> (processor, *processor.velocityParams)),
      randParamsMirror (std::make_unique<RandParamsMirror> (processor, *processor.randomParams)),
      unDetParamsMirror (std::make_unique<UnDetParamsMirror> (processor, *processor.unisonDetuneParams))
{
    for (size_t i = 0; i < lfoParamsMirrors.size(); ++i)
        lfoParamsMirrors[i] = std::make_unique<LFOParamsMirror> (processor, *processor.lfoParams[i]);

    for (size_t i = 0; i < adsrParamsMirrors.size(); ++i)
        adsrParamsMirrors[i] = std::make_unique<ADSRParamsMirror> (processor, *processor.envelopeParams[i]);

    for (size_t i = 0; i < oscModParamsMirrors.size(); ++i)
        oscModParamsMirrors[i] = std::make_unique<OscModParamsMirror> (processor, *processor.oscSourceParams[i]);

    soundParamsMirror = std::make_unique<SoundParamsMirror> (processor, *processor.soundParams);

    // The targets are counted first because the pools need their final size before an address is
    // taken from them.
    size_t numTargets = 0;

    for (const auto* parameter : processor.parameterTable)
        if (isModulationTarget (*parameter))
            ++numTargets;

    // Needs the source mirrors made above, since getSourceMirror dereferences them.
    allocateSlotObjects (numTargets);

    // Every target is bound to all 13 sources, its own included.
    size_t targetNumber = 0;

    for (const auto* parameter : processor.parameterTable)
    {
        if (! isModulationTarget (*parameter))
            continue;

        // By now a target must have exactly one child, the copy that receives the slot pointers.
        assert (parameter->children.size() == 1);
        auto& copy = *parameter->children.front();

        // Afterwards copy.modders[slot] leads straight to this target's object for that source,
        // with no search.
        for (int slot = 0; slot < numModSources; ++slot)
            copy.modders[(size_t) slot] = &slotObject (slot, targetNumber);

        // Advances for targets only, so the numbers run without gaps from 0 to numTargets - 1 and
        // fit the pools.
        ++targetNumber;
    }
}

ModMirror::~ModMirror() = default;

// The slot must be a valid source number, as whatever the earlier tests do not take is treated as
// an oscillator.
ModSourceParams& ModMirror::getSourceMirror (int slot) const
{
    switch (slot)
    {
        case ModSource::unDet:  return *unDetParamsMirror;
        case ModSource::rand:   return *randParamsMirror;
        case ModSource::key:    return *keyParamsMirror;
        case ModSource::vel:    return *velParamsMirror;
        default:                break;
    }

    if (ModSource::isLfoSlot (slot))
        return *lfoParamsMirrors[(size_t) (slot - ModSource::lfo1)];

    // Relies on the numbering: once the single sources and the LFOs are ruled out, a slot below
    // osc1 has to be an envelope. env1 + 2, for instance, gives adsrParamsMirrors[2].
    if (slot < ModSource::osc1)
        return *adsrParamsMirrors[(size_t) (slot - ModSource::env1)];

    return *oscModParamsMirrors[(size_t) (slot - ModSource::osc1)];
}

void ModMirror::allocateSlotObjects (size_t numTargets)
{
    fillPool (unDetSlots, numTargets, getSourceMirror (ModSource::unDet));
    fillPool (randSlots, numTargets, getSourceMirror (ModSource::rand));
    fillPool (keySlots, numTargets, getSourceMirror (ModSource::key));
    fillPool (velSlots, numTargets, getSourceMirror (ModSource::vel));

    for (size_t i = 0; i < lfoSlots.size(); ++i)
        fillPool (lfoSlots[i], numTargets, getSourceMirror (ModSource::lfo1 + (int) i));

    for (size_t i = 0; i < adsrSlots.size(); ++i)
        fillPool (adsrSlots[i], numTargets, getSourceMirror (ModSource::env1 + (int) i));

    for (size_t i = 0; i < oscSlots.size(); ++i)
        fillPool (oscSlots[i], numTargets, getSourceMirror (ModSource::osc1 + (int) i));
}

Modder& ModMirror::slotObject (int slot, size_t targetNumber)
{
    // Must sort the slots exactly as getSourceMirror does; otherwise a target would get an object
    // whose sourceSet belongs to another source.
    switch (slot)
    {
        case ModSource::unDet:  return unDetSlots[targetNumber];
        case ModSource::rand:   return randSlots[targetNumber];
        case ModSource::key:    return keySlots[targetNumber];
        case ModSource::vel:    return velSlots[targetNumber];
        default:                break;
    }

    // The first index picks the source's pool, the second the target within it: slot lfo1 + 1 and
    // target 5 give lfoSlots[1][5].
    if (ModSource::isLfoSlot (slot))
        return lfoSlots[(size_t) (slot - ModSource::lfo1)][targetNumber];

    if (slot < ModSource::osc1)
        return adsrSlots[(size_t) (slot - ModSource::env1)][targetNumber];

    return oscSlots[(size_t) (slot - ModSource::osc1)][targetNumber];
}
