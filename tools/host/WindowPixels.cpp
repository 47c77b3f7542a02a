/*
 * Copies a rectangle of a native window into an array of 0xRRGGBB values, row by row from the top,
 * and converts such arrays to and from PNG files. capture has one version for Windows and one for
 * X11. Both captures and readPng report failure by returning a default-constructed object, while
 * writePng returns false.
 */
#include "WindowPixels.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

#include <png.h>

namespace
{
    // Keeps the 24 colour bits, so leftovers in the top byte cannot make equal colours differ.
    constexpr std::uint32_t rgbMask = 0xffffff;
}

#if defined (_WIN32)
WindowPixels WindowPixels::capture (void* nativeWindow, int x, int y, int width, int height)
{
    // The screen's pixels where the window is: a child window of another framework
    // draws there, not into the window's own device context.
    auto* window = static_cast<HWND> (nativeWindow);
    // ClientToScreen below rewrites this point from window to screen coordinates, which BitBlt
    // needs because it reads from the screen.
    POINT origin { x, y };

    if (window == nullptr || width <= 0 || height <= 0 || ! ClientToScreen (window, &origin))
        return {};

    WindowPixels pixels (width, height);
    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);
    auto* bitmap = CreateCompatibleBitmap (screen, width, height);
    auto* previous = SelectObject (memory, bitmap);
    const bool copied = BitBlt (memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject (memory, previous);

    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof (format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;    // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so they land in values exactly width entries apart.
    const bool read = copied && GetDIBits (memory, bitmap, 0, (UINT) height, pixels.values.data(), &format, DIB_RGB_COLORS) != 0;

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);

    if (! read)
        return {};

    for (auto& value : pixels.values)
        value &= rgbMask;

    return pixels;
}
#else
WindowPixels WindowPixels::capture (void* nativeWindow, int x, int y, int width, int height)
{
    // X window ids are integers, carried here inside a pointer.
    const auto window = (Window) reinterpret_cast<std::uintptr_t> (nativeWindow);

    if (window == 0 || width <= 0 || height <= 0)
        return {};

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    // Stays empty if XGetImage fails, so both outcomes reach XCloseDisplay.
    WindowPixels pixels;

    if (auto* image = XGetImage (display, window, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        pixels = WindowPixels (width, height);

        // XGetPixel hides the image's depth and byte order; the pixel at column 2 of row 1 in a
        // width of 10 goes to index 12.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.values[(size_t) (row * width + column)] = (std::uint32_t) XGetPixel (image, column, row) & rgbMask;

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return pixels;
}
#endif

bool WindowPixels::writePng (const std::string& path) const
{
    std::vector<png_byte> rgb;
    rgb.reserve (values.size() * 3);

    // The casts keep the low eight bits of each shift: 0x336699 becomes 0x33, 0x66, 0x99.
    for (auto value : values)
        rgb.insert (rgb.end(), { (png_byte) (value >> 16), (png_byte) (value >> 8), (png_byte) value });

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32) width;
    image.height = (png_uint_32) height;
    image.format = PNG_FORMAT_RGB;
    // The zero row stride tells libpng that the rows are tightly packed.
    const bool written = png_image_write_to_file (&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free (&image);
    return written;
}

WindowPixels WindowPixels::readPng (const std::string& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_file (&image, path.c_str()) == 0)
        return {};

    // Set after the header is read and before PNG_IMAGE_SIZE, which depends on it; libpng converts
    // other pixel formats to 8-bit RGB.
    image.format = PNG_FORMAT_RGB;
    WindowPixels pixels ((int) image.width, (int) image.height);
    std::vector<png_byte> rgb (PNG_IMAGE_SIZE (image));

    if (png_image_finish_read (&image, nullptr, rgb.data(), 0, nullptr) == 0)
    {
        png_image_free (&image);
        return {};
    }

    // Reverses writePng's packing: bytes 0x33, 0x66, 0x99 become 0x336699.
    for (size_t i = 0; i < pixels.values.size(); ++i)
        pixels.values[i] = ((std::uint32_t) rgb[i * 3] << 16) | ((std::uint32_t) rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];

    return pixels;
}
