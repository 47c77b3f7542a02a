#pragma once

#include "RawVstHost.h"
#include "host/WindowPixels.h"

#include <chrono>
#include <memory>

/**
    A window that a RawVstHost makes for the plug-in's editor, the way a DAW does: a
    native top-level window (X11 on Linux, Win32 on Windows) of the size the plug-in's
    effEditGetRect gives, handed to effEditOpen, kept alive by the editor's idle calls
    and the window's own events, read back as pixels, clicked through the system's
    input on X11, and closed with effEditClose.

    Use it on the thread that made the host: that thread runs the editor's events.
*/
class EditorWindow
{
public:
    /** The size the plug-in's effEditGetRect gives, or 0 × 0 when it gives none. */
    static RawVstHost::WindowSize getEditorRect (RawVstHost& host);

    /** Makes the window at (x, y) of the screen, with the size of getEditorRect, shows
        it and opens the editor in it. */
    explicit EditorWindow (RawVstHost& host, int x = 0, int y = 0);

    /** Closes the editor if it is still open, then destroys the window. */
    ~EditorWindow();

    /** Whether effEditOpen accepted the window and the editor has not been closed. */
    bool isOpen() const noexcept                    { return open; }

    /** The window's size: the editor's, and whatever the plug-in asked for since. */
    RawVstHost::WindowSize getSize() const noexcept { return size; }

    /** When effEditOpen was called. */
    std::chrono::steady_clock::time_point getOpenTime() const noexcept  { return openTime; }

    /** For the given time: the editor's idle calls and the window's events, as a host's
        event loop gives them, and the sizes the plug-in asks its window to take. */
    void pump (int milliseconds);

    /** One round of that loop, without waiting. */
    void idle();

    /** What the window shows now. */
    WindowPixels capture();

   #if ! defined (_WIN32)
    /** A left click at a point of the window through the system's input (XTest): the
        pointer moved there, its button pressed and released. Under Wine neither input
        injected with SendInput nor pointer messages posted to the plug-in's window
        reached its editor, so the Windows builds go without. */
    void click (int x, int y);

    /** The pointer moved to a point of the window and its left button pressed there,
        through the same input as click. */
    void press (int x, int y);

    /** The pointer moved to a point of the window, with the button as it is. */
    void movePointer (int x, int y);

    /** The left button released where the pointer is. */
    void release();
   #endif

    /** Closes the editor (effEditClose); the window stays until destroyed. */
    void close();

private:
    struct Native;

    void followSizeRequest();

    RawVstHost& host;
    RawVstHost::WindowSize size;
    std::unique_ptr<Native> native;
    std::chrono::steady_clock::time_point openTime;
    bool open = false;
};
