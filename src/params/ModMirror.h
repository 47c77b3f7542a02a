#pragma once

#include "params/Modder.h"
#include "params/ModSourceParams.h"
#include "params/OscParams.h"

#include <array>
#include <memory>
#include <vector>

class ParameterModel;
class SoundParams;

// Mirrored sets: a linked copy of every parameter of their master set, in the same members.
class UnDetParamsMirror : public UnDetParams
{
public:
    UnDetParamsMirror (ParameterModel& processor, const UnDetParams& master) : UnDetParams (processor, master) {}
};

class RandParamsMirror : public RandParams
{
public:
    RandParamsMirror (ParameterModel& processor, const RandParams& master) : RandParams (processor, master) {}
};

class KeyParamsMirror : public KeyParams
{
public:
    KeyParamsMirror (ParameterModel& processor, const KeyParams& master) : KeyParams (processor, master) {}
};

class VelParamsMirror : public VelParams
{
public:
    VelParamsMirror (ParameterModel& processor, const VelParams& master) : VelParams (processor, master) {}
};

class LFOParamsMirror : public LFOParams
{
public:
    LFOParamsMirror (ParameterModel& processor, const LFOParams& master) : LFOParams (processor, master) {}
};

class ADSRParamsMirror : public ADSRParams
{
public:
    ADSRParamsMirror (ParameterModel& processor, const ADSRParams& master) : ADSRParams (processor, master) {}
};

class OscModParamsMirror : public OscModParams
{
public:
    OscModParamsMirror (ParameterModel& processor, const OscModParams& master) : OscModParams (processor, master) {}
};

class OscParamsMirror : public OscParams
{
public:
    OscParamsMirror (ParameterModel& processor, const OscParams& master) : OscParams (processor, master.groupLabel, &master) {}
};

/** Linked copies of the sound group: the 15 SPM, filter and portamento parameters and both oscillators. */
class SoundParamsMirror
{
public:
    SoundParamsMirror (ParameterModel& processor, const SoundParams& master);

    std::array<std::unique_ptr<PluginParameter>, numSoundParameters> copies;
    std::unique_ptr<OscParamsMirror> osc1, osc2;
};

/** The processor's view of the routing: a linked copy of every source set and of the sound
    group, in which the copy of each modulation target (568 of them) carries one Modder per
    ModSource slot. The processor reaches target t's slot k as
    parameterTable[t]->children.front()->modders[k].

    The slot objects live in one pool per slot, allocated once; the copies link to them.
*/
class ModMirror
{
public:
    /** Builds the mirror; every one of the processor's 781 parameters must exist. */
    explicit ModMirror (ParameterModel& processor);
    ~ModMirror();

    ModMirror (const ModMirror&) = delete;
    ModMirror& operator= (const ModMirror&) = delete;

    ParameterModel& processor;

    std::unique_ptr<KeyParamsMirror> keyParamsMirror;
    std::unique_ptr<VelParamsMirror> velParamsMirror;
    std::unique_ptr<RandParamsMirror> randParamsMirror;
    std::unique_ptr<UnDetParamsMirror> unDetParamsMirror;
    std::array<std::unique_ptr<LFOParamsMirror>, ModSource::numLfos> lfoParamsMirrors;
    std::array<std::unique_ptr<ADSRParamsMirror>, ModSource::numEnvelopes> adsrParamsMirrors;
    std::array<std::unique_ptr<OscModParamsMirror>, ModSource::numOscillators> oscModParamsMirrors;
    std::unique_ptr<SoundParamsMirror> soundParamsMirror;

private:
    /** The mirrored set of the source in a ModSource slot. */
    ModSourceParams& getSourceMirror (int slot) const;

    void allocateSlotObjects (size_t numTargets);
    Modder& slotObject (int slot, size_t targetNumber);

    // One pool per slot, with one slot object per target.
    std::vector<UnDetModder> unDetSlots;
    std::vector<RandModder> randSlots;
    std::vector<KeyModder> keySlots;
    std::vector<VelModder> velSlots;
    std::array<std::vector<LFOModder>, ModSource::numLfos> lfoSlots;
    std::array<std::vector<ADSRModder>, ModSource::numEnvelopes> adsrSlots;
    std::array<std::vector<OscModder>, ModSource::numOscillators> oscSlots;
};
