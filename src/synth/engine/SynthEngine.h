#pragma once

#include "params/LookupTables.h"
#include "params/ParameterCatalogue.h"
#include "synth/engine/EngineConstants.h"
#include "synth/engine/EngineVoice.h"
#include "synth/engine/NoteBookkeeper.h"
#include "synth/engine/NoteEvent.h"
#include "synth/engine/VoiceAllocator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class NoteVoice;
class ThumbMaster;
class VoiceEngine;

/** The synthesis engine as the processor drives it: notes, note modes and voice
    allocation over 16 voices, and the inputs the voices read. Every call except
    render is made between renders, under the processor's locks.

    It keeps the held keys, starts, retargets and releases voices in the three note
    modes with unison and glide, and owns the ThumbMaster, which owns the VoiceEngine
    and the voices. Note handling allocates nothing unless more keys are held than
    the held-note list has room for. */
class SynthEngine : private NoteBookkeeper
{
public:
    /** The parameters the engine follows by id, in the order setParameterIds takes them. */
    enum TrackedParameter
    {
        filterSmoothness, velocityCurve, keytrackCurve, unisonAsymmetry, maxPolyphony,
        unisonVoices, noteMode, portamentoOrigin, portamentoOnOff, numTrackedParameters
    };

    enum NoteMode
    {
        poly, mono, monoLegato
    };

    explicit SynthEngine (int processorCount);

    /** Builds the voices with createVoice, whose voices must derive from NoteVoice. */
    SynthEngine (int processorCount, VoiceFactory createVoice);

    ~SynthEngine() override;

    SynthEngine (const SynthEngine&) = delete;
    SynthEngine& operator= (const SynthEngine&) = delete;

    void setParameterIds (const std::array<int, numTrackedParameters>& ids);

    /** Copies the processor's operation word into the engine's seven state booleans. */
    void setStateFlags (std::uint32_t stateFlags);

    /** The sample rate the engine last received; 0 before the first. */
    float getSampleRate() const noexcept;

    /** Rescales every rate-dependent constant and records the new rate; a rate equal
        to the recorded one changes nothing. */
    void setSampleRate (float lowestCutoff, float topCutoff, float fadeStep, float cutoffDecades,
                        float sampleTime, float sampleRate, int lookaheadSamples);

    /** The block's tempo, beats per second and position in quarter notes (-1: none). */
    void setTempo (float tempoBpm, float beatsPerSecond, float ppqPosition);

    void setPitchBend (bool bendDown, float amount);

    /** The 14-bit pitch-wheel value 0..16383: centre 8192, either end a full bend. */
    void setPitchWheel (int value);

    void noteOn (int channel, int note, float velocity);
    void noteOff (int note);
    void allNotesOff();

    /** Adds numFrames (1..256) interleaved stereo frames into the buffer. */
    void render (float* interleavedStereo, int numFrames);

    void setParameter (int parameterId, float value, bool restart, bool forgetGlide);
    void setTargetAssignment (int assignmentId, float value);
    void setRouteMuted (int parameterId, int slot, bool muted);

    /** Silences every voice and plays every held key again, oldest first. */
    void restartHeldNotes();

    /** Writes a stored program's modulator order of one parameter into its source list. */
    void applyStoredSourceList (int parameterId, const std::vector<int>& order);

    /** Sets one parameter's source list, rebuilds the routing and restarts held notes
        unless Init is running. */
    void setModderOrder (int parameterId, const std::array<int, numModSources>& slotOrder);

    /** Ends a program switch: resolves the free-running LFO routes, rebuilds the
        modulation routing and clears the switch's own state. */
    void finishProgramSwitch();

    //==============================================================================
    // Read-only views of the note state.
    int getNoteMode() const noexcept                            { return mode; }
    int getUnisonVoices() const noexcept                        { return unisonVoiceCount; }
    int getMaxPolyphony() const noexcept                        { return polyphony; }
    bool isPortamentoOn() const noexcept                        { return portamentoOn; }
    bool glidesFromCurrentPitch() const noexcept                { return originCurrentPitch; }

    const std::vector<HeldNote>& getHeldNotes() const noexcept  { return heldNotes; }
    const VoiceSlots& getVoiceSlots() const noexcept            { return slots; }

    /** The last allocation: chosen group and slot per member, steal mask per group. */
    const VoiceAllocator& getAllocation() const noexcept        { return allocator; }

    /** Per unison member: the note it glides from next, -1 none. */
    int getLastNote (int member) const noexcept                 { return lastNote[(size_t) member]; }

    bool isUnisonIdTaken (int unisonId) const noexcept          { return unisonIds[(size_t) unisonId] != -1; }
    int getFinishedMembers (int unisonId) const noexcept        { return finishedMembers[(size_t) unisonId]; }

    const VoiceEngine& getVoiceEngine() const noexcept          { return engine; }
    const ThumbMaster& getThumbMaster() const noexcept          { return *thumbMaster; }

private:
    // Voice-end bookkeeping, called by the ThumbMaster on the audio thread.
    void releaseVoice (int group, int slot) override;
    void freeUnisonId (int unisonId) override;
    int addFinishedMember (int unisonId) override;
    void resetFinishedMembers (int unisonId) override;
    int getUnisonVoiceCount() const override                    { return unisonVoiceCount; }

    void startNewVoices (bool stealAll, int members, int noteSerial);
    void retargetVoices (int members);
    bool canRetarget (int members) const;
    bool assignUnison (int member, int members);
    void fillEvent (int member, int members, int group, int slot);
    void startVoice (int member, int noteSerial);
    void handOverLeadership (const NoteVoice& voice);
    void fadeOutStolenVoices();
    void setupGlide (int member, bool legatoRetarget);
    void setGlide (int glide, float startFrequency, int startNote);

    void releaseVoiceAt (int group, int slot, bool noKeyWaiting);
    using NoteSet = std::array<bool, midiNoteCount>;

    NoteSet findSoundingNotes() const;
    bool isKeyWaiting (int note, const NoteSet& soundingNotes) const;
    const HeldNote* newestNotSounding (const NoteSet& soundingNotes) const;
    void holdNote (const HeldNote&);
    void resetNoteState();

    void renderRun (float* out, int frames);
    void mirrorSetting (int parameterId, float value);

    NoteVoice& voiceAt (int group, int slot) const;

    int startSerialCounter = 1;
    int releaseSerialCounter = 1;
    int noteCounter = 1;
    int polyphony = 8;
    int unisonVoiceCount = 1;
    int mode = poly;
    bool portamentoOn = false;
    bool originCurrentPitch = false;
    bool replaying = false;
    float lastSampleRate = 0.0f;

    VoiceSlots slots;
    VoiceAllocator allocator;
    NoteEvent event;

    std::array<int, numUnisonGroups> unisonIds;             // -1 free, 1 taken
    std::array<int, numUnisonGroups> finishedMembers;

    // Per unison member: the voice it used last and the note it glides from.
    std::array<int, maxNoteMembers> lastGroup;
    std::array<int, maxNoteMembers> lastSlot;
    std::array<int, maxNoteMembers> lastNote;

    std::vector<HeldNote> heldNotes;
    std::array<int, numTrackedParameters> parameterIds;

    std::unique_ptr<ThumbMaster> thumbMaster;
    VoiceEngine& engine;
    std::array<NoteVoice*, numVoices> voices {};
};
