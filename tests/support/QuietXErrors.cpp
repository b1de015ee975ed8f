/*
 * Drops X protocol errors for the whole process; connection failures keep their separate handler.
 */
#include "QuietXErrors.h"

#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
