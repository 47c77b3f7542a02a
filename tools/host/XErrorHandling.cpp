/*
 * Replaces Xlib's process-wide error handler, whose default exits, with one that simply returns.
 */
#include "XErrorHandling.h"

#if ! defined (_WIN32)
 #include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }
}

void ignoreXErrors()
{
    XSetErrorHandler (ignoreXError);
}
#else
void ignoreXErrors()
{
}
#endif
