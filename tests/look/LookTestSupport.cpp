/*
 * Lets the look tests see what was drawn. Each overridden drawing call first stores an entry
 * through record and then runs the base renderer, so the image is painted as usual. Tests read the
 * entries back by kind, in drawing order.
 */
#include "look/LookTestSupport.h"
#include "support/UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

namespace looktest
{
    void RecordingContext::record (Kind kind, juce::Rectangle<float> bounds)
    {
        // The top of the renderer's state stack holds the current fill and font. They are copied,
        // so later changes of colour or font leave the entry alone. The bounds ignore the
        // context's own origin and clip.
        operations.push_back ({ kind, bounds, stack->fillType, stack->font });
    }

    void RecordingContext::fillRect (const juce::Rectangle<int>& area, bool replace)
    {
        record (Kind::rectangle, area.toFloat());
        LowLevelGraphicsSoftwareRenderer::fillRect (area, replace);
    }

    void RecordingContext::fillRect (const juce::Rectangle<float>& area)
    {
        record (Kind::rectangle, area);
        LowLevelGraphicsSoftwareRenderer::fillRect (area);
    }

    void RecordingContext::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
    {
        record (Kind::path, path.getBoundsTransformed (transform));
        LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
    }

    void RecordingContext::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
    {
        // Glyphs are stored without bounds; only their fill and font can be checked.
        record (Kind::glyph, {});
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    void RecordingContext::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
    {
        record (Kind::image, image.getBounds().toFloat().transformedBy (transform));
        LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
    }

    std::vector<RecordingContext::Operation> RecordingContext::operationsOf (Kind kind) const
    {
        std::vector<Operation> found;

        for (const auto& operation : operations)
            if (operation.kind == kind)
                found.push_back (operation);

        return found;
    }

    juce::Image makeImage (int width, int height)
    {
        // Without an explicit type JUCE would pick the platform's native image.
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    ScratchFolder::ScratchFolder()
        : folder (uniqueTemporaryFolder ("quorvane-look-test"))
    {
        folder.createDirectory();
    }

    ScratchFolder::~ScratchFolder()
    {
        // Removes whatever the test left inside as well.
        folder.deleteRecursively();
    }
}
