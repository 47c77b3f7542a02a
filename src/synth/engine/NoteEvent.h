#pragma once

#include "synth/engine/EngineConstants.h"

/** The most voices one note starts: one per unison member. */
constexpr int maxNoteMembers = 8;

/** One key held down, oldest first in the engine's list. */
struct HeldNote
{
    int channel = 1;
    int note = 0;
    float velocity = 0.0f;
};

/** What a voice is given when a note starts on it or retargets it. The engine builds
    one event per note and updates it member by member, so fields a step does not set
    keep what the previous member or note left in them. */
struct NoteEvent
{
    static constexpr float noStartFrequency = -1.0f;
    static constexpr int noStartNote = -1;

    int group = 0;                      // the voice's place in the engine's note masks
    int slot = 0;
    int voiceIndex = 0;                 // group * voices per group + slot
    int note = 0;                       // MIDI note 0..127
    float velocity = 0.0f;              // 0..1
    int glide = 0;                      // 1: the voice glides to the note
    int member = 0;                     // unison member 0..lastMember
    int lastMember = 0;
    float glideStartFrequency = noStartFrequency;   // Hz
    int glideStartNote = noStartNote;
    int threadGroup = 0;                // the voice group that renders the voice
    int threadBit = 0;                  // its bit in that group's active mask
    int unisonRole = UnisonRole::single;
    int unisonId = -1;                  // 0..7, meaningful for leaders and followers
};

static_assert (sizeof (NoteEvent) == 14 * 4, "a note event is 14 consecutive 32-bit fields");
