#pragma once

#include "FakeProcessor.h"
#include "RecordingListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace guitest
{
    /** The base of every widget test: a fake processor watched by a recording listener,
        a window on the desktop to put components in, real mouse input through its peer,
        snapshots and pixel checks, and a settings folder of the test's own. */
    class GuiTest : public ::testing::Test
    {
    protected:
        GuiTest();
        ~GuiTest() override;

        /** The window, shown on the desktop at (0, 0) with this size. */
        juce::Component& showWindow (int width, int height);

        // Mouse input at window coordinates, with the given modifier keys held.
        void mouseDown (juce::Point<int> at, juce::ModifierKeys keys = {});
        void mouseDrag (juce::Point<int> to, juce::ModifierKeys keys = {});
        void mouseUp (juce::Point<int> at, juce::ModifierKeys keys = {});

        /** Runs the message loop for a while, so that timers and async updates happen. */
        static void pumpMessages (int milliseconds);

        /** Runs the message loop until the condition holds or the time is up; whether it
            holds. For what happens after a timer, which a loaded machine may delay. */
        static bool pumpMessagesUntil (const std::function<bool()>& condition, int maxMilliseconds = 5000);

        static juce::Image snapshot (juce::Component& component);

        /** Whether the pixel is within tolerance of the colour in every channel; when not,
            the image is kept as a PNG named after the test and the check, and the
            failure message names the file. */
        ::testing::AssertionResult pixelIs (const juce::Image& image, juce::Point<int> at,
                                            juce::Colour expected, int tolerance = 8);

        /** Writes the image as a PNG beside the test log and returns the file. */
        juce::File keepImage (const juce::Image& image, const juce::String& label) const;

        FakeProcessor processor;
        RecordingListener recorder { processor };
        const juce::File settingsFolder;

    private:
        void sendMouse (juce::Point<int> at, juce::ModifierKeys keys);

        std::unique_ptr<juce::Component> window;
        juce::String previousConfigHome;
        bool hadConfigHome = false;
        juce::int64 eventTime = 0;
    };
}
