/*
 * Drives the X server for the tests through a second connection, separate from the framework's
 * own. The free functions at the end forward to one AtomKeeper, built on the first call to any of
 * them; its constructor resolves the Xlib functions, opens the connection and interns the atoms.
 * Its display pointer is the shared state: it is set only once the needed functions are found, and
 * while it is null the methods return false or 0. Requests go out on this connection, whereas
 * events are read and counted on the Display that the caller passes in.
 */
#include "tests/support/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cctype>
#include <cstdint>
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
            getInputFocus = reinterpret_cast<int (*) (void*, unsigned long*, int*)> (dlsym (library, "XGetInputFocus"));
            keysymToKeycode = reinterpret_cast<unsigned char (*) (void*, unsigned long)> (dlsym (library, "XKeysymToKeycode"));
            sendEvent = reinterpret_cast<int (*) (void*, unsigned long, int, long, XEvent*)> (dlsym (library, "XSendEvent"));
            eventsQueued = reinterpret_cast<int (*) (void*, int)> (dlsym (library, "XEventsQueued"));

            // All or nothing: display is still null here, so one missing symbol keeps the methods
            // from calling through a null pointer.
            if (openDisplay == nullptr || internAtom == nullptr || sync == nullptr || closeDisplay == nullptr
                || warp == nullptr || rootWindow == nullptr || getInputFocus == nullptr || keysymToKeycode == nullptr
                || sendEvent == nullptr || eventsQueued == nullptr)
                return;

            display = openDisplay (nullptr);

            if (display == nullptr)
                return;

            // The last argument, only_if_exists, is 0, so the server creates a name it doesn't
            // know yet; the returned ids aren't needed.
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                internAtom (display, name, 0);

            wakeAtom = internAtom (display, "TAVRINE_TEST_WAKE", 0);
            sync (display, 0);
        }

        bool warpPointer (int x, int y)
        {
            if (display == nullptr)
                return false;

            // With source window 0 the move is unconditional, and with the root as destination x
            // and y count from its top left corner.
            warp (display, 0, rootWindow (display), 0, 0, 0, 0, x, y);
            sync (display, 0);
            return true;
        }

        bool type (const char* keys)
        {
            if (display == nullptr)
                return false;

            unsigned long focus = 0;
            int revertTo = 0;
            getInputFocus (display, &focus, &revertTo);

            // Neither value is the id of a window: None is 0 and PointerRoot is 1, which lets the
            // focus follow the pointer.
            if (focus == None || focus == PointerRoot)
                return false;

            for (auto* k = keys; *k != 0; ++k)
            {
                const auto c = (unsigned char) *k;
                // Keysyms of ASCII letters and digits equal their character codes. 'A' (65)
                // becomes 97, the keysym of the plain a key, and Shift goes into the state below.
                const unsigned long keysym = c == '\n' ? XK_Return : (unsigned long) std::tolower (c);

                for (const auto type : { KeyPress, KeyRelease })
                {
                    XEvent event {};
                    auto& key = event.xkey;
                    key.type = type;
                    key.display = static_cast<Display*> (display);
                    key.window = focus;
                    key.root = rootWindow (display);
                    key.subwindow = None;
                    // The counter lives on between calls: the first key typed gets 1001 for its
                    // press and 1002 for its release, the next 1003 and 1004.
                    key.time = (Time) ++eventTime;     // distinct, so no release looks like auto-repeat
                    key.state = std::isupper (c) ? ShiftMask : 0;
                    key.keycode = keysymToKeycode (display, keysym);
                    key.same_screen = True;
                    sendEvent (display, focus, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
                }
            }

            sync (display, 0);
            return true;
        }

        int fetchServerEvents (void* frameworkDisplay, unsigned long window)
        {
            if (display == nullptr || frameworkDisplay == nullptr)
                return 0;

            // The server answers a round trip only after the events it sent before.
            sync (frameworkDisplay, 0);
            // Counted before the wake message is sent, so with three events waiting the result is
            // 3, though a fourth is then on its way.
            const auto waiting = countUnhandledEvents (frameworkDisplay);

            if (waiting > 0)
            {
                XEvent event {};
                auto& message = event.xclient;
                message.type = ClientMessage;
                message.display = static_cast<Display*> (display);
                message.window = window;
                message.message_type = wakeAtom;
                message.format = 32;
                // With an empty event mask the server delivers to the client that created the
                // window, whatever events it selected.
                sendEvent (display, window, False, NoEventMask, &event);
                sync (display, 0);
            }

            return waiting;
        }

        int countUnhandledEvents (void* frameworkDisplay) const
        {
            // QueuedAlready looks only at Xlib's queue and doesn't read the socket, so newly sent
            // events count only after something like fetchServerEvents has read them.
            return display != nullptr && frameworkDisplay != nullptr ? eventsQueued (frameworkDisplay, QueuedAlready) : 0;
        }

        ~AtomKeeper()
        {
            if (display != nullptr)
                closeDisplay (display);
        }

    private:
        // Not closed in the destructor, since the function pointers below lead into this library.
        void* library = nullptr;
        void* display = nullptr;
        int (*closeDisplay) (void*) = nullptr;
        int (*sync) (void*, int) = nullptr;
        int (*warp) (void*, unsigned long, unsigned long, int, int, unsigned int, unsigned int, int, int) = nullptr;
        unsigned long (*rootWindow) (void*) = nullptr;
        int (*getInputFocus) (void*, unsigned long*, int*) = nullptr;
        unsigned char (*keysymToKeycode) (void*, unsigned long) = nullptr;
        int (*sendEvent) (void*, unsigned long, int, long, XEvent*) = nullptr;
        int (*eventsQueued) (void*, int) = nullptr;
        unsigned long wakeAtom = 0;
        unsigned long eventTime = 1000;
    };
}

static AtomKeeper& getKeeper()
{
    // Built once and kept until the process exits, so a failed attempt to open the display isn't
    // repeated.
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

bool typeIntoFocusedWindow (const char* keys)
{
    return getKeeper().type (keys);
}

int fetchServerEvents (void* frameworkDisplay, void* window)
{
    // The pointer's value is itself the window id; nothing is dereferenced.
    return getKeeper().fetchServerEvents (frameworkDisplay, (unsigned long) reinterpret_cast<uintptr_t> (window));
}

int countUnhandledEvents (void* frameworkDisplay)
{
    return getKeeper().countUnhandledEvents (frameworkDisplay);
}
