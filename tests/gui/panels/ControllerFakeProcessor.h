#pragma once

#include "processor/ControllerMap.h"
#include "gui/support/FakeProcessor.h"

namespace guitest
{
    /** The fake processor with a working controller map, parameter lookup by name and a
        modulation drawer that a test fills. */
    class ControllerFakeProcessor : public FakeProcessor
    {
    public:
        ControllerFakeProcessor();

        /** Gives a route a target, as the processor does when its selector is set, and
            enters it at the end of the drawer. */
        void assignRoute (int assignmentId, int targetId);

        /** Puts an element into the drawer as it is, whatever it selects. */
        void addDrawerElement (int assignmentId, float value)      { drawer.emplace_back (assignmentId, value); }

        void clearRoutes();

        /** What the processor's MIDI handling does when a controller arrives while
            parameters are armed: each is mapped to it, then learning is disarmed.
            Returns the (controller, parameter id) pairs learned, in id order. */
        std::vector<std::pair<int, int>> receiveController (int controller);

        ControllerMap controllers;
        int dirtyMarks = 0;

        //==============================================================================
        int findParameterIndex (const juce::String& name) const override;
        std::vector<std::pair<int, float>> getDrawerElements() override  { return drawer; }

        void assignParameterToController (int controller, int parameterId) override;
        void removeParameterFromController (int controller, int parameterId) override;
        int getControllerForParameter (int bank, int program, int parameterId) override;
        bool hasControllerMappings() override;
        void setLearnArmed (int parameterId, bool armed) override;
        void clearLearnArmed() override;
        void clearAllControllers() override;
        void copyControllerPairs() override;
        void pasteControllerPairs() override;
        bool hasCopiedControllerPairs() override;
        void markCurrentProgramXmlDirty() override;

    private:
        ControllerMap::ParameterSet listed;
        std::vector<std::pair<int, float>> drawer;
    };
}
