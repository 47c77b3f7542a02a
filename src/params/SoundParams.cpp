/*
 * Creates the parameters of the sound group through the model and hands out the 15 that follow the
 * oscillators by position. One list of member pointers drives both the registration loop and the
 * lookup, so a position means the same parameter in both.
 */
#include "params/SoundParams.h"

#include "params/ParameterModel.h"

#include <iterator>

namespace
{
    // The members in id order, as the catalogue lists them.
    constexpr std::unique_ptr<PluginParameter> SoundParams::* soundMembers[] =
    {
        &SoundParams::spmCenter, &SoundParams::spmRadius, &SoundParams::spmOsc1, &SoundParams::spmOsc2Lock,
        &SoundParams::lpfFc, &SoundParams::lpfQ, &SoundParams::hpfFc, &SoundParams::hpfQ,
        &SoundParams::portamentoOnOff, &SoundParams::portamentoSync, &SoundParams::portamentoShape,
        &SoundParams::portamentoOrigin, &SoundParams::portamentoTimeRange, &SoundParams::portamentoTime,
        &SoundParams::portamentoSyncRange,
    };

    // Catches a missing or extra entry at build time, but not two swapped ones: the order must
    // match describeSoundParameter.
    static_assert (std::size (soundMembers) == numSoundParameters);
}

SoundParams::SoundParams (ParameterModel& processor)
    : osc1 (std::make_unique<OscParams> (processor, "Osc1", nullptr)),
      osc2 (std::make_unique<OscParams> (processor, "Osc2", nullptr))
{
    for (int i = 0; i < numSoundParameters; ++i)
        this->*soundMembers[i] = processor.registerParameter (describeSoundParameter (i));
}

SoundParams::~SoundParams() = default;

// The position is not checked; it must be 0 to numSoundParameters - 1. Position 4, for example, is
// lpfFc.
PluginParameter& SoundParams::getParameter (int position) const
{
    return *(this->*soundMembers[position]);
}
