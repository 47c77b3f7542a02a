#pragma once

/** The corner spacings of an oscillator's band-limit row (cycles). */
struct CornerSpacings
{
    float step = 0.0f;
    float wide = 0.0f;       // max (step, ramp)
    float rampSide = 0.0f;   // max (step / 2, ramp)
    float stepSide = 0.0f;   // max (ramp / 2, step)
    float halfWide = 0.0f;   // wide / 2
};

/** How far an SPM window's edges keep from the wave's corners, from each other and from
    the cycle's ends, for one wave. An edge that lies exactly on a corner of the wave
    merges with it and keeps no distance from it. */
struct WindowSpacings
{
    /** The spacings for a shape code (1 TriSaw, 2 Pulse, other Trapezoid) and symmetry. */
    static WindowSpacings forWave (int shape, float symmetry, const CornerSpacings& spacings);

    float fromZero = 0.0f;   // a window starting at 0: its length, and its end's distance to 1
    float toOne = 0.0f;      // a window ending at 1: its length, and its start's distance to 0
    float length = 0.0f;     // a window inside the cycle: its length
    float end = 0.0f;        // and its edges' distance to the cycle's ends
    float corner = 0.0f;     // an edge's distance to the inner corner
    float s = 0.0f;          // the inner corner, when the wave has one
    bool hasCorner = false;
};

/** A requested window [start, end) of the cycle rendered as two admissible windows A and
    B, sounding as mix × (output with A) + (1 − mix) × (output with B).

    Every edge of A and B lies on a corner of the wave or keeps its spacings, and the mix
    moves linearly with the offending edge, so the held share of the cycle is the
    request's and the output follows a moving request continuously. */
struct WindowArrangement
{
    /** Which arrangement was chosen. */
    enum EdgeCase
    {
        noArrangement = -3,
        collapsed = -2,          // both windows empty
        wholeCycle = -1,
        startsAtZero = 1,
        endsAtOne = 2,
        insideCycle = 3
    };

    /** The arrangement for a request (0 <= start <= end <= 1). lastEdgeCase is the
        previous arrangement's, which lets a small window at a cycle end keep its shape
        instead of collapsing. */
    static WindowArrangement forRequest (float start, float end, const WindowSpacings& spacings, int lastEdgeCase);

    /** Whether a window may be used as it is. */
    static bool isAdmissible (float start, float end, const WindowSpacings& spacings);

    bool isSingle() const   { return mix == 1.0f && aStart == bStart && aEnd == bEnd; }

    float aStart = 0.0f, aEnd = 0.0f;
    float mix = 1.0f;
    float bStart = 0.0f, bEnd = 0.0f;
    int edgeCase = noArrangement;
    bool admissible = false;   // the request itself, unchanged
};
