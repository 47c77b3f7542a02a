#pragma once

#include <cstdint>
#include <string>
#include <vector>

/**
    The pixels a native window shows on the screen, child windows included: what a
    person would see of it. The window is an X11 window id on Linux and an HWND on
    Windows, passed as a pointer.
*/
class WindowPixels
{
public:
    WindowPixels() = default;

    /** The area of the window from (x, y) of the given size, or nothing when the window
        cannot be read (the area must lie on the screen). */
    static WindowPixels capture (void* nativeWindow, int x, int y, int width, int height);

    bool isEmpty() const noexcept           { return values.empty(); }
    int getWidth() const noexcept           { return width; }
    int getHeight() const noexcept          { return height; }

    /** The pixel at (x, y) as 0xRRGGBB. */
    std::uint32_t at (int x, int y) const   { return values[(size_t) (y * width + x)]; }

    /** Writes the pixels as an RGB PNG file; false when the file cannot be written. */
    bool writePng (const std::string& path) const;

    /** Reads a PNG file of any colour type; nothing when it cannot. */
    static WindowPixels readPng (const std::string& path);

private:
    WindowPixels (int w, int h) : width (w), height (h), values ((size_t) (w * h)) {}

    int width = 0, height = 0;
    std::vector<std::uint32_t> values;
};
