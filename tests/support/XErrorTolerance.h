#pragma once

#include <dlfcn.h>

// Host applications keep the X server's error reports from ending the
// process (the framework does so for its own applications); a library copy of
// the framework, like a host's and the plug-in's, leaves it to them. Without a
// window manager some of the framework's window properties draw such reports.
// False when the X library cannot be loaded.
inline bool tolerateXErrors()
{
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
        if (x11 == nullptr)
            return false;
        auto* set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler"));
        if (set == nullptr)
            return false;
        set ([] (void*, void*) { return 0; });
        return true;
    }();
    return installed;
}
