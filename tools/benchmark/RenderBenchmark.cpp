// Times what the plug-in's sound costs, as a host's audio thread meets it. For each
// program of a fixed table and for 1, 8 and 16 held notes, the processor renders on one
// voice group and on the default number of groups; it prints the microseconds per voice
// and sample, the CPU and wall time per audio second and the median, 99th-percentile and
// worst block times. Then the cost of small host blocks and of idling, and the same
// figures for every VST 2.4 plug-in named on the command line, loaded through the VST
// interface. Rounds alternate between the cases and each figure is the median of its
// rounds. It prints its figures and never fails on them.
#include "platform/SystemInfo.h"
#include "processor/ProcessorTestAccess.h"
#include "synth/engine/SynthEngine.h"
#include "synth/engine/ThumbMaster.h"

#include "host/RawVstHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // A name must match the processor's program name exactly, or selectProgram leaves the current
    // program in place. The first entry also serves the small-block and idle cases.
    const char* const programNames[] = { "init19", "Classic Saw Lead", "AChaseScene", "Supersaw Pad" };
    // No count may exceed the 16 entries of chordNotes, which play and playPlugin index without a
    // check.
    constexpr int noteCounts[] = { 1, 8, 16 };
    constexpr int smallBlocks[] = { 1, 16, 64 };

    // Sixteen keys over three octaves; the first n are held.
    constexpr int chordNotes[] = { 60, 64, 67, 71, 48, 52, 55, 59, 72, 76, 79, 83, 36, 40, 43, 47 };
    // The type matters: juce::uint8 picks the noteOn overload that takes 0 to 127, not the one
    // that takes a float from 0 to 1.
    constexpr juce::uint8 velocity = 100;
    constexpr double warmUpSeconds = 0.25;
    constexpr double tempo = 120.0;

    struct Options
    {
        double sampleRate = 48000.0;
        int blockSize = 256;
        double seconds = 3.0;
        int rounds = 3;
        std::string onlyProgram;
        // 0 runs every entry of noteCounts. Another value only filters that table, so a number not
        // in it selects no case, and plug-ins ignore it.
        int onlyNotes = 0;
        int onlyGroups = 0;         // 0 both, 1 one group, 2 the default count
        std::vector<std::string> plugins;
    };

    /** What one rendering of held notes cost. Times per block in microseconds. */
    struct Figures
    {
        // timeBlocks leaves this at 0; its callers fill it in once the rendering is over.
        int voices = 0;
        // Seconds spent per second of audio. The CPU figure sums all threads of the process, so it
        // can exceed the wall figure when voice groups run in parallel.
        double cpuPerSecond = 0.0, wallPerSecond = 0.0;
        double median = 0.0, percentile99 = 0.0, worst = 0.0;

        /** CPU microseconds per voice and sample. */
        double perVoiceSample (double sampleRate) const
        {
            // For example, 0.048 CPU seconds per audio second with 16 voices at 48000 Hz gives
            // 0.0625 microseconds. With no voices the result is 0 instead of a division by zero.
            return voices > 0 ? cpuPerSecond / voices / sampleRate * 1.0e6 : 0.0;
        }
    };

    double processCpuSeconds()
    {
        timespec t {};
        // This clock adds up the time of every thread in the process, so work handed to other
        // threads is counted along with the caller's.
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    double wallSeconds()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Takes its values by copy because it sorts them. The index is share times the size, cut to a
    // whole number and capped at the last element: of 563 values, 0.5 picks index 281 and 0.99
    // picks index 557. An even count gives the upper of the two middle values, not their mean.
    double percentile (std::vector<double> values, double share)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        return values[(size_t) std::min ((double) values.size() - 1.0, share * (double) values.size())];
    }

    /** Renders blocks with renderBlock (first, frames) after a warm-up and times them. */
    Figures timeBlocks (const Options& options, int blockSize, const std::function<void (juce::int64, int)>& renderBlock)
    {
        const auto warmUp = (juce::int64) (warmUpSeconds * options.sampleRate);
        const auto measured = (juce::int64) (options.seconds * options.sampleRate);
        juce::int64 position = 0;

        // Position starts at 0 here and runs on into the measured blocks, so whatever a caller
        // does at position 0, such as starting the notes, stays out of the figures. At 48 kHz and
        // 256 frames the 12000 warm-up frames become 47 blocks.
        for (; position < warmUp; position += blockSize)
            renderBlock (position, blockSize);

        std::vector<double> blockTimes;
        // Reserving up front keeps push_back from reallocating inside the measured stretch.
        blockTimes.reserve ((size_t) (measured / blockSize + 1));
        const auto cpuStart = processCpuSeconds();
        const auto wallStart = wallSeconds();

        // Rounds up to whole blocks: 3 s at 48 kHz is 144000 frames, which takes 563 blocks of
        // 256. The block size must be above 0 for the loop to end.
        for (juce::int64 done = 0; done < measured; done += blockSize, position += blockSize)
        {
            const auto start = wallSeconds();
            renderBlock (position, blockSize);
            blockTimes.push_back ((wallSeconds() - start) * 1.0e6);
        }

        // Uses the blocks really rendered, not the seconds asked for: 563 blocks of 256 frames at
        // 48 kHz are about 3.003 s.
        const auto audioSeconds = (double) blockTimes.size() * blockSize / options.sampleRate;
        Figures f;
        // Both totals are read before the percentiles are worked out, so the sorting does not
        // count as rendering cost.
        f.cpuPerSecond = (processCpuSeconds() - cpuStart) / audioSeconds;
        f.wallPerSecond = (wallSeconds() - wallStart) / audioSeconds;
        f.median = percentile (blockTimes, 0.5);
        f.percentile99 = percentile (blockTimes, 0.99);
        // Needs at least one block; the lower limits in parseOptions, 0.05 s and 8000 Hz, ensure
        // that.
        f.worst = *std::max_element (blockTimes.begin(), blockTimes.end());
        return f;
    }

    // Takes the median of each field on its own, so the result may join values from different
    // rounds. The list must not be empty.
    Figures medianOf (const std::vector<Figures>& rounds)
    {
        const auto median = [&rounds] (double Figures::* field)
        {
            std::vector<double> values;

            for (const auto& r : rounds)
                values.push_back (r.*field);

            return percentile (values, 0.5);
        };

        // Copying the first round carries over its voice count, which is not put through the
        // median.
        Figures f = rounds.front();
        f.cpuPerSecond = median (&Figures::cpuPerSecond);
        f.wallPerSecond = median (&Figures::wallPerSecond);
        f.median = median (&Figures::median);
        f.percentile99 = median (&Figures::percentile99);
        f.worst = median (&Figures::worst);
        return f;
    }

    //==============================================================================
    /** The processor in this process, built for a given number of processors. */
    class ProcessorPlayer
    {
    public:
        explicit ProcessorPlayer (int processorCount)
        {
            // The given count is in force only while the processor is constructed, so players with
            // different counts can exist side by side.
            platform::overrideLogicalProcessorCount (processorCount);
            processor = std::make_unique<ZphsynthAAudioProcessor>();
            platform::overrideLogicalProcessorCount (0);
        }

        // Asks the engine for the groups it has, so the table shows the real number and not the
        // processor count passed in.
        int groupCount() const  { return ProcessorTestAccess::engine (*processor).getThumbMaster().getGroupCount(); }

        // One player serves many cases and rounds, so each call prepares the processor anew for
        // its block size, selects the program, and ends by releasing the notes it started.
        Figures play (const Options& options, const std::string& program, int notes, int blockSize)
        {
            processor->prepareToPlay (options.sampleRate, blockSize);
            selectProgram (program);
            buffer.setSize (2, blockSize);

            Figures f = timeBlocks (options, blockSize, [&] (juce::int64 position, int frames)
            {
                // The same MIDI buffer serves every block; without clearing it the note-ons would
                // be sent again.
                midi.clear();

                if (position == 0)
                    for (int i = 0; i < notes; ++i)
                        midi.addEvent (juce::MidiMessage::noteOn (1, chordNotes[i], velocity), 0);

                // Renders the whole buffer, which was sized to blockSize above, so frames holds
                // the same number and is not needed.
                processor->processBlock (buffer, midi);
                juce::ignoreUnused (frames);
            });

            // Must come before stopNotes, while the chord is still held.
            f.voices = soundingVoices();
            stopNotes();
            return f;
        }

    private:
        void selectProgram (const std::string& name)
        {
            for (int i = 0; i < processor->getNumPrograms(); ++i)
            {
                if (processor->getProgramName (i) == juce::String (name))
                {
                    processor->setCurrentProgram (i);
                    return;
                }
            }

            std::fprintf (stderr, "no program named %s\n", name.c_str());
        }

        int soundingVoices() const
        {
            int voices = 0;

            // Each set bit counts as one sounding voice: a mask of 0xB adds 3. The total can
            // therefore differ from the number of keys held.
            for (const auto mask : ProcessorTestAccess::engine (*processor).getThumbMaster().activeMasks)
                voices += (int) std::bitset<32> ((unsigned int) mask).count();

            return voices;
        }

        void stopNotes()
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            // The note-off takes effect only when a block is rendered; this one falls outside the
            // timing.
            processor->processBlock (buffer, midi);
        }

        std::unique_ptr<ZphsynthAAudioProcessor> processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    /** Any VST 2.4 plug-in, loaded through the VST interface and played on its current program. */
    Figures playPlugin (const Options& options, const std::string& path, int notes)
    {
        // A new host for each call, so no state of the plug-in instance carries over from one
        // round or note count to the next.
        RawVstHost host (path);

        if (! host.isOpen())
        {
            std::fprintf (stderr, "cannot open %s as a VST 2.4 plug-in\n", path.c_str());
            // Figures left at zero still go into the medians and the printed row.
            return {};
        }

        host.resume (options.sampleRate, options.blockSize);
        // At least two channels are provided, even when the plug-in reports fewer outputs.
        const auto outputs = std::max (2, host.getEffect().numOutputs);
        std::vector<std::vector<float>> channels ((size_t) outputs, std::vector<float> ((size_t) options.blockSize));
        std::vector<RawVstHost::Event> noteOns;

        for (int i = 0; i < notes; ++i)
            noteOns.push_back ({ 0, 0x90, (unsigned char) chordNotes[i], velocity });

        auto f = timeBlocks (options, options.blockSize, [&] (juce::int64 position, int frames)
        {
            // The second argument is the position in quarter notes: at 120 beats per minute, frame
            // 24000 at 48 kHz is 0.5 s, or 1.0.
            host.setTransport (tempo, (double) position / options.sampleRate * tempo / 60.0);
            host.process (channels, frames, position == 0 ? noteOns : std::vector<RawVstHost::Event>());
        });

        host.suspend();
        f.voices = notes;
        return f;
    }

    //==============================================================================
    void printHeader (const char* first)
    {
        std::printf ("%-28s %5s %6s %6s %10s %9s %9s %9s %9s %9s\n", first, "notes", "groups", "voices",
                     "us/v-samp", "cpu s/s", "wall s/s", "p50 us", "p99 us", "worst us");
    }

    // Its field widths must stay in step with printHeader. The groups come as text so that plug-in
    // rows can show a dash.
    void printRow (const std::string& name, int notes, const std::string& groups, const Figures& f, double sampleRate)
    {
        std::printf ("%-28s %5d %6s %6d %10.3f %9.4f %9.4f %9.1f %9.1f %9.1f\n", name.c_str(), notes, groups.c_str(),
                     f.voices, f.perVoiceSample (sampleRate), f.cpuPerSecond, f.wallPerSecond, f.median,
                     f.percentile99, f.worst);
    }

    // Returns false for an unknown option and also for a known one whose value is missing, since
    // that falls through to the test for leading dashes. Anything else is taken as a plug-in path.
    bool parseOptions (int argc, char** argv, Options& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i];
            const bool hasValue = i + 1 < argc;

            // atof gives 0 for text that is not a number, so such a value ends up at the lower
            // limit.
            if (arg == "--seconds" && hasValue)       options.seconds = std::max (0.05, std::atof (argv[++i]));
            else if (arg == "--rounds" && hasValue)   options.rounds = std::max (1, std::atoi (argv[++i]));
            else if (arg == "--rate" && hasValue)     options.sampleRate = std::max (8000.0, std::atof (argv[++i]));
            else if (arg == "--block" && hasValue)    options.blockSize = std::clamp (std::atoi (argv[++i]), 1, 8192);
            else if (arg == "--program" && hasValue)  options.onlyProgram = argv[++i];
            else if (arg == "--notes" && hasValue)    options.onlyNotes = std::atoi (argv[++i]);
            else if (arg == "--groups" && hasValue)   options.onlyGroups = std::string (argv[++i]) == "one" ? 1 : 2;
            else if (arg.rfind ("--", 0) == 0)        return false;
            else                                      options.plugins.push_back (arg);
        }

        return true;
    }

    constexpr const char* usage =
        "usage: quorvane-render-benchmark [--seconds S] [--rounds N] [--rate R] [--block B]\n"
        "           [--program NAME] [--notes N] [--groups one|default] [PLUGIN ...]\n";
}

