#pragma once

/** A muted route: the parameter it acts on and its source's modulation slot. */
struct ModderMute
{
    int parameterId = -1;
    int slot = -1;

    bool operator== (const ModderMute& other) const noexcept
    {
        return parameterId == other.parameterId && slot == other.slot;
    }
};

/** A knob's selected modulation ring, kept per program for the editor. */
struct SelectedRing
{
    int parameterId = -1;
    int slot = -1;

    bool operator== (const SelectedRing& other) const noexcept
    {
        return parameterId == other.parameterId && slot == other.slot;
    }
};
