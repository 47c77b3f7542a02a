// The bundled host as a person runs it: exit codes, messages and the files it writes.
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
    // Runs the host program in a process of its own, so a crash there becomes a result to check
    // and does not end the tests.
    ProcessResult runHost (const std::vector<std::string>& args)
    {
        return runProcess (QUORVANE_HOST_PATH, args);
    }

    std::vector<char> readBytes (const std::string& path)
    {
        std::ifstream stream (path, std::ios::binary);
        // Stream-buffer iterators take the bytes as they are, where formatted reading would skip
        // whitespace. A file that cannot be opened gives an empty vector.
        return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    }

    std::uint32_t littleEndian32 (const std::vector<char>& bytes, size_t offset)
    {
        std::uint32_t value = 0;

        // Goes from the highest byte down: 80 BB 00 00 becomes 0x0000BB80, which is 48000. The
        // cast to unsigned char keeps bytes of 0x80 and up from being sign-extended over the
        // others. The caller makes sure that offset + 3 lies within the data.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | (unsigned char) bytes[offset + (size_t) i];

        return value;
    }
}

TEST (HostTool, InfoReportsTheIdentity)
{
    const auto result = runHost ({ "info", QUORVANE_PLUGIN_PATH });

    // Stops here on failure, since the lines below would only add noise; the host's error text
    // says why.
    ASSERT_EQ (0, result.exitCode) << result.err;

    // Each text ends in its newline, so "outputs: 2" does not match a line with 20. The order of
    // the lines is not checked.
    for (const auto* line : { "effect name: Quorvane\n", "vendor: Druvessa, LLC\n", "product: Quorvane\n",
                              "vendor version: 100\n", "vst version: 2400\n", "unique id: QRVN\n",
                              "category: synth (2)\n", "inputs: 0\n", "outputs: 2\n", "latency: 400\n",
                              "canDo receiveVstEvents: 1\n", "canDo openCloseAnyThread: -1\n" })
        EXPECT_NE (std::string::npos, result.out.find (line)) << line;
}

// Runs the host once per case and expects an ordinary refusal: no crash, a non-zero exit code and
// the reason on the error stream.
TEST (HostTool, BadInputGivesAMessageAndAFailingExitCode)
{
    const auto garbage = temporaryPath ("garbage.so");
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the host opens it. It serves twice, as a file that is no library and as one that is
    // no MIDI file.
    std::ofstream (garbage) << "this is not a library";

    struct Case
    {
        std::vector<std::string> args;
        // A fragment to be found anywhere in the error output, so the wording around it may
        // change.
        const char* message;
    };

    // Where a render case tests a bad value, its other arguments are complete and valid, so the
    // message must come from that value. "200:0:1" differs from the good "60:0:1" only in a note
    // number above MIDI's 127, and "12abc" starts with digits, so it is refused only if the whole
    // word has to be a number.
    const Case cases[] =
    {
        { {}, "no command given" },
        { { "play", QUORVANE_PLUGIN_PATH }, "unknown command" },
        { { "info" }, "info takes one plug-in file" },
        { { "info", "/nonexistent/Quorvane.so" }, "no such plug-in file" },
        { { "info", garbage }, "cannot load library" },
        { { "info", QUORVANE_NOT_A_PLUGIN_PATH }, "no VSTPluginMain" },
        { { "info", QUORVANE_REFUSING_PLUGIN_PATH }, "refused to open" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes", "60:0:1", "--out", temporaryPath ("x.wav") }, "--seconds" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes", "60:0:1", "--seconds", "-1", "--out", temporaryPath ("x.wav") }, "--seconds" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes", "200:0:1", "--seconds", "1", "--out", temporaryPath ("x.wav") }, "bad note" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes", "60:x:1", "--seconds", "1", "--out", temporaryPath ("x.wav") }, "bad note" },
        { { "render", QUORVANE_PLUGIN_PATH, "--seconds", "1", "--out", temporaryPath ("x.wav") }, "exactly one of" },
        { { "render", QUORVANE_PLUGIN_PATH, "--midi", "/nonexistent.mid", "--seconds", "1", "--out", temporaryPath ("x.wav") }, "no such MIDI file" },
        { { "render", QUORVANE_PLUGIN_PATH, "--midi", garbage, "--seconds", "1", "--out", temporaryPath ("x.wav") }, "not a standard MIDI file" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes", "60:0:1", "--seconds", "1", "--rate", "12abc", "--out", temporaryPath ("x.wav") }, "--rate" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes", "60:0:1", "--seconds", "1", "--block", "0", "--out", temporaryPath ("x.wav") }, "--block" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes", "60:0:1", "--seconds", "1", "--out", "/nonexistent/dir/x.wav" }, "cannot write" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes", "60:0:1", "--seconds", "1", "--program", "99999", "--out", temporaryPath ("x.wav") }, "--program" },
        { { "render", QUORVANE_PLUGIN_PATH, "--notes" }, "needs a value" },
        { { "state" }, "'save' or 'load'" },
        { { "state", "load", QUORVANE_PLUGIN_PATH, "/nonexistent.state" }, "cannot read" },
        { { "bench", QUORVANE_PLUGIN_PATH, "--seconds", "0" }, "--seconds" },
    };

    for (const auto& c : cases)
    {
        const auto result = runHost (c.args);
        // The arguments joined with spaces, so a failure shows which case it belongs to.
        std::string command;

        for (const auto& word : c.args)
            command += word + " ";

        // Checked apart from the exit code, so that a crash is not taken for a proper refusal.
        EXPECT_FALSE (result.crashed) << command;
        EXPECT_NE (0, result.exitCode) << command;
        EXPECT_NE (std::string::npos, result.err.find (c.message)) << command << "\n" << result.err;
    }

    // Removed only after the loop, since a later case passes it to --midi.
    std::remove (garbage.c_str());
}

