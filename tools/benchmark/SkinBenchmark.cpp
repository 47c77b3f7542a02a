// Times what the editor's skin costs when an editor opens: building the look-and-feel
// with its six typefaces and nineteen fonts and the whole image set (the first time in
// the process, and at best), each of the two alone, and redrawing the image set after
// a colour change; within the image set, the caption search of "On", the one caption
// without a tuned point height. It prints the figures and never fails on them.
#include "look/CaptionFont.h"
#include "look/ImageSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr int rounds = 10;

    double milliseconds (const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    /** The fastest of a few runs. */
    double fastestMilliseconds (const std::function<void()>& work)
    {
        std::vector<double> times;

        for (int round = 0; round < rounds; ++round)
            times.push_back (milliseconds (work));

        return *std::min_element (times.begin(), times.end());
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const ColourTable colours;

    const auto buildLookAndImages = [&colours]
    {
        QZLookAndFeel lookAndFeel;
        ImageSet images (lookAndFeel, colours, "1.0.0");
    };

    // The first build in a process also loads the font renderer and fills its caches.
    const auto firstBuild = milliseconds (buildLookAndImages);
    const auto both = fastestMilliseconds (buildLookAndImages);
    const auto lookAndFeelBuild = fastestMilliseconds ([] { QZLookAndFeel lookAndFeel; });

    const QZLookAndFeel lookAndFeel;
    const auto imageSetBuild = fastestMilliseconds ([&] { ImageSet images (lookAndFeel, colours, "1.0.0"); });

    ImageSet images (lookAndFeel, colours, "1.0.0");
    const auto rebuild = fastestMilliseconds ([&] { images.rebuildImagesAfterColourChange(); });
    const auto captionSearch = fastestMilliseconds ([&]
    {
        makeCaptionFont ("On", 10.0f, 10.95f, lookAndFeel.sofiaBold10_8, -1.0f);
    });

    std::printf ("look-and-feel and image set, first: %8.2f ms\n", firstBuild);
    std::printf ("look-and-feel and image set:        %8.2f ms\n", both);
    std::printf ("  look-and-feel (6 typefaces):      %8.2f ms\n", lookAndFeelBuild);
    std::printf ("  image set (%3d icons, %2d images): %8.2f ms\n", images.shapeIcons.size() + images.labelIcons.size(),
                 images.toggleImages.size() + ImageSet::numFaceTexts * ImageSet::numFaceStates + 2, imageSetBuild);
    std::printf ("    caption search of \"On\":        %8.2f ms\n", captionSearch);
    std::printf ("redraw after a colour change:       %8.2f ms\n", rebuild);
    return 0;
}
