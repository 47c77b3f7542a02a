#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The three factory bank documents compiled into the plug-in. */
namespace FactoryBanks
{
    constexpr int numFactoryBanks = 3;

    /** The parsed document of factory bank 0..2, or null when the plug-in was built
        without it or it does not parse. */
    std::unique_ptr<juce::XmlElement> parse (int index);
}
