// The sound of a dozen factory programs, kept: each render of the table below, made by
// the processor exactly as a host drives it, must match the committed reference. A
// reference holds a 64-bit hash of every sample's bits and an excerpt of every 32nd
// frame at full precision, so that a mismatch tells how far the sound has moved.
//
// To write the references again (after a change that is meant to change the sound),
// set QUORVANE_REFERENCE_RENDERS_OUT to the folder to write them to and run the test.
#include "platform/CrtRandom.h"
#include "platform/SystemInfo.h"
#include "processor/ZphsynthAAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // Raising or lowering this changes the excerpt's length, and the size check then rejects every
    // committed reference. A 2 s render at 44100 Hz has 88200 frames and keeps 2757 of them: 0,
    // 32, 64 and so on up to 88192.
    constexpr int excerptStride = 32;
    constexpr juce::uint32 fileMagic = 0x52565251;      // "QRVR"
    // readReference refuses any other version, so a change to the file layout needs a new number
    // here and all references written again.
    constexpr juce::uint32 fileVersion = 1;
    constexpr unsigned int randomSeed = 29;

    // Voices are summed group by group, so the last bits of a chord depend on how many
    // groups there are: the references are made with the most the engine uses.
    constexpr int processorCount = 8;

    /** A program played from a note script: NOTE:START:LENGTH:VELOCITY, times in seconds.
        A tempo of 0 plays without a host play head. */
    struct RenderCase
    {
        // Names both the reference file and the test, so it must be unique in the table.
        const char* file;
        const char* program;
        double sampleRate;
        // The last block of a render may be shorter than this.
        int blockSize;
        const char* notes;
        double seconds;
        double tempo;
    };

    // Read at 48000 Hz, the item 55:0.05:1:90 starts at sample 2400 and ends at 50400.
    constexpr const char* chord = "48:0:1.1:100,55:0.05:1:90,60:0.1:1.3:110,64:0.2:0.8:80";
    // All eight notes are held together from 0.14 s, when the last one starts, to 0.82 s, when
    // note 71 ends first.
    constexpr const char* wideChord = "36:0:1.2:100,48:0.02:1.1:96,55:0.04:1:90,60:0.06:1.3:110,"
                                      "64:0.08:0.9:80,67:0.1:1:70,71:0.12:0.7:100,72:0.14:1.2:120";
    // Each note starts before the previous one ends (62 at 0.25 s, while 60 lasts until 0.3 s), so
    // programs that glide or play legato have overlaps to act on.
    constexpr const char* melody = "60:0:0.3:100,62:0.25:0.3:90,64:0.5:0.5:110,67:0.9:0.2:80,65:1:0.6:100";
    constexpr const char* pairs = "57:0:0.6:110,64:0.3:0.9:100,69:0.7:0.8:90";

    // Some block sizes do not divide the render evenly: 2.5 s at 44100 Hz is 110250 frames, which
    // blocks of 333 cover in 331 full blocks and a last one of 27.
    const RenderCase renderCases[] =
    {
        { "init19-chord-44k",            "init19",              44100.0, 256, chord,     2.0, 0.0 },
        { "achasescene-chord-48k",       "AChaseScene",         48000.0, 256, chord,     2.0, 0.0 },
        { "achasescene-wide-44k",        "AChaseScene",         44100.0, 100, wideChord, 2.0, 0.0 },
        { "classic-saw-lead-chord-44k",  "Classic Saw Lead",    44100.0, 256, chord,     2.0, 0.0 },
        { "classic-saw-lead-melody-48k", "Classic Saw Lead",    48000.0, 512, melody,    2.0, 0.0 },
        { "supersaw-pad-chord-48k",      "Supersaw Pad",        48000.0, 256, chord,     2.5, 0.0 },
        { "supersaw-pad-pairs-44k",      "Supersaw Pad",        44100.0, 333, pairs,     2.5, 0.0 },
        { "airy-noise-pad-48k",          "Airy Noise Pad",      48000.0, 256, chord,     2.5, 0.0 },
        { "breathy-flute-44k",           "Breathy Flute",       44100.0, 256, melody,    2.0, 0.0 },
        { "legato-glide-lead-48k",       "Legato Glide Lead",   48000.0, 256, melody,    2.0, 0.0 },
        { "mono-glide-bass-44k",         "Mono Glide Bass",     44100.0, 128, melody,    2.0, 0.0 },
        { "tempo-wobble-bass-48k",       "Tempo Wobble Bass",   48000.0, 256, pairs,     2.0, 132.0 },
        { "trance-gate-pad-44k",         "Trance Gate Pad",     44100.0, 256, chord,     2.0, 128.0 },
        { "random-arp-bleeps-48k",       "Random Arp Bleeps",   48000.0, 256, chord,     2.0, 140.0 },
        { "unison-saw-lead-44k",         "Unison Saw Lead",     44100.0, 256, pairs,     2.0, 0.0 },
        { "spm-subharmonic-48k",         "SPM Subharmonic",     48000.0, 256, pairs,     2.0, 0.0 },
        { "choir-of-windows-44k",        "Choir of Windows",    44100.0, 256, chord,     2.5, 0.0 },
        { "acid-squelch-48k",            "Acid Squelch",        48000.0, 64,  melody,    2.0, 0.0 },
        { "deep-freerun-drone-44k",      "Deep Freerun Drone",  44100.0, 256, chord,     2.0, 0.0 },
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // RenderCase. Without it a failure would print the struct's raw bytes, pointers included.
    void PrintTo (const RenderCase& c, std::ostream* out)
    {
        *out << c.file;
    }

    //==============================================================================
    struct TimedNote
    {
        int note;
        // Sample positions counted from the start of the render, not of a block.
        juce::int64 start, end;
        juce::uint8 velocity;
    };

    std::vector<TimedNote> parseNotes (const char* script, double sampleRate)
    {
        std::vector<TimedNote> notes;
        std::istringstream stream (script);

        for (std::string item; std::getline (stream, item, ',');)
        {
            int note = 0, velocity = 0;
            double start = 0.0, length = 0.0;
            // A field that does not parse keeps the zero it was given above.
            std::sscanf (item.c_str(), "%d:%lf:%lf:%d", &note, &start, &length, &velocity);
            const auto startSample = (juce::int64) std::llround (start * sampleRate);
            // The length is rounded apart from the start, so equal lengths last equally many
            // samples wherever they begin.
            notes.push_back ({ note, startSample, startSample + (juce::int64) std::llround (length * sampleRate),
                               (juce::uint8) velocity });
        }

        return notes;
    }

    /** A host that plays at a fixed tempo from the song's start. */
    class SteadyPlayHead : public juce::AudioPlayHead
    {
    public:
        SteadyPlayHead (double tempoToUse, double sampleRateToUse) : tempo (tempoToUse), sampleRate (sampleRateToUse) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (tempo);
            info.setTimeInSamples (position);
            // Samples to seconds to quarter notes: at 132 BPM and 48000 Hz, position 48000 is 1 s,
            // or 2.2 quarter notes.
            info.setPpqPosition ((double) position / sampleRate * tempo / 60.0);
            info.setIsPlaying (true);
            return info;
        }

        // Does not advance by itself: render sets it to the first sample of each block.
        juce::int64 position = 0;

    private:
        double tempo, sampleRate;
    };

    /** Interleaved stereo. */
    std::vector<float> render (const RenderCase& c)
    {
        // The count is in force while the constructor runs and is set back to 0 straight after, so
        // later code does not see it.
        platform::overrideLogicalProcessorCount (processorCount);
        auto processor = std::make_unique<ZphsynthAAudioProcessor>();
        platform::overrideLogicalProcessorCount (0);
        int program = -1;

        for (int i = 0; i < processor->getNumPrograms() && program < 0; ++i)
            if (processor->getProgramName (i) == c.program)
                program = i;

        // This only records the failure. The render goes on with program 0, as the index is
        // clamped below.
        EXPECT_GE (program, 0) << c.program;

        // The generators seeded from the clock draw the same numbers on every run.
        platform::crtSrand (randomSeed);

        SteadyPlayHead playHead (c.tempo, c.sampleRate);

        if (c.tempo > 0.0)
            processor->setPlayHead (&playHead);

        // Preparing and choosing the program both come after the seeding, so numbers drawn in
        // either step repeat too. Swapping steps here can change the order of draws and with it
        // the sound.
        processor->prepareToPlay (c.sampleRate, c.blockSize);
        processor->setCurrentProgram (std::max (program, 0));

        const auto notes = parseNotes (c.notes, c.sampleRate);
        const auto total = (juce::int64) std::llround (c.seconds * c.sampleRate);
        juce::AudioBuffer<float> block (2, c.blockSize);
        std::vector<float> audio;
        audio.reserve ((size_t) (2 * total));

        for (juce::int64 start = 0; start < total; start += c.blockSize)
        {
            // 2 s at 48000 Hz in blocks of 512 leaves 256 frames for the last one.
            const auto frames = (int) std::min<juce::int64> (c.blockSize, total - start);
            juce::MidiBuffer midi;

            for (const auto& n : notes)
            {
                // The window includes the block's first sample and excludes its end, so an event
                // on a boundary is sent once, in the later block. At 44100 Hz a start at 0.25 s is
                // sample 11025, which in blocks of 256 falls at offset 17 of the block starting at
                // 11008.
                if (n.start >= start && n.start < start + frames)
                    midi.addEvent (juce::MidiMessage::noteOn (1, n.note, n.velocity), (int) (n.start - start));

                // Events at the same sample keep the order they were added in. In the melody, 64
                // ends at 1 s just as 65 starts; 64 comes first in the script, so its note-off
                // goes first.
                if (n.end >= start && n.end < start + frames)
                    midi.addEvent (juce::MidiMessage::noteOff (1, n.note), (int) (n.end - start));
            }

            // The last flag lets a shorter last block reuse the memory. Nothing is cleared here,
            // so the render relies on processBlock to write every sample.
            block.setSize (2, frames, false, false, true);
            // Must be set before processBlock, during which the processor may ask for the
            // position.
            playHead.position = start;
            processor->processBlock (block, midi);

            for (int i = 0; i < frames; ++i)
            {
                audio.push_back (block.getSample (0, i));
                audio.push_back (block.getSample (1, i));
            }
        }

        // The play head was declared after the processor and is destroyed before it, so it is
        // detached first.
        processor->setPlayHead (nullptr);
        return audio;
    }

    //==============================================================================
    float peakOf (const std::vector<float>& audio)
    {
        float peak = 0.0f;

        for (const auto sample : audio)
            peak = std::max (peak, std::abs (sample));

        return peak;
    }

    /** FNV-1a over the bytes of every sample's bit pattern, little-endian. */
    juce::uint64 hashOf (const std::vector<float>& audio)
    {
        juce::uint64 hash = 0xcbf29ce484222325ull;

        for (const auto sample : audio)
        {
            // Copying the bits keeps differences that comparing values would hide: 0.0 and -0.0
            // hash differently.
            juce::uint32 bits = 0;
            std::memcpy (&bits, &sample, sizeof (bits));

            for (int byte = 0; byte < 4; ++byte)
            {
                // Shifting takes the low byte first on any machine, so the hash does not depend on
                // its byte order: 1.0f, which is 0x3f800000, goes in as 00, 00, 80, 3f.
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 0x100000001b3ull;
            }
        }

        return hash;
    }

    /** Every excerptStride-th frame, both channels. */
    std::vector<float> excerptOf (const std::vector<float>& audio)
    {
        std::vector<float> excerpt;

        // The index counts frames, hence the doubling against a size in samples. Frame 0 is kept
        // whenever there is any audio.
        for (size_t frame = 0; 2 * frame < audio.size(); frame += excerptStride)
        {
            excerpt.push_back (audio[2 * frame]);
            excerpt.push_back (audio[2 * frame + 1]);
        }

        return excerpt;
    }

    struct Reference
    {
        juce::int64 frames = 0;
        juce::uint64 hash = 0;
        std::vector<float> excerpt;
    };

    Reference referenceOf (const std::vector<float>& audio)
    {
        return { (juce::int64) audio.size() / 2, hashOf (audio), excerptOf (audio) };
    }

    juce::File referenceFile (const juce::File& folder, const RenderCase& c)
    {
        return folder.getChildFile (juce::String (c.file) + ".render");
    }

    // The header, then the excerpt's floats compressed with zlib.
    bool writeReference (const juce::File& file, const Reference& reference)
    {
        // The file is built whole in memory and then written in one step. The header takes 28
        // bytes, uncompressed, in the order readReference expects.
        juce::MemoryOutputStream bytes;
        bytes.writeInt ((int) fileMagic);
        bytes.writeInt ((int) fileVersion);
        bytes.writeInt64 (reference.frames);
        bytes.writeInt64 ((juce::int64) reference.hash);
        bytes.writeInt ((int) reference.excerpt.size());

        {
            // The inner scope matters: the compressor writes out its last data when destroyed,
            // which must happen before the bytes are saved.
            juce::GZIPCompressorOutputStream zipped (bytes, 9);

            for (const auto sample : reference.excerpt)
                zipped.writeFloat (sample);
        }

        return file.replaceWithData (bytes.getData(), bytes.getDataSize());
    }

    // Returns false when the file cannot be loaded, has another magic number or version, or gives
    // a negative count.
    bool readReference (const juce::File& file, Reference& reference)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return false;

        // Reads from data without copying it, so data must outlive the stream.
        juce::MemoryInputStream bytes (data, false);

        if ((juce::uint32) bytes.readInt() != fileMagic || (juce::uint32) bytes.readInt() != fileVersion)
            return false;

        reference.frames = bytes.readInt64();
        reference.hash = (juce::uint64) bytes.readInt64();
        const auto count = bytes.readInt();

        // Continues from where the header ended; false leaves the ownership of bytes with this
        // function.
        juce::GZIPDecompressorInputStream unzipped (&bytes, false);
        // A negative count would become a huge size_t, so it is taken as 0 here and reported by
        // the return value.
        reference.excerpt.resize ((size_t) std::max (count, 0));

        for (auto& sample : reference.excerpt)
            sample = unzipped.readFloat();

        return count >= 0;
    }

    /** Where to write the references instead of comparing with them; empty to compare. */
    juce::String outputFolder()
    {
        // An unset variable and an empty one both mean comparing.
        const char* folder = std::getenv ("QUORVANE_REFERENCE_RENDERS_OUT");
        return folder != nullptr ? juce::String::fromUTF8 (folder) : juce::String();
    }
}

