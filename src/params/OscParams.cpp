/*
 * Holds the parameters of one oscillator, registered in table order or copied from a parent group,
 * and computes its displayed wave. The constructor fills each member through the table, and
 * shapeValueAt reads three of them at every call.
 */
#include "params/OscParams.h"

#include "params/ParameterModel.h"

#include <iterator>

namespace
{
    // The members in id order, as the catalogue lists them.
    constexpr std::unique_ptr<PluginParameter> OscParams::* oscillatorMembers[] =
    {
        &OscParams::wavetype, &OscParams::spmDc, &OscParams::symmetry, &OscParams::phaseOffset,
        &OscParams::noise, &OscParams::polarity, &OscParams::semitones, &OscParams::startType,
        &OscParams::cents, &OscParams::gain, &OscParams::octave, &OscParams::pan,
    };

    static_assert (std::size (oscillatorMembers) == numOscillatorParameters);
}

OscParams::OscParams (ParameterModel& processor, const std::string& prefix, const OscParams* parentGroup)
    : groupLabel (prefix == "Osc1" ? "Osc1" : "Osc2")
{
    for (int i = 0; i < numOscillatorParameters; ++i)
    {
        const auto member = oscillatorMembers[i];

        if (parentGroup != nullptr)
            this->*member = createLinkedCopy (*(parentGroup->*member), processor);
        else
            this->*member = processor.registerParameter (describeOscillatorParameter (prefix, i));
    }
}

OscParams::~OscParams() = default;

double OscParams::shapeValueAt (double x) const
{
    const auto w = wavetype->getValue();
    const auto s = symmetry->getValue();
    const bool positive = 1.0 - polarity->getValue() >= 0.5;
    const bool pulse = w > 0.45 && w < 0.65;
    // With w from 0.25 to 0.45, or from 0.65 up, neither flag is set: the first part stays at 1
    // and the second falls in a line.
    const bool triSaw = ! pulse && w < 0.25;

    double shape;

    if (x < s)
    {
        // Since x is not negative, x < s means s is above 0 and the division is defined. With s =
        // 0.5, x = 0.25 gives 0.
        shape = triSaw ? 2.0 * x / s - 1.0 : 1.0;
    }
    else
    {
        // The falling part; with the symmetry at 1 it has no width and starts at x itself.
        const auto c = s < 1.0 ? 2.0 * (x - s) / (1.0 - s) : 0.0;
        shape = pulse ? -1.0 : 1.0 - c;
    }

    // A negative polarity mirrors the wave.
    return positive ? shape : -shape;
}
