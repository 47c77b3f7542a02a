#pragma once

/** One host sample of a voice as the frame computation leaves it in the lookahead ring:
    both oscillators' two oversampled steps, with what the output stage needs to turn them
    into stereo. Transitions add their band-limited corrections into the samples while the
    frame waits in the ring.

    Every field is written for every frame, so that a setting switched on mid-note (a
    filter) never reads what an earlier note or nothing at all left there. */
struct VoiceFrame
{
    enum Sample
    {
        osc1First, osc1Second, osc2First, osc2Second
    };

    alignas (16) float samples[4] {};           // indexed by Sample

    float phases[4] {};                         // the oscillators' phases of the four samples
    float osc1Gain = 0.0f, osc2Gain = 0.0f;
    float osc1Left = 0.0f, osc1Right = 0.0f;    // pan gains
    float osc2Left = 0.0f, osc2Right = 0.0f;

    float lpfCutoff = 0.0f, lpfResonance = 0.0f;
    float hpfCutoff = 0.0f, hpfResonance = 0.0f;

    float& sample (int oscillator, int subStep) noexcept         { return samples[2 * oscillator + subStep]; }
    float& phase (int oscillator, int subStep) noexcept          { return phases[2 * oscillator + subStep]; }
};
