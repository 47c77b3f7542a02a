#pragma once

#include "synth/engine/NoteVoice.h"

#include <memory>

class VoiceEngine;

/** A voice that adds nothing to the output but lives as a voice does: it sounds from
    its note's start until its key goes up, or until its release fade runs out when it
    is stolen or makes room for a waiting key, and then ends. The engine runs these
    where no synthesising voice is connected. */
class SilentVoice : public NoteVoice
{
public:
    SilentVoice (VoiceEngine& engine, int voiceIndex);

    static std::unique_ptr<EngineVoice> create (VoiceEngine& engine, int voiceIndex);

    void startNote (const NoteEvent& event) override;
    void prepareNote (const NoteEvent& event) override;
    void noteOff (bool noKeyWaiting) override;

    void tick (int frames, int mode) override;
    void render (float* buffer, int frames) override;
    void resetNoise() override {}

private:
    void beginFadeOut();

    VoiceEngine& engine;
    bool fadeRequested = false;
};
