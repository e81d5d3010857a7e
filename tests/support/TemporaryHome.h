#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

/*  Points $HOME at a fresh, empty folder for the lifetime of the object, so that
    the framework's user folders (and with them the user preset folder) resolve
    inside it. $XDG_DATA_HOME, which would move the trash can elsewhere, is unset
    meanwhile; a test may set it, and it is put back as it was afterwards. The framework reads $HOME on every lookup, so the switch takes effect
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
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_DATA_HOME");
    }

    ~TemporaryHome()
    {
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

    /** Where the user preset files live below this home. */
    juce::File getPresetFolder() const { return folder.getChildFile (".config/Audio/Presets/Weylan"); }

private:
    // Puts one environment variable back as it was when the home was made.
    class SavedVariable
    {
    public:
        explicit SavedVariable (const char* variableName) : name (variableName)
        {
            if (const char* value = std::getenv (name))
                previous = std::string (value);
        }

        ~SavedVariable()
        {
            if (previous.has_value())
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        std::optional<std::string> previous;
    };

    SavedVariable savedHome { "HOME" }, savedDataHome { "XDG_DATA_HOME" };
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
