#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

/*  Points $HOME at a fresh, empty folder for the lifetime of the object, so that
    the framework's user folders (and with them the user preset folder) resolve
    inside it. The framework reads $HOME on every lookup, so the switch takes effect
    at once; the folder and everything written into it are removed afterwards.
    The folder's name carries the process id: CTest runs test processes side by side,
    and two of them must never share (and delete) one home.
*/
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("tavrine-home-" + juce::String (::getpid()), {}, false))
    {
        if (const char* home = std::getenv ("HOME"))
        {
            hadHome = true;
            previousHome = home;
        }

        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (hadHome)
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

    /** Where the user preset files live below this home. */
    juce::File getPresetFolder() const { return folder.getChildFile (".config/Audio/Presets/Weylan"); }

private:
    juce::File folder;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
