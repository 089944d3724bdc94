#pragma once

#include <dlfcn.h>

namespace kestrelon::test
{
/** JUCE installs its lenient X error handler only inside a stand-alone application.
    A test or benchmark program is not one, so Xlib's default handler would end the
    process on harmless errors, such as a window asking for WM_STATE on an Xvfb without
    a window manager. Behave as the application does: ignore them. */
inline void ignoreXErrors()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
    }
}
} // namespace kestrelon::test
