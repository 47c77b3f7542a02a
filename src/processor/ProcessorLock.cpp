#include "processor/ProcessorLock.h"

std::atomic<ProcessorLock::Observer*> ProcessorLock::observer { nullptr };

void ProcessorLock::setObserver (Observer* newObserver) noexcept
{
    observer.store (newObserver);
}

void ProcessorLock::markWorkOutsideLocks() noexcept
{
    if (auto* current = observer.load (std::memory_order_relaxed))
        current->workOutsideLocks();
}

void ProcessorLock::tellTaken() noexcept
{
    if (auto* current = observer.load (std::memory_order_relaxed))
        current->lockTaken();
}

void ProcessorLock::tellReleased() noexcept
{
    if (auto* current = observer.load (std::memory_order_relaxed))
        current->lockReleased();
}

void ProcessorLock::enterRead() const noexcept
{
    juce::ReadWriteLock::enterRead();
    tellTaken();
}

bool ProcessorLock::tryEnterRead() const noexcept
{
    if (! juce::ReadWriteLock::tryEnterRead())
        return false;

    tellTaken();
    return true;
}

void ProcessorLock::exitRead() const noexcept
{
    tellReleased();
    juce::ReadWriteLock::exitRead();
    noteReleased();
}

void ProcessorLock::noteReleased() const noexcept
{
    // After the release itself, so that a writer woken here finds the lock free.
    releases.fetch_add (1);

    if (sleepingWriters.load() > 0)
        releaseWaiter.wakeAll (releases);
}

void ProcessorLock::noteWriterEntered() const noexcept
{
    if (writerDepth++ != 0)
        return;

    writer.store (std::this_thread::get_id());

    if (writerEntered)
        writerEntered();
}

void ProcessorLock::enterWrite() const noexcept
{
    if (! waitPolitelyToWrite())
        juce::ReadWriteLock::enterWrite();

    noteWriterEntered();
    tellTaken();
}

bool ProcessorLock::waitPolitelyToWrite() const noexcept
{
    // Readers that leave no gap (a host rendering offline, back to back) would keep a
    // polite writer out for good: once it has been woken and found the lock read again
    // many times over a long while, it queues as JUCE's writers do and shuts new readers
    // out until it has had its turn. One long read is waited out politely.
    constexpr auto politeWait = std::chrono::milliseconds (20);
    constexpr int politeRetries = 16;
    const auto deadline = std::chrono::steady_clock::now() + politeWait;

    for (int retries = 0;; ++retries)
    {
        const auto seen = releases.load();

        if (juce::ReadWriteLock::tryEnterWrite())
            return true;

        if (retries >= politeRetries && std::chrono::steady_clock::now() >= deadline)
            return false;

        // Counted before the release count is looked at again, so that a release after
        // the failed try either sees this sleeper or is seen by it.
        sleepingWriters.fetch_add (1);
        releaseWaiter.waitWhileEqual (releases, seen);
        sleepingWriters.fetch_sub (1);
    }
}

bool ProcessorLock::tryEnterWrite() const noexcept
{
    if (! juce::ReadWriteLock::tryEnterWrite())
        return false;

    noteWriterEntered();
    tellTaken();
    return true;
}

namespace
{
    template <typename Attempt>
    bool retryUntil (std::chrono::steady_clock::time_point deadline, Attempt&& attempt) noexcept
    {
        for (;;)
        {
            if (attempt())
                return true;

            if (std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }
}

bool ProcessorLock::tryEnterReadUntil (std::chrono::steady_clock::time_point deadline) const noexcept
{
    return retryUntil (deadline, [this] { return tryEnterRead(); });
}

bool ProcessorLock::tryEnterWriteUntil (std::chrono::steady_clock::time_point deadline) const noexcept
{
    return retryUntil (deadline, [this] { return tryEnterWrite(); });
}

void ProcessorLock::exitWrite() const noexcept
{
    tellReleased();

    if (--writerDepth == 0)
        writer.store ({});

    juce::ReadWriteLock::exitWrite();
    noteReleased();
}
