#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

class ZphsynthAAudioProcessor;

/** Splits each audio block at the sample offsets of its MIDI events, dispatches every
    event into the engine or the controller map at its offset and renders the audio
    between events in short runs. Runs on the host's audio thread, except prepare. */
class BlockScheduler
{
public:
    /** The longest run the engine renders at once, in frames. */
    static constexpr int maxRunLength = 256;

    /** The longest segment a block is split into; events are bucketed by offset within it. */
    static constexpr int segmentLength = 512;

    /** The longest message played: a channel message. Longer ones (system exclusive) are
        ignored, and would take heap memory to copy into a juce::MidiMessage. */
    static constexpr int maxChannelMessageBytes = 3;

    explicit BlockScheduler (ZphsynthAAudioProcessor& owner);
    virtual ~BlockScheduler() = default;

    /** Sets the sample-rate constants, the lookahead and the latency the host sees. */
    void prepare (double sampleRate);

    /** Passes the block's tempo and position in quarter notes (-1: none) to the engine. */
    void setTempo (double tempo, double position);

    /** Renders numFrames, each event at its offset; offsets before the block play at its
        first frame and offsets at or past its end at its last. */
    void processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int startSample, int numFrames);

    /** Whether a data byte has its top bit set: such an event is ignored. */
    static bool isMalformed (const juce::MidiMessage& message) noexcept;

    // Virtual so that the splitting and dispatch can be observed on their own.
    virtual void renderChunk (juce::AudioBuffer<float>& buffer, int outputPosition, int numFrames);
    virtual void handleMidiMessage (const juce::MidiMessage& message);
    virtual void setPitchWheel (int value);
    virtual void noteOn (int channel, int note, float velocity);
    virtual void noteOff (int note);
    virtual void allNotesOff();

private:
    void dispatch (const juce::MidiMessageMetadata& metadata);

    ZphsynthAAudioProcessor& owner;
    std::array<float, 2 * maxRunLength> scratch {};
    std::array<int, segmentLength> eventCounts {};
    const float beatsPerSecondFactor = 1.0f / 60.0f;

    JUCE_DECLARE_NON_COPYABLE (BlockScheduler)
};
