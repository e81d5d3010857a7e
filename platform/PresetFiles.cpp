#include "PresetFiles.h"
#include "FreedesktopTrash.h"

#include <algorithm>

namespace PresetFiles
{

juce::File getUserApplicationDataFolder()
{
    // Without a home folder the framework would answer a folder below the file system's
    // root; no folder at all means no user presets, and saving one fails.
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().isEmpty())
        return {};

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

bool comesBefore (const juce::String& pathA, const juce::String& pathB)
{
    const auto folded = pathA.toLowerCase().compare (pathB.toLowerCase());

    if (folded != 0)
        return folded < 0;

    // Linux lets "Loud.weylan" and "loud.weylan" sit side by side; without this the
    // order of such twins would depend on the directory's own order.
    return pathA.compare (pathB) < 0;
}

juce::Array<juce::File> findFilesWithExtension (const juce::File& folder, const juce::String& extension)
{
    juce::Array<juce::File> result;

    if (! folder.isDirectory())
        return result;

    // The framework's wildcard match is case-sensitive on Linux, so list every file
    // and compare the extension here: "Loud.WEYLAN" is a preset as it is on Windows.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();

        if (file.getFileName().endsWithIgnoreCase (extension))
            result.add (file);
    }

    std::sort (result.begin(), result.end(), [] (const juce::File& a, const juce::File& b)
    {
        return comesBefore (a.getFullPathName(), b.getFullPathName());
    });

    return result;
}

juce::String getDisplayName (const juce::String& fullPath)
{
    const auto lastSeparator = fullPath.lastIndexOfChar (juce::File::getSeparatorChar());
    const auto lastDot = fullPath.lastIndexOfChar ('.');

    if (lastDot >= lastSeparator + 2)
        return fullPath.substring (lastSeparator + 1, lastDot);

    return fullPath.substring (lastSeparator + 1);
}

juce::File getChildFileInFolder (const juce::File& folder, const juce::String& fileName)
{
    if (fileName.isEmpty()
        || fileName == "." || fileName == ".."
        || fileName.containsChar ('/') || fileName.containsChar ('\\')
        || folder.getFullPathName().isEmpty())
        return {};

    // getChildFile would treat "~x" as a path of its own (the home folder of user x,
    // or a path relative to the working folder); joining the text to the folder's
    // absolute path keeps the file where the user asked for it.
    const juce::File child (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);

    if (child.getParentDirectory() != folder || child.getFileName() != fileName)
        return {};

    return child;
}

bool moveToTrashOrDelete (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto trash = FreedesktopTrash::getHomeTrash();

    if (trash != juce::File() && FreedesktopTrash::moveToTrash (file, trash))
        return true;
   #else
    if (file.moveToTrash())
        return true;
   #endif

    return file.deleteFile();
}

bool canMoveToTrash()
{
   #if JUCE_LINUX || JUCE_BSD
    // Asked before a delete: the trash is made here if it is missing, as the move would.
    return FreedesktopTrash::makeFolders (FreedesktopTrash::getHomeTrash());
   #else
    return true;
   #endif
}

}
