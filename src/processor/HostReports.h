#pragma once

/** Reports to the host that an operation makes while it holds the processor's locks,
    kept in order in storage its caller provides, so that they can be sent once the
    locks are released. Never allocates. */
class HostReports
{
public:
    /** A parameter's value, or (parameterId displayUpdate) that the host should read
        what it shows of the plug-in again. */
    struct Report
    {
        static constexpr int displayUpdate = -1;

        int parameterId = displayUpdate;
        float value = 0.0f;
    };

    HostReports (Report* storageToUse, int capacityToUse) noexcept
        : storage (storageToUse), capacity (capacityToUse)
    {
    }

    /** Keeps a report after the others; false when there is no room left. */
    bool add (const Report& report) noexcept
    {
        if (count == capacity)
            return false;

        storage[count++] = report;
        return true;
    }

    const Report* begin() const noexcept    { return storage; }
    const Report* end() const noexcept      { return storage + count; }
    void clear() noexcept                   { count = 0; }

private:
    Report* storage;
    int capacity;
    int count = 0;

    HostReports (const HostReports&) = delete;
    HostReports& operator= (const HostReports&) = delete;
};
