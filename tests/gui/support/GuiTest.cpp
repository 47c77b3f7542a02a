/*
 * Sets up and takes down what each widget test needs: a settings folder, an environment that
 * points to it, and a window with a native peer. A test calls showWindow first, because mouse
 * input goes in through that window's peer, where JUCE turns it into presses, drags and releases.
 * Timers and async updates run only while the test pumps messages. Failed pixel checks leave their
 * image behind through keepImage.
 */
#include "GuiTest.h"

#include "support/UniqueTemporaryFolder.h"

#include <cstdlib>

namespace guitest
{
    namespace
    {
        constexpr const char* configHomeVariable = "XDG_CONFIG_HOME";

        juce::String currentTestName()
        {
            // Null when no test is running, so this may be called only from within a test or its
            // fixture.
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            return juce::String (info->test_suite_name()) + "." + info->name();
        }
    }

    GuiTest::GuiTest()
        : settingsFolder (uniqueTemporaryFolder ("quorvane-gui-test"))
    {
        settingsFolder.createDirectory();

        if (const char* previous = std::getenv (configHomeVariable))
        {
            hadConfigHome = true;
            // Copied into a string before setenv below, which may invalidate the pointer from
            // getenv. The flag tells an empty value from an unset one, which the destructor
            // restores differently.
            previousConfigHome = previous;
        }

        setenv (configHomeVariable, settingsFolder.getFullPathName().toRawUTF8(), 1);
        processor.settingsFile = settingsFolder.getChildFile ("settings.xml");
    }

    GuiTest::~GuiTest()
    {
        // Closed before the environment and the folder are put back. Left to the member's own
        // destruction, it would go only after the folder had been deleted.
        window.reset();

        if (hadConfigHome)
            setenv (configHomeVariable, previousConfigHome.toRawUTF8(), 1);
        else
            unsetenv (configHomeVariable);

        settingsFolder.deleteRecursively();
    }

    juce::Component& GuiTest::showWindow (int width, int height)
    {
        // A second call destroys the earlier window, so references to that one must no longer be
        // used.
        window = std::make_unique<juce::Component> ("test window");
        window->setBounds (0, 0, width, height);
        // Set before addToDesktop, which reads the flag when it creates the native window.
        window->setOpaque (true);
        window->addToDesktop (0);
        window->setVisible (true);
        return *window;
    }

    void GuiTest::mouseDown (juce::Point<int> at, juce::ModifierKeys keys)
    {
        sendMouse (at, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
    }

    void GuiTest::mouseDrag (juce::Point<int> to, juce::ModifierKeys keys)
    {
        // Built just like a press. JUCE takes it as a drag because the button is already down;
        // without a mouseDown first it would arrive as a press.
        sendMouse (to, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
    }

    void GuiTest::mouseUp (juce::Point<int> at, juce::ModifierKeys keys)
    {
        sendMouse (at, keys.withoutMouseButtons());
    }

    void GuiTest::sendMouse (juce::Point<int> at, juce::ModifierKeys keys)
    {
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        // On failure this returns from sendMouse only, and the test goes on. ASSERT macros need a
        // function that returns void.
        ASSERT_NE (peer, nullptr) << "showWindow first";

        // Later events than any real one, a good while apart, so none reads as a double-click.
        eventTime += 1000;
        // For code that reads the global modifiers instead of the event's. They keep this value
        // until something sets them again.
        juce::ModifierKeys::currentModifiers = keys;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), keys,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::getMillisecondCounter() + eventTime);
    }

    void GuiTest::pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool GuiTest::pumpMessagesUntil (const std::function<bool()>& condition, int maxMilliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;

        // Tested before any pumping, so a condition that already holds returns true without
        // running the loop, and a limit of 0 makes it a single check.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            pumpMessages (10);
        }

        return true;
    }

    juce::Image GuiTest::snapshot (juce::Component& component)
    {
        // Scale 1 gives one image pixel per component unit, so pixelIs can be given component
        // coordinates.
        return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
    }

    ::testing::AssertionResult GuiTest::pixelIs (const juce::Image& image, juce::Point<int> at,
                                                 juce::Colour expected, int tolerance)
    {
        const auto actual = image.getPixelAt (at.x, at.y);
        // The limit is inclusive: with tolerance 8, an expected 100 accepts 92 to 108.
        const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

        if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
            && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        // The label holds only the position, so a second failure at the same pixel in one test
        // replaces the first image.
        const auto kept = keepImage (image, "pixel-" + juce::String (at.x) + "-" + juce::String (at.y));
        return ::testing::AssertionFailure() << "pixel (" << at.x << ", " << at.y << ") is 0x"
                                             << actual.toDisplayString (true) << ", expected 0x"
                                             << expected.toDisplayString (true) << "; image kept in "
                                             << kept.getFullPathName();
    }

    juce::File GuiTest::keepImage (const juce::Image& image, const juce::String& label) const
    {
        // ctest runs the tests in the build's test folder, where its log is written too.
        const auto file = juce::File::getCurrentWorkingDirectory()
                              .getChildFile (juce::File::createLegalFileName (currentTestName() + "-" + label + ".png"));
        // FileOutputStream appends to an existing file, so without this a rerun would leave the
        // old picture at the front.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return file;
    }
}
