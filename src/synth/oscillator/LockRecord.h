#pragma once

/** The state one window instance keeps in the second oscillator's locked evaluation. */
struct LockRecord
{
    static constexpr int initialState = -3;

    void reset()
    {
        state = initialState;
        count = 0;
    }

    int state = initialState;
    int count = 0;
};