//==============================================================================
class ReferenceRenders : public ::testing::TestWithParam<RenderCase>
{
};

TEST_P (ReferenceRenders, MatchTheCommittedSound)
{
    const auto& c = GetParam();
    const auto audio = render (c);
    const auto actual = referenceOf (audio);
    // Checked when writing references as well, so a silent render fails the test in both modes.
    EXPECT_GT (peakOf (audio), 0.01f) << "the case should sound";

    if (const auto output = outputFolder(); output.isNotEmpty())
    {
        EXPECT_TRUE (writeReference (referenceFile (juce::File (output), c), actual));
        return;
    }

    Reference expected;
    ASSERT_TRUE (readReference (referenceFile (juce::File (QUORVANE_REFERENCE_RENDER_FOLDER), c), expected))
        << "no reference for " << c.file;
    // Both sizes must agree before the loop below indexes the two excerpts together; an ASSERT
    // ends the test here if they do not.
    ASSERT_EQ (expected.frames, actual.frames);
    ASSERT_EQ (expected.excerpt.size(), actual.excerpt.size());

    float largest = 0.0f;
    size_t where = 0;

    for (size_t i = 0; i < actual.excerpt.size(); ++i)
    {
        const auto difference = std::abs (actual.excerpt[i] - expected.excerpt[i]);

        if (difference > largest)
        {
            largest = difference;
            where = i;
        }
    }

    // The hash alone decides; the excerpt only describes the change, and a largest difference of 0
    // means it lies between the kept frames. The index counts interleaved samples, so 10 and 11
    // both give frame 5 of the excerpt, which is frame 160 of the render.
    EXPECT_EQ (expected.hash, actual.hash) << "the render differs; in the excerpt the largest difference is "
                                           << largest << " at frame " << (where / 2) * excerptStride;
}

INSTANTIATE_TEST_SUITE_P (FactoryPrograms, ReferenceRenders, ::testing::ValuesIn (renderCases),
                          [] (const ::testing::TestParamInfo<RenderCase>& info)
                          {
                              // GoogleTest does not accept hyphens in test names: init19-chord-44k
                              // becomes init19_chord_44k.
                              return juce::String (info.param.file).replaceCharacter ('-', '_').toStdString();
                          });
