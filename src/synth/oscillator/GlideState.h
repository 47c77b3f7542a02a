#pragma once

#include "synth/oscillator/CorrectionSet.h"
#include "synth/oscillator/WrittenCorrectionSet.h"

/** An oscillator's SPM window as it sounds: the requested window rendered as two
    windows A and B mixed by mix (1: window A alone), with the glides that move them and
    the corrections of each window's edges.

    Each glide moves a value from its "from" value (what the last window update used)
    one step toward its target per update; commit() makes this update's values the next
    update's "from" values. */
struct GlideState
{
    static constexpr float unset = 1.5f;   // a window edge or step not set, a glide not running

    /** Forgets the windows and stops every glide; the correction sets stay as they are. */
    void reset();

    /** Starts the glides of the five values toward their targets with at least the
        given step, taking the first step at once. Returns whether window B still takes
        part in the output. */
    bool startGlide (float minimumStep);

    /** One step of every running glide. */
    void step();

    bool isGliding() const;

    /** Stops every glide at its target. */
    void finishGlides();

    /** This update's windows and mix become the next update's starting values, and the
        request the last one. */
    void commit();

    /** Windows A and B trade names, glides and corrections; the mix turns over with them,
        so the output stays as it was. */
    void exchangeWindows();

    /** The windows and the mix as they are become the targets: nothing glides. */
    void settle();

    /** Before new edge targets are set: an edge whose target moves no further than the
        request moved since the last update moves its starting value along, so windows
        that follow a moving request keep up with it (the request may move faster than a
        glide step) and only a change of arrangement glides. */
    void followRequest (float aStartTo, float aEndTo, float bStartTo, float bEndTo);

    bool isWindowAEmpty() const     { return aStart == aEnd; }
    bool isWindowAWhole() const     { return aStart == 0.0f && aEnd == 1.0f; }
    bool isWindowBEmpty() const     { return bStart == bEnd; }
    bool isWindowBWhole() const     { return bStart == 0.0f && bEnd == 1.0f; }
    bool requestChanged() const     { return requestedStart != lastRequestedStart || requestedEnd != lastRequestedEnd; }

    float requestedStart = 0.0f, requestedEnd = 0.0f;
    float lastRequestedStart = unset, lastRequestedEnd = unset;
    float aStart = unset, aEnd = unset;
    float aStartFrom = unset, aEndFrom = unset;
    float bStartFrom = unset, bEndFrom = unset;
    float aStartStep = unset, aEndStep = unset, bStartStep = unset, bEndStep = unset, mixStep = unset;
    float aStartTarget = 0.0f, aEndTarget = 0.0f, bStartTarget = 0.0f, bEndTarget = 0.0f, mixTarget = 0.0f;
    float mixFrom = 1.0f;
    float mix = 1.0f;
    int lastRow = -1;                      // -1: no window since the last reset
    float lastStepSpacing = -1.0f, lastRampSpacing = -1.0f;
    int edgeCase = -3;                     // see WindowArrangement
    float bStart = unset, bEnd = unset;
    CorrectionSet setA, setB;
    WrittenCorrectionSet writtenA, writtenB;   // what setA and setB were last written from
    bool gliding = false;
    bool bLive = false;
    bool dropBAtFullMix = false;

private:
    void dropBWhenMixIsFull();
};
