/*
 * Turns keys, wheel moves and parameter changes into voice starts, moves and releases, and renders
 * the result in runs. A note-on goes through the allocator, then each unison member fills the one
 * shared event and starts a voice from it. The slot masks record which voices sound, are held or
 * fade, and the held-key list lets noteOff bring back a key that lost its voice. Changes that need
 * a restart silence everything and replay that list.
 */
#include "synth/engine/SynthEngine.h"

#include "synth/engine/NoteVoice.h"
#include "synth/engine/ThumbMaster.h"
#include "synth/engine/VoiceEngine.h"
#include "synth/voice/Voice.h"

#include <algorithm>
#include <cassert>

namespace
{
    // Room for every key a player can hold; more only grows the list.
    constexpr size_t heldNoteReserve = 256;

    constexpr int pitchWheelCentre = 8192;
    constexpr int pitchWheelTop = 16383;

    // These split a parameter's 0 to 1 range: a note mode value of 0.5, for example, lies between
    // the two mode limits and selects mono.
    constexpr float switchThreshold = 0.5f;
    constexpr float monoThreshold = 0.33f;
    constexpr float legatoThreshold = 0.67f;

    // "Unison Voices" and "Max Polyphony" as the note handling counts them.
    struct VoiceCountStep
    {
        float below;
        int count;
    };

    // Each limit belongs to the step above it: 0.25 gives 2 voices, 0.6 gives 4, and 0.75 or more
    // falls through to 8.
    constexpr VoiceCountStep voiceCountSteps[] = { { 0.25f, 1 }, { 0.5f, 2 }, { 0.75f, 4 } };
    constexpr int largestVoiceCount = 8;

    int voiceCountFor (float value) noexcept
    {
        for (const auto& step : voiceCountSteps)
            if (value < step.below)
                return step.count;

        return largestVoiceCount;
    }

    // noteOn and noteOff turn other numbers away, because held and sounding notes are used as
    // indices into a NoteSet.
    bool isMidiNote (int note) noexcept
    {
        return note >= 0 && note < midiNoteCount;
    }
}

SynthEngine::SynthEngine (int processorCount)
    : SynthEngine (processorCount, &Voice::create)
{
}

// The engine reference is taken from the ThumbMaster, so thumbMaster has to be initialised before
// it.
SynthEngine::SynthEngine (int processorCount, VoiceFactory createVoice)
    : thumbMaster (std::make_unique<ThumbMaster> (static_cast<NoteBookkeeper&> (*this), processorCount, createVoice)),
      engine (thumbMaster->getEngine())
{
    // In these tables -1 stands for a free unison id, or for a voice, note or parameter not known
    // yet.
    unisonIds.fill (-1);
    finishedMembers.fill (-1);
    lastGroup.fill (-1);
    lastSlot.fill (-1);
    lastNote.fill (-1);
    parameterIds.fill (-1);
    heldNotes.reserve (heldNoteReserve);

    // The ThumbMaster may have fallen back to fewer groups than the processors allow.
    slots.groupCount = thumbMaster->getGroupCount();
    slots.voicesPerGroup = thumbMaster->getVoicesPerGroup();

    for (int v = 0; v < numVoices; ++v)
    {
        // These pointers own nothing; the voices stay with the engine. The factory has to make
        // voices derived from NoteVoice, or the cast gives null here.
        voices[(size_t) v] = dynamic_cast<NoteVoice*> (&engine.getVoice (v));
        assert (voices[(size_t) v] != nullptr);
    }
}

SynthEngine::~SynthEngine() = default;

//==============================================================================
void SynthEngine::setParameterIds (const std::array<int, numTrackedParameters>& ids)
{
    parameterIds = ids;
}

void SynthEngine::setStateFlags (std::uint32_t stateFlags)
{
    engine.setStateFlags (static_cast<int> (stateFlags));
}

float SynthEngine::getSampleRate() const noexcept
{
    return lastSampleRate;
}

void SynthEngine::setSampleRate (float lowestCutoff, float topCutoff, float fadeStep, float cutoffDecades,
                                 float sampleTime, float sampleRate, int lookaheadSamples)
{
    // The rate alone decides: the other arguments take effect only together with a changed rate.
    if (sampleRate == lastSampleRate)
        return;

    lastSampleRate = sampleRate;
    engine.setSampleRate ({ lowestCutoff, topCutoff, fadeStep, cutoffDecades, sampleTime, sampleRate, lookaheadSamples });
}

