#pragma once

#include "host/WindowPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

/** What the tests know of the editor on the screen. */
namespace EditorScreen
{
    constexpr int closedWidth = 655, editorHeight = 594;

    // Long enough for the editor to be mapped and painted.
    constexpr int paintMs = 600;

    // The default "Main-GUI background" and "Main-GUI grouping background", each at
    // points where no control or caption covers it.
    constexpr std::uint32_t mainBackground = 0x404040, groupingBackground = 0x484848;

    struct Point
    {
        int x, y;
        std::uint32_t colour;
    };

    constexpr Point backgroundPoints[] =
    {
        { 1, 1, mainBackground }, { 653, 1, mainBackground }, { 420, 175, mainBackground }, { 653, 592, mainBackground },
        { 100, 200, groupingBackground }, { 320, 290, groupingBackground }, { 200, 560, groupingBackground },
    };

    // A painted editor is far from one flat colour: knobs, captions, the logo, the title.
    constexpr size_t fewestColours = 32;

    /** Whether the pixels show the editor: the whole of it, drawn in many colours, with
        the backgrounds at the points where nothing covers them. */
    inline ::testing::AssertionResult showsEditor (const WindowPixels& pixels)
    {
        if (pixels.getWidth() < closedWidth || pixels.getHeight() < editorHeight)
            return ::testing::AssertionFailure() << "the window is " << pixels.getWidth() << " x " << pixels.getHeight();

        for (const auto& point : backgroundPoints)
            if (pixels.at (point.x, point.y) != point.colour)
                return ::testing::AssertionFailure() << "(" << point.x << ", " << point.y << ") shows " << std::hex
                                                     << pixels.at (point.x, point.y) << " instead of " << point.colour;

        std::set<std::uint32_t> colours;

        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
                colours.insert (pixels.at (x, y));

        if (colours.size() < fewestColours)
            return ::testing::AssertionFailure() << "only " << colours.size() << " colours show";

        return ::testing::AssertionSuccess();
    }
}
