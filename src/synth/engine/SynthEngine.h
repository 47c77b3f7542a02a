#pragma once

#include "params/ParameterCatalogue.h"

#include <array>
#include <cstdint>
#include <vector>

/** The synthesis engine as the processor drives it: notes, note modes and voice
    allocation over 16 voices, and the inputs the voices read. Every call except
    render is made between renders, under the processor's locks. */
class SynthEngine
{
public:
    /** The parameters the engine follows by id, in the order setParameterIds takes them. */
    enum TrackedParameter
    {
        filterSmoothness, velocityCurve, keytrackCurve, unisonAsymmetry, maxPolyphony,
        unisonVoices, noteMode, portamentoOrigin, portamentoOnOff, numTrackedParameters
    };

    explicit SynthEngine (int processorCount);
    ~SynthEngine();

    SynthEngine (const SynthEngine&) = delete;
    SynthEngine& operator= (const SynthEngine&) = delete;

    void setParameterIds (const std::array<int, numTrackedParameters>& ids);

    /** Copies the processor's operation word into the engine's seven state booleans. */
    void setStateFlags (std::uint32_t stateFlags);

    /** The sample rate the engine last received. */
    float getSampleRate() const noexcept;

    /** Rescales every rate-dependent constant and records the new rate. */
    void setSampleRate (float lowestCutoff, float topCutoff, float fadeStep, float cutoffDecades,
                        float sampleTime, float sampleRate, int lookaheadSamples);

    /** The block's tempo, beats per second and position in quarter notes (-1: none). */
    void setTempo (float tempoBpm, float beatsPerSecond, float ppqPosition);

    void setPitchBend (bool bendDown, float amount);

    void noteOn (int channel, int note, float velocity);
    void noteOff (int note);
    void allNotesOff();

    /** Adds numFrames (1..256) interleaved stereo frames into the buffer. */
    void render (float* interleavedStereo, int numFrames);

    void setParameter (int parameterId, float value, bool restart, bool forgetGlide);
    void setTargetAssignment (int assignmentId, float value);
    void setRouteMuted (int parameterId, int slot, bool muted);
    void restartHeldNotes();

    /** Writes a stored program's modulator order of one parameter into its source list. */
    void applyStoredSourceList (int parameterId, const std::vector<int>& order);

    /** Sets one parameter's source list, rebuilds the routing and restarts held notes
        unless Init is running. */
    void setModderOrder (int parameterId, const std::array<int, numModSources>& slots);

    /** Ends a program switch: resolves the free-running LFO routes, rebuilds the
        modulation routing and clears the switch's own state. */
    void finishProgramSwitch();
};
