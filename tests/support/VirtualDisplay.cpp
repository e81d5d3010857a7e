/*
 * Reaches the X server through function pointers looked up in a dynamically loaded Xlib. One
 * static object holds the connection and the pointers, and both public functions go through it, so
 * whichever runs first does the whole setup. A setup that fails at any step leaves the display
 * null, which later calls test before they use a pointer.
 */
#include "tests/support/VirtualDisplay.h"

#include <dlfcn.h>
#include <initializer_list>

namespace
{
    // Xlib is loaded at run time, as the framework loads it, so the tests need no link to it.
    class AtomKeeper
    {
    public:
        AtomKeeper()
        {
            library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (library == nullptr)
                return;

            auto openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (library, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (dlsym (library, "XInternAtom"));
            sync = reinterpret_cast<int (*) (void*, int)> (dlsym (library, "XSync"));
            closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (library, "XCloseDisplay"));
            warp = reinterpret_cast<int (*) (void*, unsigned long, unsigned long, int, int, unsigned int, unsigned int, int, int)> (dlsym (library, "XWarpPointer"));
            rootWindow = reinterpret_cast<unsigned long (*) (void*)> (dlsym (library, "XDefaultRootWindow"));

            // Checked before connecting, so a non-null display implies that the stored pointers
            // can be called; warpPointer and the destructor rely on this.
            if (openDisplay == nullptr || internAtom == nullptr || sync == nullptr || closeDisplay == nullptr
                || warp == nullptr || rootWindow == nullptr)
                return;

            // A null name makes Xlib take the display from the DISPLAY environment variable.
            display = openDisplay (nullptr);

            if (display == nullptr)
                return;

            // The final 0 is Xlib's only-if-exists flag turned off: a missing atom is created, an
            // existing one is just looked up.
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                internAtom (display, name, 0);

            sync (display, 0);
        }

        bool warpPointer (int x, int y)
        {
            if (display == nullptr)
                return false;

            // With no source window the move is unconditional, and with the root window as
            // destination x and y are absolute screen coordinates.
            warp (display, 0, rootWindow (display), 0, 0, 0, 0, x, y);
            sync (display, 0);
            return true;
        }

        ~AtomKeeper()
        {
            if (display != nullptr)
                closeDisplay (display);
        }

    private:
        void* library = nullptr;
        void* display = nullptr;
        int (*closeDisplay) (void*) = nullptr;
        int (*sync) (void*, int) = nullptr;
        int (*warp) (void*, unsigned long, unsigned long, int, int, unsigned int, unsigned int, int, int) = nullptr;
        unsigned long (*rootWindow) (void*) = nullptr;
    };
}

static AtomKeeper& getKeeper()
{
    // Constructed on the first call only, and destroyed at normal program exit, which closes the
    // connection.
    static AtomKeeper keeper;
    return keeper;
}

void createWindowManagerAtoms()
{
    getKeeper();
}

bool warpRealPointer (int screenX, int screenY)
{
    return getKeeper().warpPointer (screenX, screenY);
}
