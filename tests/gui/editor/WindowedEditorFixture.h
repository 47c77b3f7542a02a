/*
 * Puts the editor in a window and lets a test press its buttons by id and check which faces they
 * show. A test calls showEditor first; a click then finds the button's centre in editor
 * coordinates and sends a press and a release there. The face checks share one comparison, which
 * takes the expected images from the editor's own image set.
 */
#pragma once

#include "RoutedEditorFixture.h"

namespace guitest
{
    /** An editor on the real processor, shown in a window as wide as the open drawer, so
        that presses reach it through the window's peer at editor coordinates. */
    class WindowedEditorFixture : public RoutedEditorFixture
    {
    protected:
        using Editor = ZphsynthAAudioProcessorEditor;

        ZphsynthAAudioProcessorEditor& showEditor()
        {
            auto& view = openEditor();
            auto& window = showWindow (Editor::openWidth, Editor::editorHeight);
            window.addAndMakeVisible (view);
            drain();
            return view;
        }

        static juce::Point<int> centreOf (juce::Component& component, juce::Component& within)
        {
            /* The centre is measured from the component's own corner and then converted: a 20 by
               10 button placed at (100, 50) gives (110, 55). */
            return within.getLocalPoint (&component, component.getLocalBounds().getCentre());
        }

        /** A press and release on a component inside the editor. */
        void click (juce::Component& component)
        {
            const auto at = centreOf (component, *editor);
            mouseDown (at);
            mouseUp (at);
        }

        void click (Editor::ButtonId id)    { click (editor->getButton (id)); }

        /** Whether the button shows these faces in its normal, over and down states. */
        ::testing::AssertionResult showsFaces (Editor::ButtonId id, ImageSet::FaceState normal,
                                               ImageSet::FaceState over, ImageSet::FaceState down)
        {
            auto& button = editor->getButton (id);
            const int face = ImageSet::findFaceIndex (faceTextOf (id));
            const auto& images = editor->getImageSet();

            /* juce::Image compares by shared pixel data, so the button must hold the set's own
               images; copies that look the same would fail. */
            if (button.getNormalImage() == images.getButtonFace (face, normal)
                && button.getOverImage() == images.getButtonFace (face, over)
                && button.getDownImage() == images.getButtonFace (face, down))
                return ::testing::AssertionSuccess();

            return ::testing::AssertionFailure() << "button " << (int) id << " shows other faces";
        }

        ::testing::AssertionResult showsUsualFaces (Editor::ButtonId id)
        {
            return showsFaces (id, ImageSet::normalFace, ImageSet::mouseOverFace, ImageSet::pressedFace);
        }

        ::testing::AssertionResult showsHeldFaces (Editor::ButtonId id)
        {
            /* The same face in each state, so hovering over a held button must not change its
               look. */
            return showsFaces (id, ImageSet::pressedFace, ImageSet::pressedFace, ImageSet::pressedFace);
        }

        ::testing::AssertionResult showsLitFaces (Editor::ButtonId id)
        {
            /* The mouse-over face stays on at rest, and a press still shows. */
            return showsFaces (id, ImageSet::mouseOverFace, ImageSet::mouseOverFace, ImageSet::pressedFace);
        }

        ::testing::AssertionResult showsUnlitFaces (Editor::ButtonId id)
        {
            return showsFaces (id, ImageSet::normalFace, ImageSet::normalFace, ImageSet::normalFace);
        }

        static juce::String faceTextOf (Editor::ButtonId id)
        {
            /* Indexed by the value of ButtonId, so the order has to follow the enum. Ids 6 and 7
               share the Load face, 8 and 9 the Save face, and an id above 12 would read past the
               end. */
            static const char* const texts[] { "Init", "Revert", "+", "-", "Copy", "Paste", "Load", "Load",
                                                "Save", "Save", "Map", "GUI", "H/light" };
            return texts[(size_t) id];
        }
    };
}
