#include "HostCommands.h"

#include <iostream>

#if defined (__SANITIZE_ADDRESS__)
// JUCE 7.0.5's VST hosting on Linux keeps the child list XQueryTree returns when it
// looks for a plug-in's window, and never frees it: not a leak of this program's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XQueryTree\n";
}
#endif

int main (int argc, char* argv[])
{
    return runHostCommand ({ argv + 1, argv + argc }, std::cout, std::cerr);
}
