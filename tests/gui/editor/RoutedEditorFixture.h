#pragma once

#include "EditorFixture.h"

#include <vector>

namespace guitest
{
    /** The editor on the real processor, with routes assigned through the processor as
        a host's parameter writes assign them, and drained onto the screen. */
    class RoutedEditorFixture : public EditorFixture
    {
    protected:
        /** The current program back to its defaults, with no route assigned, and an
            editor opened on it with its first notices drained. */
        ZphsynthAAudioProcessorEditor& openEditorOnEmptyProgram (bool drawerOpen);

        /** Assigns the route to the target as a host write does; whether it took. */
        bool assignRoute (int assignmentId, int targetId);

        void unassignRoute (int assignmentId);

        /** Assigns routes onto main-panel knobs, source by source, until the drawer has
            that many rows more; the routes' Assignment ids in the order they were made. */
        std::vector<int> addDrawerRows (int count);

        /** Every modulatable value that has a main-panel knob, in id order. */
        std::vector<int> knobTargets() const;

        /** A modulatable value without any control in the editor, or -1. */
        int targetWithoutControl() const;

        /** The Assignment ids of one source slot's routes, in route order. */
        std::vector<int> routesOf (int slot) const;

        /** Where the value shows on a main knob: the centre of its notch. */
        static juce::Point<int> notchPoint (const Knob& knob, float value);

        /** The continuous main-panel knobs off the grouping boxes, whose notch shows in
            the main background colour. */
        std::vector<const Knob*> plainBackgroundKnobs() const;

        const Knob* mainKnob (int parameterId) const;
        Knob* drawerKnob (int parameterId) const;
    };
}
