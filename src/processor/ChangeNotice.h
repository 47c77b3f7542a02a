#pragma once

/** One change the editor must show, queued by the processor for the editor's timer. */
struct ChangeNotice
{
    /** What a notice tells; parameter values use valueChange with the parameter id as index. */
    enum Kind
    {
        valueChange       = -1,
        programName       = 2,
        bankBaseline      = 3,
        controllerMapsDropped = 4,
        drawerScroll      = 5,
        programChanged    = 6,
        ringsRestored     = 7,
        controllerLearned = 13,
        drawerRowsSwapped = 15,
        modulatorMuted    = 18,
        modulatorOrder    = 19
    };

    int index = 0;
    float value = 0.0f;
    int kind = valueChange;
    int extra = 0;
};
