#pragma once

/** The song position before the host's first block. */
constexpr float positionBeforeFirstBlock = -100.0f;

/** The song position of a block for which the host gives none. */
constexpr float positionUnknown = -1.0f;

/** The engine's sample-rate and tempo values that envelopes and LFOs read. The engine
    keeps one and rewrites it on a sample-rate change and with each block's tempo; it
    never changes while voices render. */
struct ModulationTiming
{
    float sampleRate = 44100.0f;
    float sampleTime = 1.0f / 44100.0f;
    float beatsPerSecond = 0.0f;
    float secondsPerBeat = 0.0f;
    float ppqPosition = positionBeforeFirstBlock;   // quarter notes

    /** Whether the host has given a song position for the current block. */
    bool hasSongPosition() const
    {
        return ppqPosition != positionBeforeFirstBlock && ppqPosition != positionUnknown;
    }
};
