#include "processor/ProcessorLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    using namespace std::chrono_literals;

    /** Starts a thread that takes the lock for writing and holds it until told to let go. */
    class WaitingWriter
    {
    public:
        explicit WaitingWriter (const ProcessorLock& lockToTake)
            : thread ([this, &lockToTake]
              {
                  lockToTake.enterWrite();
                  holding = true;

                  while (! letGo)
                      std::this_thread::yield();

                  lockToTake.exitWrite();
              })
        {
        }

        ~WaitingWriter()
        {
            letGo = true;
            thread.join();
        }

        std::atomic<bool> holding { false }, letGo { false };

    private:
        std::thread thread;
    };

    bool becomesTrueWithin (const std::atomic<bool>& flag, std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;

        while (! flag && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (100us);

        return flag;
    }

    // The audio thread's tries fail only while another thread holds the lock: a writer
    // still waiting for an earlier reader does not turn them away.
    TEST (ProcessorLock, AWaitingWriterDoesNotTurnReadersAway)
    {
        ProcessorLock lock;
        std::atomic<bool> readerHolds { false }, readerLetGo { false };

        std::thread reader ([&]
        {
            lock.enterRead();
            readerHolds = true;

            while (! readerLetGo)
                std::this_thread::yield();

            lock.exitRead();
        });

        ASSERT_TRUE (becomesTrueWithin (readerHolds, 10s));

        {
            WaitingWriter writer (lock);
            std::this_thread::sleep_for (20ms);
            ASSERT_FALSE (writer.holding) << "a reader still holds the lock";

            EXPECT_TRUE (lock.tryEnterRead());
            lock.exitRead();
            EXPECT_FALSE (lock.tryEnterWrite());

            readerLetGo = true;
            reader.join();

            // The last release wakes the sleeping writer.
            EXPECT_TRUE (becomesTrueWithin (writer.holding, 10s));
            EXPECT_FALSE (lock.tryEnterRead());
        }

        EXPECT_TRUE (lock.tryEnterWrite());
        lock.exitWrite();
    }

    /** A thread that tries for a read of the lock, or ends its read, when told to. */
    class ReaderThread
    {
    public:
        explicit ReaderThread (const ProcessorLock& lockToRead)
            : thread ([this, &lockToRead]
              {
                  for (;;)
                  {
                      const auto command = pending.load();

                      if (command == quit)
                          return;

                      if (command == enter)
                          answer = lockToRead.tryEnterRead() ? 1 : -1;
                      else if (command == leave)
                          lockToRead.exitRead(), answer = 1;
                      else
                          continue;

                      pending = idle;
                  }
              })
        {
        }

        ~ReaderThread()
        {
            pending = quit;
            thread.join();
        }

        bool tryToEnter()   { return run (enter); }
        void exit()         { run (leave); }

    private:
        enum Command { idle, enter, leave, quit };

        bool run (Command command)
        {
            answer = 0;
            pending = command;

            while (pending != idle)
                std::this_thread::yield();

            return answer > 0;
        }

        std::atomic<int> pending { idle }, answer { 0 };
        std::thread thread;
    };

    // Reads that overlap one another, so that some thread always holds the lock (a host
    // rendering offline while another thread reads), leave a waiting writer no gap: it
    // still gets its turn, because after a while it turns new readers away.
    TEST (ProcessorLock, OverlappingReadsDoNotKeepAWriterOutForGood)
    {
        ProcessorLock lock;
        ReaderThread readers[2] { ReaderThread (lock), ReaderThread (lock) };
        ASSERT_TRUE (readers[0].tryToEnter());

        std::atomic<bool> writerIn { false };
        std::thread writer ([&]
        {
            lock.enterWrite();
            writerIn = true;
            lock.exitWrite();
        });

        // The holder hands over to the other reader; a refused reader leaves the lock free.
        const auto giveUp = std::chrono::steady_clock::now() + 5s;
        int holder = 0;
        bool refused = false;

        while (! refused && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::sleep_for (100us);
            refused = ! readers[1 - holder].tryToEnter();

            if (! refused)
            {
                readers[holder].exit();
                holder = 1 - holder;
            }
        }

        readers[holder].exit();

        EXPECT_TRUE (refused);
        EXPECT_TRUE (becomesTrueWithin (writerIn, 5s));
        writer.join();
    }

    // Writers that sleep between tries are woken by every kind of release, and a writer
    // may take the lock again, or read it, while it holds it. Thousands of hand-offs
    // between two writers and a reader all complete: a lost wake would hang the test.
    TEST (ProcessorLock, SleepingWritersAreWokenByEveryRelease)
    {
        ProcessorLock lock;
        constexpr int rounds = 5000;
        int shared = 0;

        const auto write = [&]
        {
            for (int i = 0; i < rounds; ++i)
            {
                lock.enterWrite();
                lock.enterWrite();
                lock.enterRead();
                ++shared;
                std::this_thread::sleep_for (i % 64 == 0 ? 50us : 0us);
                lock.exitRead();
                lock.exitWrite();
                lock.exitWrite();
            }
        };

        std::atomic<bool> stopReading { false };

        std::thread reader ([&]
        {
            while (! stopReading)
            {
                if (lock.tryEnterRead())
                {
                    std::this_thread::sleep_for (20us);
                    lock.exitRead();
                }
            }
        });

        std::thread first (write), second (write);
        first.join();
        second.join();
        stopReading = true;
        reader.join();

        EXPECT_EQ (shared, 2 * rounds);
        EXPECT_FALSE (lock.isWrittenByThisThread());
    }
}