void SynthEngine::setTempo (float tempoBpm, float beatsPerSecond, float ppqPosition)
{
    engine.setTempo (tempoBpm, beatsPerSecond, ppqPosition);
}

void SynthEngine::setPitchBend (bool bendDown, float amount)
{
    engine.bendDown = bendDown;
    engine.bendAmount = amount;
}

void SynthEngine::setPitchWheel (int value)
{
    const auto v = std::clamp (value, 0, pitchWheelTop);

    // The two halves differ by one step, so each is divided by its own length and both ends reach
    // exactly 1: 16383 gives 8191 / 8191 upwards, 0 gives 8192 / 8192 downwards, and 4096 gives
    // 0.5 downwards. The centre itself gives 0 with bendDown false.
    if (v > pitchWheelCentre)
        setPitchBend (false, static_cast<float> (v - pitchWheelCentre) / static_cast<float> (pitchWheelTop - pitchWheelCentre));
    else
        setPitchBend (v < pitchWheelCentre, static_cast<float> (pitchWheelCentre - v) / static_cast<float> (pitchWheelCentre));
}

//==============================================================================
void SynthEngine::holdNote (const HeldNote& held)
{
    // Only a host that repeats note-ons without their note-offs fills the list; it then
    // forgets its oldest key rather than allocate on the audio thread.
    if (heldNotes.size() == heldNoteReserve)
        heldNotes.erase (heldNotes.begin());

    // The newest key is at the back, which is why the searches for a waiting key run in reverse.
    heldNotes.push_back (held);
}

void SynthEngine::noteOn (int channel, int note, float velocity)
{
    if (! isMidiNote (note))
        return;

    // A replayed note is still in the list; holding it again would add a second entry for the same
    // key.
    if (! replaying)
        holdNote ({ channel, note, velocity });

    // Polyphony limits the chord too: 4 unison voices under a polyphony of 2 start 2 members. They
    // all share one note serial, while the start serial counts single voices.
    const auto members = std::min (polyphony, unisonVoiceCount);
    const auto noteSerial = noteCounter++;

    event.note = note;
    event.velocity = velocity;

    switch (mode)
    {
        case poly:
            startNewVoices (false, members, noteSerial);
            break;

        case mono:
            startNewVoices (true, members, noteSerial);
            break;

        // This is mono legato: a new key moves the voices that already sound, and starts fresh
        // ones only when there is nothing to move.
        default:
            if (canRetarget (members))
                retargetVoices (members);
            else
                startNewVoices (true, members, noteSerial);

            break;
    }
}

void SynthEngine::startNewVoices (bool stealAll, int members, int noteSerial)
{
    // The allocator leaves its choice in chosenGroup, chosenSlot and stealMasks. The stolen voices
    // are marked as fading before the loop, because startVoice clears that mark for the slot it
    // takes; in the other order a slot both stolen and chosen would stay marked.
    allocator.allocate (slots, stealAll, members, polyphony);
    fadeOutStolenVoices();

    for (int i = 0; i < members; ++i)
    {
        // On failure all notes are already off and the held list is empty, so the new note is
        // dropped as well.
        if (! assignUnison (i, members))
            return;

        fillEvent (i, members, allocator.chosenGroup[(size_t) i], allocator.chosenSlot[(size_t) i]);

        if (mode == poly)
        {
            setGlide (0, NoteEvent::noStartFrequency, NoteEvent::noStartNote);
        }
        else if (portamentoOn)
        {
            setupGlide (i, false);
        }
        else
        {
            // The voice is remembered even without portamento, since legato finds the voices to
            // move through lastGroup and lastSlot. The note is not, so the first note after
            // portamento is switched on has nothing to glide from.
            setGlide (0, NoteEvent::noStartFrequency, NoteEvent::noStartNote);
            lastGroup[(size_t) i] = event.group;
            lastSlot[(size_t) i] = event.slot;
            lastNote[(size_t) i] = -1;
        }

        startVoice (i, noteSerial);

        // Poly notes leave no glide memory, so a change to mono begins with a note that does not
        // glide.
        if (mode == poly)
            lastNote[(size_t) i] = -1;
    }
}

