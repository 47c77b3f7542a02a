#pragma once

/** One route: carries a modulation source onto the value whose chain holds it. */
class TModder
{
public:
    virtual ~TModder() = default;

    /** The value after this route, given the value left by the routes before it. */
    virtual float apply (float x) = 0;

    bool active = false;   // assigned; takes part in chains
    bool muted = false;    // stays assigned, but chain walks skip it
};
