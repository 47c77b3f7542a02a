/*
 * Counts the live objects per thread, so nested ones keep the mark until the last ends.
 */
#include "processor/HostNameCall.h"

namespace
{
    thread_local int callsUnderWay = 0;
}

HostNameCall::HostNameCall() noexcept   { ++callsUnderWay; }
HostNameCall::~HostNameCall() noexcept  { --callsUnderWay; }

bool HostNameCall::isUnderWay() noexcept
{
    return callsUnderWay > 0;
}
