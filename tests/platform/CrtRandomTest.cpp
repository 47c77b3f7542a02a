/*
 * Pins the generator behind crtSrand and crtRand to a known sequence and to state kept per thread.
 * Each test seeds first and then draws, because a draw depends on how far the calling thread's
 * state has advanced. The last test replaces that state for a while through CrtRandomScope and
 * checks that both states continue correctly.
 */
#include "platform/CrtRandom.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (CrtRandom, SeedOneGivesTheClassicSequence)
{
    platform::crtSrand (1);
    const std::vector<int> expected { 41, 18467, 6334, 26500, 19169 };

    for (auto value : expected)
        EXPECT_EQ (value, platform::crtRand());
}

TEST (CrtRandom, EveryThreadStartsFromStateOneAndKeepsItsOwnState)
{
    platform::crtSrand (12345);
    // Moves this thread's state well away from one, so a state shared between threads could not
    // yield 41 below.
    platform::crtRand();

    int firstInNewThread = -1, secondInNewThread = -1;
    std::thread ([&]
    {
        firstInNewThread = platform::crtRand();
        platform::crtSrand (999);
        secondInNewThread = platform::crtRand();
    }).join();

    EXPECT_EQ (41, firstInNewThread);
    EXPECT_NE (41, secondInNewThread);

    // Seeding in the other thread left this thread's sequence alone.
    platform::crtSrand (12345);
    const auto a = platform::crtRand();
    const auto b = platform::crtRand();
    platform::crtSrand (12345);
    EXPECT_EQ (a, platform::crtRand());
    EXPECT_EQ (b, platform::crtRand());
}

TEST (CrtRandom, ValuesStayWithinFifteenBits)
{
    platform::crtSrand (0xdeadbeef);

    for (int i = 0; i < 100000; ++i)
    {
        const auto value = platform::crtRand();
        ASSERT_GE (value, 0);
        ASSERT_LE (value, platform::crtRandMax);
    }
}

TEST (CrtRandom, AScopeDrawsFromItsOwnStateOnAnyThreadAndGivesTheThreadItsOwnBack)
{
    // A state carried from thread to thread draws the sequence one thread would draw.
    std::uint32_t carried = 1;
    std::vector<int> drawn;

    for (int i = 0; i < 4; ++i)
    {
        std::thread ([&]
        {
            platform::crtSrand (777);
            {
                // The scope must write the advanced state back to carried when it ends. The next
                // thread then continues with 18467 instead of drawing 41 again.
                const platform::CrtRandomScope scope (carried);
                drawn.push_back (platform::crtRand());
            }
            drawn.push_back (platform::crtRand());
        }).join();
    }

    platform::crtSrand (777);
    // Each thread reseeds with 777 before its scope, so the draw after the scope must be this
    // first value; any other means the scope used up the thread's own state.
    const auto ownFirst = platform::crtRand();
    const std::vector<int> expected { 41, ownFirst, 18467, ownFirst, 6334, ownFirst, 26500, ownFirst };
    EXPECT_EQ (expected, drawn);
}
