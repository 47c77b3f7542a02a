/*
 * Turns a text script or a MIDI file into the sample-positioned message list that
 * PluginHost::render plays, and stores rendered audio as a WAV file. Both readers empty the
 * caller's list, convert seconds to samples, pack each message through makeMessage and finish with
 * sortByPosition, because render walks the list once from front to back. Failures come back as
 * false with a message in error.
 */
#include "NoteScript.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int defaultVelocity = 100;

    // The character filter comes first because strtod alone would also take words such as inf and
    // nan. The end check then rejects leftovers, as in "1-2", where strtod stops after the 1, and
    // isfinite rejects an overflow such as 1e400.
    bool parseNumber (const juce::String& text, double& value)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-eE"))
            return false;

        const auto utf8 = trimmed.toStdString();
        char* end = nullptr;
        value = std::strtod (utf8.c_str(), &end);
        return end == utf8.c_str() + utf8.size() && std::isfinite (value);
    }

    TimedMidiMessage makeMessage (std::int64_t position, const juce::MidiMessage& message)
    {
        TimedMidiMessage timed;
        timed.samplePosition = position;
        // TimedMidiMessage has room for three bytes; readMidiFile skips longer messages before
        // they get here.
        timed.size = std::min (3, message.getRawDataSize());
        std::copy_n (message.getRawData(), timed.size, timed.bytes);
        return timed;
    }

    // The sort is stable, so messages at one position keep the order they were added in: with
    // "60:0:1,60:1:1" the first note's off stays ahead of the second note's on at the sample they
    // share.
    void sortByPosition (std::vector<TimedMidiMessage>& messages)
    {
        std::stable_sort (messages.begin(), messages.end(), [] (const auto& a, const auto& b)
        {
            return a.samplePosition < b.samplePosition;
        });
    }

    // Rounds to the nearest sample: 0.3333 s at 44100 Hz is 14698.53, which becomes 14699.
    std::int64_t toSamples (double seconds, double sampleRate)
    {
        return (std::int64_t) std::llround (seconds * sampleRate);
    }
}

bool parseNoteScript (const std::string& script, double sampleRate,
                      std::vector<TimedMidiMessage>& messages, std::string& error)
{
    messages.clear();
    const auto items = juce::StringArray::fromTokens (juce::String (script), ",", "");

    for (const auto& item : items)
    {
        if (item.trim().isEmpty())
            continue;

        const auto fields = juce::StringArray::fromTokens (item, ":", "");
        double note = 0, start = 0, length = 0, velocity = defaultVelocity;

        const bool wellFormed = (fields.size() == 3 || fields.size() == 4)
                             && parseNumber (fields[0], note) && parseNumber (fields[1], start)
                             && parseNumber (fields[2], length)
                             && (fields.size() == 3 || parseNumber (fields[3], velocity));

        if (! wellFormed || note < 0 || note > 127 || note != std::floor (note)
             || start < 0 || length <= 0 || velocity < 1 || velocity > 127 || velocity != std::floor (velocity))
        {
            error = "bad note '" + item.toStdString() + "': expected NOTE:START:LENGTH[:VELOCITY] "
                    "with NOTE 0..127, START >= 0 and LENGTH > 0 seconds, VELOCITY 1..127";
            return false;
        }

        // For "60:0.5:1" at 44100 Hz the note-on lands on 22050 and the note-off on 66150, with
        // velocity 100.
        messages.push_back (makeMessage (toSamples (start, sampleRate),
                                         juce::MidiMessage::noteOn (1, (int) note, (juce::uint8) velocity)));
        messages.push_back (makeMessage (toSamples (start + length, sampleRate),
                                         juce::MidiMessage::noteOff (1, (int) note)));
    }

    if (messages.empty())
    {
        error = "the note script holds no notes";
        return false;
    }

    sortByPosition (messages);
    return true;
}

bool readMidiFile (const std::string& path, double sampleRate,
                   std::vector<TimedMidiMessage>& messages, std::string& error)
{
    messages.clear();
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)));

    if (! file.existsAsFile())
    {
        error = "no such MIDI file: " + path;
        return false;
    }

    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;

    if (! stream.openedOk() || ! midiFile.readFrom (stream))
    {
        error = "not a standard MIDI file: " + path;
        return false;
    }

    // Time stamps are in ticks until this call, which applies the file's tempo events; toSamples
    // below needs seconds.
    midiFile.convertTimestampTicksToSeconds();

    for (int track = 0; track < midiFile.getNumTracks(); ++track)
    {
        for (const auto* event : *midiFile.getTrack (track))
        {
            const auto& message = event->message;

            if (message.isMetaEvent() || message.isSysEx() || message.getRawDataSize() > 3)
                continue;

            messages.push_back (makeMessage (toSamples (message.getTimeStamp(), sampleRate), message));
        }
    }

    // Tracks were appended one after another, so the sort is what interleaves them. A file without
    // channel messages still succeeds, with an empty list.
    sortByPosition (messages);
    return true;
}

bool writeWavFile (const std::string& path, const RenderedAudio& audio, std::string& error)
{
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)));
    // A JUCE file output stream starts at the end of an existing file, so the old one has to go
    // first.
    file.deleteFile();

    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot write " + path;
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), audio.sampleRate, 2, 32, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot write a WAV file at this sample rate: " + path;
        return false;
    }

    stream.release();   // the writer owns the stream now

    const float* channels[] = { audio.left.data(), audio.right.data() };

    // The frame count comes from left, so right must hold at least as many samples.
    if (! writer->writeFromFloatArrays (channels, 2, (int) audio.left.size()))
    {
        error = "writing " + path + " failed";
        return false;
    }

    return true;
}
