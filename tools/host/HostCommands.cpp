/*
 * Carries out the commands of a command-line plug-in host: describing a plug-in, rendering notes
 * to a WAV file, timing a render, saving and loading state, and showing the editor. The entry
 * function at the end picks the command, the remaining words are split into positional words and
 * options, and a run function checks them, opens a PluginHost of its own and does the work.
 * Helpers hand problems back as text in an error string or as an empty optional; the run functions
 * turn them into a message and an exit code, 0 meaning success. A state is loaded before a program
 * is selected, and the drawer is opened last.
 */
#include "HostCommands.h"

#include "NoteScript.h"
#include "PluginHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace
{
    constexpr int exitFailed = 1;
    constexpr int exitUsage = 2;
    constexpr double defaultRate = 44100.0;
    constexpr int defaultBlock = 256;

    // How long the editor is shown before its screenshot is taken, unless told, and at most.
    constexpr int defaultScreenshotDelayMs = 1000;
    // Ten minutes; parseWholeNumber enforces it as the upper bound of --after.
    constexpr int longestScreenshotDelayMs = 600000;

    constexpr const char* usage =
        "usage:\n"
        "  quorvane-host info PLUGIN\n"
        "  quorvane-host render PLUGIN (--midi FILE.mid | --notes NOTES) --seconds S --out FILE.wav\n"
        "                [--rate R] [--block B] [--program N] [--state FILE] [--tempo BPM]\n"
        "  quorvane-host bench PLUGIN [--seconds S] [--rate R] [--block B]\n"
        "  quorvane-host state save PLUGIN --out FILE [--program N]\n"
        "  quorvane-host state load PLUGIN FILE [--out FILE]\n"
        "  quorvane-host editor PLUGIN [--program N] [--state FILE] [--drawer open]\n"
        "                [--screenshot FILE.png [--after MS]]\n"
        "NOTES is a comma-separated list of NOTE:START:LENGTH[:VELOCITY], times in seconds.\n";

    // The capabilities a host commonly asks about; info prints the answer to each.
    const char* const queriedCapabilities[] =
    {
        "receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents", "receiveVstTimeInfo",
        "conformsToWindowRules", "bypass", "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents",
        "openCloseAnyThread", "offline", "midiProgramNames", "supportsViewDpiScaling",
        "hasCockosExtensions", "MPE", "plugAsChannelInsert", "plugAsSend", "mixDryWet",
        "noRealTime", "multipass", "metapass", "1in1out", "1in2out", "2in1out", "2in2out",
        "2in4out", "4in2out", "4in4out", "4in8out", "8in4out", "8in8out", "sendVstTimeInfo",
        "receiveVstSysexEvent", "receiveVstMidiEventList"
    };

    struct FlagName
    {
        int bit;
        const char* name;
    };

    // Only the bits listed here are named in the output of info; describeFlags passes over the
    // others without a word. The names come out in the order of this table.
    constexpr FlagName flagNames[] =
    {
        { 1 << 0,  "hasEditor" },
        { 1 << 4,  "canReplacing" },
        { 1 << 5,  "programChunks" },
        { 1 << 8,  "isSynth" },
        { 1 << 9,  "noSoundInStop" },
        { 1 << 12, "canDoubleReplacing" },
    };

    // Indexed by the plug-in's category number, so the order matters and a new name belongs at the
    // end. printInfo checks the range before it looks a name up.
    const char* const categoryNames[] =
    {
        "unknown", "effect", "synth", "analysis", "mastering", "spacializer", "roomfx",
        "surroundfx", "restoration", "offlineprocess", "shell", "generator"
    };

    /** The words of a command line: positional words and "--name value" options. */
    struct CommandLine
    {
        std::vector<std::string> positional;
        std::map<std::string, std::string> options;
        // Empty unless parsing stopped early. Callers must look at it before they use the words,
        // which are then incomplete.
        std::string error;

        // Reads the words from index first on, leaving out the command itself (and 'save' or
        // 'load' after state). Names are stored without their dashes: "--rate 48000" becomes
        // options["rate"] = "48000". An option given twice keeps its last value. Names are not
        // checked here; each command looks up those it knows.
        static CommandLine parse (const std::vector<std::string>& args, size_t first)
        {
            CommandLine line;

            for (size_t i = first; i < args.size(); ++i)
            {
                // True only when the dashes open the word, so a word with one dash, or with dashes
                // further in, is positional.
                if (args[i].rfind ("--", 0) == 0)
                {
                    if (i + 1 >= args.size())
                    {
                        line.error = "option " + args[i] + " needs a value";
                        break;
                    }

                    // The next word is taken as the value whatever it looks like, even if it
                    // starts with dashes itself. The extra step then keeps it from being read
                    // again as a word of its own.
                    line.options[args[i].substr (2)] = args[i + 1];
                    ++i;
                }
                else
                {
                    line.positional.push_back (args[i]);
                }
            }

            return line;
        }

        bool has (const std::string& name) const  { return options.count (name) != 0; }
    };

    // The whole text has to be a number: "20" passes while "20s", "0", "-1" and an empty text give
    // nullopt. The finite check turns away "inf", "nan" and values too large for a double, which
    // strtod returns as infinity.
    std::optional<double> parsePositiveNumber (const std::string& text)
    {
        char* end = nullptr;
        const double value = std::strtod (text.c_str(), &end);

        if (text.empty() || end != text.c_str() + text.size() || ! std::isfinite (value) || value <= 0)
            return std::nullopt;

        return value;
    }

    // Accepts decimal text whose value lies from lowest to highest, both included. The value is
    // compared as a long and narrowed only afterwards. When highest is below lowest, every text is
    // refused.
    std::optional<int> parseWholeNumber (const std::string& text, int lowest, int highest)
    {
        char* end = nullptr;
        const long value = std::strtol (text.c_str(), &end, 10);

        // strtol reads an empty text as 0 and stops at its end, so without the first test an empty
        // value would pass wherever 0 is in range.
        if (text.empty() || end != text.c_str() + text.size() || value < lowest || value > highest)
            return std::nullopt;

        return (int) value;
    }

    // Spells an integer as four characters, highest byte first: 0x41424364 gives "ABCd". A byte
    // outside printable ASCII becomes '?', so the result is always four characters long and cannot
    // upset the terminal.
    std::string fourCharacterCode (int code)
    {
        std::string text;

        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const auto c = (char) ((code >> shift) & 0xff);
            text += (c >= 32 && c < 127) ? c : '?';
        }

        return text;
    }

    // Joins the names of the set bits with blanks: 0x131 has bits 0, 4, 5 and 8 set and gives
    // "hasEditor canReplacing programChunks isSynth". No known bit gives an empty text.
    std::string describeFlags (int flags)
    {
        std::string names;

        for (const auto& flag : flagNames)
            if ((flags & flag.bit) != 0)
                names += (names.empty() ? "" : " ") + std::string (flag.name);

        return names;
    }

    // Binary mode keeps the bytes as they are on every platform. An empty file counts as read and
    // leaves bytes empty; a file that cannot be opened leaves bytes untouched and sets error.
    bool readFile (const std::string& path, std::vector<char>& bytes, std::string& error)
    {
        std::ifstream stream (path, std::ios::binary);

        if (! stream)
        {
            error = "cannot read " + path;
            return false;
        }

        bytes.assign (std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>());
        return true;
    }

    // Replaces whatever the file held before.
    bool writeFile (const std::string& path, const std::vector<char>& bytes, std::string& error)
    {
        std::ofstream stream (path, std::ios::binary | std::ios::trunc);
        stream.write (bytes.data(), (std::streamsize) bytes.size());

        // One test covers both failures: a stream that did not open stays in its failed state
        // through the write.
        if (! stream)
        {
            error = "cannot write " + path;
            return false;
        }

        return true;
    }

    /** Options shared by the commands that open the plug-in: rate and block size. */
    struct OpenSettings
    {
        double sampleRate = defaultRate;
        int blockSize = defaultBlock;
    };

    // Changes only the settings whose option was given, so the caller's defaults stand for the
    // rest. On false, error holds the message, and a valid rate may already have been stored.
    bool readOpenSettings (const CommandLine& line, OpenSettings& settings, std::string& error)
    {
        if (line.has ("rate"))
        {
            const auto rate = parsePositiveNumber (line.options.at ("rate"));

            if (! rate || *rate < 8000 || *rate > 384000)
            {
                error = "--rate must be a sample rate from 8000 to 384000";
                return false;
            }

            settings.sampleRate = *rate;
        }

        if (line.has ("block"))
        {
            const auto block = parseWholeNumber (line.options.at ("block"), 1, 8192);

            if (! block)
            {
                error = "--block must be a whole number from 1 to 8192";
                return false;
            }

            settings.blockSize = *block;
        }

        return true;
    }

    // Needs an open plug-in, because the highest valid number comes from its program count: with
    // 64 programs, 0 to 63 are accepted. Without --program it succeeds and leaves the current
    // program alone, which may be the one a loaded state chose.
    bool selectProgram (PluginHost& host, const CommandLine& line, std::string& error)
    {
        if (! line.has ("program"))
            return true;

        const auto program = parseWholeNumber (line.options.at ("program"), 0, host.getNumPrograms() - 1);

        if (! program)
        {
            error = "--program must be a program number from 0 to " + std::to_string (host.getNumPrograms() - 1);
            return false;
        }

        host.setCurrentProgram (*program);
        return true;
    }

    // Asks the host for everything afresh and prints one "name: value" line for each answer, in a
    // fixed order. The parameter and program lists come last, as their length depends on the
    // plug-in.
    void printInfo (PluginHost& host, std::ostream& out)
    {
        const auto category = host.getCategory();
        const auto categoryName = (category >= 0 && category < (int) std::size (categoryNames)) ? categoryNames[category] : "?";

        out << "effect name: " << host.getEffectName() << "\n"
            << "product: " << host.getProductString() << "\n"
            << "vendor: " << host.getVendorString() << "\n"
            << "vendor version: " << host.getVendorVersion() << "\n"
            << "effect version: " << host.getEffectVersion() << "\n"
            << "vst version: " << host.getVstVersion() << "\n"
            << "unique id: " << fourCharacterCode (host.getUniqueId()) << "\n"
            << "category: " << categoryName << " (" << category << ")\n"
            << "flags: " << describeFlags (host.getFlags()) << "\n"
            << "inputs: " << host.getNumInputs() << "\n"
            << "outputs: " << host.getNumOutputs() << "\n"
            << "latency: " << host.getInitialDelay() << "\n"
            << "parameters: " << host.getNumParameters() << "\n"
            << "programs: " << host.getNumPrograms() << "\n";

        for (const auto* capability : queriedCapabilities)
            out << "canDo " << capability << ": " << host.canDo (capability) << "\n";

        for (int i = 0; i < host.getNumParameters(); ++i)
            out << "parameter " << i << ": " << host.getParameterName (i) << " = " << host.getParameterText (i)
                << (host.canBeAutomated (i) ? "" : " (not automatable)") << "\n";

        for (int i = 0; i < host.getNumPrograms(); ++i)
            out << "program " << i << ": " << host.getProgramName (i) << "\n";
    }

    // Fills messages from a MIDI file or from a note script. Both readers get the sample rate, so
    // it must be the rate the plug-in is opened with or the notes would fall at the wrong times.
    bool readPerformance (const CommandLine& line, double sampleRate,
                          std::vector<TimedMidiMessage>& messages, std::string& error)
    {
        // The two answers are equal when both options are given and also when neither is, so this
        // one test refuses both cases.
        if (line.has ("midi") == line.has ("notes"))
        {
            error = "render needs exactly one of --midi FILE.mid and --notes NOTES";
            return false;
        }

        if (line.has ("midi"))
            return readMidiFile (line.options.at ("midi"), sampleRate, messages, error);

        return parseNoteScript (line.options.at ("notes"), sampleRate, messages, error);
    }

    // The plug-in must already be open. When the file cannot be read, its state is left as it was.
    bool loadStateFile (PluginHost& host, const std::string& path, std::string& error)
    {
        std::vector<char> chunk;

        if (! readFile (path, chunk, error))
            return false;

        host.setState (chunk);
        return true;
    }

    // Returns 0 or an exit code, having already printed the reason, so callers pass the code on
    // without calling report. Commands that offer no rate or block option pass {} and get the
    // defaults of OpenSettings.
    int openPlugin (PluginHost& host, const std::string& path, const OpenSettings& settings, std::ostream& err)
    {
        const auto error = host.load (path, settings.sampleRate, settings.blockSize);

        if (! error.empty())
        {
            err << "quorvane-host: " << error << "\n";
            return exitFailed;
        }

        return 0;
    }

    struct Failure
    {
        int code;
        std::string message;
    };

    // Prints the message and hands the exit code back, so a command can fail in one return
    // statement. The usage text follows only for exitUsage; a failure such as an unreadable file
    // would gain nothing from it.
    int report (const Failure& failure, std::ostream& err)
    {
        err << "quorvane-host: " << failure.message << "\n";

        if (failure.code == exitUsage)
            err << usage;

        return failure.code;
    }

    int runInfo (const CommandLine& line, std::ostream& out, std::ostream& err)
    {
        if (line.positional.size() != 1)
            return report ({ exitUsage, "info takes one plug-in file" }, err);

        PluginHost host;

        if (const auto code = openPlugin (host, line.positional[0], {}, err))
            return code;

        printInfo (host, out);
        return 0;
    }

    // Checks the options and reads the notes before the plug-in is opened, so mistakes there show
    // up without loading it. The state file and the program number have to wait until it is open.
    int runRender (const CommandLine& line, std::ostream& out, std::ostream& err)
    {
        if (line.positional.size() != 1)
            return report ({ exitUsage, "render takes one plug-in file" }, err);

        OpenSettings settings;
        std::string error;

        if (! readOpenSettings (line, settings, error))
            return report ({ exitUsage, error }, err);

        // A missing --seconds and an unusable one both end as nullopt and share one message. Tempo
        // below differs: left out it means 120, and only an unusable value is an error.
        const auto seconds = line.has ("seconds") ? parsePositiveNumber (line.options.at ("seconds")) : std::nullopt;

        if (! seconds || *seconds > 3600)
            return report ({ exitUsage, "render needs --seconds S, more than 0 and at most 3600" }, err);

        if (! line.has ("out"))
            return report ({ exitUsage, "render needs --out FILE.wav" }, err);

        const auto tempo = line.has ("tempo") ? parsePositiveNumber (line.options.at ("tempo")) : std::optional<double> (120.0);

        if (! tempo)
            return report ({ exitUsage, "--tempo must be a positive number of beats per minute" }, err);

        std::vector<TimedMidiMessage> messages;

        if (! readPerformance (line, settings.sampleRate, messages, error))
            return report ({ exitFailed, error }, err);

        PluginHost host;

        if (const auto code = openPlugin (host, line.positional[0], settings, err))
            return code;

        // The state goes first, so that --program has the last word over the program the state
        // brings with it.
        if (line.has ("state") && ! loadStateFile (host, line.options.at ("state"), error))
            return report ({ exitFailed, error }, err);

        if (! selectProgram (host, line, error))
            return report ({ exitUsage, error }, err);

        // Rounds to whole frames: 0.5 s at 44100 Hz is 22050 frames.
        const auto numSamples = (std::int64_t) std::llround (*seconds * settings.sampleRate);
        const auto audio = host.render (messages, numSamples, *tempo);

        if (! writeWavFile (line.options.at ("out"), audio, error))
            return report ({ exitFailed, error }, err);

        // The largest absolute sample of both channels. The loop runs over the left channel's
        // length and reads the right one at the same index, so both must be equally long. A value
        // above 1 means the audio went past full scale.
        float peak = 0.0f;

        for (size_t i = 0; i < audio.left.size(); ++i)
            peak = std::max ({ peak, std::abs (audio.left[i]), std::abs (audio.right[i]) });

        out << "wrote " << line.options.at ("out") << ": " << numSamples << " frames at "
            << settings.sampleRate << " Hz, peak " << peak << "\n";
        return 0;
    }

    /** A fixed, repeatable performance: a four-note chord each half second, moving up
        a scale, so that voices start, overlap and are stolen. */
    std::vector<TimedMidiMessage> benchmarkPerformance (double seconds, double sampleRate)
    {
        std::string script;
        const int chord[] = { 0, 4, 7, 11 };
        const int scale[] = { 48, 50, 52, 53, 55, 57, 59, 60 };
        int step = 0;

        // A chord starts only if a full half second is left, so 20 seconds hold 40 chords, or 160
        // notes. Each note lasts 0.9 s and so overlaps the next chord by 0.4 s. The first step
        // gives 48, 52, 55 and 59 at velocity 70, the second 50, 54, 57 and 61 at 77.
        for (double start = 0; start + 0.5 <= seconds; start += 0.5, ++step)
            for (auto interval : chord)
                script += std::to_string (scale[step % 8] + interval) + ":" + std::to_string (start) + ":0.9:"
                        + std::to_string (70 + (step * 7) % 50) + ",";

        std::vector<TimedMidiMessage> messages;
        std::string error;
        parseNoteScript (script, sampleRate, messages, error);
        return messages;
    }

    // Renders the fixed performance and throws the audio away, as only the time counts. Without
    // --seconds it renders 20 seconds; the lower limit of 1 leaves room for at least two chords.
    int runBench (const CommandLine& line, std::ostream& out, std::ostream& err)
    {
        if (line.positional.size() != 1)
            return report ({ exitUsage, "bench takes one plug-in file" }, err);

        OpenSettings settings;
        std::string error;

        if (! readOpenSettings (line, settings, error))
            return report ({ exitUsage, error }, err);

        const auto seconds = line.has ("seconds") ? parsePositiveNumber (line.options.at ("seconds")) : std::optional<double> (20.0);

        if (! seconds || *seconds < 1 || *seconds > 3600)
            return report ({ exitUsage, "--seconds must be from 1 to 3600" }, err);

        PluginHost host;

        if (const auto code = openPlugin (host, line.positional[0], settings, err))
            return code;

        const auto messages = benchmarkPerformance (*seconds, settings.sampleRate);
        const auto numSamples = (std::int64_t) std::llround (*seconds * settings.sampleRate);

        // The clocks start after the plug-in is loaded and the notes are built, so neither is
        // counted. The last two figures divide by the audio length: 2 s of work for 20 s of audio
        // prints 0.1, and below 1 means faster than real time.
        const auto cpuStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();
        host.render (messages, numSamples);
        const auto cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const auto wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();

        out << "audio seconds: " << *seconds << "\n"
            << "sample rate: " << settings.sampleRate << "\n"
            << "block size: " << settings.blockSize << "\n"
            << "cpu seconds: " << cpuSeconds << "\n"
            << "wall seconds: " << wallSeconds << "\n"
            << "cpu seconds per audio second: " << cpuSeconds / *seconds << "\n"
            << "wall seconds per audio second: " << wallSeconds / *seconds << "\n";
        return 0;
    }

    // The program is selected before the state is fetched, so the saved bytes describe the plug-in
    // with that program current.
    int runStateSave (const CommandLine& line, std::ostream& out, std::ostream& err)
    {
        if (line.positional.size() != 1 || ! line.has ("out"))
            return report ({ exitUsage, "state save takes one plug-in file and --out FILE" }, err);

        PluginHost host;

        if (const auto code = openPlugin (host, line.positional[0], {}, err))
            return code;

        std::string error;

        if (! selectProgram (host, line, error))
            return report ({ exitUsage, error }, err);

        const auto chunk = host.getState();

        if (! writeFile (line.options.at ("out"), chunk, error))
            return report ({ exitFailed, error }, err);

        out << "saved " << chunk.size() << " bytes of state to " << line.options.at ("out") << "\n";
        return 0;
    }

    // Reads the state file before opening the plug-in, so a wrong path fails early. The program
    // number and name it prints are asked for after the state was handed over and show what the
    // plug-in made of it.
    int runStateLoad (const CommandLine& line, std::ostream& out, std::ostream& err)
    {
        if (line.positional.size() != 2)
            return report ({ exitUsage, "state load takes one plug-in file and one state file" }, err);

        std::vector<char> chunk;
        std::string error;

        if (! readFile (line.positional[1], chunk, error))
            return report ({ exitFailed, error }, err);

        PluginHost host;

        if (const auto code = openPlugin (host, line.positional[0], {}, err))
            return code;

        host.setState (chunk);
        out << "loaded " << chunk.size() << " bytes of state; current program " << host.getCurrentProgram()
            << ": " << host.getProgramName (host.getCurrentProgram()) << "\n";

        // Writes what the plug-in now reports as its state, not a copy of the file just read, so
        // comparing the two files shows what a round trip changes.
        if (line.has ("out"))
        {
            const auto saved = host.getState();

            if (! writeFile (line.options.at ("out"), saved, error))
                return report ({ exitFailed, error }, err);

            out << "saved " << saved.size() << " bytes of state to " << line.options.at ("out") << "\n";
        }

        return 0;
    }

    /** Restores the plug-in's own state with its modulation drawer open, as a session
        saved that way would. The attribute keeps its length (a blank pads the shorter
        value), so the host's framing of the chunk stays valid. */
    bool openDrawer (PluginHost& host, std::string& error)
    {
        // Both texts are 18 characters long: TRUE is one letter shorter than FALSE, and the blank
        // after its closing quote makes up for it. A change to one must be matched in the other,
        // since the copy below overwrites the found bytes in place.
        const std::string closedText = "DrawerOpen=\"FALSE\"", openText = "DrawerOpen=\"TRUE\" ";
        auto chunk = host.getState();
        const auto found = std::search (chunk.begin(), chunk.end(), closedText.begin(), closedText.end());

        // Only the first match is changed, and the plug-in is given the state back only when there
        // was one.
        if (found != chunk.end())
        {
            std::copy (openText.begin(), openText.end(), found);
            host.setState (chunk);
            return true;
        }

        // Already open, as a loaded state may have left it.
        if (std::search (chunk.begin(), chunk.end(), openText.begin(), openText.end() - 1) != chunk.end())
            return true;

        error = "the plug-in's state has no drawer setting";
        return false;
    }

    // Shows the editor, with a screenshot if one is asked for. The option checks come before the
    // plug-in is opened. --after is refused without --screenshot because the delay would have
    // nothing to apply to.
    int runEditor (const CommandLine& line, std::ostream& out, std::ostream& err)
    {
        if (line.positional.size() != 1)
            return report ({ exitUsage, "editor takes one plug-in file" }, err);

        if (line.has ("after") && ! line.has ("screenshot"))
            return report ({ exitUsage, "--after needs --screenshot FILE.png" }, err);

        if (line.has ("drawer") && line.options.at ("drawer") != "open")
            return report ({ exitUsage, "--drawer takes only open (the drawer is closed unless a state opens it)" }, err);

        // Falls back to 1000 ms, so afterMs is empty only when a given value was refused, and can
        // be dereferenced further down.
        const auto afterMs = line.has ("after") ? parseWholeNumber (line.options.at ("after"), 0, longestScreenshotDelayMs)
                                                : std::optional<int> (defaultScreenshotDelayMs);

        if (! afterMs)
            return report ({ exitUsage, "--after must be a whole number of milliseconds from 0 to "
                                          + std::to_string (longestScreenshotDelayMs) }, err);

        PluginHost host;

        if (const auto code = openPlugin (host, line.positional[0], {}, err))
            return code;

        std::string error;

        if (line.has ("state") && ! loadStateFile (host, line.options.at ("state"), error))
            return report ({ exitFailed, error }, err);

        if (! selectProgram (host, line, error))
            return report ({ exitUsage, error }, err);

        // Comes after the state and the program because it edits the plug-in's current state; a
        // state loaded later would replace the drawer setting again.
        if (line.has ("drawer") && ! openDrawer (host, error))
            return report ({ exitFailed, error }, err);

        // An empty name stands for no screenshot, both in the call and in the message at the end.
        const auto screenshot = line.has ("screenshot") ? line.options.at ("screenshot") : std::string();
        error = host.showEditor (screenshot, *afterMs);

        if (! error.empty())
            return report ({ exitFailed, error }, err);

        if (! screenshot.empty())
            out << "wrote " << screenshot << "\n";

        return 0;
    }

    // Gets the whole argument list, as 'save' or 'load' has to be checked before the rest is
    // parsed. Options therefore count from index 2: in "state save PLUGIN --out FILE" the plug-in
    // is the first positional word.
    int runState (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
    {
        if (args.size() < 2 || (args[1] != "save" && args[1] != "load"))
            return report ({ exitUsage, "state needs 'save' or 'load'" }, err);

        const auto line = CommandLine::parse (args, 2);

        if (! line.error.empty())
            return report ({ exitUsage, line.error }, err);

        return args[1] == "save" ? runStateSave (line, out, err) : runStateLoad (line, out, err);
    }
}

// The entry point of the commands: args starts with the command's name, without the program's own.
// Results go to out and problems to err, and the return value is meant as the process exit code: 0
// for success, 1 when the work failed, 2 when the command line was refused.
int runHostCommand (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return report ({ exitUsage, "no command given" }, err);

    const auto& command = args[0];

    // Handled before the general parse, which would take 'save' or 'load' for the first positional
    // word.
    if (command == "state")
        return runState (args, out, err);

    const auto line = CommandLine::parse (args, 1);

    if (! line.error.empty())
        return report ({ exitUsage, line.error }, err);

    if (command == "info")    return runInfo (line, out, err);
    if (command == "render")  return runRender (line, out, err);
    if (command == "bench")   return runBench (line, out, err);
    if (command == "editor")  return runEditor (line, out, err);

    return report ({ exitUsage, "unknown command '" + command + "'" }, err);
}
