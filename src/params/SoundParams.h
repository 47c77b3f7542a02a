#pragma once

#include "params/OscParams.h"

#include <memory>

class ParameterModel;

/** The sound group: both oscillators, then the SPM, filter and portamento parameters (ids 0-38). */
class SoundParams
{
public:
    explicit SoundParams (ParameterModel& processor);
    ~SoundParams();

    SoundParams (const SoundParams&) = delete;
    SoundParams& operator= (const SoundParams&) = delete;

    /** One of the 15 parameters after the oscillator groups, by position in id order. */
    PluginParameter& getParameter (int position) const;

    std::unique_ptr<OscParams> osc1, osc2;

    std::unique_ptr<PluginParameter> spmCenter, spmRadius, spmOsc1, spmOsc2Lock,
                                     lpfFc, lpfQ, hpfFc, hpfQ,
                                     portamentoOnOff, portamentoSync, portamentoShape, portamentoOrigin,
                                     portamentoTimeRange, portamentoTime, portamentoSyncRange;
};
