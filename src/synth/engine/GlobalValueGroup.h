#pragma once

#include "params/ModValue.h"
#include "params/ParameterCatalogue.h"

#include <array>
#include <memory>

class VoiceEngine;

/** One oscillator's twelve values, in the order of its parameters. Without a link the
    group is engine-wide and registers its values under the engine's next parameter ids;
    with a link it holds a voice's linked copies of the link group's values. */
class OscValueGroup
{
public:
    enum Value
    {
        wavetype, spmDc, symmetry, phaseOffset, noise, polarity,
        semitones, startType, cents, gain, octave, pan
    };

    OscValueGroup (VoiceEngine& engine, OscValueGroup* link);
    virtual ~OscValueGroup();

    OscValueGroup (const OscValueGroup&) = delete;
    OscValueGroup& operator= (const OscValueGroup&) = delete;

    ModValue& operator[] (Value v) noexcept               { return *values[(size_t) v]; }
    const ModValue& operator[] (Value v) const noexcept   { return *values[(size_t) v]; }

    VoiceEngine& engine;
    std::array<std::unique_ptr<ModValue>, numOscillatorParameters> values;
};

/** The engine-wide values of both oscillators, the SPM, the filters and portamento:
    parameter ids 0 to 38. */
class GlobalValueGroup
{
public:
    enum Value
    {
        spmCenter, spmRadius, spmOsc1, spmOsc2Lock, lpfFc, lpfQ, hpfFc, hpfQ,
        portamentoOnOff, portamentoSync, portamentoShape, portamentoOrigin,
        portamentoTimeRange, portamentoTime, portamentoSyncRange
    };

    explicit GlobalValueGroup (VoiceEngine& engine);
    ~GlobalValueGroup();

    GlobalValueGroup (const GlobalValueGroup&) = delete;
    GlobalValueGroup& operator= (const GlobalValueGroup&) = delete;

    ModValue& operator[] (Value v) noexcept               { return *values[(size_t) v]; }
    const ModValue& operator[] (Value v) const noexcept   { return *values[(size_t) v]; }

    OscValueGroup osc1;
    OscValueGroup osc2;
    std::array<std::unique_ptr<ModValue>, numSoundParameters> values;
    VoiceEngine& engine;
};
