/*
 * Exercises moving files into a per-user trash with real files under a temporary home, so that
 * folder modes, names and contents are read back from disk. The fixture works out the expected
 * trash path from that home, and each test compares it with what FreedesktopTrash or PresetFiles
 * did. A trashed file is checked as a pair: its content under files/ and a .trashinfo entry of the
 * same name under info/. The last two tests change environment variables, which belong to the
 * whole process, so the order of their steps matters.
 */
#include "platform/FreedesktopTrash.h"
#include "platform/PresetFiles.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    struct FreedesktopTrashTest : ::testing::Test
    {
        TemporaryHome home;
        // Built from home, so it has to stay declared after it: members are initialised in
        // declaration order.
        juce::File trash = home.getFolder().getChildFile (".local/share/Trash");

        juce::File makeFile (const juce::String& relativePath, const juce::String& content) const
        {
            const auto file = home.getFolder().getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (content);
            return file;
        }

        // A folder that doesn't exist gives an empty list, the same as an empty folder. The names
        // are sorted because a directory listing comes in no fixed order.
        juce::StringArray namesIn (const juce::String& folder) const
        {
            juce::StringArray names;

            for (const auto& f : trash.getChildFile (folder).findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.add (f.getFileName());

            names.sort (false);
            return names;
        }

        // Keeps only the nine permission bits. A failed stat gives -1, which equals no real mode,
        // so a missing folder fails the comparison instead of passing by chance.
        static int modeOf (const juce::File& f)
        {
            struct stat info;
            return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
        }
    };
}

TEST_F (FreedesktopTrashTest, TheTrashIsMadeFromNothingWithPrivateFolders)
{
    ASSERT_EQ (FreedesktopTrash::getHomeTrash(), trash);
    // Checked after getHomeTrash() has run, so it also shows that asking for the path creates
    // nothing.
    ASSERT_FALSE (home.getFolder().getChildFile (".local").exists());
    const auto file = makeFile ("presets/Gone.weylan", "<WeylanPreset/>");

    ASSERT_TRUE (FreedesktopTrash::moveToTrash (file, trash));

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (trash.getChildFile ("files/Gone.weylan").loadFileAsString(), "<WeylanPreset/>");
    EXPECT_TRUE (trash.getChildFile ("info/Gone.weylan.trashinfo").existsAsFile());

    // The parent folders count too: each level the move had to create must be closed to group and
    // others.
    for (const auto* folder : { ".local", ".local/share", ".local/share/Trash",
                                ".local/share/Trash/files", ".local/share/Trash/info" })
        EXPECT_EQ (modeOf (home.getFolder().getChildFile (folder)), 0700) << folder;
}

TEST_F (FreedesktopTrashTest, ATakenNameGetsTheNextNumber)
{
    // A file left in files/ without its info holds its name as well.
    ASSERT_TRUE (FreedesktopTrash::makeFolders (trash));
    ASSERT_TRUE (trash.getChildFile ("files/Gone.weylan.3").replaceWithText ("orphan"));

    // Each file's content is its folder's name, which tells the three apart later: a keeps the
    // plain name, b becomes .2, and c skips the orphan's .3 and becomes .4.
    for (const auto* folder : { "a", "b", "c" })
        ASSERT_TRUE (FreedesktopTrash::moveToTrash (makeFile (juce::String (folder) + "/Gone.weylan", folder), trash));

    // A name the framework would read as a path below another user's home stays a name.
    ASSERT_TRUE (FreedesktopTrash::moveToTrash (makeFile ("d/~x.weylan", "home-like"), trash));

    EXPECT_EQ (namesIn ("files"), juce::StringArray ({ "Gone.weylan", "Gone.weylan.2", "Gone.weylan.3", "Gone.weylan.4", "~x.weylan" }));
    // There is no entry for .3, since the orphan has no info. Digits sort before letters, so
    // .2.trashinfo and .4.trashinfo come ahead of the plain .trashinfo.
    EXPECT_EQ (namesIn ("info"), juce::StringArray ({ "Gone.weylan.2.trashinfo", "Gone.weylan.4.trashinfo", "Gone.weylan.trashinfo",
                                                      "~x.weylan.trashinfo" }));
    EXPECT_EQ (trash.getChildFile ("files/Gone.weylan.4").loadFileAsString(), "c");
    EXPECT_TRUE (trash.getChildFile ("info/Gone.weylan.4.trashinfo").loadFileAsString()
                     .contains ("Path=" + home.getFolder().getFullPathName() + "/c/Gone.weylan\n"));
    EXPECT_EQ (trash.getChildFile ("files/Gone.weylan.3").loadFileAsString(), "orphan");
}

