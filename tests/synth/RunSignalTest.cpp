#include "synth/engine/RunSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    using namespace std::chrono_literals;

    // Two threads hand a turn back and forth, each sleeping (no spin) until the other
    // raises its signal: a raise that misses a sleeper stops the exchange, and the
    // watchdog then raises both signals until the threads finish, so the test fails
    // instead of hanging.
    TEST (RunSignalTest, ASleepingWaiterWakesForEveryRaise)
    {
        constexpr int rounds = 5000;
        RunSignal ping, pong;
        std::atomic<int> done { 0 };
        std::atomic<bool> finished { false };

        std::thread partner ([&]
        {
            std::uint32_t seen = 0;

            for (int i = 0; i < rounds; ++i)
            {
                seen = ping.waitPast (seen, 0us);
                pong.raise();
            }
        });

        std::thread watchdog ([&]
        {
            auto lastDone = -1;
            auto lastProgress = std::chrono::steady_clock::now();

            while (! finished.load())
            {
                std::this_thread::sleep_for (10ms);

                if (const auto now = done.load(); now != lastDone)
                {
                    lastDone = now;
                    lastProgress = std::chrono::steady_clock::now();
                }
                else if (std::chrono::steady_clock::now() - lastProgress > 5s)
                {
                    ADD_FAILURE() << "stuck after " << now << " rounds";
                    ping.raise();
                    pong.raise();
                }
            }
        });

        std::uint32_t seen = 0;

        for (int i = 0; i < rounds; ++i)
        {
            ping.raise();
            seen = pong.waitPast (seen, 0us);
            done.store (i + 1);
        }

        partner.join();
        finished.store (true);
        watchdog.join();
        EXPECT_EQ (done.load(), rounds);
    }
}
