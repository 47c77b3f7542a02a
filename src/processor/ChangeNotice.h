#pragma once

/** One change the editor must show, queued by the processor for the editor's timer.
    A plain record: the notice channel copies it in and out. */
struct ChangeNotice
{
    /** What a notice tells; parameter values use valueChange with the parameter id as
        index, the others codes of their own in index, value and extra. */
    enum Kind : int
    {
        valueChange,
        programName,
        bankBaseline,
        controllerMapsDropped,
        drawerScroll,
        programChanged,
        ringsRestored,
        controllerLearned,
        drawerRowsSwapped,
        modulatorMuted,
        modulatorOrder
    };

    int index = 0;
    float value = 0.0f;
    Kind kind = valueChange;
    int extra = 0;
};
