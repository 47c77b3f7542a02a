#pragma once

#include "synth/oscillator/CorrectionSet.h"

/** An oscillator's SPM window as it sounds: the requested window rendered as two
    windows A and B mixed by mix (1: window A alone), with the glides that move them and
    the corrections of each window's edges. */
struct GlideState
{
    static constexpr float unset = 1.5f;   // a window edge or step not set, a glide not running

    /** Forgets the windows and stops every glide; the correction sets stay as they are. */
    void reset();

    bool isWindowAEmpty() const     { return aStart == aEnd; }
    bool isWindowAWhole() const     { return aStart == 0.0f && aEnd == 1.0f; }
    bool isWindowBEmpty() const     { return bStart == bEnd; }
    bool isWindowBWhole() const     { return bStart == 0.0f && bEnd == 1.0f; }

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
    int edgeCase = -3;
    float bStart = unset, bEnd = unset;
    CorrectionSet setA, setB;
    bool gliding = false;
    bool bLive = false;
    bool dropBAtFullMix = false;
};
