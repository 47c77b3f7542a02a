#pragma once

#include "synth/oscillator/CorrectionSet.h"

#include <cstring>

/** A correction set as it was last written, with what it was written from, so that a
    set asked for again with the same inputs is copied instead of computed. The copy is
    kept apart from the set in use because applying a set moves its records by whole
    cycles, and a record moved there and back need not land where it was written.

    The inputs are compared bit for bit: values that compare equal without being the
    same (0 and -0) may give different records, so they never share a set. */
struct WrittenCorrectionSet
{
    /** Everything an oscillator's wave corners and window edges are computed from. */
    struct Inputs
    {
        int shape;
        float symmetry, oneMinusSymmetry, rise, fall, polarityFactor;
        float heldLevel, start, end;   // 0 where the set does not depend on them

        bool isSameAs (const Inputs& other) const   { return std::memcmp (this, &other, sizeof (Inputs)) == 0; }
    };

    /** Copies the written set into set when it was written from these inputs. */
    bool restore (const Inputs& inputs, CorrectionSet& set) const
    {
        if (! valid || ! inputs.isSameAs (written))
            return false;

        set = copy;
        return true;
    }

    void remember (const Inputs& inputs, const CorrectionSet& set)
    {
        written = inputs;
        copy = set;
        valid = true;
    }

    Inputs written {};
    CorrectionSet copy;
    bool valid = false;
};

static_assert (sizeof (WrittenCorrectionSet::Inputs) == 9 * sizeof (float), "the inputs are compared as bytes");
