/*
 * Moves a file into a trash folder laid out as `files` plus `info`, with one info text per trashed
 * file. moveToTrash creates the folders, claims a free name by writing its info file, and only
 * then moves the file to the same name under `files`. That order matters: the info file is the
 * claim, so a failed move must remove it again. All state lives on disk, and failures come back as
 * false or an empty File.
 */
#include "FreedesktopTrash.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FreedesktopTrash
{

namespace
{
    // The pointer belongs to the File's own string, so it is valid only while `f` lives.
    const char* pathOf (const juce::File& f)    { return f.getFullPathName().toRawUTF8(); }

    // getChildFile would take a name such as "~x" as a path of its own (below the home
    // folder of user x); a trashed file's name is joined to the folder's path as it is.
    juce::File childOf (const juce::File& folder, const juce::String& name)
    {
        return juce::File (folder.getFullPathName() + "/" + name);
    }

    // Works up the path first, so missing parents are created before their children, each with
    // access for the owner only. Folders that already exist keep their permissions.
    bool makeFolderPrivately (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;

        const auto parent = folder.getParentDirectory();

        // The root is its own parent, which ends the recursion.
        if (parent == folder || ! makeFolderPrivately (parent))
            return false;

        // EEXIST with a directory in place means another program made it since the check above,
        // which is as good as making it here.
        return ::mkdir (pathOf (folder), 0700) == 0 || (errno == EEXIST && folder.isDirectory());
    }

    // lstat does not follow links, so a symbolic link whose target is gone still counts as holding
    // its name.
    bool existsAtAll (const juce::File& f)
    {
        struct stat info;
        return ::lstat (pathOf (f), &info) == 0;
    }

    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);

            if (written < 0 && errno == EINTR)
                continue;

            // A write of 0 bytes counts as failure too, otherwise the loop could spin forever.
            if (written <= 0)
                return false;

            data += written;
            size -= (size_t) written;
        }

        return true;
    }

    // Claims a name in the trash by creating its info file, which fails when the file is
    // already there (so two programs trashing at once never share a name). The info file
    // holding the text, or no file when none can be written.
    juce::File writeInfoUnderFreeName (const juce::File& trash, const juce::String& fileName, const juce::String& text)
    {
        const auto infoFolder = trash.getChildFile ("info");
        const auto filesFolder = trash.getChildFile ("files");

        for (int number = 1;; ++number)
        {
            // Tries "a.txt", then "a.txt.2", "a.txt.3" and so on.
            const auto name = number == 1 ? fileName : fileName + "." + juce::String (number);
            const auto infoFile = childOf (infoFolder, name + ".trashinfo");
            const auto fd = ::open (pathOf (infoFile), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

            if (fd < 0)
            {
                // Only a taken name is worth another number; any other error would repeat for each
                // one.
                if (errno == EEXIST)
                    continue;

                return {};
            }

            const auto* utf8 = text.toRawUTF8();
            const auto written = writeAll (fd, utf8, std::strlen (utf8));
            // Closes even after a failed write, so the descriptor never leaks.
            const auto closed = ::close (fd) == 0;

            // A file left in files/ without its info file holds the name too.
            if (! written || ! closed || existsAtAll (childOf (filesFolder, name)))
            {
                ::unlink (pathOf (infoFile));

                if (written && closed)
                    continue;

                return {};
            }

            return infoFile;
        }
    }

    bool copyAcross (const juce::File& file, const juce::File& target)
    {
        // The original is deleted only once the copy has succeeded.
        if (file.copyFileTo (target) && file.deleteFile())
            return true;

        target.deleteFile();
        return false;
    }
}

juce::File getHomeTrash()
{
    // A relative or empty value is ignored in favour of the home folder.
    if (const char* dataHome = std::getenv ("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/')
        return juce::File (juce::String::fromUTF8 (dataHome)).getChildFile ("Trash");

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (home.getFullPathName().isEmpty())
        return {};

    return home.getChildFile (".local/share/Trash");
}

bool makeFolders (const juce::File& trash)
{
    if (trash.getFullPathName().isEmpty())
        return false;

    return makeFolderPrivately (trash)
        && makeFolderPrivately (trash.getChildFile ("files"))
        && makeFolderPrivately (trash.getChildFile ("info"));
}

juce::String makeInfo (const juce::String& absolutePath, juce::Time deletionTime)
{
    juce::String encoded;

    for (const auto* p = absolutePath.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, so bytes from 0x80 up give two hex digits: "é" becomes "%C3%A9" and a space
        // "%20".
        const auto byte = (unsigned char) *p;

        const auto isKept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
                         || (byte >= '0' && byte <= '9') || std::strchr ("-._~/", *p) != nullptr;

        if (isKept)
            encoded << (char) byte;
        else
            encoded << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }

    return "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + deletionTime.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
}

bool moveToTrash (const juce::File& file, const juce::File& trash)
{
    if (! makeFolders (trash))
        return false;

    const auto infoFile = writeInfoUnderFreeName (trash, file.getFileName(),
                                                  makeInfo (file.getFullPathName(), juce::Time::getCurrentTime()));

    if (infoFile == juce::File())
        return false;

    // Dropping ".trashinfo" gives back the claimed name: "a.txt.2.trashinfo" leads to "a.txt.2".
    const auto target = childOf (trash.getChildFile ("files"), infoFile.getFileNameWithoutExtension());

    if (::rename (pathOf (file), pathOf (target)) == 0)
        return true;

    // rename cannot cross file systems and reports EXDEV; only then is the file copied.
    if (errno == EXDEV && copyAcross (file, target))
        return true;

    ::unlink (pathOf (infoFile));
    return false;
}

}
