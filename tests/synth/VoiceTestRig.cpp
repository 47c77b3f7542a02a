/*
 * Runs a complete engine for the tests and measures the interleaved stereo it returns.
 * Construction supplies the tracked ids and rate settings; after that a test sets parameters by
 * name, sends notes to the engine and renders, each render continuing where the last stopped. The
 * measuring functions are independent of the rig and work on plain buffers.
 */
#include "VoiceTestRig.h"

#include "params/ParameterCatalogue.h"
#include "synth/engine/ThumbMaster.h"
#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace voice_test
{
    int parameterId (const std::string& name)
    {
        const auto id = findParameterId (name);

        if (id < 0)
            ADD_FAILURE() << "no parameter named " << name;

        return id;
    }

    SynthRig::SynthRig (double sampleRate, int processorCount)
        : engine (processorCount, &Voice::create)
    {
        engine.setParameterIds (engineTrackedIds());

        const auto s = SampleRateSettings::forRate (sampleRate);
        engine.setSampleRate (s.lowestCutoff, s.highestCutoff, s.fadeStep, s.cutoffDecades, s.sampleTime, s.sampleRate, s.lookahead);
        // Kept so that tests can work out at which frame a note should sound at this rate.
        lookahead = s.lookahead;
    }

    void SynthRig::set (const std::string& name, float value)
    {
        engine.setParameter (parameterId (name), value, false, false);
    }

    void SynthRig::set (const std::vector<Setting>& settings)
    {
        // Applied in order, so a later entry with the same name wins.
        for (const auto& s : settings)
            set (s.name, s.value);
    }

    std::vector<float> SynthRig::render (int frames)
    {
        std::vector<float> out ((size_t) (2 * frames), 0.0f);

        // Long renders are split into runs: with a limit of 256, 600 frames become 256, 256 and
        // 88. The offset is doubled because each frame holds two floats. Zero frames give an empty
        // buffer and no engine call.
        for (int done = 0; done < frames; done += maxRunFrames)
            engine.render (out.data() + 2 * done, std::min (maxRunFrames, frames - done));

        return out;
    }

    void SynthRig::useVectorPath (bool vector)
    {
        for (int v = 0; v < numVoices; ++v)
            voice (v).setVectorPath (vector);
    }

    Voice& SynthRig::voice (int index)
    {
        auto& engineCore = const_cast<VoiceEngine&> (engine.getVoiceEngine());
        // The downcast holds because the constructor gave the engine Voice::create as its voice
        // factory.
        return static_cast<Voice&> (engineCore.getVoice (index));
    }

    std::vector<float> renderNote (SynthRig& rig, int note, int offset, int frames)
    {
        // The note-on falls between two renders, which puts it exactly at frame offset of the
        // returned buffer.
        auto out = rig.render (offset);
        rig.engine.noteOn (1, note, 1.0f);
        const auto rest = rig.render (frames);
        out.insert (out.end(), rest.begin(), rest.end());
        return out;
    }

    float peak (const std::vector<float>& stereo, int channel, int fromFrame)
    {
        float p = 0.0f;

        // Starting on the channel's own sample and stepping by 2 never reads the other channel. A
        // start beyond the end gives 0.
        for (size_t i = 2 * (size_t) fromFrame + (size_t) channel; i < stereo.size(); i += 2)
            p = std::max (p, std::fabs (stereo[i]));

        return p;
    }

    std::vector<float> channelOf (const std::vector<float>& stereo, int channel)
    {
        std::vector<float> out;

        for (size_t i = (size_t) channel; i < stereo.size(); i += 2)
            out.push_back (stereo[i]);

        return out;
    }

    float largestMagnitude (const std::vector<float>& signal)
    {
        float largest = 0.0f;

        for (const auto x : signal)
            largest = std::max (largest, std::fabs (x));

        return largest;
    }

    // Needs toFrame above fromFrame and within the buffer, since neither is checked.
    double mean (const std::vector<float>& stereo, int channel, int fromFrame, int toFrame)
    {
        double sum = 0.0;

        for (int f = fromFrame; f < toFrame; ++f)
            sum += stereo[2 * (size_t) f + (size_t) channel];

        return sum / (toFrame - fromFrame);
    }

    int firstSoundingFrame (const std::vector<float>& stereo)
    {
        // Compares with exactly 0, so even the faintest ringing before a note counts as sound.
        for (size_t f = 0; 2 * f < stereo.size(); ++f)
            if (stereo[2 * f] != 0.0f || stereo[2 * f + 1] != 0.0f)
                return static_cast<int> (f);

        return -1;
    }
}
