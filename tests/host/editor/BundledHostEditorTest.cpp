// The bundled host's editor command: the plug-in's window shown on its own, and the
// screenshot it writes for the documentation.
#include "../ProcessRunner.h"
#include "EditorScreen.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace EditorScreen;

// Each case starts the host program as its own process, so the checks see only its exit code, its
// output and the PNG it leaves behind.
TEST (BundledHostEditor, WritesAScreenshotOfTheOpenEditorAndExits)
{
    struct Case
    {
        std::vector<std::string> options;
        int width;
    };

    // The default program, a factory program chosen by the host, and one with the drawer open.
    const Case cases[] =
    {
        { {}, closedWidth },
        { { "--program", "7" }, closedWidth },
        { { "--program", "150", "--drawer", "open" }, openWidth },
    };

    for (const auto& c : cases)
    {
        const auto png = temporaryPath ("editor.png");
        std::vector<std::string> args { "editor", QUORVANE_PLUGIN_PATH, "--screenshot", png, "--after", "800" };
        args.insert (args.end(), c.options.begin(), c.options.end());

        SCOPED_TRACE (c.width);
        const auto result = runProcess (QUORVANE_HOST_PATH, args);
        // A failed run leaves no picture worth reading, so ASSERT ends the whole test here, later
        // cases included.
        ASSERT_EQ (0, result.exitCode) << result.err;
        EXPECT_EQ ("wrote " + png + "\n", result.out);

        const auto pixels = WindowPixels::readPng (png);
        EXPECT_EQ (c.width, pixels.getWidth());
        EXPECT_EQ (editorHeight, pixels.getHeight());
        // showsEditor asks for at least the closed width, so it also holds for the 995 pixel
        // picture; the exact width is checked above.
        EXPECT_TRUE (showsEditor (pixels));

        // showsOpenDrawer demands the exact open width of 995 and would fail on the 655 pixel
        // pictures.
        if (c.width == openWidth)
        {
            EXPECT_TRUE (showsOpenDrawer (pixels));
        }
        std::remove (png.c_str());
    }
}

TEST (BundledHostEditor, BadOptionsGiveAMessageAndAFailingExitCode)
{
    struct Case
    {
        std::vector<std::string> args;
        // In this table 2 goes with a refused command line, such as --program 225, and 1 with
        // well-formed options whose plug-in or picture path cannot be used.
        int exitCode;
        const char* message;
    };

    // One path serves the whole table, so a file left by one case would also fail the cases after
    // it.
    const auto png = temporaryPath ("never.png");
    const Case cases[] =
    {
        { { "editor" }, 2, "editor takes one plug-in file" },
        { { "editor", QUORVANE_PLUGIN_PATH, "--after", "500" }, 2, "--after needs --screenshot FILE.png" },
        { { "editor", QUORVANE_PLUGIN_PATH, "--screenshot", png, "--after", "-1" }, 2, "--after must be a whole number" },
        { { "editor", QUORVANE_PLUGIN_PATH, "--screenshot", png, "--after", "soon" }, 2, "--after must be a whole number" },
        { { "editor", QUORVANE_PLUGIN_PATH, "--screenshot", png, "--program", "225" }, 2, "--program must be" },
        { { "editor", QUORVANE_PLUGIN_PATH, "--screenshot", png, "--drawer", "shut" }, 2, "--drawer takes only open" },
        { { "editor", "/no/such/plugin.so", "--screenshot", png }, 1, "no such plug-in file" },
        { { "editor", QUORVANE_PLUGIN_PATH, "--screenshot", "/no/such/folder/shot.png", "--after", "0" }, 1, "cannot write" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        const auto result = runProcess (QUORVANE_HOST_PATH, c.args);
        EXPECT_EQ (c.exitCode, result.exitCode);
        // Only part of the message has to match, so the host may print more around it.
        EXPECT_NE (std::string::npos, result.err.find (c.message)) << result.err;
        EXPECT_EQ (nullptr, std::fopen (png.c_str(), "rb")) << "no screenshot is written";
    }
}
