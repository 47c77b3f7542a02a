#pragma once

#include "synth/engine/EngineConstants.h"
#include "synth/engine/SourceValueSets.h"

/** One LFO's engine-wide values: its eight settings and its routes. While its "Freerun"
    is on, the engine runs it once for all voices through its EngineLfoState. */
class EngineLfo : public SourceValueSet
{
public:
    enum Setting
    {
        wavetype, sync, direction, rate, swing, freerun, phaseStart, syncRange
    };

    EngineLfo (VoiceEngine& engine, int slot, int instance);

    ModValue& operator[] (Setting s) noexcept               { return *settings[(size_t) s]; }
    const ModValue& operator[] (Setting s) const noexcept   { return *settings[(size_t) s]; }

    bool isFreeRunning() const noexcept     { return (*this)[freerun].choice != 0; }

    std::array<std::unique_ptr<ModValue>, numLfoSettings> settings;
};
