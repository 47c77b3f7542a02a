/*
 * Tests the GUI test fixture itself: that mouse input is hit-tested, that snapshots and failed
 * pixel checks behave, that settings stay in the test's folder, and that host notifications are
 * logged in order.
 */
#include "support/GuiTest.h"

namespace
{
    /** Counts the presses that reach it and fills itself in one colour. */
    struct Target : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::blue); }
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };

    class HarnessTest : public guitest::GuiTest {};
}

TEST_F (HarnessTest, MouseInputThroughThePeerIsHitTested)
{
    auto& window = showWindow (100, 100);
    Target target;
    target.setBounds (20, 20, 30, 30);
    window.addAndMakeVisible (target);

    // Positions are relative to the window. The target covers 20 to 50 on both axes, so (10, 10)
    // misses it and (25, 25) hits it.
    mouseDown ({ 10, 10 });
    mouseUp ({ 10, 10 });
    EXPECT_EQ (target.presses, 0);

    mouseDown ({ 25, 25 });
    mouseUp ({ 25, 25 });
    EXPECT_EQ (target.presses, 1);
}

TEST_F (HarnessTest, SnapshotsShowWhatIsPaintedAndKeepFailures)
{
    auto& window = showWindow (60, 60);
    Target target;
    target.setBounds (0, 0, 30, 30);
    window.addAndMakeVisible (target);

    const auto image = snapshot (target);
    EXPECT_TRUE (pixelIs (image, { 15, 15 }, juce::Colours::blue));

    // A mismatch is provoked on purpose: the failing comparison has to write a picture named after
    // the test and the pixel.
    const auto failure = pixelIs (image, { 15, 15 }, juce::Colours::red);
    EXPECT_FALSE (failure);
    const auto kept = juce::File::getCurrentWorkingDirectory()
                          .getChildFile ("HarnessTest.SnapshotsShowWhatIsPaintedAndKeepFailures-pixel-15-15.png");
    EXPECT_TRUE (kept.existsAsFile());
    // Removed so that a later run cannot pass on a leftover picture.
    kept.deleteFile();
}

TEST_F (HarnessTest, SettingsGoToTheTestsOwnFolder)
{
    EXPECT_EQ (juce::String (std::getenv ("XDG_CONFIG_HOME")), settingsFolder.getFullPathName());
    EXPECT_TRUE (settingsFolder.isDirectory());
    EXPECT_TRUE (processor.getSettingsFile().isAChildOf (settingsFolder));
}

TEST_F (HarnessTest, TheListenerLogsWhatTheHostIsToldInOrder)
{
    processor.beginParameterChangeGesture (7);
    processor.setParameterNotifyingHost (7, 0.25f);
    processor.endParameterChangeGesture (7);
    processor.updateHostDisplay();
    // Messages run before the log is read, so a late extra entry would also break the comparison
    // of the whole log.
    pumpMessages (50);

    const std::vector<std::string> expected { guitest::entry ("begin", 7), guitest::entry ("set", 7, 0.25f),
                                              guitest::entry ("value", 7, 0.25f), guitest::entry ("end", 7), "display" };
    EXPECT_EQ (recorder.log, expected);
}