// Legato needs at least one voice that sounds, has its key down and is not fading, which the three
// masks give when combined.
bool SynthEngine::canRetarget (int members) const
{
    bool heldVoiceSounds = false;

    for (int g = 0; g < slots.groupCount; ++g)
        if ((slots.sounding[(size_t) g] & slots.keyHeld[(size_t) g] & ~slots.fading[(size_t) g]) != 0)
            heldVoiceSounds = true;

    // Every member needs a voice of its own to move: notes started in another mode
    // (the mode changed without a restart) may have left some without one.
    for (int i = 0; i < members; ++i)
        if (lastGroup[(size_t) i] < 0 || lastSlot[(size_t) i] < 0)
            return false;

    return heldVoiceSounds;
}

void SynthEngine::retargetVoices (int members)
{
    for (int i = 0; i < members; ++i)
    {
        const auto group = lastGroup[(size_t) i];
        const auto slot = lastSlot[(size_t) i];
        const auto v = slots.voiceIndex (group, slot);

        // The slot now belongs to the new key. If 64 is pressed while 60 is held, the voices carry
        // 64: lifting 60 then only drops it from the held list, while lifting 64 finds them and
        // moves them back to 60.
        slots.note[(size_t) v] = event.note;
        event.group = group;
        event.slot = slot;
        event.voiceIndex = v;
        event.member = i;
        event.lastMember = members - 1;

        if (portamentoOn)
            setupGlide (i, true);
        else
            setGlide (0, NoteEvent::noStartFrequency, NoteEvent::noStartNote);

        // The voice gets prepareNote rather than startNote, and its serials, mask bits and unison
        // role stay as they were.
        voices[(size_t) v]->prepareNote (event);
    }
}

// Member 0 must come first: it takes the lowest free id and leaves it in the shared event, where
// the followers find it. A note with one member takes no id.
bool SynthEngine::assignUnison (int member, int members)
{
    if (members == 1)
    {
        event.unisonRole = UnisonRole::single;
        return true;
    }

    if (member == 0)
    {
        const auto free = std::find (unisonIds.begin(), unisonIds.end(), -1);

        // Eight unison notes already sound: start again from silence.
        if (free == unisonIds.end())
        {
            allNotesOff();
            return false;
        }

        *free = 1;
        event.unisonRole = UnisonRole::leader;
        event.unisonId = static_cast<int> (free - unisonIds.begin());
    }
    else
    {
        event.unisonRole = UnisonRole::follower;
    }

    finishedMembers[(size_t) event.unisonId] = 0;
    return true;
}

void SynthEngine::fillEvent (int member, int members, int group, int slot)
{
    const auto v = slots.voiceIndex (group, slot);
    slots.note[(size_t) v] = event.note;
    // startVoice raises the counter afterwards, so the two calls belong together; without it the
    // next voice would get the same start serial.
    slots.startSerial[(size_t) v] = startSerialCounter;

    event.group = group;
    event.slot = slot;
    event.voiceIndex = v;
    event.threadGroup = group;
    event.threadBit = slot;
    event.member = member;
    event.lastMember = members - 1;
}

void SynthEngine::startVoice (int member, int noteSerial)
{
    const auto g = (size_t) event.group;
    const auto bit = 1 << event.slot;

    // This has to come before startNote, which overwrites the role and id of the note that the
    // voice was playing.
    handOverLeadership (*voices[(size_t) event.voiceIndex]);
    thumbMaster->activeMasks[(size_t) event.threadGroup] |= 1 << event.threadBit;
    voices[(size_t) event.voiceIndex]->startNote (event);

    ++startSerialCounter;
    slots.keyHeld[g] |= bit;
    slots.sounding[g] |= bit;
    slots.fading[g] &= ~bit;

    // Only member 0 marks its voice, so a chord of four members has one bit set across the groups.
    // The bit is cleared for the others because the slot may still carry it from an earlier note.
    if (member == 0)
        slots.firstOfChord[g] |= bit;
    else
        slots.firstOfChord[g] &= ~bit;

    slots.noteSerial[(size_t) event.voiceIndex] = noteSerial;
}

