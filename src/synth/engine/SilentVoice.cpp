/*
 * Runs a note's life without writing samples: startNote sets the state, noteOff leaves requests in
 * it, and tick turns them into a stop mark or a fade. render only counts a running fade down and
 * reports its end to the owner.
 */
#include "synth/engine/SilentVoice.h"

#include "synth/engine/ThumbMaster.h"

SilentVoice::SilentVoice (VoiceEngine& engineToUse, int voiceIndex)
    : NoteVoice (voiceIndex), engine (engineToUse)
{
}

std::unique_ptr<EngineVoice> SilentVoice::create (VoiceEngine& engine, int voiceIndex)
{
    return std::make_unique<SilentVoice> (engine, voiceIndex);
}

void SilentVoice::startNote (const NoteEvent& event)
{
    active = true;
    keyDown = true;
    fading = false;
    fadeRequested = false;
    stopReached = false;
    stopMarker = -1;
    endRequested = false;
    unisonRole = event.unisonRole;
    unisonId = event.unisonId;
    group = event.group;
    slot = event.slot;
    threadGroup = event.threadGroup;
    threadBit = event.threadBit;
    glideFrequency = 0.0f;
}

void SilentVoice::prepareNote (const NoteEvent&)
{
}

void SilentVoice::noteOff (bool noKeyWaiting)
{
    fadeRequested = ! noKeyWaiting;
    keyDown = false;
    endRequested = false;
}

void SilentVoice::tick (int, int)
{
    if (fadeRequested)
    {
        fadeRequested = false;

        // A fade already running is left alone, or its gain would start again from the top.
        if (! fading)
            beginFadeOut();
    }

    // With nothing to release, the output stops as soon as the key is up.
    if (! keyDown && ! fading && ! stopReached)
    {
        stopReached = true;
        stopMarker = 0;
    }
}

void SilentVoice::render (float*, int frames)
{
    if (! fading)
        return;

    for (int i = 0; i < frames; ++i)
    {
        // With a step of 0.25 the gain starts at 0.75, falls to 0.25 in two frames and ends the
        // voice on the third.
        if (fadeGain <= engine.fadeStep)
        {
            active = false;
            fading = false;
            engine.getOwner().onVoiceEnded (group, slot, -1, threadGroup, threadBit);
            return;
        }

        fadeGain -= engine.fadeStep;
    }
}

void SilentVoice::beginFadeOut()
{
    fading = true;
    fadeGain = 1.0f - engine.fadeStep;

    // A leader gives its unison id back as the fade begins, and turning single keeps it from doing
    // so twice.
    if (unisonRole == UnisonRole::leader)
        engine.getOwner().freeUnisonId (unisonId, threadGroup);

    unisonRole = UnisonRole::single;
}
