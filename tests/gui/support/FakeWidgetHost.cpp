#include "FakeWidgetHost.h"

namespace guitest
{
    namespace
    {
        // Paired with the heights by position: "Amnt" at index 2 takes 9.88. Reordering one list
        // means reordering the other.
        const juce::StringArray sharedCaptions { "Low", "High", "Amnt", "Offset" };
        constexpr std::array<float, 4> sharedCaptionHeights { 9.84f, 9.54f, 9.88f, 9.86f };
        constexpr int faceWidth = 17, faceHeight = 12;
    }

    const juce::Colour FakeWidgetHost::bypassColour (0xffff0000);

    juce::Colour FakeWidgetHost::tagColour (int source, bool selected)
    {
        // Red tells the source and green the selection: source 3 gives (60, 250, 40) when selected
        // and (60, 100, 40) when not.
        return juce::Colour ((juce::uint8) (20 * source), (juce::uint8) (selected ? 250 : 100), (juce::uint8) 40);
    }

    FakeWidgetHost::FakeWidgetHost (EditorFacingProcessor& processorToUse, juce::Component& parentToUse)
        : processor (processorToUse), parent (parentToUse)
    {
        for (int source = 0; source < numModSources; ++source)
            for (int selected = 0; selected < 2; ++selected)
            {
                auto& tag = tagImages[(size_t) source][(size_t) selected];
                tag = juce::Image (juce::Image::ARGB, 10, 7, true);
                tag.clear (tag.getBounds(), tagColour (source, selected != 0));
            }

        bypassMark = juce::Image (juce::Image::ARGB, 10, 7, true);
        // The rest of the image was cleared to transparent, so only this pixel shows where the
        // mark was drawn.
        bypassMark.setPixelAt (4, 3, bypassColour);

        for (int face = 0; face < ImageSet::numFaceTexts; ++face)
            for (int state = 0; state < ImageSet::numFaceStates; ++state)
            {
                // getButtonFace works out the same flat index; change both together.
                auto& image = buttonFaces[(size_t) (face * ImageSet::numFaceStates + state)];
                image = juce::Image (juce::Image::ARGB, faceWidth, faceHeight, true);
                image.clear (image.getBounds(), faceColour (face, (ImageSet::FaceState) state));
            }

        for (size_t i = 0; i < sharedCaptionFonts.size(); ++i)
            sharedCaptionFonts[i] = QZLookAndFeel::makeFont (look.sofiaProBoldTypeface, sharedCaptionHeights[i]);
    }

    juce::Colour FakeWidgetHost::faceColour (int faceIndex, ImageSet::FaceState state)
    {
        // Red tells the face and blue the state: face 2 in state 1 gives (40, 60, 120).
        return juce::Colour ((juce::uint8) (20 * faceIndex), (juce::uint8) 60, (juce::uint8) (80 * (int) state + 40));
    }

    const juce::Image& FakeWidgetHost::getButtonFace (int faceIndex, ImageSet::FaceState state)
    {
        return buttonFaces[(size_t) (faceIndex * ImageSet::numFaceStates + (int) state)];
    }

    const juce::Image& FakeWidgetHost::getSourceTagImage (int source, bool selected)
    {
        return tagImages[(size_t) source][selected ? 1 : 0];
    }

    const juce::Font* FakeWidgetHost::findSharedCaptionFont (const juce::String& caption)
    {
        // The match is exact and case-sensitive; any other caption gives null.
        const int index = sharedCaptions.indexOf (caption);
        return index >= 0 ? &sharedCaptionFonts[(size_t) index] : nullptr;
    }
}
