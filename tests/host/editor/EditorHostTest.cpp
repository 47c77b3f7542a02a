// The plug-in's editor as a DAW opens it: in a window the host makes, kept alive by
// the host's idle calls, read back from the screen and closed again.
#include "EditorScreen.h"
#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#if defined (_WIN32)
 #include <io.h>
#else
 #include <unistd.h>
#endif

using namespace EditorScreen;

namespace
{
    // How long the system's input, or a repaint, may take to reach the editor and its
    // answer the host or the screen on a loaded machine.
    constexpr int inputDeadlineMs = 5000;

    /** Runs the window's loop until the condition holds; false when the deadline passes first. */
    template <typename Condition>
    bool pumpUntil (EditorWindow& window, Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (inputDeadlineMs);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            window.pump (1);
        }

        return true;
    }

    constexpr int hasEditorFlag = 1;

    /** The host's state chunk as a session saved with the drawer open carries it. */
    void restoreWithDrawerOpen (RawVstHost& host)
    {
        void* data = nullptr;
        const auto size = host.dispatch (RawVstHost::opGetChunk, 0, 0, &data);
        ASSERT_GT (size, 8);

        // The frame: magic number, byte count, the document's text, a zero byte.
        const std::string closedText = "DrawerOpen=\"FALSE\"";
        std::string text (static_cast<const char*> (data) + 8);
        const auto closed = text.find (closedText);
        ASSERT_NE (std::string::npos, closed) << text.substr (0, 200);
        text.replace (closed, closedText.size(), "DrawerOpen=\"TRUE\"");

        std::vector<char> chunk (static_cast<const char*> (data), static_cast<const char*> (data) + 4);
        const auto count = (std::uint32_t) text.size();

        for (int i = 0; i < 4; ++i)
            chunk.push_back ((char) ((count >> (8 * i)) & 0xffu));

        chunk.insert (chunk.end(), text.begin(), text.end());
        chunk.push_back (0);
        host.dispatch (RawVstHost::opSetChunk, 0, (VstIntPtr) chunk.size(), chunk.data());
    }

    std::string screenshotPath (const std::string& name)
    {
        return std::string (QUORVANE_SCREENSHOT_FOLDER) + "/" + name + ".png";
    }

    /** Whether the pixels show the host's own black window and nothing of an editor. */
    ::testing::AssertionResult showsOnlyTheHostsWindow (const WindowPixels& pixels)
    {
        if (pixels.isEmpty())
            return ::testing::AssertionFailure() << "the window cannot be read";

        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
                if (pixels.at (x, y) != 0)
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") shows " << std::hex << pixels.at (x, y);

        return ::testing::AssertionSuccess();
    }

    /** Sends what the process writes to one of its standard streams to a file for the
        lifetime of the object. */
    class StreamCapture
    {
    public:
        StreamCapture (int streamToCapture, const std::string& pathToUse)
            : stream (streamToCapture), path (pathToUse)
        {
            std::fflush (nullptr);
            saved = dup (stream);
            auto* file = std::fopen (path.c_str(), "wb");
            dup2 (fileno (file), stream);
            std::fclose (file);
        }

        ~StreamCapture()
        {
            restore();
            std::remove (path.c_str());
        }

        /** Everything written so far; the stream goes back where it went before. */
        std::string finish()
        {
            restore();
            std::ifstream file (path, std::ios::binary);
            return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
        }

    private:
        void restore()
        {
            if (saved < 0)
                return;

            std::fflush (nullptr);
            dup2 (saved, stream);
            ::close (saved);
            saved = -1;
        }

        int stream, saved = -1;
        std::string path;
    };
}

TEST (EditorHost, TheRecordOffersAnEditorOfTheClosedSize)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());

    EXPECT_EQ (hasEditorFlag, host.getFlagsBeforeOpen() & hasEditorFlag);

    // A host may ask for the size more than once, before and after opening.
    for (int ask = 0; ask < 2; ++ask)
    {
        const auto rect = EditorWindow::getEditorRect (host);
        EXPECT_EQ (closedWidth, rect.width);
        EXPECT_EQ (editorHeight, rect.height);
    }
}