int main (int argc, char** argv)
{
    Options options;

    if (! parseOptions (argc, argv, options))
    {
        std::fputs (usage, stderr);
        return 2;
    }

    // Declared before the players so that JUCE is running before the first processor is built and
    // shuts down only after the last is destroyed.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Holds one or two players. When both are present the one-group player comes first, so the
    // last entry is the default count unless only one group was asked for.
    std::vector<std::unique_ptr<ProcessorPlayer>> players;

    if (options.onlyGroups != 2)
        players.push_back (std::make_unique<ProcessorPlayer> (1));

    if (options.onlyGroups != 1)
        players.push_back (std::make_unique<ProcessorPlayer> (platform::logicalProcessorCount()));

    struct Case
    {
        std::string program;
        int notes;
        size_t player;
        int blockSize;
    };

    std::vector<Case> cases;

    // The player is the innermost loop, which puts the one-group and default rows for the same
    // program and notes next to each other.
    for (const auto* program : programNames)
        for (const auto notes : noteCounts)
            for (size_t p = 0; p < players.size(); ++p)
                if ((options.onlyProgram.empty() || options.onlyProgram == program)
                    && (options.onlyNotes == 0 || options.onlyNotes == notes))
                    cases.push_back ({ program, notes, p, options.blockSize });

    // Marks where the first table ends; cases added after this index are printed in the second
    // one.
    const auto smallBlockCases = cases.size();

    if (options.onlyProgram.empty() && options.onlyNotes == 0)
    {
        for (const auto block : smallBlocks)
            cases.push_back ({ programNames[0], 1, players.size() - 1, block });

        // No notes are ever started in this case, so it shows what the processor costs when idle.
        cases.push_back ({ programNames[0], 0, players.size() - 1, options.blockSize });
    }

    std::map<size_t, std::vector<Figures>> rounds;

    // Rounds form the outer loop so that a passing disturbance on the machine hits one round of
    // several cases, where the median can drop it, and not all rounds of one case.
    for (int round = 0; round < options.rounds; ++round)
        for (size_t i = 0; i < cases.size(); ++i)
            rounds[i].push_back (players[cases[i].player]->play (options, cases[i].program, cases[i].notes, cases[i].blockSize));

    std::printf ("%.0f Hz, blocks of %d frames, %g s per round, median of %d rounds, %d logical processors\n\n",
                 options.sampleRate, options.blockSize, options.seconds, options.rounds, platform::logicalProcessorCount());
    printHeader ("Quorvane program");

    for (size_t i = 0; i < smallBlockCases; ++i)
    {
        const auto& c = cases[i];
        printRow (c.program, c.notes, std::to_string (players[c.player]->groupCount()), medianOf (rounds[i]), options.sampleRate);
    }

    if (cases.size() > smallBlockCases)
    {
        std::printf ("\n");
        printHeader ("host block (frames)");

        for (size_t i = smallBlockCases; i < cases.size(); ++i)
        {
            const auto& c = cases[i];
            const auto label = c.notes == 0 ? "idle, " + std::to_string (c.blockSize) : std::to_string (c.blockSize);
            printRow (label, c.notes, std::to_string (players[c.player]->groupCount()), medianOf (rounds[i]), options.sampleRate);
        }
    }

    // Plug-ins run after the cases above, with all rounds of a note count back to back. The
    // program, notes and groups options do not affect them.
    for (const auto& path : options.plugins)
    {
        std::printf ("\n(a plug-in's sounding voices are not known: each held note counts as one)\n");
        printHeader ("plug-in, current program");

        for (const auto notes : noteCounts)
        {
            std::vector<Figures> pluginRounds;

            for (int round = 0; round < options.rounds; ++round)
                pluginRounds.push_back (playPlugin (options, path, notes));

            printRow (juce::File (path).getFileName().toStdString(), notes, "-", medianOf (pluginRounds), options.sampleRate);
        }
    }

    return 0;
}
