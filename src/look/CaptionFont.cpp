/*
 * Picks the point height at which small texts render with the sharpest pixels, by drawing them and
 * counting. makeCaptionFont either uses the height it is given or places the words of a text and
 * hands them to searchPointHeight. That sweeps the sizes in ascending order, and for each one
 * renderTrial redraws one shared image before measureCoverage counts its pixels. The solid
 * threshold carries over from size to size and from sweep to sweep, so the result depends on the
 * order in which sizes are tried.
 */
#include "look/CaptionFont.h"

namespace
{
    constexpr int captionImageWidth = 120;
    constexpr int captionStartX = 3;
    constexpr int captionCharacterAdvance = 10;

    constexpr double firstSolidThreshold = 0.9;
    constexpr double solidThresholdStep = 0.1;

    /** A point height at or below this asks for the search. */
    constexpr float searchRequest = -0.5f;

    // While the threshold is not negative, solid pixels are a subset of the touched ones, so solid
    // / touched stays within 0 to 1.
    struct Coverage
    {
        int touched = 0, solid = 0;
    };

    Coverage measureCoverage (const juce::Image& image, double solidThreshold)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        Coverage coverage;

        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                // The trial text is white on transparent, so this product is in effect the glyph's
                // coverage: a half-covered pixel gives about 0.5, which is not solid at 0.9 but is
                // at 0.4.
                const auto value = (double) colour.getFloatAlpha() * (double) colour.getFloatRed();

                if (value > 0.0)
                    ++coverage.touched;

                if (value > solidThreshold)
                    ++coverage.solid;
            }
        }

        return coverage;
    }

    void renderTrial (juce::Image& image, const std::vector<CaptionFont::PlacedText>& texts, const juce::Font& font)
    {
        // The image is reused for each size; without clearing, earlier glyphs would add to the
        // counts.
        image.clear (image.getBounds());

        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);

        for (const auto& placed : texts)
            g.drawSingleLineText (placed.text, placed.x, CaptionFont::searchBaseline);
    }
}

namespace CaptionFont
{
    float searchPointHeight (const std::vector<PlacedText>& texts, int imageWidth, float from, float to, const juce::Font& baseFont)
    {
        // The negated test also returns from when a bound is NaN.
        if (! (from < to))
            return from;

        juce::Image image (juce::Image::ARGB, imageWidth, searchImageHeight, true, juce::SoftwareImageType());
        auto solidThreshold = firstSolidThreshold;
        auto bestRatio = -1.0;
        auto best = from;
        auto found = false;

        // Sweeps again until a size has shown solid pixels; each sweep without any
        // lowers the threshold, so the search ends.
        for (;;)
        {
            for (int step = 0;; ++step)
            {
                // Computed from the step number, so rounding errors do not add up: from 10 to
                // 10.05 tries 10, 10.02 and 10.04.
                const auto pointHeight = from + (float) step * searchStep;

                if (! (pointHeight < to))
                    break;

                renderTrial (image, texts, baseFont.withPointHeight (pointHeight));
                const auto coverage = measureCoverage (image, solidThreshold);

                // Returning here also keeps the ratio below from dividing by zero.
                if (coverage.touched == 0)
                    return pointHeight;

                if (coverage.solid > 0)
                {
                    found = true;
                }
                else
                {
                    // The lower threshold applies from the next size on; this size is tried again
                    // only if the whole sweep finds nothing solid.
                    solidThreshold -= solidThresholdStep;

                    if (solidThreshold < 0.0)
                        return from;
                }

                const auto ratio = (double) coverage.solid / (double) coverage.touched;

                // The strict comparison keeps the smaller size on a tie.
                if (ratio > bestRatio)
                {
                    bestRatio = ratio;
                    best = pointHeight;
                }
            }

            if (found)
                return best;
        }
    }
}

juce::Font makeCaptionFont (const juce::String& text, float from, float to, const juce::Font& baseFont, float pointHeight)
{
    if (pointHeight > searchRequest)
        return baseFont.withPointHeight (pointHeight);

    // Blanks are not counted in the positions: "Knob body" puts its words at x = 3 and 3 + 10 × 4
    // = 43. A word after 12 or more characters starts beyond the 120-pixel image. Without words
    // nothing is drawn, so the search returns from.
    std::vector<CaptionFont::PlacedText> words;
    int charactersBefore = 0;

    for (const auto& word : juce::StringArray::fromTokens (text, " \n\r\t", ""))
    {
        words.push_back ({ word, captionStartX + captionCharacterAdvance * charactersBefore });
        charactersBefore += word.length();
    }

    return baseFont.withPointHeight (CaptionFont::searchPointHeight (words, captionImageWidth, from, to, baseFont));
}
