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

// Whether the X server named by DISPLAY answers: unset, or an address nobody
// serves (the test runs keep windowless tests off any screen that way), is no
// screen. False too when the X library cannot be loaded.
inline bool xDisplayIsServed()
{
    using Open = void* (*) (const char*);
    using Close = int (*) (void*);
    auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return false;
    auto* open = reinterpret_cast<Open> (::dlsym (x11, "XOpenDisplay"));
    auto* close = reinterpret_cast<Close> (::dlsym (x11, "XCloseDisplay"));
    if (open == nullptr || close == nullptr)
        return false;
    auto* display = open (nullptr);
    if (display == nullptr)
        return false;
    close (display);
    return true;
}