TEST_F (FreedesktopTrashTest, TheInfoFileSaysWhereFromAndWhen)
{
    const auto file = makeFile (juce::String::fromUTF8 ("My Presets/\xc3\x89t\xc3\xa9 100%+[1].weylan"), "x");
    const auto before = juce::Time::getCurrentTime();
    ASSERT_TRUE (FreedesktopTrash::moveToTrash (file, trash));
    const auto after = juce::Time::getCurrentTime();

    const auto info = trash.getChildFile ("info/" + file.getFileName() + ".trashinfo").loadFileAsString();
    juce::StringArray lines;
    lines.addLines (info);

    ASSERT_EQ (lines.size(), 4) << info;   // the text ends with a line break
    EXPECT_EQ (lines[0], "[Trash Info]");
    // Escapes work on UTF-8 bytes, so É becomes %C3%89, and a literal % becomes %25. The slashes
    // between folders stay as they are.
    EXPECT_EQ (lines[1], "Path=" + home.getFolder().getFullPathName() + "/My%20Presets/%C3%89t%C3%A9%20100%25%2B%5B1%5D.weylan");
    EXPECT_EQ (lines[3], "");

    // Local time, to the second.
    const auto date = lines[2].fromFirstOccurrenceOf ("DeletionDate=", false, false);
    ASSERT_TRUE (lines[2].startsWith ("DeletionDate=")) << lines[2];
    ASSERT_EQ (date.length(), 19) << date;
    // juce::Time counts months from 0, hence the -1; the final true reads the fields as local
    // time.
    const juce::Time stamp (date.substring (0, 4).getIntValue(), date.substring (5, 7).getIntValue() - 1,
                            date.substring (8, 10).getIntValue(), date.substring (11, 13).getIntValue(),
                            date.substring (14, 16).getIntValue(), date.substring (17, 19).getIntValue(), 0, true);
    // Formatting the parsed time again catches wrong separators and out-of-range fields: a month
    // of 13 would roll into the next year and no longer match.
    EXPECT_EQ (stamp.formatted ("%Y-%m-%dT%H:%M:%S"), date);
    // The stamp has no milliseconds, so the lower bound is cut to a whole second: 12700 ms becomes
    // 12000. Without that, a move within the same second would seem to predate the start.
    EXPECT_GE (stamp.toMilliseconds(), before.toMilliseconds() / 1000 * 1000);
    EXPECT_LE (stamp.toMilliseconds(), after.toMilliseconds());
}

TEST_F (FreedesktopTrashTest, AFailedMoveLeavesNoInfoFileBehind)
{
    // The file went away (another program deleted it) between the listing and the move.
    const auto missing = home.getFolder().getChildFile ("presets/Gone.weylan");

    EXPECT_FALSE (FreedesktopTrash::moveToTrash (missing, trash));
    EXPECT_TRUE (namesIn ("info").isEmpty());
    EXPECT_TRUE (namesIn ("files").isEmpty());
}

TEST_F (FreedesktopTrashTest, AFileOnAnotherFileSystemIsCopiedThenDeleted)
{
    const juce::File otherSystem ("/dev/shm");
    struct stat homeInfo, otherInfo;

    // A rename can't cross file systems, so differing device numbers are what make this test
    // meaningful. On a single device it would only repeat the ordinary move.
    if (::stat (home.getFolder().getFullPathName().toRawUTF8(), &homeInfo) != 0
        || ::stat (otherSystem.getFullPathName().toRawUTF8(), &otherInfo) != 0
        || homeInfo.st_dev == otherInfo.st_dev)
        GTEST_SKIP() << "no second file system to move from";

    // This folder lies outside the temporary home, so the test picks an unused name and removes
    // the folder itself at the end. The checks after the move are EXPECTs so that a failure still
    // reaches that removal.
    const auto folder = otherSystem.getNonexistentChildFile ("tavrine-trash-test", {}, false);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Far.weylan");
    ASSERT_TRUE (file.replaceWithText ("far away"));

    EXPECT_TRUE (FreedesktopTrash::moveToTrash (file, trash));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (trash.getChildFile ("files/Far.weylan").loadFileAsString(), "far away");
    EXPECT_TRUE (trash.getChildFile ("info/Far.weylan.trashinfo").loadFileAsString()
                     .contains ("Path=" + folder.getFullPathName() + "/Far.weylan\n"));
    folder.deleteRecursively();
}

TEST_F (FreedesktopTrashTest, TheTrashFollowsTheDataHome)
{
    struct Case { const char* dataHome; juce::String trashFolder; };

    const Case cases[] = {
        { "/tmp/elsewhere/data", "/tmp/elsewhere/data/Trash" },
        { "relative/data", trash.getFullPathName() },          // not an absolute path: not used
        { "", trash.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        ::setenv ("XDG_DATA_HOME", c.dataHome, 1);
        EXPECT_EQ (FreedesktopTrash::getHomeTrash().getFullPathName(), c.trashFolder) << c.dataHome;
    }

    ::unsetenv ("XDG_DATA_HOME");
    ::setenv ("HOME", "", 1);
    // With XDG_DATA_HOME unset and HOME empty there is nothing to build a path from, and the
    // result is the empty File, which canMoveToTrash() has to treat as a no.
    EXPECT_EQ (FreedesktopTrash::getHomeTrash(), juce::File()) << "no home folder, no trash";
    EXPECT_FALSE (PresetFiles::canMoveToTrash());
}

TEST_F (FreedesktopTrashTest, WhereNoTrashCanBeMadeTheFileIsDeleted)
{
    // A plain file where the data folder should be: nothing can be made below it.
    const auto blocker = makeFile ("data", "not a folder");
    ::setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);
    const auto file = makeFile ("presets/Gone.weylan", "x");

    EXPECT_FALSE (PresetFiles::canMoveToTrash());
    // True here means the file is gone, not that it can be recovered: with no trash available it
    // is deleted for good.
    EXPECT_TRUE (PresetFiles::moveToTrashOrDelete (file));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");

    ::unsetenv ("XDG_DATA_HOME");
    EXPECT_TRUE (PresetFiles::canMoveToTrash()) << "the trash can be made";
    // Nothing was moved into this trash, so the folder exists because canMoveToTrash() creates the
    // folders in order to answer.
    EXPECT_TRUE (trash.getChildFile ("files").isDirectory());
}
