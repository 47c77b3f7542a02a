#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

class BlockScheduler;

/** The MIDI a block could not deliver, kept for the next block that gets its write
    locks. Whatever arrives, it holds at most one release before and one after a
    note-on for each note, the note-on itself, the last value of each controller and
    of the pitch wheel, and one all-notes-off, so nothing can overflow it. Lives on
    the audio thread only. */
class CarriedEvents
{
public:
    /** Note-ons older than this many blocks are dropped when the events are delivered. */
    static constexpr std::uint32_t maxNoteOnAge = 4;

    CarriedEvents() noexcept  { clear(); }

    /** Keeps what the events ask for; note-ons and controllers only when keepAll. */
    void add (const juce::MidiBuffer& midi, bool keepAll, std::uint32_t block) noexcept;
    void add (const juce::MidiMessage& message, bool keepAll, std::uint32_t block) noexcept;

    /** Delivers everything kept, in an order that leaves each note as its events did. */
    void deliver (BlockScheduler& scheduler, std::uint32_t block) noexcept;

    bool isEmpty() const noexcept  { return ! holdsEvents; }

    /** How many events delivering would send, counting note-ons of any age. */
    int numPending() const noexcept;

private:
    struct PendingNote
    {
        bool releaseBefore = false;
        bool hasNoteOn = false;
        bool releaseAfter = false;
        std::uint8_t channel = 1, velocity = 0;
        std::uint32_t block = 0;
    };

    void addRelease (int note) noexcept;
    void addNoteOn (int channel, int note, int velocity, std::uint32_t block) noexcept;
    void clear() noexcept;

    static constexpr int numKeys = 128;
    static constexpr int none = -1;

    std::array<PendingNote, numKeys> notes {};
    std::array<int, numKeys> controllers {};
    int pitchWheel = none;
    bool allNotesOff = false;
    bool holdsEvents = false;
};
