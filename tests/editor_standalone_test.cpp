#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "tests/support/DisplayTurn.h"
#include "tests/support/TemporaryHome.h"

// After the framework: Xlib defines macros that would clash with its names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstring>

// Starts the built standalone program on the virtual display and looks, from outside, for
// its window: a mapped top-level window titled "Weylan" big enough to hold the 940 x 560
// editor. Xlib is loaded at run time, as the framework loads it.
namespace
{
    struct WindowFinder
    {
        WindowFinder()
        {
            library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return;

            openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (library, "XCloseDisplay"));
            queryTree = reinterpret_cast<decltype (queryTree)> (dlsym (library, "XQueryTree"));
            getName = reinterpret_cast<decltype (getName)> (dlsym (library, "XGetWMName"));
            getAttributes = reinterpret_cast<decltype (getAttributes)> (dlsym (library, "XGetWindowAttributes"));
            freeData = reinterpret_cast<decltype (freeData)> (dlsym (library, "XFree"));
            defaultRoot = reinterpret_cast<decltype (defaultRoot)> (dlsym (library, "XDefaultRootWindow"));

            if (openDisplay != nullptr && closeDisplay != nullptr && queryTree != nullptr && getName != nullptr
                && getAttributes != nullptr && freeData != nullptr && defaultRoot != nullptr)
                display = openDisplay (nullptr);
        }

        ~WindowFinder()
        {
            if (display != nullptr)
                closeDisplay (display);

            if (library != nullptr)
                dlclose (library);
        }

        /** The size of the first mapped top-level window with the title, or an empty size. */
        juce::Rectangle<int> findMappedWindow (const char* title) const
        {
            juce::Rectangle<int> found;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;

            if (display == nullptr || queryTree (display, defaultRoot (display), &root, &parent, &children, &count) == 0)
                return found;

            for (unsigned int i = 0; i < count && found.isEmpty(); ++i)
            {
                // The framework writes the title as UTF-8 text, which XFetchName does not return.
                XTextProperty name {};
                if (getName (display, children[i], &name) != 0 && name.value != nullptr)
                {
                    const auto* text = reinterpret_cast<const char*> (name.value);
                    XWindowAttributes attributes {};

                    if (std::strcmp (text, title) == 0 && getAttributes (display, children[i], &attributes) != 0
                        && attributes.map_state == IsViewable)
                        found = { attributes.x, attributes.y, attributes.width, attributes.height };

                    freeData (name.value);
                }
            }

            if (children != nullptr)
                freeData (children);

            return found;
        }

        void* library = nullptr;
        Display* display = nullptr;
        Display* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (Display*) = nullptr;
        Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
        Status (*getName) (Display*, Window, XTextProperty*) = nullptr;
        Status (*getAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
        int (*freeData) (void*) = nullptr;
        Window (*defaultRoot) (Display*) = nullptr;
    };
}

TEST (Standalone, OpensThePluginWindow)
{
    const juce::File program (TAVRINE_STANDALONE_APP);
    ASSERT_TRUE (program.existsAsFile()) << TAVRINE_STANDALONE_APP;

    WindowFinder finder;
    ASSERT_NE (finder.display, nullptr) << "no display";

    // Its settings file goes into a home of its own; its window waits for the display.
    TemporaryHome home;
    DisplayTurn turn;
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (program.getFullPathName(), 0));

    // Another process runs on its own time: each wait ends early when the program exits.
    juce::Rectangle<int> window;
    for (int waited = 0; waited < 15000 && window.isEmpty() && ! app.waitForProcessToFinish (100); waited += 100)
        window = finder.findMappedWindow ("Weylan");

    // Alive a moment later: the editor has painted without falling over.
    EXPECT_FALSE (app.waitForProcessToFinish (500)) << "the program quit";
    app.kill();

    // The turn ends once its window is off the screen, not when the signal goes.
    EXPECT_TRUE (app.waitForProcessToFinish (5000));
    for (int waited = 0; waited < 5000 && ! finder.findMappedWindow ("Weylan").isEmpty(); waited += 20)
        juce::Thread::sleep (20);

    EXPECT_GE (window.getWidth(), 940) << window.toString();
    EXPECT_GE (window.getHeight(), 560) << window.toString();
}
