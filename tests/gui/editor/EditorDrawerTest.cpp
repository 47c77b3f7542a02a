// The modulation drawer: the window's width, the content and scroll slider's geometry for
// a number of rows, and the scroll offset each program keeps.
#include "RoutedEditorFixture.h"

#include "panels/DrawerGlass.h"
#include "panels/HighlightGlass.h"
#include "processor/ProcessorTestAccess.h"

namespace guitest
{
    namespace
    {
        // 566 is the editor's height of 594 less 14 pixels above and 14 below, and it is also the
        // least height the drawer's content takes.
        constexpr int drawerHeight = 566;

        class EditorDrawerTest : public RoutedEditorFixture
        {
        protected:
            int storedScroll (int program)
            {
                return ProcessorTestAccess::storage (*synth).get (0, program).drawerScroll;
            }

            /** Scrolls as a drag of the slider does: the offset counts from the top. */
            void scrollTo (int offset)
            {
                auto& slider = editor->getDrawerSlider();
                slider.setValue (slider.getMaximum() - offset, juce::sendNotificationSync);
            }

            // The editor, the viewport and the current program's stored settings are read
            // separately and must agree; the stored value is what brings the offset back when the
            // program or the editor changes.
            void expectScrolledTo (int offset)
            {
                EXPECT_EQ (editor->getDrawerScrollOffset(), offset);
                EXPECT_EQ (editor->getDrawerViewport().getViewPositionY(), offset);
                EXPECT_EQ (storedScroll (synth->getCurrentProgram()), offset);
            }

            bool sliderOnEditor() const
            {
                return editor->getDrawerSlider().getParentComponent() == editor.get();
            }
        };
    }

    TEST_F (EditorDrawerTest, OpeningAndClosingSetTheWidthAndTheProcessorsFlag)
    {
        openEditorOnEmptyProgram (false);
        // The window has the drawer's open width from the start, so the editor can widen from 655
        // to 995 inside it.
        auto& window = showWindow (ZphsynthAAudioProcessorEditor::openWidth, ZphsynthAAudioProcessorEditor::editorHeight);
        window.addAndMakeVisible (*editor);
        EXPECT_EQ (editor->getWidth(), 655);

        // The second round opens a drawer that has already been closed once, which must give the
        // same bounds, parent and flag as the first opening.
        for (int round = 0; round < 2; ++round)
        {
            editor->openDrawer();
            EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 995, 594));
            EXPECT_EQ (editor->getHighlightGlass().getWidth(), 995);
            EXPECT_EQ (editor->getDrawerViewport().getParentComponent(), editor.get());
            EXPECT_EQ (editor->getDrawerViewport().getBounds(), juce::Rectangle<int> (656, 14, 329, drawerHeight));
            EXPECT_TRUE (synth->getDrawerOpen());

