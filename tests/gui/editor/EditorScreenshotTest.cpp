// Pictures of the whole editor, to be looked at: with the drawer closed on the first
// program, and open on a factory program with routes. Kept beside the test log; with
// QUORVANE_EDITOR_SCREENSHOT_FOLDER set, written there too (the docs folder keeps them).
#include "EditorFixture.h"

#include <cstdlib>

namespace guitest
{
    class EditorScreenshotTest : public EditorFixture
    {
    protected:
        void keep (const juce::String& name)
        {
            pumpMessages (120);
            const auto image = snapshot (*editor);
            EXPECT_TRUE (keepImage (image, name).existsAsFile());

            if (const char* folder = std::getenv ("QUORVANE_EDITOR_SCREENSHOT_FOLDER"))
            {
                const auto file = juce::File (folder).getChildFile (name + ".png");
                file.deleteFile();
                juce::FileOutputStream stream (file);
                EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
            }
        }
    };

    TEST_F (EditorScreenshotTest, DrawerClosed)
    {
        openEditor();
        showEditorInWindow();
        drain();
        keep ("editor-closed");
        EXPECT_EQ (editor->getWidth(), 655);
    }

    TEST_F (EditorScreenshotTest, DrawerOpenOnAFactoryProgramWithRoutes)
    {
        const int program = findProgramWithRoutes();
        ASSERT_GE (program, 0);
        synth->setDrawerOpen (true);
        openEditor();
        showEditorInWindow();
        drain();
        keep ("editor-open");
        EXPECT_EQ (editor->getWidth(), 995);
    }
}
