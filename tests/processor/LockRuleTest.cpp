#include "ProgramXmlTestSupport.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace
{
    /** Counts, across every thread, the locks each thread holds and the work marked as
        never to run under one. */
    class LockWatcher : public ProcessorLock::Observer
    {
    public:
        LockWatcher()   { ProcessorLock::setObserver (this); }
        ~LockWatcher() override  { ProcessorLock::setObserver (nullptr); }

        void lockTaken() override     { ++heldByThisThread(); }
        void lockReleased() override  { --heldByThisThread(); }

        void workOutsideLocks() override
        {
            ++works;

            if (heldByThisThread() > 0)
                ++worksUnderALock;
        }

        void reset()  { works = worksUnderALock = 0; }

        bool holdsALock() const  { return heldByThisThread() > 0; }

        std::atomic<int> works { 0 }, worksUnderALock { 0 };

    private:
        static int& heldByThisThread()
        {
            thread_local int held = 0;
            return held;
        }
    };
}

// Documents are built, written and read only once the locks are released: what an
// operation needs of the processor is copied under them, and only changes are applied
// under them.
class LockRule : public DocumentFixture {};

TEST_F (LockRule, NoDocumentIsBuiltOrReadWhileALockIsHeld)
{
    editCurrentProgram();
    const auto program = processor->createProgramXml (0, 0, false);
    const auto bank = processor->createBankXml (0);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    struct Case
    {
        const char* what;
        std::function<void()> run;
    };

    const Case cases[] =
    {
        { "a program document",           [&] { storedProgram (0, 1).markCachedXmlDirty(); processor->createProgramXml (0, 1, false); } },
        { "the clipboard form",           [&] { processor->createProgramXml (0, 0, true); } },
        { "a bank document",              [&] { storedProgram (0, 2).markCachedXmlDirty(); processor->createBankXml (0); } },
        { "the host state",               [&] { juce::MemoryBlock block; processor->getStateInformation (block); } },
        { "the current program's state",  [&] { juce::MemoryBlock block; processor->getCurrentProgramStateInformation (block); } },
        { "a program load",               [&] { ASSERT_TRUE (processor->loadProgramXml (program.get())); } },
        { "a bank load",                  [&] { ASSERT_TRUE (processor->loadBankXml (bank.get(), 1, "Loaded", false, true)); } },
        { "a state restore",              [&] { processor->setStateInformation (state.getData(), (int) state.getSize()); } },
        { "the current program's restore", [&] { processor->setCurrentProgramStateInformation (state.getData(), (int) state.getSize()); } },
        { "copy and paste",               [&] { processor->copyCurrentProgramToClipboard(); ASSERT_TRUE (processor->pasteClipboardProgram()); } },
        { "the factory banks",            [&] { processor->loadFactoryBanks(); } },
    };

    LockWatcher watcher;

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        watcher.reset();
        testCase.run();

        EXPECT_GT (watcher.works.load(), 0);
        EXPECT_EQ (0, watcher.worksUnderALock.load());
    }

    // What the rule forbids: a caller holding a lock while a document is built.
    watcher.reset();

    {
        const ProcessorLock::ScopedRead held (processor->getControlLock());
        storedProgram (0, 3).markCachedXmlDirty();
        processor->createProgramXml (0, 3, false);
    }

    EXPECT_GT (watcher.worksUnderALock.load(), 0);
}

// The host hears of the values the processor changes itself, and of a new program, only
// once the locks are released, so that whatever its callback does never holds up the
// audio thread; it hears all of them, in the order they were made.
TEST_F (LockRule, TheHostIsToldOfChangesOnlyOnceTheLocksAreReleased)
{
    struct HostCall
    {
        int index;
        float value;
        bool underALock;
    };

    struct DisplayWatcher : public juce::AudioProcessorListener
    {
        explicit DisplayWatcher (LockWatcher& w) : watcher (w) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override  { ++updates; underALock += watcher.holdsALock() ? 1 : 0; }

        LockWatcher& watcher;
        int updates = 0, underALock = 0;
    };

    LockWatcher watcher;
    std::vector<HostCall> calls;
    processor->handleVstHostCallbackAvailable ([&] (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int,
                                                    void*, float value) -> juce::pointer_sized_int
    {
        if (opcode == 0)
            calls.push_back ({ index, value, watcher.holdsALock() });

        return 0;
    });

    DisplayWatcher display (watcher);
    processor->addListener (&display);
    editCurrentProgram();
    processor->setCurrentProgram (2);
    editCurrentProgram();

    const int vel = selectorOf (ModSource::vel);

    // Every parameter but the route selectors, which a program applies only for its routes.
    const int numValues = (int) std::count_if (model().parameterTable.begin(), model().parameterTable.end(),
                                               [] (const PluginParameter* p) { return p->kind != ParamKind::assignment; });

    struct Case
    {
        const char* what;
        std::function<void()> run;
        int minimumReports;
    };

    const Case cases[] =
    {
        { "a route moved, its maps reset", [&] { assign (vel, hpfCutoff()); }, 3 },
        { "a program change",              [&] { processor->setCurrentProgram (0); }, numValues },
        { "back to the edited program",    [&] { processor->setCurrentProgram (2); }, numValues },
        { "Init",                          [&] { processor->initProgram(); }, numValues },
        { "Revert",                        [&] { processor->revertProgram(); }, numValues },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        calls.clear();
        display.updates = display.underALock = 0;
        testCase.run();

        EXPECT_GE ((int) calls.size(), testCase.minimumReports);
        EXPECT_EQ (0, (int) std::count_if (calls.begin(), calls.end(), [] (const HostCall& c) { return c.underALock; }));
        EXPECT_EQ (0, display.underALock);
    }

    // After a program change the host has been told every stored value last (a route
    // the program does not hold is not applied, so the host may not hear of it).
    std::vector<float> lastReported ((size_t) numParameters, -1.0f);
    calls.clear();
    processor->setCurrentProgram (0);

    for (const auto& call : calls)
        lastReported[(size_t) call.index] = call.value;

    for (int id = 0; id < numParameters; ++id)
    {
        if (parameter (id).kind == ParamKind::assignment && lastReported[(size_t) id] < 0.0f)
            continue;

        ASSERT_EQ (lastReported[(size_t) id], processor->getParameter (id)) << id;
    }

    EXPECT_GE (display.updates, 1);
    processor->removeListener (&display);
}
