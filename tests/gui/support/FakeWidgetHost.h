/*
 * Answers the controls' questions from public fields, so a test sets the scene by assigning to
 * pressedKnob, closing or drawerTiles before a control asks. Calls in the other direction leave
 * traces to check afterwards: the two name-editor counters and pressProgram. The processor and the
 * parent are held by reference and must outlive the host.
 */
#pragma once

#include "editor/widgets/WidgetHost.h"
#include "look/QZLookAndFeel.h"

#include <array>

namespace guitest
{
    /** The editor as the controls see it, with plain stand-ins for the shared images:
        each source's strip tags are filled in a colour of their own. */
    class FakeWidgetHost : public WidgetHost
    {
    public:
        FakeWidgetHost (EditorFacingProcessor& processorToUse, juce::Component& parentToUse);

        EditorFacingProcessor& getProcessor() override          { return processor; }
        const ColourTable& getColours() override                { return colours; }
        const QZLookAndFeel& getLook() override                 { return look; }
        juce::Component& getControlParent() override            { return parent; }
        const Knob* getPressedKnob() override                   { return pressedKnob; }
        const Toggle* getFocusedToggle() override               { return focusedToggle; }
        const juce::Image& getSourceTagImage (int source, bool selected) override;
        const juce::Image& getBypassMark() override             { return bypassMark; }
        const juce::Font* findSharedCaptionFont (const juce::String& caption) override;
        const std::vector<LComp*>& getDrawerTiles() override    { return drawerTiles; }
        /* Index 1 reads the first slot and every other index the second, so the path for index 1
           belongs in wavePaths[0]. */
        const juce::Path& getWavePath (int index) override      { return wavePaths[index == 1 ? 0 : 1]; }
        const juce::Image& getButtonFace (int faceIndex, ImageSet::FaceState state) override;
        bool isEditorClosing() override                         { return closing; }
        /* A reference to the slot itself, so a control can store its box there and the test sees
           it through programPopup. */
        juce::Component::SafePointer<juce::CallOutBox>& getProgramPopupSlot() override { return programPopup; }
        /* The field starts at 0, so -1 shows that this was called. */
        void forgetPressedProgram() override                    { pressProgram = -1; }
        void programNameEditorShown() override                  { ++nameEditorShownCount; }
        void programNameEditorHidden() override                 { ++nameEditorHiddenCount; }

        static juce::Colour tagColour (int source, bool selected);
        static const juce::Colour bypassColour;

        /** The plain colour that stands in for a button face. */
        static juce::Colour faceColour (int faceIndex, ImageSet::FaceState state);

        ColourTable colours;
        /* A component given this look must let go of it before the host is destroyed, as
           PanelPicturesTest does by setting a null look at its end. */
        QZLookAndFeel look;
        /* Null stands for no knob pressed. The pointer is not owned; the test keeps the knob alive
           while it is set. */
        const Knob* pressedKnob = nullptr;
        const Toggle* focusedToggle = nullptr;
        /* In the order of the caption list in the source file, whose index picks the font. */
        std::array<juce::Font, 4> sharedCaptionFonts;
        std::vector<LComp*> drawerTiles;
        std::array<juce::Path, 2> wavePaths;
        bool closing = false;
        /* Turns null by itself when the box is deleted, so it never dangles. */
        juce::Component::SafePointer<juce::CallOutBox> programPopup;
        int pressProgram = 0;
        int nameEditorShownCount = 0, nameEditorHiddenCount = 0;

    private:
        EditorFacingProcessor& processor;
        juce::Component& parent;
        /* First by source, then 0 for unselected and 1 for selected. */
        std::array<std::array<juce::Image, 2>, numModSources> tagImages;
        juce::Image bypassMark;
        std::array<juce::Image, ImageSet::numFaceTexts * ImageSet::numFaceStates> buttonFaces;
    };
}
