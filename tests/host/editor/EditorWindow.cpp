/*
 * Makes a bare native window, opens a plug-in's editor in it and runs both from the caller's
 * thread. The constructor asks the plug-in for its size, creates the window and passes its handle
 * to the editor; if a step fails, open stays false. After that nothing moves by itself: pump
 * repeats idle, which serves the editor, then the window's events, then a size the plug-in has
 * requested. Closing the editor leaves the window in place, so it can still be captured.
 */
#include "EditorWindow.h"

#include "host/XErrorHandling.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <X11/extensions/XTest.h>
#endif

#include <chrono>
#include <thread>

namespace
{
    // A DAW calls the editor's idle about this often.
    constexpr int idlePeriodMs = 10;
}

#if defined (_WIN32)
struct EditorWindow::Native
{
    Native (int x, int y, int width, int height)
    {
        // A class name can be registered only once per process, so the static keeps the atom for
        // every later window.
        static const auto windowClass = registerClass();
        window = CreateWindowExW (0, reinterpret_cast<LPCWSTR> (static_cast<ULONG_PTR> (windowClass)), L"Quorvane editor", WS_POPUP | WS_VISIBLE,
                                  x, y, width, height, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
        UpdateWindow (window);
    }

    ~Native()
    {
        DestroyWindow (window);
        RawVstHost::dispatchWindowMessages();
    }

    bool exists() const noexcept     { return window != nullptr; }
    void* handle() const noexcept    { return window; }

    void dispatchEvents()            { RawVstHost::dispatchWindowMessages(); }

    void resize (int width, int height)
    {
        SetWindowPos (window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    static ATOM registerClass()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"QuorvaneTestHostWindow";
        // The default window procedure erases with this brush, which gives the black window that
        // the tests expect.
        windowClass.hbrBackground = static_cast<HBRUSH> (GetStockObject (BLACK_BRUSH));
        return RegisterClassW (&windowClass);
    }

    HWND window = nullptr;
};
#else
struct EditorWindow::Native
{
    Native (int x, int y, int width, int height)
        : display (XOpenDisplay (nullptr))
    {
        // The window stays 0 here, so exists() is false and the EditorWindow constructor gives up.
        if (display == nullptr)
            return;

        ignoreXErrors();

        const auto screen = DefaultScreen (display);
        window = XCreateSimpleWindow (display, RootWindow (display, screen), x, y, (unsigned) width, (unsigned) height,
                                      0, BlackPixel (display, screen), BlackPixel (display, screen));
        // The mask must be set before mapping: without it MapNotify would not be delivered and the
        // loop below would wait forever.
        XSelectInput (display, window, StructureNotifyMask | ExposureMask);
        XMapWindow (display, window);

        // The editor goes into a window that is on the screen.
        XEvent event;

        do
            XWindowEvent (display, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
    }

    ~Native()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    bool exists() const noexcept     { return window != 0; }
    void* handle() const noexcept    { return reinterpret_cast<void*> (window); }

    void dispatchEvents()
    {
        if (display == nullptr)
            return;

        // The events are only taken off the queue; nothing here needs to answer them.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
    }

    void resize (int width, int height)
    {
        XResizeWindow (display, window, (unsigned) width, (unsigned) height);
        XSync (display, False);
    }

    void movePointer (int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        // XTest moves the pointer in root window coordinates, so the point is translated from the
        // window's own first.
        XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
        XSync (display, False);
    }

    void setButton (bool down)
    {
        XTestFakeButtonEvent (display, Button1, down ? True : False, CurrentTime);
        XSync (display, False);
    }

private:
    Display* display = nullptr;
    Window window = 0;
};
#endif

//==============================================================================
RawVstHost::WindowSize EditorWindow::getEditorRect (RawVstHost& host)
{
    ERect* rect = nullptr;

    if (host.dispatch (RawVstHost::opEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return {};

    // The plug-in gives edges, not a size: left 0 and right 655 make a width of 655.
    return { rect->right - rect->left, rect->bottom - rect->top };
}

EditorWindow::EditorWindow (RawVstHost& hostToUse, int x, int y)
    : host (hostToUse), size (getEditorRect (hostToUse))
{
    if (size.width <= 0 || size.height <= 0)
        return;

    native = std::make_unique<Native> (x, y, size.width, size.height);

    if (! native->exists())
    {
        // A null native is the one sign of a missing window that the other methods test.
        native.reset();
        return;
    }

    // Drops a request from before this window, which already has the current size, so that the
    // first idle does not apply it.
    host.takeWindowSizeRequest();
    openTime = std::chrono::steady_clock::now();
    open = host.dispatch (RawVstHost::opEditOpen, 0, 0, native->handle()) == 1;
}

EditorWindow::~EditorWindow()
{
    // The members are destroyed after this body, so the editor closes while its window still
    // exists.
    close();
}

void EditorWindow::pump (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    // The loop runs before the time is checked, so even pump (0) does one round and sleeps 10 ms.
    do
    {
        idle();
        std::this_thread::sleep_for (std::chrono::milliseconds (idlePeriodMs));
    }
    while (std::chrono::steady_clock::now() < end);
}

void EditorWindow::idle()
{
    if (open)
        host.dispatch (RawVstHost::opEditIdle);

    if (native != nullptr)
        native->dispatchEvents();

    // Coming last, this also picks up a request made during the editor's idle call above.
    followSizeRequest();
}

WindowPixels EditorWindow::capture()
{
    return native != nullptr ? WindowPixels::capture (native->handle(), 0, 0, size.width, size.height) : WindowPixels {};
}

#if ! defined (_WIN32)
void EditorWindow::click (int x, int y)
{
    press (x, y);
    release();
}

void EditorWindow::press (int x, int y)
{
    // The button event carries no position, so the pointer has to be there first.
    movePointer (x, y);

    if (native != nullptr)
        native->setButton (true);
}

void EditorWindow::movePointer (int x, int y)
{
    if (native != nullptr)
        native->movePointer (x, y);
}

void EditorWindow::release()
{
    if (native != nullptr)
        native->setButton (false);
}
#endif

void EditorWindow::close()
{
    // The flag keeps effEditClose to one call when close() is followed by the destructor, and to
    // none when opening failed.
    if (open)
        host.dispatch (RawVstHost::opEditClose);

    open = false;
}

void EditorWindow::followSizeRequest()
{
    const auto request = host.takeWindowSizeRequest();

    if (native != nullptr && request.width > 0 && request.height > 0)
    {
        // size changes together with the window because capture() reads that many pixels.
        size = request;
        native->resize (size.width, size.height);
    }
}