void SynthEngine::handOverLeadership (const NoteVoice& voice)
{
    // Only when every slot is taken does a note start on a voice that still leads a
    // unison note. The lead passes to a later member of the same note started there,
    // else to another member of that note still sounding; a note with no member left
    // hands its id back. Else the id would stay taken until the next restart.
    if (! voice.active || voice.fading || voice.unisonRole != UnisonRole::leader)
        return;

    // The new member takes the lead over in the event, before its voice reads it, so the id keeps
    // exactly one leader.
    if (event.unisonRole == UnisonRole::follower && voice.unisonId == event.unisonId)
    {
        event.unisonRole = UnisonRole::leader;
        return;
    }

    for (auto* other : voices)
    {
        if (other != &voice && other->active && ! other->fading
              && other->unisonRole == UnisonRole::follower && other->unisonId == voice.unisonId)
        {
            other->unisonRole = UnisonRole::leader;
            return;
        }
    }

    freeUnisonId (voice.unisonId);
}

void SynthEngine::fadeOutStolenVoices()
{
    const auto perGroup = slots.voicesPerGroup;

    for (int g = 0; g < slots.groupCount; ++g)
    {
        const auto mask = allocator.stealMasks[(size_t) g];

        if (mask == 0)
            continue;

        // The voices are given as a range of indices: with 4 per group, group 2 runs from 8 up to,
        // but not including, 12. The sounding and keyHeld bits stay set, so noteOff still finds a
        // stolen voice and can tell that it was stolen.
        engine.fadeOutVoices (g * perGroup, mask, g * perGroup + perGroup);
        slots.fading[(size_t) g] |= mask;
        slots.firstOfChord[(size_t) g] &= ~mask;
    }
}

void SynthEngine::setupGlide (int member, bool legatoRetarget)
{
    const auto i = (size_t) member;
    // In legato only a move of sounding voices glides. In mono each note glides unless the last
    // one was forgotten.
    const bool phraseStart = mode == monoLegato ? ! legatoRetarget : lastNote[i] == -1;
    bool glides = ! phraseStart;

    if (glides)
    {
        // The old voice's pitch has to be read before lastGroup and lastSlot are overwritten
        // below. Both are valid here: lastNote is stored only together with them, and canRetarget
        // has checked them for a legato move.
        if (originCurrentPitch)
            setGlide (1, voiceAt (lastGroup[i], lastSlot[i]).glideFrequency, NoteEvent::noStartNote);
        else
            setGlide (1, NoteEvent::noStartFrequency, lastNote[i]);

        // After the glide memory was forgotten there is no pitch and no note to start
        // from, and a glide from 0 Hz would have no finite length.
        glides = event.glideStartFrequency > 0.0f || event.glideStartNote >= 0;
    }

    if (! glides)
        setGlide (0, NoteEvent::noStartFrequency, event.note);

    lastGroup[i] = event.group;
    lastSlot[i] = event.slot;
    lastNote[i] = event.note;
}

void SynthEngine::setGlide (int glide, float startFrequency, int startNote)
{
    event.glide = glide;
    event.glideStartFrequency = startFrequency;
    event.glideStartNote = startNote;
}

//==============================================================================
void SynthEngine::noteOff (int note)
{
    if (! isMidiNote (note))
        return;

    // Taken once, before anything is released, so that every decision below sees the same notes.
    // Voices in release or fading out still count as sounding.
    const auto soundingNotes = findSoundingNotes();
    bool found = false;
    bool stolen = false;
    bool waitingDecided = false;
    bool keyWaiting = false;

    for (int g = 0; g < slots.groupCount; ++g)
    {
        for (int s = 0; s < slots.voicesPerGroup; ++s)
        {
            const auto held = slots.sounding[(size_t) g] & slots.keyHeld[(size_t) g];

            if (! VoiceSlots::has (held, s) || slots.note[(size_t) slots.voiceIndex (g, s)] != note)
                continue;

            found = true;

            // Lifting a key whose voice was already stolen frees nothing for another key, so no
            // waiting key is replayed below.
            if (VoiceSlots::has (slots.fading[(size_t) g], s))
                stolen = true;

            // In legato the voices stay on the key until nothing is left to go back to.
            if (mode == monoLegato)
                continue;

            // The answer is worked out for the first matching voice and shared by the rest, so
            // that all members of a unison note are released in the same way.
            if (! waitingDecided)
            {
                keyWaiting = isKeyWaiting (note, soundingNotes);
                waitingDecided = true;
            }

            releaseVoiceAt (g, s, ! keyWaiting);
        }
    }

    heldNotes.erase (std::remove_if (heldNotes.begin(), heldNotes.end(),
                                     [note] (const HeldNote& h) { return h.note == note; }),
                     heldNotes.end());

    bool replayed = false;

    // Last-note priority: a key that lost its voice to this one sounds again.
    if (found && ! stolen)
    {
        if (const auto* waiting = newestNotSounding (soundingNotes))
        {
            // Copied because noteOn can end in allNotesOff, which clears the list that the pointer
            // leads into.
            const auto h = *waiting;
            replaying = true;
            noteOn (h.channel, h.note, h.velocity);
            replaying = false;
            replayed = true;
        }
    }

    // No key was left to go back to, so the legato voices passed over in the loop above are
    // released now.
    if (mode == monoLegato && ! replayed)
        for (int g = 0; g < slots.groupCount; ++g)
            for (int s = 0; s < slots.voicesPerGroup; ++s)
                if (VoiceSlots::has (slots.sounding[(size_t) g], s) && slots.note[(size_t) slots.voiceIndex (g, s)] == note)
                    releaseVoiceAt (g, s, true);
}

