#include "synth/oscillator/GlideState.h"

void GlideState::reset()
{
    bLive = false;
    lastRow = -1;
    lastStepSpacing = -1.0f;
    lastRampSpacing = -1.0f;
    lastRequestedStart = lastRequestedEnd = unset;
    aStart = aEnd = bStart = bEnd = unset;
    aStartFrom = aEndFrom = bStartFrom = bEndFrom = unset;
    aStartStep = aEndStep = bStartStep = bEndStep = mixStep = unset;
    edgeCase = -3;
}
