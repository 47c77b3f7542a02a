#pragma once

#include "processor/ZphsynthAAudioProcessor.h"

/** The one processor a fuzz target feeds all its inputs to, built on first use with
    JUCE initialised; constructing one per input would be far too slow. */
ZphsynthAAudioProcessor& fuzzProcessor();
