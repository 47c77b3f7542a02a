// The Windows libraries as Windows hosts see them: each one, loaded under Wine by
// the bundled host built for its platform, must report and render what the Linux
// library does.
#include "../ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
    /** One build's host and plug-in; Windows programs are given their paths on drive Z:,
        where Wine shows the build machine's files. */
    struct Build
    {
        const char* name;
        std::string host, plugin;
        bool windows;

        std::string pathFor (const std::string& file) const  { return windows ? "Z:" + file : file; }

        ProcessResult runHost (std::vector<std::string> args) const
        {
            if (! windows)
                return runProcess (host, args);

            args.insert (args.begin(), host);
            return runProcess (QUORVANE_WINE_RUN, args);
        }
    };

    const Build linuxBuild { "linux", QUORVANE_HOST_PATH, QUORVANE_PLUGIN_PATH, false };
    const Build windows64 { "windows64", QUORVANE_WINDOWS64_HOST, QUORVANE_WINDOWS64_PLUGIN, true };
    const Build windows32 { "windows32", QUORVANE_WINDOWS32_HOST, QUORVANE_WINDOWS32_PLUGIN, true };

    /** A note script to render, and how far each Windows library may be from the library
        it is compared with: the 64-bit one from the Linux one, the 32-bit one from the
        64-bit one. */
    struct RenderCase
    {
        const char* notes;
        float tolerance64, tolerance32;
    };

    // The 64-bit library computes exactly what the Linux one does, chords included (the
    // voice groups are mixed in group order). The 32-bit one may differ in the last bit
    // of a sample, and a fault of a build shows far above that.
    constexpr float lastBits = 1.0e-6f;

    constexpr RenderCase renderCases[] =
    {
        { "60:0:1:100,67:1.5:0.5:90",                              0.0f, lastBits },
        { "48:0:1.5:100,55:0.25:1:80,60:0.5:1.25:110,64:1:0.75:64", 0.0f, lastBits },
    };

    std::string info (const Build& build)
    {
        const auto result = build.runHost ({ "info", build.pathFor (build.plugin) });
        EXPECT_EQ (0, result.exitCode) << build.name << ": " << result.err;
        return result.out;
    }

    std::vector<std::string> linesOf (const std::string& text)
    {
        std::istringstream stream (text);
        std::vector<std::string> lines;

        // Windows programs end their lines with a carriage return as well.
        for (std::string line; std::getline (stream, line);)
            lines.push_back (! line.empty() && line.back() == '\r' ? line.substr (0, line.size() - 1) : line);

        return lines;
    }

    /** The first line where two reports differ, or empty when they are the same. */
    std::string firstDifference (const std::string& expected, const std::string& actual)
    {
        const auto a = linesOf (expected), b = linesOf (actual);

        for (size_t i = 0; i < std::max (a.size(), b.size()); ++i)
        {
            const auto left = i < a.size() ? a[i] : "(no line)", right = i < b.size() ? b[i] : "(no line)";

            if (left != right)
                return "line " + std::to_string (i + 1) + ": \"" + left + "\" against \"" + right + "\"";
        }

        return {};
    }

    /** The interleaved 32-bit float samples of a WAV file's data chunk. */
    std::vector<float> readWavSamples (const std::string& path)
    {
        std::ifstream stream (path, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
        std::vector<float> samples;

        for (size_t chunk = 12; chunk + 8 <= bytes.size();)
        {
            std::uint32_t size = 0;
            std::memcpy (&size, bytes.data() + chunk + 4, sizeof (size));

            if (std::string (bytes.data() + chunk, 4) == "data")
            {
                samples.resize (std::min<size_t> (size, bytes.size() - chunk - 8) / sizeof (float));
                std::memcpy (samples.data(), bytes.data() + chunk + 8, samples.size() * sizeof (float));
                break;
            }

            chunk += 8 + size + (size & 1);
        }

        return samples;
    }

    std::vector<float> render (const Build& build, const char* notes)
    {
        const auto wav = temporaryPath (std::string (build.name) + ".wav");
        const auto result = build.runHost ({ "render", build.pathFor (build.plugin), "--notes", notes,
                                             "--seconds", "2.5", "--rate", "44100", "--block", "256",
                                             "--out", build.pathFor (wav) });
        EXPECT_EQ (0, result.exitCode) << build.name << ": " << result.err;

        auto samples = readWavSamples (wav);
        std::remove (wav.c_str());
        return samples;
    }
}

TEST (WindowsBuilds, ReportWhatTheLinuxLibraryReports)
{
    const auto expected = info (linuxBuild);
    ASSERT_NE (std::string::npos, expected.find ("effect name: Quorvane\n"));

    for (const auto* build : { &windows64, &windows32 })
        EXPECT_EQ ("", firstDifference (expected, info (*build))) << build->name;
}

TEST (WindowsBuilds, RenderWhatTheLinuxLibraryRenders)
{
    for (const auto& c : renderCases)
    {
        SCOPED_TRACE (c.notes);
        const auto linuxAudio = render (linuxBuild, c.notes);
        const auto audio64 = render (windows64, c.notes);
        const auto audio32 = render (windows32, c.notes);

        ASSERT_EQ (2u * 110250u, linuxAudio.size());
        EXPECT_GT (*std::max_element (linuxAudio.begin(), linuxAudio.end()), 0.01f) << "the note script should sound";
        ASSERT_EQ (linuxAudio.size(), audio64.size());
        ASSERT_EQ (linuxAudio.size(), audio32.size());

        size_t mismatches64 = 0, mismatches32 = 0;
        float largest64 = 0.0f, largest32 = 0.0f;

        for (size_t i = 0; i < linuxAudio.size(); ++i)
        {
            const auto difference64 = std::abs (audio64[i] - linuxAudio[i]);
            const auto difference32 = std::abs (audio32[i] - audio64[i]);
            mismatches64 += difference64 > c.tolerance64 ? 1 : 0;
            mismatches32 += difference32 > c.tolerance32 ? 1 : 0;
            largest64 = std::max (largest64, difference64);
            largest32 = std::max (largest32, difference32);
        }

        EXPECT_EQ (0u, mismatches64) << "samples of the 64-bit library further than " << c.tolerance64
                                     << " from the Linux library's; the largest difference is " << largest64;
        EXPECT_EQ (0u, mismatches32) << "samples of the 32-bit library further than " << c.tolerance32
                                     << " from the 64-bit library's; the largest difference is " << largest32;
    }
}
