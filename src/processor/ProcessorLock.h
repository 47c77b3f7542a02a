#pragma once

#include "platform/ValueWaiter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

/** One of the processor's two reader/writer locks: JUCE's lock, re-entrant for the
    thread that holds it for writing, whose takes and releases can be watched.

    A thread waiting to write does not at first turn readers away (JUCE's own wait does):
    the audio thread's tries fail only while another thread really holds the lock, not
    while one merely waits for it. A waiting writer sleeps until a release and tries
    again; only if reads one after another have kept it out for a long while (rendering
    that leaves no gaps) does it queue as JUCE's writers do, so that it cannot be kept
    out for good.

    Code that takes it through this class (or its scoped guards) tells the installed
    observer, if any, each time; a test installs one to see what runs while a thread
    holds a lock. Without an observer nothing is told and nothing else changes.
*/
class ProcessorLock : public juce::ReadWriteLock
{
public:
    /** Told of every take and release made through a ProcessorLock, and of the work
        that must never run under one, on the thread that does it. */
    struct Observer
    {
        virtual ~Observer() = default;
        virtual void lockTaken() = 0;
        virtual void lockReleased() = 0;
        virtual void workOutsideLocks() = 0;
    };

    /** Installs the observer of every ProcessorLock; null removes it. */
    static void setObserver (Observer* newObserver) noexcept;

    /** Marks work that no thread may do while it holds a processor lock, because it
        takes far longer than copying what it needs: building, writing or parsing a
        document. Tells the observer, if any, so that a test can check the rule. */
    static void markWorkOutsideLocks() noexcept;

    void enterRead() const noexcept;
    bool tryEnterRead() const noexcept;
    void exitRead() const noexcept;
    void enterWrite() const noexcept;
    bool tryEnterWrite() const noexcept;
    void exitWrite() const noexcept;

    /** Tries again and again until the lock is taken or the deadline has passed: the
        audio thread's way past another thread's holds, which last microseconds, without
        ever waiting longer than it can afford. */
    bool tryEnterReadUntil (std::chrono::steady_clock::time_point deadline) const noexcept;
    bool tryEnterWriteUntil (std::chrono::steady_clock::time_point deadline) const noexcept;

    /** Sets what a thread runs each time it takes the lock for writing while it did not
        hold it already, right after taking it; it must neither wait nor allocate. Set it
        before any other thread uses the lock. */
    void setWriterEntered (std::function<void()> function)   { writerEntered = std::move (function); }

    /** Whether the calling thread holds the lock for writing. */
    bool isWrittenByThisThread() const noexcept     { return writer.load() == std::this_thread::get_id(); }

    /** Holds a lock for reading for its lifetime, waiting until it is free. */
    class ScopedRead
    {
    public:
        explicit ScopedRead (const ProcessorLock& lockToHold) noexcept : lock (lockToHold)  { lock.enterRead(); }
        ~ScopedRead() noexcept                                                               { lock.exitRead(); }

    private:
        const ProcessorLock& lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedRead)
    };

    /** Holds a lock for writing for its lifetime, waiting until it is free. */
    class ScopedWrite
    {
    public:
        explicit ScopedWrite (const ProcessorLock& lockToHold) noexcept : lock (lockToHold)  { lock.enterWrite(); }
        ~ScopedWrite() noexcept                                                              { lock.exitWrite(); }

    private:
        const ProcessorLock& lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedWrite)
    };

private:
    void noteWriterEntered() const noexcept;

    static void tellTaken() noexcept;
    static void tellReleased() noexcept;

    void noteReleased() const noexcept;
    bool waitPolitelyToWrite() const noexcept;

    static std::atomic<Observer*> observer;

    // Counts releases, so that a waiting writer sleeps only while nothing was released
    // since its last try; wakes go out only while some writer sleeps.
    mutable std::atomic<std::uint32_t> releases { 0 };
    mutable std::atomic<int> sleepingWriters { 0 };
    mutable platform::ValueWaiter releaseWaiter;

    // The thread that holds the lock for writing and how often it has taken it; only
    // that thread changes them.
    mutable std::atomic<std::thread::id> writer {};
    mutable int writerDepth = 0;

    std::function<void()> writerEntered;
};
