/*
 * Checks what creating an editor does to a processor that holds an edited program. One test copies
 * the notices and host reports that the opening makes, clears both, selects the same program again
 * and expects the same two lists. The other sets the engine apart from the processor's stored
 * parameter, so that a value written to the engine during the opening would show. Both work on the
 * fixture's processor and reach its queue and engine through ProcessorTestAccess.
 */
#include "ProcessorFixture.h"

#include "synth/engine/SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <tuple>

class EditorCreation : public ProcessorFixture
{
public:
    std::vector<ChangeNotice> queuedNotices() const
    {
        const auto& queue = ProcessorTestAccess::notices (*processor);
        std::vector<ChangeNotice> notices;

        // Copied one by one into a vector, so the notices outlast the clearing of the queue.
        for (int i = 0; i < queue.size(); ++i)
            notices.push_back (queue[i]);

        return notices;
    }

    static bool sameNotices (const std::vector<ChangeNotice>& a, const std::vector<ChangeNotice>& b)
    {
        // With both end iterators given, lists of different lengths are unequal, and the order of
        // the notices counts.
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const ChangeNotice& x, const ChangeNotice& y)
        {
            return std::tie (x.index, x.value, x.kind, x.extra) == std::tie (y.index, y.value, y.kind, y.extra);
        });
    }
};

TEST_F (EditorCreation, OpeningQueuesWhatAProgramChangeQueuesAndChangesNoStoredValue)
{
    // An edited program, on a bank other than the first.
    processor->setCurrentProgram (ZphsynthAAudioProcessor::programsPerBank + 4);
    processor->setParameter (idOf ("LPF Fc"), 0.3f);
    processor->setParameter (idOf ("Master Gain"), 0.8f);
    forgetNoticesAndReports();

    const auto storedBefore = currentStored().programValues;
    const auto differsBefore = currentStored().programDiffers;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (nullptr, editor);

    const auto openingNotices = queuedNotices();
    const auto openingReports = hostReports;
    EXPECT_EQ (storedBefore, currentStored().programValues);
    EXPECT_EQ (differsBefore, currentStored().programDiffers);
    EXPECT_EQ (ZphsynthAAudioProcessor::programsPerBank + 4, processor->getCurrentProgram());
    EXPECT_FLOAT_EQ (0.3f, processor->getParameter (idOf ("LPF Fc")));

    // The same switch to the same program, made by the host with no editor opening.
    editor.reset();
    // Drops what the opening queued and reported, so that only the program switch below is
    // recorded.
    forgetNoticesAndReports();
    processor->setCurrentProgram (processor->getCurrentProgram());

    EXPECT_TRUE (sameNotices (queuedNotices(), openingNotices));
    EXPECT_EQ (hostReports, openingReports);

    EXPECT_TRUE (std::any_of (openingNotices.begin(), openingNotices.end(),
                              [] (const ChangeNotice& n) { return n.kind == ChangeNotice::programChanged; }));
    EXPECT_FALSE (openingReports.empty()) << "the host is told of the values again";
}

TEST_F (EditorCreation, TheEngineTakesNoReappliedValueAndEveryLaterOne)
{
    auto& engine = ProcessorTestAccess::engine (*processor);
    const auto noteMode = idOf ("Note Mode");
    processor->setParameter (noteMode, 0.5f);
    ASSERT_EQ (1, engine.getNoteMode());

    // The engine told otherwise behind the processor's back: a value re-applied to it
    // would show.
    engine.setParameter (noteMode, 0.0f, false, false);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (nullptr, editor);
    // The 0 written directly is still there; a re-applied 0.5 would have brought back mode 1.
    EXPECT_EQ (0, engine.getNoteMode());

    processor->setParameter (noteMode, 1.0f);
    EXPECT_EQ (2, engine.getNoteMode());
}
