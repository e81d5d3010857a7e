#pragma once

#include <juce_core/juce_core.h>

/*  The desktop trash can of Linux and the BSDs as the freedesktop.org layout has it: a
    trashed file goes to TRASH/files/NAME, and TRASH/info/NAME.trashinfo tells the
    desktop's trash tools where it came from and when, so that they list it and can put
    it back. (The framework's own move writes no info file, so its trashed files could be
    neither listed nor restored.) Message thread; no function throws.
*/
namespace FreedesktopTrash
{
    /** The user's trash: $XDG_DATA_HOME/Trash when that variable holds an absolute path,
        else ~/.local/share/Trash; no folder (juce::File()) when neither names one (no
        home folder). Computes the folder only; creates nothing. */
    juce::File getHomeTrash();

    /** Makes trash, trash/files and trash/info, and any missing folder above them, each
        with mode 700 (the trash holds the user's private files). True when all three are
        folders afterwards. */
    bool makeFolders (const juce::File& trash);

    /** Moves file into trash (its folders made as makeFolders does) under its own name,
        or NAME.2, NAME.3, ... when that is taken. The info file is written first and
        removed again when the move fails; across file systems the file is copied and the
        original then deleted. True when the file is in the trash and gone from where it
        was. */
    bool moveToTrash (const juce::File& file, const juce::File& trash);

    /** The info file's text for a file at absolutePath trashed at deletionTime:
        "[Trash Info]", "Path=" with the path's UTF-8 bytes percent-encoded (all but
        letters, digits, "-._~" and "/"), and "DeletionDate=" in local time as
        YYYY-MM-DDThh:mm:ss, one per line. */
    juce::String makeInfo (const juce::String& absolutePath, juce::Time deletionTime);
}
