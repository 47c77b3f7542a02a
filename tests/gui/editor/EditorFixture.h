#pragma once

#include "gui/support/GuiTest.h"

#include "editor/ZphsynthAAudioProcessorEditor.h"
#include "processor/ZphsynthAAudioProcessor.h"

#include <memory>

namespace guitest
{
    /** The real processor and an editor opened on it as the host opens one: the
        current program applied again first, so its values are on their way as notices. */
    class EditorFixture : public GuiTest
    {
    protected:
        EditorFixture();
        ~EditorFixture() override;

        /** Applies the current program again and opens an editor on the processor. */
        ZphsynthAAudioProcessorEditor& openEditor();

        /** Applies a program as the host selects one, for the next editor to show. */
        void selectProgram (int index);

        /** Puts the open editor into a window on the desktop of its size. */
        void showEditorInWindow();

        /** One tick of the editor's notice drain. */
        void drain();

        /** The first program of the factory banks that assigns a modulation route. */
        int findProgramWithRoutes();

        /** The id of a parameter by its exact name; fails the test when there is none. */
        int idOf (const juce::String& name) const;

        juce::String nameOf (int id) const;

        /** A parameter's current value in the processor. */
        float valueOf (int id) const;

        std::unique_ptr<ZphsynthAAudioProcessor> synth = std::make_unique<ZphsynthAAudioProcessor>();
        std::unique_ptr<ZphsynthAAudioProcessorEditor> editor;
    };
}
