#pragma once

#include "params/PluginParameter.h"

#include <memory>
#include <string>

class ParameterModel;

/** The twelve parameters of one oscillator ("Osc1" ids 0-11, "Osc2" ids 12-23). */
class OscParams
{
public:
    /** Without a parent group, registers the oscillator's parameters under the prefix;
        with one, builds a linked copy of each of the parent group's parameters instead. */
    OscParams (ParameterModel& processor, const std::string& prefix, const OscParams* parentGroup);
    ~OscParams();

    OscParams (const OscParams&) = delete;
    OscParams& operator= (const OscParams&) = delete;

    /** The wave display's value (-1..1) at phase x (0 <= x < 1), from the current
        normalised Wavetype, Symmetry and Polarity values. */
    double shapeValueAt (double x) const;

    std::string groupLabel;

    std::unique_ptr<PluginParameter> wavetype, spmDc, symmetry, phaseOffset, noise, polarity,
                                     semitones, startType, cents, gain, octave, pan;
};
