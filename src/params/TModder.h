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

    /** Which of the engine's route kinds this is, so that a per-sample chain walk can
        call the kind's arithmetic directly; 0 for a route only its apply knows. */
    const int kind;

protected:
    explicit TModder (int kindToUse = 0) noexcept : kind (kindToUse) {}
};
