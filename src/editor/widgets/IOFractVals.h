#pragma once

/** What the editor needs of any control that shows one parameter's value: knobs and
    toggles both, so that the notice drain can update either from a value. */
class IOFractVals
{
public:
    enum Kind { knobKind = 1, toggleKind = 2 };

    explicit IOFractVals (int controlKind) noexcept  : kind (controlKind) {}
    virtual ~IOFractVals() = default;

    /** The id of the parameter the control is bound to. */
    virtual int getParameterIndex() = 0;

    /** Shows the value, 0..1, without sending it anywhere. */
    virtual void setNormalisedValue (float x) = 0;

    virtual float getNormalisedValue() = 0;

    const int kind;
};
