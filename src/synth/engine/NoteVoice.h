#pragma once

#include "synth/engine/EngineVoice.h"
#include "synth/engine/NoteEvent.h"

/** A voice as the note handling drives it: started, retargeted and released by
    NoteEvents. Every voice the SynthEngine runs derives from it. The three note calls
    come from the audio thread between runs, once per note event, never per sample. */
class NoteVoice : public EngineVoice
{
public:
    using EngineVoice::EngineVoice;

    /** Starts the event's note on this voice from the beginning. */
    virtual void startNote (const NoteEvent& event) = 0;

    /** Moves a sounding voice to the event's note without restarting it (legato). */
    virtual void prepareNote (const NoteEvent& event) = 0;

    /** The key went up. noKeyWaiting is false when the engine is about to play another
        held key again, so the voice makes room by fading out quickly. */
    virtual void noteOff (bool noKeyWaiting) = 0;

    /** Hz: the frequency the note started gliding from; while gliding, the current one.
        0 when there is nothing to glide from. A later glide from the current pitch
        starts here. */
    float glideFrequency = 0.0f;
};
