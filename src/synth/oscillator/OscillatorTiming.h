#pragma once

/** The engine's sample-rate constants that oscillators read for their glides. The engine
    keeps one and rewrites it on a sample-rate change; it never changes while voices
    render. */
struct OscillatorTiming
{
    float windowGlideStep = 1.0f / 512.0f;    // 86.1328125 / sample rate: the least glide step
    float windowGlideRate = 1.0f / 1024.0f;   // 43.06640625 / sample rate: glide step per unit of distance
};