TEST (EditorHost, OpensInTheHostsWindowPaintsAndCloses)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());

    EditorWindow window (host);
    ASSERT_TRUE (window.isOpen());
    window.pump (paintMs);

    const auto shown = window.capture();
    shown.writePng (screenshotPath ("editor-host-closed-drawer"));
    EXPECT_TRUE (showsEditor (shown));
    EXPECT_EQ (closedWidth, window.getSize().width);
    EXPECT_EQ (editorHeight, window.getSize().height);

    // Closed, the editor leaves the host's own (black) window behind.
    window.close();
    pumpUntil (window, [&] { return bool (showsOnlyTheHostsWindow (window.capture())); });
    EXPECT_TRUE (showsOnlyTheHostsWindow (window.capture()));
}

TEST (EditorHost, ShowsTheProgramNameAndTheWaveShapesSoonAfterOpening)
{
    // Both are filled in by the editor's timers, and their repaints must reach the
    // screen without any input to the window.
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());

    EditorWindow window (host);
    ASSERT_TRUE (window.isOpen());
    pumpUntil (window, [&] { return bool (showsFilledAreas (window.capture())); });
    EXPECT_TRUE (showsFilledAreas (window.capture()));

    // A program change reaches the screen the same way.
    host.dispatch (RawVstHost::opSetProgram, 0, 3);
    pumpUntil (window, [&] { return bool (showsFilledAreas (window.capture())); });
    EXPECT_TRUE (showsFilledAreas (window.capture()));
}

TEST (EditorHost, TwoInstancesSideBySideCloseInEitherOrder)
{
    for (const int closedFirst : { 0, 1 })
    {
        SCOPED_TRACE (closedFirst);
        RawVstHost hostA (QUORVANE_PLUGIN_PATH), hostB (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (hostA.isOpen() && hostB.isOpen());

        EditorWindow windowA (hostA, 0, 0), windowB (hostB, closedWidth + 10, 0);
        ASSERT_TRUE (windowA.isOpen() && windowB.isOpen());
        EditorWindow* windows[] = { &windowA, &windowB };
        RawVstHost* hosts[] = { &hostA, &hostB };

        windowA.pump (paintMs);
        EXPECT_TRUE (showsEditor (windowA.capture()));
        EXPECT_TRUE (showsEditor (windowB.capture()));

        auto& first = *windows[closedFirst];
        auto& second = *windows[1 - closedFirst];
        first.close();
        second.pump (paintMs);

        EXPECT_TRUE (showsOnlyTheHostsWindow (first.capture()));
        EXPECT_TRUE (showsEditor (second.capture())) << "the other instance's editor must stay whole";

        // The remaining editor still works: it follows a program change of its own host.
        hosts[1 - closedFirst]->dispatch (RawVstHost::opSetProgram, 0, 3);
        second.pump (paintMs);
        EXPECT_TRUE (showsEditor (second.capture()));
        second.close();
    }
}

TEST (EditorHost, RepeatedOpeningWritesNothingToTheStandardStreams)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());

    StreamCapture output (1, screenshotPath ("editor-host-stdout") + ".txt");
    StreamCapture errors (2, screenshotPath ("editor-host-stderr") + ".txt");
    std::vector<bool> painted;

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        EditorWindow window (host);
        window.pump (paintMs);
        painted.push_back (window.isOpen() && showsEditor (window.capture()));
    }

    const auto written = output.finish();
    const auto warned = errors.finish();

    EXPECT_EQ (std::vector<bool> (3, true), painted);
    EXPECT_EQ ("", written);
    EXPECT_EQ (std::string::npos, warned.find ("Assertion")) << warned;
}

TEST (EditorHost, ASessionSavedWithTheDrawerOpenOpensTheWideEditor)
{
    constexpr int programWithRoutes = 150;
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.dispatch (RawVstHost::opSetProgram, 0, programWithRoutes);
    restoreWithDrawerOpen (host);

    const auto rect = EditorWindow::getEditorRect (host);
    EXPECT_EQ (openWidth, rect.width);
    EXPECT_EQ (editorHeight, rect.height);

    EditorWindow window (host);
    ASSERT_TRUE (window.isOpen());
    window.pump (paintMs);

    const auto shown = window.capture();
    shown.writePng (screenshotPath ("editor-host-open-drawer"));
    EXPECT_TRUE (showsEditor (shown));
    EXPECT_TRUE (showsOpenDrawer (shown));
    EXPECT_EQ (programWithRoutes, host.dispatch (RawVstHost::opGetProgram));
}

