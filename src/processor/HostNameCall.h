#pragma once

/** Marks, on its thread and for its lifetime, the host's call that renames the current
    program. JUCE's wrapper hands the host's bytes on one character per byte, so the
    processor reads the name as UTF-8 again while such a call is under way. */
class HostNameCall
{
public:
    HostNameCall() noexcept;
    ~HostNameCall() noexcept;

    static bool isUnderWay() noexcept;

private:
    HostNameCall (const HostNameCall&) = delete;
    HostNameCall& operator= (const HostNameCall&) = delete;
};
