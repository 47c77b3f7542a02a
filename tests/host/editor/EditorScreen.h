#pragma once

#include "host/WindowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

/** What the tests know of the editor on the screen. */
namespace EditorScreen
{
    constexpr int closedWidth = 655, openWidth = 995, editorHeight = 594;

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
        { 160, 195, groupingBackground }, { 320, 290, groupingBackground }, { 200, 560, groupingBackground },
    };

    /** Whether each of the points shows its colour. */
    template <size_t numPoints>
    ::testing::AssertionResult showsColoursAt (const WindowPixels& pixels, const Point (&points)[numPoints])
    {
        for (const auto& point : points)
            if (pixels.at (point.x, point.y) != point.colour)
                return ::testing::AssertionFailure() << "(" << point.x << ", " << point.y << ") shows " << std::hex
                                                     << pixels.at (point.x, point.y) << " instead of " << point.colour;

        return ::testing::AssertionSuccess();
    }

    // A painted editor is far from one flat colour: knobs, captions, the logo, the title.
    constexpr size_t fewestColours = 32;

    /** Whether the pixels show the editor: the whole of it, drawn in many colours, with
        the backgrounds at the points where nothing covers them. */
    inline ::testing::AssertionResult showsEditor (const WindowPixels& pixels)
    {
        if (pixels.getWidth() < closedWidth || pixels.getHeight() < editorHeight)
            return ::testing::AssertionFailure() << "the window is " << pixels.getWidth() << " x " << pixels.getHeight();

        if (auto shown = showsColoursAt (pixels, backgroundPoints); ! shown)
            return shown;

        std::set<std::uint32_t> colours;

        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
                colours.insert (pixels.at (x, y));

        if (colours.size() < fewestColours)
            return ::testing::AssertionFailure() << "only " << colours.size() << " colours show";

        return ::testing::AssertionSuccess();
    }

    struct Area
    {
        const char* name;
        int x, y, width, height;

        // Painted empty, the area shows one colour at most but for this many pixels.
        int fewestMarks;
    };

    // What the editor fills in once it runs: the program's name, and each oscillator's
    // wave shape in its display.
    constexpr Area filledAreas[] =
    {
        { "program name", 326, 542, 250, 20, 40 },
        { "oscillator 1 wave", 17, 78, 31, 21, 20 },
        { "oscillator 2 wave", 17, 133, 31, 21, 20 },
    };

    /** Whether each area shows marks: enough pixels off its most common colour. */
    inline ::testing::AssertionResult showsFilledAreas (const WindowPixels& pixels)
    {
        for (const auto& area : filledAreas)
        {
            std::map<std::uint32_t, int> counts;

            for (int y = area.y; y < area.y + area.height; ++y)
                for (int x = area.x; x < area.x + area.width; ++x)
                    ++counts[pixels.at (x, y)];

            int mostCommon = 0;

            for (const auto& count : counts)
                mostCommon = std::max (mostCommon, count.second);

            const int marks = area.width * area.height - mostCommon;

            if (marks < area.fewestMarks)
                return ::testing::AssertionFailure() << "the " << area.name << " shows " << marks << " marked pixels";
        }

        return ::testing::AssertionSuccess();
    }

    // The drawer's side of the background: its top and bottom margins, and the dark
    // lines at its edge.
    constexpr Point drawerPoints[] =
    {
        { 700, 5, 0x232323 }, { 800, 590, 0x232323 }, { 655, 300, 0x000000 }, { 656, 300, 0x1e1e1e },
    };

    /** Whether the pixels show the editor as wide as it is with the drawer open, and the
        drawer's margins and edge. */
    inline ::testing::AssertionResult showsOpenDrawer (const WindowPixels& pixels)
    {
        if (pixels.getWidth() != openWidth || pixels.getHeight() != editorHeight)
            return ::testing::AssertionFailure() << "the window is " << pixels.getWidth() << " x " << pixels.getHeight();

        return showsColoursAt (pixels, drawerPoints);
    }
}
