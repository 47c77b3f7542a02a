#pragma once

#include "host/WindowPixels.h"

#include <gtest/gtest.h>

#include <cstdint>

/** What the tests know of the editor on the screen. */
namespace EditorScreen
{
    constexpr int closedWidth = 655, editorHeight = 594;

    // Long enough for the editor to be mapped and painted.
    constexpr int paintMs = 600;

    // "Main-GUI background" at its default, where no box, caption or control covers it.
    constexpr std::uint32_t mainBackground = 0x404040;

    struct Point
    {
        int x, y;
    };

    constexpr Point backgroundPoints[] = { { 1, 1 }, { 653, 1 }, { 1, 592 }, { 653, 592 } };

    /** Whether the pixels show the editor: the whole of it, with the background at each
        of the points where nothing covers it. */
    inline ::testing::AssertionResult showsEditor (const WindowPixels& pixels)
    {
        if (pixels.getWidth() < closedWidth || pixels.getHeight() < editorHeight)
            return ::testing::AssertionFailure() << "the window is " << pixels.getWidth() << " x " << pixels.getHeight();

        for (const auto& point : backgroundPoints)
            if (pixels.at (point.x, point.y) != mainBackground)
                return ::testing::AssertionFailure() << "(" << point.x << ", " << point.y << ") shows "
                                                     << std::hex << pixels.at (point.x, point.y);

        return ::testing::AssertionSuccess();
    }
}