TEST (HostTool, RenderWritesAStereoFloatWaveOfTheAskedLength)
{
    const auto wav = temporaryPath ("render.wav");
    // The first note has three fields and the second a fourth, so both forms are parsed. At 100
    // frames a block, the second of audio is exactly 480 blocks.
    const auto result = runHost ({ "render", QUORVANE_PLUGIN_PATH, "--notes", "60:0:0.5,64:0.25:0.5:90",
                                   "--seconds", "1", "--rate", "48000", "--block", "100", "--out", wav });

    ASSERT_EQ (0, result.exitCode) << result.err;

    const auto bytes = readBytes (wav);
    // Guards the reads below, which would run past the end of a short or missing file.
    ASSERT_GE (bytes.size(), 44u);
    EXPECT_EQ ("RIFF", std::string (bytes.data(), 4));
    EXPECT_EQ ("WAVE", std::string (bytes.data() + 8, 4));

    // 48000 stereo frames of 32-bit floats, after the header.
    EXPECT_GE (bytes.size(), 48000u * 2 * 4);
    // The samples alone take 384000 bytes, and up to 199 more are allowed for the header. 16-bit
    // samples, at 192000 bytes, would fall short of the lower bound.
    EXPECT_LT (bytes.size(), 48000u * 2 * 4 + 200);
    // Searched for, because a wave file may hold other chunks before this one. Counted from the
    // tag, the channel count is at byte 10 and the sample rate at byte 12.
    const auto format = std::string (bytes.begin(), bytes.end()).find ("fmt ");
    ASSERT_NE (std::string::npos, format);
    // The channel count is two bytes wide; the mask drops the upper two, which already belong to
    // the sample rate.
    EXPECT_EQ (2u, littleEndian32 (bytes, format + 10) & 0xffff);
    EXPECT_EQ (48000u, littleEndian32 (bytes, format + 12));
    std::remove (wav.c_str());
}

// Saves a state from one host process, loads it in a second and saves it again there. Equal bytes
// mean that the state came through the load unchanged.
TEST (HostTool, StateSavedByOneHostLoadsInAnother)
{
    const auto first = temporaryPath ("first.state"), second = temporaryPath ("second.state");

    const auto saved = runHost ({ "state", "save", QUORVANE_PLUGIN_PATH, "--out", first });
    ASSERT_EQ (0, saved.exitCode) << saved.err;

    const auto loaded = runHost ({ "state", "load", QUORVANE_PLUGIN_PATH, first, "--out", second });
    ASSERT_EQ (0, loaded.exitCode) << loaded.err;

    EXPECT_EQ (readBytes (first), readBytes (second));
    std::remove (first.c_str());
    std::remove (second.c_str());
}

// Looks for the label only, because the figure after it depends on the machine.
TEST (HostTool, BenchPrintsItsFigures)
{
    const auto result = runHost ({ "bench", QUORVANE_PLUGIN_PATH, "--seconds", "1" });

    ASSERT_EQ (0, result.exitCode) << result.err;
    EXPECT_NE (std::string::npos, result.out.find ("cpu seconds per audio second: "));
}
