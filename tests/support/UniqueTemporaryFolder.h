#pragma once

#include <juce_core/juce_core.h>

/** A folder name of its own in the temporary folder. Test programs run side by side, and
    a name that is merely free when asked for may be taken by another program at once. */
inline juce::File uniqueTemporaryFolder (const juce::String& prefix)
{
    const auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix + "-" + suffix, {}, false);
}
