#pragma once

/** The note bookkeeping that ending voices update: the SynthEngine's voice masks, note
    serials, unison group ids and finished-member counts. The ThumbMaster calls it on the
    audio thread only, between runs. */
class NoteBookkeeper
{
public:
    virtual ~NoteBookkeeper() = default;

    /** The voice at (group, slot) has ended: it no longer fades, sounds or starts a
        chord, and belongs to no note. */
    virtual void releaseVoice (int group, int slot) = 0;

    /** Gives a unison group id back. */
    virtual void freeUnisonId (int unisonId) = 0;

    /** Counts one more finished member of a unison group; returns the new count. */
    virtual int addFinishedMember (int unisonId) = 0;

    /** Sets the finished-member count of a unison group back to 0. */
    virtual void resetFinishedMembers (int unisonId) = 0;

    /** The "Unison Voices" count notes start with: 1, 2, 4 or 8. */
    virtual int getUnisonVoiceCount() const = 0;
};
