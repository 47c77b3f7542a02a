#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace looktest
{
    /** A software renderer that also notes each fill, glyph and image it draws, with
        the fill (colour or gradient, opacity included) and font in force then. */
    class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        enum class Kind { rectangle, path, glyph, image };

        struct Operation
        {
            Kind kind;
            juce::Rectangle<float> bounds;
            juce::FillType fill;
            juce::Font font;
        };

        explicit RecordingContext (const juce::Image& target)  : juce::LowLevelGraphicsSoftwareRenderer (target) {}

        void fillRect (const juce::Rectangle<int>& area, bool replace) override;
        void fillRect (const juce::Rectangle<float>& area) override;
        void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override;
        void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override;
        void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override;

        std::vector<Operation> operationsOf (Kind kind) const;

        std::vector<Operation> operations;

    private:
        void record (Kind kind, juce::Rectangle<float> bounds);
    };

    /** An ARGB software image of that size, transparent. */
    juce::Image makeImage (int width, int height);

    /** A folder of its own under the system's temporary folder, deleted with the object. */
    class ScratchFolder
    {
    public:
        ScratchFolder();
        ~ScratchFolder();

        const juce::File folder;
    };
}
