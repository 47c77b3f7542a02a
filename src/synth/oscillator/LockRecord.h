#pragma once

#include <array>

/** What the second oscillator's windowed evaluation remembers of one window instance
    from sample to sample: the regime of its edge variants and, per variant, whether the
    variant's window was wide enough to sound. The decisions give the width test its
    hysteresis; they are forgotten when the regime changes. */
struct LockRecord
{
    static constexpr int initialRegime = -3;
    static constexpr int heldRegime = -1;        // the window was empty, whole or too narrow
    static constexpr int variantCount = 4;

    void reset()
    {
        lastRegime = initialRegime;
        regime = 0;
        variant = 0;
        wideEnough.fill (false);
        decided.fill (false);
        windowWide = false;
        windowDecided = false;
    }

    /** Forgets the variants' decisions. */
    void invalidate()
    {
        decided.fill (false);
    }

    int lastRegime = initialRegime;
    int regime = 0;                              // 1 one variant, 2 four, 3 two start, 4 two end variants
    int variant = 0;                             // the variant being evaluated
    std::array<bool, variantCount> wideEnough {};
    std::array<bool, variantCount> decided {};

    // The same decision for the window as a whole, before its variants are formed.
    bool windowWide = false;
    bool windowDecided = false;
};
