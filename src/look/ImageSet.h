#pragma once

#include "look/ColourTable.h"
#include "look/NamedImage.h"
#include "look/QZLookAndFeel.h"
#include "look/ShapeIcon.h"

#include <array>
#include <vector>

/** All of the editor's small artwork, drawn by code in the current colours of a
    colour table: the knobs' step-label sets with their shape icons and value labels,
    the bypass mark, the 18 toggle label images, the version label and the 33 button
    faces.

    Everything is made once, by the constructor, as software ARGB images whose sizes
    and masks never change; rebuildImagesAfterColourChange() redraws the same images
    in place, so whoever shares an image sees its new pixels. Message thread only.
*/
class ImageSet
{
public:
    /** A knob's step labels, one per step (an empty icon shows nothing there); a knob
        takes data() and size(). The icons belong to shapeIcons or labelIcons. */
    using LabelSet = std::vector<ShapeIcon*>;

    /** What the owner redraws of its own when the colours change, at the points of
        the rebuild where its parts belong. */
    struct Listener
    {
        virtual ~Listener() = default;

        /** After the icons: the modulator tags, then the 13 modulation-source tags. */
        virtual void redrawTagImages() {}

        /** After the toggle images and the bypass mark: the background image, the
            waveform displays, the toggles, the knobs and the drawer-row tiles. */
        virtual void redrawControlImages() {}

        /** Last, after the button faces: repaint the editor. */
        virtual void repaintAfterColourChange() {}
    };

    enum FaceState { normalFace, mouseOverFace, pressedFace, numFaceStates };

    static constexpr int numFaceTexts = 11;
    static constexpr int numToggleImages = 18;
    static constexpr int editorWidth = 655, editorHeight = 594;

    /** Builds every image (buildImages) with the look-and-feel's fonts, the table's
        colours and the processor's version text; both must outlive the image set. */
    ImageSet (const QZLookAndFeel& lookAndFeel, const ColourTable& colourTable, const juce::String& versionText);
    ~ImageSet();

    /** Redraws every image in the current colours, calling the listener in between. */
    void rebuildImagesAfterColourChange();
    void setListener (Listener* newListener) noexcept    { listener = newListener; }

    /** The toggle label image of that name, or null. */
    NamedImage* findToggleImage (const juce::String& name) const;

    /** The face of a button; faceIndex in the order "+", "-", "Load", "Save", "Copy",
        "Init", "Paste", "Revert", "H/light", "Map", "GUI". */
    const juce::Image& getButtonFace (int faceIndex, FaceState state) const;

    /** faceIndex of a face text, or -1. */
    static int findFaceIndex (const juce::String& faceText);

    /** The label sets' names in the order they are built, for listings. */
    static juce::StringArray getLabelSetNames();

    /** The label sets in the same order. */
    std::vector<const LabelSet*> getLabelSets() const;

    //==============================================================================
    /** A new shape icon drawn from its picture's name (matched exactly); a name that
        is no picture gives the empty icon. Appended to shapeIcons. */
    ShapeIcon* makeShapeIcon (const juce::String& shapeName);

    /** Draws a shape icon's picture again in the current icon colour. */
    void redrawShapeIcon (ShapeIcon& icon);

    /** A new value-label icon of the text (its first "." drawn as a bullet, else its
        first "/" as a fraction slash) at pointHeight, or at the point height the
        caption search in [from, to) finds for alternateText (the text when empty).
        Appended to labelIcons. */
    ShapeIcon* makeValueLabelImage (const juce::String& text, float from, float to, const juce::Font& baseFont,
                                    const juce::String& alternateText, float pointHeight);

    /** Redraws the bypass mark in the current colours. */
    void redrawMarkImage();

    /** Redraws a toggle label image by its name; one of another name is only cleared. */
    void makeToggleImage (NamedImage& namedImage);

    //==============================================================================
    juce::OwnedArray<ShapeIcon> shapeIcons;   ///< every shape icon, in creation order
    juce::OwnedArray<ShapeIcon> labelIcons;   ///< every value label, in creation order

    LabelSet symmetrySawLabels, symmetryTrapezoidLabels, symmetryPulseLabels, phaseLabels, unitLabels,
             spmOscLabels, gainLabels, panLabels, plainLabels, secondsLabels, curveLabels, dcLabels,
             semitoneLabels, centLabels, noiseLabels, octaveLabels, swingLabels, hertzLabels,
             lfoWaveLabels, lfoWaveReverseLabels, upBendLabels, downBendLabels;
    std::array<LabelSet, 4> beatLabels;       ///< rows ×1, ×2, ×4, ×8
    std::array<LabelSet, 4> envBeatLabels;    ///< rows ×1, ×2, ×4, ×8
    LabelSet lockLabels;

    juce::Image bypassMark;                   ///< 10 × 7; the mark fills its left 9 × 7
    juce::OwnedArray<NamedImage> toggleImages;
    juce::Image versionImage;                 ///< 75 × 14, in a fixed colour
    float versionLabelX = 0.0f, versionLabelY = 0.0f;
    juce::Path versionHitArea;
    std::array<juce::Image, numFaceTexts * numFaceStates> buttonFaces;

private:
    void buildImages (const juce::String& versionText);
    void buildLabelSets();
    void buildToggleImages();
    void buildVersionLabel (const juce::String& versionText);
    void buildButtonFaces();
    void drawButtonFaces();

    template <typename Self>
    static auto labelSetsInBuildOrder (Self& self);

    juce::Colour colourOf (ColourTable::Id id) const    { return *colours.currentColour (id); }

    const QZLookAndFeel& lookAndFeel;
    const ColourTable& colours;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ImageSet)
};
