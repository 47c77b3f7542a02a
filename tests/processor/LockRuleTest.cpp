#include "ProgramXmlTestSupport.h"

#include <atomic>
#include <functional>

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