// Only the key bit is cleared: the slot counts as sounding until releaseVoice is called for it.
// The serial records the order of releases.
void SynthEngine::releaseVoiceAt (int group, int slot, bool noKeyWaiting)
{
    voiceAt (group, slot).noteOff (noKeyWaiting);
    slots.releaseSerial[(size_t) slots.voiceIndex (group, slot)] = releaseSerialCounter++;
    slots.keyHeld[(size_t) group] &= ~(1 << slot);
}

SynthEngine::NoteSet SynthEngine::findSoundingNotes() const
{
    NoteSet soundingNotes {};

    for (int g = 0; g < slots.groupCount; ++g)
    {
        for (int s = 0; s < slots.voicesPerGroup; ++s)
        {
            const auto n = slots.note[(size_t) slots.voiceIndex (g, s)];

            if (VoiceSlots::has (slots.sounding[(size_t) g], s) && isMidiNote (n))
                soundingNotes[(size_t) n] = true;
        }
    }

    return soundingNotes;
}

// The key being lifted is skipped explicitly, because noteOff asks this before taking it off the
// held list. newestNotSounding runs after that and needs no such test.
bool SynthEngine::isKeyWaiting (int note, const NoteSet& soundingNotes) const
{
    for (auto h = heldNotes.rbegin(); h != heldNotes.rend(); ++h)
        if (h->note != note && ! soundingNotes[(size_t) h->note])
            return true;

    return false;
}

const HeldNote* SynthEngine::newestNotSounding (const NoteSet& soundingNotes) const
{
    for (auto h = heldNotes.rbegin(); h != heldNotes.rend(); ++h)
        if (! soundingNotes[(size_t) h->note])
            return &*h;

    return nullptr;
}

// Unlike restartHeldNotes, this forgets the held keys too, so nothing comes back until a new
// note-on.
void SynthEngine::allNotesOff()
{
    thumbMaster->deactivateAllVoices();
    resetNoteState();
    heldNotes.clear();
}

// Keys are replayed oldest first, so the newest has the last word in the mono modes, as it did
// when played.
void SynthEngine::restartHeldNotes()
{
    thumbMaster->deactivateAllVoices();
    resetNoteState();

    // A replayed note can turn all notes off, which empties the list: the size is
    // read again for every note.
    replaying = true;

    for (size_t i = 0; i < heldNotes.size(); ++i)
    {
        const auto h = heldNotes[i];
        noteOn (h.channel, h.note, h.velocity);
    }

    replaying = false;
}

// The last group, slot and note of each member are kept, so the glide memory outlives a restart.
void SynthEngine::resetNoteState()
{
    slots.clearNotes();
    unisonIds.fill (-1);
    finishedMembers.fill (0);
}

NoteVoice& SynthEngine::voiceAt (int group, int slot) const
{
    return *voices[(size_t) slots.voiceIndex (group, slot)];
}

//==============================================================================
void SynthEngine::releaseVoice (int group, int slot)
{
    // The mask has every bit but the slot's own: slot 2 gives ~4. keyHeld is not touched, which is
    // why its readers combine it with sounding.
    const auto bit = ~(1 << slot);
    slots.fading[(size_t) group] &= bit;
    slots.sounding[(size_t) group] &= bit;
    slots.firstOfChord[(size_t) group] &= bit;
    slots.noteSerial[(size_t) slots.voiceIndex (group, slot)] = -1;
}

