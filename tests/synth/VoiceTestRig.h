#pragma once

#include "synth/engine/SynthEngine.h"
#include "synth/voice/Voice.h"

#include <string>
#include <vector>

namespace voice_test
{
    /** The id of the parameter with this exact name. */
    int parameterId (const std::string& name);

    /** A parameter value by name, for tables of settings. */
    struct Setting
    {
        const char* name;
        float value;
    };

    /** A whole engine with synthesising voices, driven as the processor drives it: sample
        rate, tracked parameter ids, settings, notes at sample offsets and renders in runs
        of at most 256 frames. */
    class SynthRig
    {
    public:
        explicit SynthRig (double sampleRate = 44100.0, int processorCount = 1);

        void set (const std::string& name, float value);
        void set (const std::vector<Setting>& settings);

        /** Interleaved stereo, frames long. */
        std::vector<float> render (int frames);

        /** Sets every voice's output path. */
        void useVectorPath (bool vector);

        Voice& voice (int index);

        SynthEngine engine;
        int lookahead = 0;
    };

    /** Renders: offset frames, a note-on of note, then frames more; the whole buffer. */
    std::vector<float> renderNote (SynthRig& rig, int note, int offset, int frames);

    float peak (const std::vector<float>& stereo, int channel, int fromFrame = 0);
    double mean (const std::vector<float>& stereo, int channel, int fromFrame, int toFrame);

    /** One channel of interleaved stereo. */
    std::vector<float> channelOf (const std::vector<float>& stereo, int channel);

    /** The largest magnitude of one channel's samples. */
    float largestMagnitude (const std::vector<float>& signal);

    /** The first frame at which either channel is not exactly 0, or -1. */
    int firstSoundingFrame (const std::vector<float>& stereo);
}