            editor->closeDrawer();
            EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 655, 594));
            EXPECT_EQ (editor->getHighlightGlass().getWidth(), 655);
            EXPECT_EQ (editor->getDrawerViewport().getParentComponent(), nullptr);
            EXPECT_FALSE (synth->getDrawerOpen());
        }
    }

    TEST_F (EditorDrawerTest, ContentAndSliderFollowTheNumberOfRows)
    {
        struct Case { int rows, contentHeight; bool slider; int sliderHeight, range; };
        // The content heights fit 67 per row plus 13: 8 rows give 549, which fits in 566, and 9
        // give 616, so the slider appears with a range of 616 - 566 = 50. The slider heights fit
        // 50 plus a fifth of the range, cut to whole pixels: 1457 / 5 + 50 gives 341. They stop at
        // 538, which 45 rows would pass with 542.
        const Case cases[]
        {
            { 1,  80,   false, 0,   0 },
            { 8,  549,  false, 0,   0 },
            { 9,  616,  true,  60,  50 },
            { 30, 2023, true,  341, 1457 },
            { 44, 2961, true,  529, 2395 },
            { 45, 3028, true,  538, 2462 },
            { 50, 3363, true,  538, 2797 }
        };

        openEditorOnEmptyProgram (true);
        std::vector<int> routes;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.rows) + " rows");
            // Only the shortfall is added: 1 row in the first pass, 7 in the second, 1 in the
            // third. The cases must therefore stand in ascending order of rows.
            const auto added = addDrawerRows (c.rows - (int) routes.size());
            routes.insert (routes.end(), added.begin(), added.end());
            ASSERT_EQ ((int) editor->getDrawerRows().size(), c.rows);

            EXPECT_EQ (editor->getDrawerContentHeight(), c.contentHeight);
            EXPECT_EQ (editor->getDrawerGlass().getHeight(), std::max (c.contentHeight, drawerHeight));
            EXPECT_EQ (editor->isDrawerSliderShown(), c.slider);
            EXPECT_EQ (sliderOnEditor(), c.slider);

            if (c.slider)
            {
                const auto& slider = editor->getDrawerSlider();
                EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (985, 28, 10, c.sliderHeight));
                EXPECT_EQ (slider.getMinimum(), 0.0);
                EXPECT_EQ (slider.getMaximum(), (double) c.range);
            }
        }

        // Scrolled down, then rows removed from the top until the rest fit: the slider
        // goes and the content is back at its top.
        scrollTo (700);
        expectScrolledTo (700);

        // With 19 rows the range is 720 and an offset of 700 still fits; with 18 it is 653, so
        // from there on each removal has to reduce the offset as well.
        while (editor->getDrawerRows().size() > 8)
        {
            unassignRoute (editor->getDrawerRows().front().assignmentId);
            drain();
            EXPECT_LE (editor->getDrawerScrollOffset(), std::max (0, editor->getDrawerContentHeight() - drawerHeight));
        }

        EXPECT_FALSE (editor->isDrawerSliderShown());
        EXPECT_FALSE (sliderOnEditor());
        expectScrolledTo (0);

        // A notification the slider posted before the last rows went changes nothing.
        pumpMessages (50);
        expectScrolledTo (0);
    }

    TEST_F (EditorDrawerTest, EachProgramKeepsItsOffsetEvenWhenTheSliderValueStaysTheSame)
    {
        // Program 1 has one row more than program 0, and an offset one row further down:
        // the same slider value shows a different offset in each.
        selectProgram (1);
        openEditorOnEmptyProgram (true);
        addDrawerRows (31);
        selectProgram (0);
        openEditorOnEmptyProgram (true);
        addDrawerRows (30);
        scrollTo (200);
        expectScrolledTo (200);
        // Program 0 has a range of 1457 and offset 200, program 1 a range of 1524 and offset 267,
        // so the slider stands at 1257 in both. The offset goes straight into storage because
        // program 1 is not the current one.
        ProcessorTestAccess::storage (*synth).get (0, 1).drawerScroll = 267;
        const double sliderValue = editor->getDrawerSlider().getValue();

        // Starting from program 0, this order switches in both directions and comes back to
        // program 1, whose offset must outlast being left.
        for (int program : { 1, 0, 1 })
        {
            SCOPED_TRACE ("program " + std::to_string (program));
            selectProgram (program);
            drain();
            ASSERT_EQ ((int) editor->getDrawerRows().size(), 30 + program);
            // A JUCE slider set to the value it already has reports no change, so the offset
            // checked next has to come from the program switch itself.
            EXPECT_EQ (editor->getDrawerSlider().getValue(), sliderValue);
            expectScrolledTo (program == 0 ? 200 : 267);

            // The slider's late notification only repeats the offset.
            pumpMessages (50);
            expectScrolledTo (program == 0 ? 200 : 267);
        }

        EXPECT_EQ (storedScroll (0), 200);
        EXPECT_EQ (storedScroll (1), 267);
    }

    TEST_F (EditorDrawerTest, AReopenedDrawerOrEditorShowsTheOffsetItWasLeftAt)
    {
        openEditorOnEmptyProgram (true);
        addDrawerRows (20);
        scrollTo (150);

        editor->closeDrawer();
        EXPECT_FALSE (sliderOnEditor());
        editor->openDrawer();
        EXPECT_TRUE (sliderOnEditor());
        expectScrolledTo (150);

        // The old editor is destroyed here and the current program applied again, so the open
        // drawer and its offset can only come from what the processor kept.
        openEditor();
        drain();
        EXPECT_EQ (editor->getWidth(), 995);
        EXPECT_TRUE (sliderOnEditor());
        expectScrolledTo (150);
    }
}
