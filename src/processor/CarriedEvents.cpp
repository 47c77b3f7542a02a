/*
 * Folds the MIDI of blocks that could not be delivered into a fixed-size summary and later replays
 * that summary through a BlockScheduler. Both add overloads filter events and update one slot per
 * note, controller or wheel; deliver sends the slots as channel messages and then empties them.
 * The caller's block counter, passed to add and deliver alike, dates the note-ons.
 */
#include "processor/CarriedEvents.h"

#include "processor/BlockScheduler.h"

void CarriedEvents::add (const juce::MidiBuffer& midi, bool keepAll, std::uint32_t block) noexcept
{
    for (const auto metadata : midi)
        if (metadata.numBytes <= BlockScheduler::maxChannelMessageBytes)
            add (metadata.getMessage(), keepAll, block);
}

void CarriedEvents::add (const juce::MidiMessage& message, bool keepAll, std::uint32_t block) noexcept
{
    // Note and controller numbers index arrays of 128 entries, so a data byte of 128 or more must
    // be turned away before the lookups below.
    if (message.getRawDataSize() > BlockScheduler::maxChannelMessageBytes || BlockScheduler::isMalformed (message))
        return;

    // Notes kept earlier are moot once everything is silenced; events arriving later fill the
    // emptied slots, which is why deliver sends this one first.
    if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        clear();
        allNotesOff = true;
        holdsEvents = true;
        return;
    }

    // JUCE counts a note-on with velocity 0 as a note-off, so it lands here and is kept even when
    // keepAll is false.
    if (message.isNoteOff())
        addRelease (message.getNoteNumber());
    else if (message.isPitchWheel())
        pitchWheel = message.getPitchWheelValue();
    else if (! keepAll)
        return;
    else if (message.isNoteOn())
        addNoteOn (message.getChannel(), message.getNoteNumber(), message.getVelocity(), block);
    else if (message.isController())
        controllers[(size_t) message.getControllerNumber()] = message.getControllerValue();
    else
        return;

    holdsEvents = true;
}

void CarriedEvents::addRelease (int note) noexcept
{
    auto& pending = notes[(size_t) note];

    if (pending.hasNoteOn)
        pending.releaseAfter = true;
    else
        pending.releaseBefore = true;
}

// On, off, on for one note ends as releaseBefore plus the second note-on; a repeated note-on
// without a release just replaces the first.
void CarriedEvents::addNoteOn (int channel, int note, int velocity, std::uint32_t block) noexcept
{
    auto& pending = notes[(size_t) note];

    // A note that started and ended while kept has been played out: its release ends
    // whatever sounds before the newer note-on.
    if (pending.hasNoteOn && pending.releaseAfter)
    {
        pending.releaseBefore = true;
        pending.releaseAfter = false;
    }

    pending.hasNoteOn = true;
    pending.channel = (std::uint8_t) channel;
    pending.velocity = (std::uint8_t) velocity;
    pending.block = block;
}

void CarriedEvents::deliver (BlockScheduler& scheduler, std::uint32_t block) noexcept
{
    if (allNotesOff)
        scheduler.handleMidiMessage (juce::MidiMessage::allNotesOff (1));

    if (pitchWheel != none)
        scheduler.handleMidiMessage (juce::MidiMessage::pitchWheel (1, pitchWheel));

    for (int controller = 0; controller < numKeys; ++controller)
        if (const auto value = controllers[(size_t) controller]; value != none)
            scheduler.handleMidiMessage (juce::MidiMessage::controllerEvent (1, controller, value));

    for (int note = 0; note < numKeys; ++note)
    {
        const auto& pending = notes[(size_t) note];

        if (pending.releaseBefore)
            scheduler.handleMidiMessage (juce::MidiMessage::noteOff (1, note));

        // Unsigned subtraction survives the counter wrapping: a note-on from block 4294967294
        // delivered in block 1 has age 3 and still sounds. An expired note-on is skipped, but its
        // release is still sent.
        if (pending.hasNoteOn && block - pending.block <= maxNoteOnAge)
            scheduler.handleMidiMessage (juce::MidiMessage::noteOn (pending.channel, note, pending.velocity));

        if (pending.releaseAfter)
            scheduler.handleMidiMessage (juce::MidiMessage::noteOff (1, note));
    }

    clear();
}

int CarriedEvents::numPending() const noexcept
{
    int count = (allNotesOff ? 1 : 0) + (pitchWheel != none ? 1 : 0);

    for (auto value : controllers)
        count += value != none ? 1 : 0;

    for (const auto& pending : notes)
        count += (pending.releaseBefore ? 1 : 0) + (pending.hasNoteOn ? 1 : 0) + (pending.releaseAfter ? 1 : 0);

    return count;
}

void CarriedEvents::clear() noexcept
{
    notes.fill ({});
    controllers.fill (none);
    pitchWheel = none;
    allNotesOff = false;
    holdsEvents = false;
}