#if ! defined (_WIN32)
TEST (EditorHost, PointerInputFromTheSystemReachesTheEditor)
{
    // The "+" program button, which shows another face while the pointer is over it.
    constexpr int left = 456, top = 572, width = 17, height = 12;

    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    EditorWindow window (host);
    ASSERT_TRUE (window.isOpen());
    window.pump (paintMs);

    const auto faceOf = [&]
    {
        const auto pixels = window.capture();
        std::vector<std::uint32_t> face;

        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                face.push_back (pixels.at (x, y));

        return face;
    };

    const auto usual = faceOf();
    window.click (left + width / 2, top + height / 2);
    window.pump (paintMs);
    EXPECT_NE (usual, faceOf()) << "the button shows the pointer over it";
}

namespace
{
    // Long enough for the editor to have taken input that it would answer at once.
    constexpr int settleMs = 100;

    bool isEditCall (const RawVstHost::HostCall& call)
    {
        return call.opcode == RawVstHost::hostBeginEdit || call.opcode == RawVstHost::hostAutomate
            || call.opcode == RawVstHost::hostEndEdit;
    }
}

TEST (EditorHost, AKnobDraggedWithTheSystemsPointerIsOneGestureForTheHost)
{
    // Near the centre of the main panel's "Master Gain" knob.
    constexpr int knobX = 153, knobY = 23;

    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    const int gain = host.findParameter ("Master Gain");
    ASSERT_GE (gain, 0);
    auto& effect = host.getEffect();
    const float before = effect.getParameter (&effect, gain);

    EditorWindow window (host);
    ASSERT_TRUE (window.isOpen());
    window.pump (paintMs);
    host.clearHostCalls();

    // A pixel of movement is the hand's tremble, not a drag.
    window.press (knobX, knobY);
    window.pump (settleMs);
    window.movePointer (knobX, knobY - 1);
    window.pump (settleMs);
    EXPECT_EQ (0, host.countHostCalls (RawVstHost::hostAutomate));
    EXPECT_EQ (before, effect.getParameter (&effect, gain));

    // Upwards turns the knob up, in steps as the pointer goes.
    for (const int y : { knobY - 8, knobY - 20 })
    {
        const auto reports = host.automations().size();
        window.movePointer (knobX, y);
        EXPECT_TRUE (pumpUntil (window, [&] { return host.automations().size() > reports; })) << "at y " << y;
    }

    window.release();
    EXPECT_TRUE (pumpUntil (window, [&] { return host.countHostCalls (RawVstHost::hostEndEdit) > 0; }));

    const float after = effect.getParameter (&effect, gain);
    EXPECT_GT (after, before);

    // The host sees one gesture on the knob's parameter: begin, the values, end.
    std::vector<RawVstHost::HostCall> edits;

    for (const auto& call : host.hostCallsInOrder())
        if (isEditCall (call))
            edits.push_back (call);

    ASSERT_GE (edits.size(), 4u);
    EXPECT_EQ (RawVstHost::hostBeginEdit, edits.front().opcode);
    EXPECT_EQ (RawVstHost::hostEndEdit, edits.back().opcode);

    for (size_t i = 0; i < edits.size(); ++i)
    {
        EXPECT_EQ (gain, edits[i].index) << "call " << i;

        if (i > 0 && i + 1 < edits.size())
        {
            EXPECT_EQ (RawVstHost::hostAutomate, edits[i].opcode) << "call " << i;
        }
    }

    const auto reported = host.automations();
    EXPECT_FLOAT_EQ (after, reported.back().value);
}

TEST (EditorHost, TheDrawerHandlesHaveTheHostResizeTheWindow)
{
    struct Step
    {
        const char* handle;
        int x, y, width;
    };

    // Points inside the open and close handles, at the main panel's top right corner.
    constexpr Step steps[] = { { "open", 645, 13, openWidth }, { "close", 650, 13, closedWidth } };

    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    EditorWindow window (host);
    ASSERT_TRUE (window.isOpen());
    window.pump (paintMs);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.handle);
        host.clearHostCalls();
        window.click (step.x, step.y);

        // The window takes the size the plug-in asks for; nothing else resizes it.
        ASSERT_TRUE (pumpUntil (window, [&] { return window.getSize().width == step.width; }))
            << "the window stays " << window.getSize().width << " wide";
        EXPECT_EQ (editorHeight, window.getSize().height);
        EXPECT_GE (host.countHostCalls (RawVstHost::hostSizeWindow), 1);

        const auto rect = EditorWindow::getEditorRect (host);
        EXPECT_EQ (step.width, rect.width);
        EXPECT_EQ (editorHeight, rect.height);

        if (step.width == openWidth)
        {
            EXPECT_TRUE (pumpUntil (window, [&] { return showsOpenDrawer (window.capture()); }));
        }
    }
}
#endif
