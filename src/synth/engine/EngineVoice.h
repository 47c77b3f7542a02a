#pragma once

#include "synth/engine/EngineConstants.h"

#include <array>
#include <memory>

class VoiceEngine;

/** What the engine's group loops, voice end and stealing use of a voice. The synthesis
    voice derives from it; the engine owns its voices through this base and calls the
    two virtual functions once per voice and run, never per sample. */
class EngineVoice
{
public:
    explicit EngineVoice (int voiceIndex) noexcept : index (voiceIndex) {}
    virtual ~EngineVoice() = default;

    EngineVoice (const EngineVoice&) = delete;
    EngineVoice& operator= (const EngineVoice&) = delete;

    /** Advances the voice by frames samples (1..256) in one of the TickMode modes. */
    virtual void tick (int frames, int mode) = 0;

    /** Adds frames stereo frames of output into the interleaved buffer. A voice whose
        release fade runs out ends itself here and reports it to the ThumbMaster. */
    virtual void render (float* buffer, int frames) = 0;

    /** Restarts the voice's noise after a sample-rate change. */
    virtual void resetNoise() = 0;

    const int index;                    // 0..15, the place in the engine's voice array
    bool active = false;                // ticked and rendered
    bool keyDown = false;
    bool fading = false;                // the release fade runs
    bool endRequested = false;
    bool stopReached = false;           // the output passed the stop marker
    int stopMarker = -1;                // ring index at which output stops, -1 none
    float fadeGain = 1.0f;
    int unisonRole = UnisonRole::single;
    int unisonId = -1;                  // unison group id 0..7 of a leader or follower
    int group = 0, slot = 0;            // the voice's place in the note masks
    int threadGroup = 0, threadBit = 0; // the voice group that renders it and its bit there

    /** Indexes (0..2) of the LFOs that have a routed target, ended by -1. */
    std::array<int, ModSource::numLfos + 1> activeLfoList { -1, -1, -1, -1 };
};

/** Builds voice index of the engine; called by the engine's constructor for 0..15. */
using VoiceFactory = std::unique_ptr<EngineVoice> (*) (VoiceEngine& engine, int index);
