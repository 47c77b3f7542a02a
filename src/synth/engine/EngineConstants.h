#pragma once

#include "params/ParameterCatalogue.h"
#include "params/SampleRateSettings.h"

/** Sizes of the engine's fixed tables. */
constexpr int numVoices = 16;
constexpr int maxVoiceGroups = 8;
constexpr int maxRunFrames = 256;                       // the longest chunk one render call takes
constexpr int numUnisonGroups = 8;                      // unison group ids 0..7
constexpr int lfoStepCount = 8;                         // random steps an LFO keeps, one per cycle
constexpr int lfoPhaseCycles = lfoStepCount;            // an LFO phase runs from 0 to 8
constexpr int phaseBufferLength = maxRunFrames + 1;     // a run's LFO phases and the phase it starts from
constexpr int maxLookahead = SampleRateSettings::maxLookahead;   // the voice ring covers this plus one run

/** A voice's part in its note. */
namespace UnisonRole
{
    enum
    {
        single = -1,
        leader = 1,     // the note's first member
        follower = 2    // the note's other members
    };
}

/** How a voice's tick treats unison step sharing. */
namespace TickMode
{
    enum
    {
        leaderPass = 1,     // leaders only: record their LFO step changes
        followerPass = 2,   // followers replay their leader's changes; leaders do nothing
        plain = 3
    };
}