void SynthEngine::freeUnisonId (int unisonId)
{
    if (unisonId >= 0 && unisonId < numUnisonGroups)
        unisonIds[(size_t) unisonId] = -1;
}

int SynthEngine::addFinishedMember (int unisonId)
{
    // An id out of range counts nothing and returns 0; otherwise the result includes the member
    // just added.
    if (unisonId < 0 || unisonId >= numUnisonGroups)
        return 0;

    return ++finishedMembers[(size_t) unisonId];
}

void SynthEngine::resetFinishedMembers (int unisonId)
{
    if (unisonId >= 0 && unisonId < numUnisonGroups)
        finishedMembers[(size_t) unisonId] = 0;
}

//==============================================================================
void SynthEngine::render (float* interleavedStereo, int numFrames)
{
    // The voice groups' buffers hold one run; a longer request is split into runs.
    for (int done = 0; done < numFrames; done += maxRunFrames)
        renderRun (interleavedStereo + 2 * done, std::min (maxRunFrames, numFrames - done));
}

void SynthEngine::renderRun (float* out, int frames)
{
    engine.advanceFreeLfos (frames);

    // The steps have to be prepared before the voices render and applied after. The test looks at
    // the unison setting, not at the members started, so it also holds when polyphony cuts a note
    // down to one voice.
    if (unisonVoiceCount != 1 && engine.voiceLfosInUse)
    {
        engine.prepareUnisonSteps();
        thumbMaster->render (out, frames);
        engine.applyRecordedSteps();
    }
    else
    {
        thumbMaster->render (out, frames);
    }

    engine.saveFreeLfoState (frames);
}

//==============================================================================
void SynthEngine::setParameter (int parameterId, float value, bool restart, bool forgetGlide)
{
    // The local copy is updated first, because a restart below replays the held notes with the new
    // mode, unison and polyphony.
    mirrorSetting (parameterId, value);
    const bool restartNeeded = engine.setParameterValue (parameterId, value, restart, forgetGlide);

    // The notes are forgotten before the restart, or the replayed mono notes would glide from
    // them.
    if (forgetGlide)
        lastNote.fill (-1);

    if (restartNeeded && ! engine.initRunning)
        restartHeldNotes();
}

void SynthEngine::mirrorSetting (int parameterId, float value)
{
    // The ids are -1 until setParameterIds is called, so no parameter with an id of 0 or more
    // matches before then.
    const auto is = [this, parameterId] (TrackedParameter p) { return parameterIds[(size_t) p] == parameterId; };

    if (is (portamentoOnOff))
        portamentoOn = value >= switchThreshold;
    else if (is (portamentoOrigin))
        originCurrentPitch = value >= switchThreshold;
    else if (is (noteMode))
        mode = value < monoThreshold ? poly : (value < legatoThreshold ? mono : monoLegato);
    else if (is (unisonVoices))
        unisonVoiceCount = voiceCountFor (value);
    else if (is (maxPolyphony))
        polyphony = voiceCountFor (value);
}

void SynthEngine::setTargetAssignment (int assignmentId, float value)
{
    // The engine call stands first in the condition so that the assignment is made even while
    // initRunning holds the restart back.
    if (engine.setTargetAssignment (assignmentId, value) && ! engine.initRunning)
        restartHeldNotes();
}

void SynthEngine::setRouteMuted (int parameterId, int slot, bool muted)
{
    engine.setRouteMuted (parameterId, slot, muted);

    // Muting restarts the held notes without asking the engine whether that is needed, unlike
    // setParameter.
    if (! engine.initRunning)
        restartHeldNotes();
}

void SynthEngine::applyStoredSourceList (int parameterId, const std::vector<int>& order)
{
    // This only hands the list over; the routing is not rebuilt and no note restarts, as happens
    // in setModderOrder.
    engine.setSourceList (parameterId, order.data(), static_cast<int> (order.size()));
}

void SynthEngine::setModderOrder (int parameterId, const std::array<int, numModSources>& slotOrder)
{
    engine.setSourceList (parameterId, slotOrder.data(), numModSources);
    // The rebuild follows the new list and precedes the restart, so the replayed notes start on
    // the new routing.
    engine.rebuildModulationRouting();

    if (! engine.initRunning)
        restartHeldNotes();
}

void SynthEngine::finishProgramSwitch()
{
    engine.finishProgramSwitch();
}
