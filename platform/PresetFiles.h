#pragma once

#include <juce_core/juce_core.h>

/*  What the operating system decides about user preset files: where the user's
    application data lives, which files count as presets and in what order they are
    listed, how a file's path becomes a display name, and how a file is thrown away.
    The preset manager only ever reaches the file system through these functions,
    so the rules a desktop user expects (case-blind extensions, the trash can) are
    kept in one place.
*/
namespace PresetFiles
{
    /** The user's application-data folder (on Linux ~/.config below $HOME), or no folder
        (juce::File()) when the user has no home folder. Computes the folder only; creates
        nothing. Message thread. */
    juce::File getUserApplicationDataFolder();

    /** The plain files directly inside folder (hidden ones included, not recursive)
        whose names end in extension, compared ignoring case, sorted by full path
        ignoring case. A missing folder yields an empty list. */
    juce::Array<juce::File> findFilesWithExtension (const juce::File& folder,
                                                    const juce::String& extension);

    /** Strict ordering of two full paths: compared code point by code point after
        lower-casing, and, for paths that differ only in case, by their exact code
        points, so that every listing of the same folder comes out in the same order. */
    bool comesBefore (const juce::String& pathA, const juce::String& pathB);

    /** The text between the path's last separator and its last full stop; all the
        text after the last separator when nothing stands before that full stop. */
    juce::String getDisplayName (const juce::String& fullPath);

    /** The file named fileName directly inside folder. fileName must already be a
        legal file name (no separators); a name that the framework would take as an
        absolute or home-relative path (a leading "~") stays inside folder. Returns
        an invalid file when no such child can be formed. */
    juce::File getChildFileInFolder (const juce::File& folder, const juce::String& fileName);

    /** Moves file to the desktop's trash can (on Linux the freedesktop.org trash, made
        when missing); when there is none or the move fails, deletes it outright. True
        when the file is gone afterwards (a file that does not exist counts as gone). */
    bool moveToTrashOrDelete (const juce::File& file);

    /** True when moveToTrashOrDelete can put a file into a trash can here (on Linux
        after making the trash's folders if they are missing); false where it would
        delete the file outright (no home folder, or a trash that cannot be made), so
        that a question before deleting does not promise the trash. Message thread. */
    bool canMoveToTrash();
}
