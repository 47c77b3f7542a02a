#pragma once

#include "synth/oscillator/Oscillator.h"

#include <cmath>

/*  Corrections written back into the frames that wait in a voice's lookahead ring.

    A Ring gives one oscillator's view of the ring's frames:
        int size() const;                            // frames in the ring
        float& phase (int frame, int subStep);       // the oscillator's phase of sub-step 0 or 1
        float& sample (int frame, int subStep);      // the oscillator's sample of that sub-step
    and correctionAt (float phase) -> float gives the correction to add at a phase.
*/
namespace LookaheadWalk
{
    /** The frame before a ring index. */
    template <typename Ring>
    int previousFrame (const Ring& ring, int frame)
    {
        return frame == 0 ? ring.size() - 1 : frame - 1;
    }

    /** Adds an event's corrections to the frames before the write position, newest
        sub-step first, until a sub-step lies a quarter cycle or more before the event's
        point or a lookahead of frames has been visited. */
    template <typename Ring, typename Correction>
    void backFromPoint (Ring& ring, int writePosition, int lookahead, float point, Correction correctionAt)
    {
        auto frame = writePosition;

        for (int visited = 0; visited < lookahead; ++visited)
        {
            frame = previousFrame (ring, frame);

            for (int subStep = 1; subStep >= 0; --subStep)
            {
                const auto phase = ring.phase (frame, subStep);
                auto distance = point - phase;

                if (phase >= point)
                    distance += 1.0f;

                if (distance >= Oscillator::residualReach)
                    return;

                ring.sample (frame, subStep) += correctionAt (phase);
            }
        }
    }

    /** Fills the phases of the frames before a note's first frame, stepping back from its
        first phase by half increments, and adds the note start's corrections to their
        samples, until a quarter cycle lies between them and the start or a lookahead of
        frames has been filled. */
    template <typename Ring, typename Correction>
    void backFromStart (Ring& ring, int writePosition, int lookahead, float startPhase, float halfIncrement,
                        Correction correctionAt)
    {
        auto frame = writePosition;
        auto phase = startPhase;
        auto distance = 0.0f;

        for (int visited = 0; visited < lookahead; ++visited)
        {
            frame = previousFrame (ring, frame);

            for (int subStep = 1; subStep >= 0; --subStep)
            {
                phase -= halfIncrement;

                if (phase < 0.0f)
                    phase -= std::floor (phase);

                distance += halfIncrement;

                if (distance >= Oscillator::residualReach)
                    return;

                ring.phase (frame, subStep) = phase;
                ring.sample (frame, subStep) += correctionAt (phase);
            }
        }
    }
}
