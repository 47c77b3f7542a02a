/*
 * Renders audio blocks so that MIDI events take effect at the frame they are stamped with.
 * processBlock cuts a block into segments, counts the events at each offset, dispatches those due
 * at a frame and has renderChunk mix the stretch up to the next event. Events pass through
 * dispatch and handleMidiMessage to the synth engine, or to the owner for ordinary controllers.
 * eventCounts has to be all zero whenever a segment begins, which the dispatch loop sees to.
 */
#include "processor/BlockScheduler.h"

#include "processor/ZphsynthAAudioProcessor.h"
#include "synth/engine/OutputGuard.h"
#include "synth/engine/SynthEngine.h"

#include <algorithm>

BlockScheduler::BlockScheduler (ZphsynthAAudioProcessor& processor) : owner (processor)
{
}

void BlockScheduler::prepare (double sampleRate)
{
    const auto settings = SampleRateSettings::forRate (sampleRate);
    owner.model.setSampleRateSettings (settings);

    owner.lookaheadSamples = settings.lookahead;
    owner.setLatencySamples (settings.lookahead);

    auto& engine = *owner.synthEngine;

    // The engine is reconfigured only when the rate differs from its own; a repeated prepare with
    // the same rate leaves it as it is.
    if (engine.getSampleRate() != settings.sampleRate)
        engine.setSampleRate (settings.lowestCutoff, settings.highestCutoff, settings.fadeStep, settings.cutoffDecades,
                              settings.sampleTime, settings.sampleRate, settings.lookahead);
}

void BlockScheduler::setTempo (double tempo, double position)
{
    const auto bpm = (float) tempo;
    owner.synthEngine->setTempo (bpm, bpm * beatsPerSecondFactor, (float) position);
}

void BlockScheduler::processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int, int numFrames)
{
    int outputPosition = 0;
    auto event = midi.cbegin();

    for (int segmentStart = 0; segmentStart < numFrames; segmentStart += segmentLength)
    {
        const int length = std::min (segmentLength, numFrames - segmentStart);
        // The last segment also takes events stamped at or past the end of the block, which would
        // otherwise never be dispatched.
        const bool lastSegment = segmentStart + length == numFrames;

        const auto segmentFirst = event;

        for (; event != midi.cend(); ++event)
        {
            const auto metadata = *event;

            if (metadata.samplePosition >= segmentStart + length && ! lastSegment)
                break;

            // Late events land on the last frame and negative positions on the first, so the index
            // stays within the segment.
            const int offset = std::clamp (metadata.samplePosition - segmentStart, 0, length - 1);
            ++eventCounts[(size_t) offset];
        }

        // The buffer is sorted by position, so its events come in the order of their offsets.
        auto nextEvent = segmentFirst;

        for (int offset = 0; offset < length;)
        {
            // Events on the same frame go out in buffer order before that frame is rendered.
            // Counting down to 0 also readies the entry for the next segment.
            for (; eventCounts[(size_t) offset] > 0; --eventCounts[(size_t) offset], ++nextEvent)
                dispatch (*nextEvent);

            // A run ends at the next offset with an event: with events at 0 and 5, the first run
            // covers frames 0 to 4.
            int runEnd = offset + 1;

            while (runEnd < length && eventCounts[(size_t) runEnd] == 0)
                ++runEnd;

            // Long runs are split because renderChunk uses a scratch buffer, two floats for each
            // frame.
            for (int chunkStart = offset; chunkStart < runEnd; chunkStart += maxRunLength)
            {
                const int chunk = std::min (maxRunLength, runEnd - chunkStart);
                renderChunk (buffer, outputPosition, chunk);
                outputPosition += chunk;
            }

            offset = runEnd;
        }
    }
}

void BlockScheduler::renderChunk (juce::AudioBuffer<float>& buffer, int outputPosition, int numFrames)
{
    // Cleared for each chunk, so nothing from the previous chunk can reach the output.
    std::fill_n (scratch.begin(), 2 * numFrames, 0.0f);
    owner.synthEngine->render (scratch.data(), numFrames);
    OutputGuard::guard (scratch.data(), 2 * numFrames);

    // With one channel just the left side is heard; channels beyond the second are left alone.
    const int channels = std::min (2, buffer.getNumChannels());

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* out = buffer.getWritePointer (channel, outputPosition);

        // Scratch is interleaved, so frame 3 of channel 1 is at index 7. The result is added to
        // what the buffer already holds.
        for (int frame = 0; frame < numFrames; ++frame)
            out[frame] += scratch[(size_t) (2 * frame + channel)];
    }
}

bool BlockScheduler::isMalformed (const juce::MidiMessage& message) noexcept
{
    // Such a byte would index past the note and controller tables and scale values
    // beyond their range.
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();
    return ((size > 1 ? data[1] : 0) & 0x80) != 0 || ((size > 2 ? data[2] : 0) & 0x80) != 0;
}

void BlockScheduler::dispatch (const juce::MidiMessageMetadata& metadata)
{
    // Longer messages, such as system exclusive dumps, are dropped before a MidiMessage is built
    // from them.
    if (metadata.numBytes >= 1 && metadata.numBytes <= maxChannelMessageBytes)
        handleMidiMessage (juce::MidiMessage (metadata.data, metadata.numBytes));
}

void BlockScheduler::handleMidiMessage (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    if (size < 1 || isMalformed (message))
        return;

    // Missing data bytes count as 0, so a note-on cut short after the note number acts as a
    // note-off.
    const int data1 = size > 1 ? data[1] : 0;
    const int data2 = size > 2 ? data[2] : 0;

    const int status = data[0] & 0xf0;

    // The order of the tests matters: a note-on with velocity 0 falls through to noteOff, and
    // controllers 120 and 123 must be caught before the general controller case. Channels count
    // from 1, so status 0x93 gives 4; velocity 127 gives 1.0.
    if (status == 0x90 && data2 != 0)
        noteOn ((data[0] & 0x0f) + 1, data1, (float) data2 / 127.0f);
    else if (status == 0x80 || status == 0x90)
        noteOff (data1);
    else if (status == 0xb0 && (data1 == 123 || data1 == 120))
        allNotesOff();
    else if (status == 0xe0)
        setPitchWheel (data2 * 128 + data1);
    else if (status == 0xb0)
        owner.handleMidiController (data1, data2);
}

// The value has 14 bits, the second data byte being the high part: bytes 0 and 64 give 64 * 128 +
// 0 = 8192, the centre.
void BlockScheduler::setPitchWheel (int value)                       { owner.synthEngine->setPitchWheel (value); }
void BlockScheduler::noteOn (int channel, int note, float velocity)  { owner.synthEngine->noteOn (channel, note, velocity); }
void BlockScheduler::noteOff (int note)                              { owner.synthEngine->noteOff (note); }
void BlockScheduler::allNotesOff()                                   { owner.synthEngine->allNotesOff(); }
