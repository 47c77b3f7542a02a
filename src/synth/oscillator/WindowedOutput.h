#pragma once

#include <array>

class Oscillator;

/** The first oscillator's windowed output as a transition sees it: up to four parts (the
    oscillator with its windows A and B, and its partner with its own two while the
    crossfade runs), each the held level where the phase lies in its window and the
    wave elsewhere, weighted by the window mix, the crossfade mix and the noise blend
    (1 - noise amount where the phase lies outside that oscillator's requested window).

    The voice takes one when a symmetry jump or the note's end is detected, before the
    frame's updates, and compares it with the state after them. */
struct WindowedOutput
{
    /** The parts, by index: the oscillator's window A, the partner's A, the oscillator's
        B, the partner's B, so that part k's step and slope go to slots 4 + k and 6 + k of
        the first group pairs (4, 6 / 5, 7) and 8 + k, 10 + k of the second. */
    static constexpr int partCount = 4;

    struct Source
    {
        float aStart = 0.0f, aEnd = 0.0f, bStart = 0.0f, bEnd = 0.0f;
        float mix = 1.0f;
        bool bLive = false;
        float requestedStart = 0.0f, requestedEnd = 0.0f;
        float symmetry = 0.0f, rise = 1.0f, fall = 1.0f;
    };

    /** A value and slope in output units (per cycle for the slope). */
    struct Point
    {
        float value = 0.0f;
        float slope = 0.0f;
    };

    /** One correction pair for the voice's pair writer: the old and new value and slope
        of one part, already weighted, for its step and slope slots, and the part's weight
        after the jump. */
    struct Pair
    {
        int stepSlot = 0, slopeSlot = 0;
        Point before, after;
        float share = 1.0f;
    };

    using Pairs = std::array<Pair, partCount>;

    /** The state of the first oscillator and its partner as it is now. */
    static WindowedOutput of (const Oscillator& first);

    /** The output's value and slope at a phase: the sum of the weighted parts. */
    Point at (const Oscillator& first, float phase, float heldLevel, float noiseAmount) const;

    /** The pairs that take the output before a jump (this state at its previous phase) to
        the output after it (the state now at phaseNow): one per part sounding after the
        jump. Parts that exist on both sides pair one to one; where a crossfade or a
        second window starts, the single old part is shared out by the new weights, and
        where one ends, the old parts are summed into the single new one, so the pairs add
        up to the jump. rolesSwapped and the window marks say that the oscillator and its
        partner, or an oscillator's windows A and B, exchanged places since this state was
        taken. Returns the number of pairs. */
    int transitionPairs (const Oscillator& first, const WindowedOutput& now, float previousPhase, float phaseNow,
                         float heldLevel, float noiseAmount, bool rolesSwapped, bool ownWindowsSwapped,
                         bool partnerWindowsSwapped, Pairs& pairs) const;

    Source own, partner;
    bool crossfade = false;
    float crossfadeMix = 0.0f;
};
