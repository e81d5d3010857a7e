/*
 * Runs the preset manager against a real parameter tree and a temporary home folder, so listing,
 * loading, saving, deleting and migration work on actual files. The fixture builds the home first,
 * then the host, then the manager, whose constructor already scans the preset folder. Tests that
 * put files there by hand must call refreshList before they look an entry up with findIndex,
 * because the list reflects the last scan. For operations that must fail without side effects, a
 * ManagerSnapshot is taken before and compared after. Indices 0 to 13 are factory rows, and user
 * entries follow from 14.
 */
#include "engine/PresetManager.h"
#include "platform/PresetFiles.h"
#include "support/ParameterTreeHost.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The position in this array is the factory row number: "Varn Standard" is row 0 and
    // "Ping-Pong Paisley" row 13. The listing test compares names by index and other tests use
    // them as trace labels, so the order must match the manager's and there must be 14 names.
    const char* const factoryNames[] = { "Varn Standard", "Think For Yourself", "Riff '65", "Surf Spring",
                                         "Slapback '62", "Crimson Tremolo", "Bayou Shimmer", "Studio Plate",
                                         "Psych '67", "Runaway Tape", "Worn 45", "AM Radio", "Dotted Eighths",
                                         "Ping-Pong Paisley" };

    // Nothing is escaped: params goes in as raw XML, which lets a test pass malformed or unusual
    // elements. An empty rootAttributes only leaves a blank before the closing bracket, which is
    // still valid XML.
    juce::String presetDocument (const juce::String& root, const juce::String& rootAttributes,
                                 const juce::String& params)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " " + rootAttributes + ">"
               + params + "</" + root + ">";
    }

    // The value is text rather than a float, so that tests can write things a number cannot hold,
    // such as "loud", "nan" or "1e300".
    juce::String param (const juce::String& id, const juce::String& value)
    {
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    // Everything a failed operation must leave as it was.
    struct ManagerSnapshot
    {
        // Each entry is flattened into one string of name, "|f" or "|u", and file path, so a
        // change of order, kind or path shows up as well as a changed name.
        std::vector<juce::String> names;
        // Normalised values of everything the host returns, not just the preset parameters, so a
        // moved deck is noticed too.
        std::vector<float> values;
        int currentIndex;
        bool currentIsFactory, modifiedFlag;
        juce::String currentName;

        static ManagerSnapshot of (const PresetManager& manager, const ParameterTreeHost& host)
        {
            // Aggregate initialisation follows the order in which the members are declared, so
            // reordering the fields above means reordering this list. The two vectors start empty
            // and are filled below.
            ManagerSnapshot s { {}, {}, manager.currentIndex, manager.currentIsFactory,
                                manager.modifiedFlag, manager.currentName };

            for (const auto& entry : manager.entries)
                s.names.push_back (entry.name + (entry.isFactory ? "|f" : "|u") + entry.file);

            for (auto* p : host.getParameters())
                s.values.push_back (p->getValue());

            return s;
        }

        // Floats are compared exactly, without a tolerance: a failed operation may not move a
        // parameter even by a rounding step.
        bool operator== (const ManagerSnapshot& o) const
        {
            return names == o.names && values == o.values && currentIndex == o.currentIndex
                && currentIsFactory == o.currentIsFactory && modifiedFlag == o.modifiedFlag
                && currentName == o.currentName;
        }
    };
}

// GoogleTest builds a new fixture for each test, so presets, parameter values and the current
// index do not carry over from one test to the next.
class PresetManagerTest : public ::testing::Test
{
protected:
    TemporaryHome home;   // first: the manager below already lists the preset folder
    ParameterTreeHost host;
    // Works on the host's tree, so it must stay declared after the host. Members are destroyed in
    // reverse order, which takes the manager down before the tree and the home folder it uses.
    PresetManager manager { host.apvts };

    juce::File presetFolder() const { return home.getPresetFolder(); }

    juce::File writePresetFile (const juce::String& fileName, const juce::String& text) const
    {
        // The folder does not exist in a new home, and listing does not create it, so it has to be
        // made before the first write.
        presetFolder().createDirectory();
        auto file = presetFolder().getChildFile (fileName);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
        // used in a function that returns one.
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Writes the file, rescans and loads it; returns loadPreset's result.
    bool loadFile (const juce::String& fileName, const juce::String& text)
    {
        writePresetFile (fileName, text);
        manager.refreshList();
        // Entries are found by display name, not by file name: "Old.weylan" has to be looked up as
        // "Old".
        const auto name = PresetFiles::getDisplayName (presetFolder().getChildFile (fileName).getFullPathName());
        // The false asks for a user entry, so a factory preset of the same name is not picked
        // instead.
        return manager.loadPreset (manager.findIndex (name, false));
    }

    // Keeps the order of the manager's list, which lets the sorting test compare the result
    // directly.
    std::vector<juce::String> userNames() const
    {
        std::vector<juce::String> names;

        for (const auto& entry : manager.entries)
            if (! entry.isFactory)
                names.push_back (entry.name);

        return names;
    }
};

TEST_F (PresetManagerTest, NewManagerListsTheFactoryPresetsWithTheFirstCurrent)
{
    // The manager has already scanned by now, so this covers the constructor; the check at the end
    // covers the calls in between.
    ASSERT_FALSE (presetFolder().exists());
    ASSERT_EQ (manager.entries.size(), 14u);

    for (size_t i = 0; i < 14; ++i)
    {
        const auto& entry = manager.entries[i];
        EXPECT_EQ (entry.name, juce::String (factoryNames[i]));
        EXPECT_TRUE (entry.isFactory);
        EXPECT_EQ (entry.factoryIndex, (int) i);
        EXPECT_TRUE (entry.file.isEmpty());
    }

    EXPECT_EQ (manager.currentIndex, 0);
    EXPECT_TRUE (manager.currentIsFactory);
    EXPECT_FALSE (manager.isModified());
    // currentName is a fallback and not the name of the current entry. While currentIndex points
    // at an entry, the display name comes from that entry, which is why the two differ here.
    EXPECT_EQ (manager.currentName, "Untitled");
    EXPECT_EQ (manager.getCurrentDisplayName(), "Varn Standard");
    // These are the same 36 parameters that the saved file lists in SavedFileIsTheDocumentedText.
    // The bypass parameter is not among them.
    EXPECT_EQ (manager.getPresetParameters().size(), 36u);
    EXPECT_FALSE (presetFolder().exists()) << "listing must not create the folder";
}

TEST_F (PresetManagerTest, EveryFactoryRowSetsItsValuesAndDefaultsTheRest)
{
    auto& deck = host.parameter (ParamIDs::bypass);
    // Set to 1 up front so that a load which reset or overwrote the deck would be seen in the
    // check inside the loop.
    deck.setValueNotifyingHost (1.0f);

    // From a different row each time, so a value left over from the previous row shows.
    for (int row : { 13, 0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9, 12, 0 })
    {
        SCOPED_TRACE (factoryNames[row]);
        ASSERT_TRUE (manager.loadPreset (row));

        std::map<juce::String, float> listed;

        for (const auto& [id, value] : PresetManager::getFactoryPresets()[(size_t) row].values)
        {
            // A mistyped id in the factory table would otherwise go unnoticed, since the loop
            // below looks up just the ids of existing parameters.
            ASSERT_NE (host.apvts.getParameter (id), nullptr) << id;
            listed[id] = value;
        }

        for (auto* p : manager.getPresetParameters())
        {
            const auto found = listed.find (p->getParameterID());
            // The table holds plain values while getValue is normalised, so the listed value is
            // converted first. A parameter the row does not mention must be at its default, which
            // is what catches leftovers from the row before.
            const auto expected = found != listed.end() ? p->convertTo0to1 (found->second) : p->getDefaultValue();
            EXPECT_EQ (p->getValue(), expected) << p->getParameterID();
        }

        EXPECT_EQ (deck.getValue(), 1.0f) << "a preset never moves the deck";
        EXPECT_EQ (manager.currentIndex, row);
        EXPECT_FALSE (manager.isModified());
    }

    struct Case { int row; float lowPass, highPass; };

    // The loop above takes its expectations from the factory table itself and cannot notice a
    // wrong number there. These three rows are therefore checked against fixed plain values.
    for (const auto& c : { Case { 1, 4500.0f, 20.0f }, Case { 10, 20000.0f, 140.0f }, Case { 11, 20000.0f, 320.0f } })
    {
        manager.loadPreset (c.row);
        EXPECT_EQ (host.plainValue (ParamIDs::lowPass), c.lowPass) << c.row;
        EXPECT_EQ (host.plainValue (ParamIDs::highPass), c.highPass) << c.row;
    }
}

TEST_F (PresetManagerTest, LoadRejectsIndicesOutsideTheList)
{
    // Row 5 is current instead of row 0, so falling back to the first preset on a bad index would
    // show in the comparison.
    manager.loadPreset (5);
    const auto before = ManagerSnapshot::of (manager, host);

    // With 14 entries the last valid index is 13, so size() gives 14, the first one past the end.
    for (int index : { -1, (int) manager.entries.size(), 1000 })
    {
        EXPECT_FALSE (manager.loadPreset (index)) << index;
        EXPECT_TRUE (ManagerSnapshot::of (manager, host) == before) << index;
    }
}

TEST_F (PresetManagerTest, SaveLegalisesTheNameAndMakesTheUserEntryCurrent)
{
    struct Case { const char* typed; const char* legal; };

    // Illegal characters are dropped, not replaced, and blanks inside the name stay: "A/B: C?"
    // loses the slash, colon and question mark and becomes "AB C". The six legal names differ from
    // each other, so no save overwrites an earlier one and the file count at the end equals the
    // number of cases.
    const Case cases[] = {
        { " Surf Spring ", "Surf Spring" },   // also a factory name: the user entry must win
        { "A/B: C?", "AB C" },
        { "~x", "~x" },                       // taken by the framework as a home-relative path
        { "~", "~" },
        { "..", ".." },
        { "\"Quoted\" #1", "Quoted 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ASSERT_TRUE (manager.saveUserPreset (c.typed));

        // Joined by hand: getChildFile itself would send "~x" elsewhere.
        const juce::File file (presetFolder().getFullPathName() + "/" + c.legal + ".weylan");
        ASSERT_TRUE (file.existsAsFile());
        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        // The name stored in the document is the legalised one, not the text as typed.
        EXPECT_EQ (xml->getStringAttribute ("name"), c.legal);

        // Factory rows occupy 0 to 13, so a user entry starts at 14. For "Surf Spring" this
        // matters most: a search by name alone could stop at factory row 3.
        ASSERT_GE (manager.currentIndex, 14);
        const auto& current = manager.entries[(size_t) manager.currentIndex];
        EXPECT_EQ (current.name, c.legal);
        EXPECT_FALSE (current.isFactory);
        EXPECT_EQ (current.file, file.getFullPathName());
        EXPECT_FALSE (manager.currentIsFactory);
        EXPECT_FALSE (manager.isModified());
    }

    // Nothing may land outside the preset folder.
    const auto everywhere = home.getFolder().findChildFiles (juce::File::findFiles, true, "*");
    // The search starts at the home folder and recurses, so a file saved in a wrong place still
    // counts here and then fails the parent check below.
    EXPECT_EQ (everywhere.size(), (int) std::size (cases));

    for (const auto& f : everywhere)
        EXPECT_EQ (f.getParentDirectory(), presetFolder()) << f.getFullPathName();

    // The search above covers the home folder alone, so the working directory needs its own check
    // for a tilde name taken as a relative path.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("~x.weylan").exists());
}

TEST_F (PresetManagerTest, SaveOfANameWithNothingLegalFailsAndChangesNothing)
{
    const auto before = ManagerSnapshot::of (manager, host);

    // The last two names consist of characters that are not allowed in a file name, with or
    // without blanks around them, so nothing usable is left after cleaning.
    for (const char* name : { "", "   ", "\t\r\n ", "?:/\\*", " <|> " })
    {
        EXPECT_FALSE (manager.saveUserPreset (name)) << name;
        EXPECT_TRUE (ManagerSnapshot::of (manager, host) == before) << name;
    }

    // The name has to be rejected before the preset folder is created.
    EXPECT_FALSE (presetFolder().exists());
}

TEST_F (PresetManagerTest, SaveOverAnExistingFileReplacesIt)
{
    host.setPlainValue (ParamIDs::volume, 3.0f);
    ASSERT_TRUE (manager.saveUserPreset ("Mine"));

    host.setPlainValue (ParamIDs::volume, -6.0f);
    // The first save took 3 as the reference for volume, so moving it to -6 counts as a change
    // until the second save takes a new reference.
    EXPECT_TRUE (manager.isModified());
    ASSERT_TRUE (manager.saveUserPreset ("Mine"));

    EXPECT_EQ (userNames(), std::vector<juce::String> { "Mine" });
    EXPECT_EQ (manager.entries[(size_t) manager.currentIndex].name, "Mine");
    EXPECT_FALSE (manager.isModified());

    // Loading a factory row in between sets the preset parameters anew, so the -6 expected below
    // has to come out of the file instead of just still standing.
    manager.loadPreset (0);
    ASSERT_TRUE (manager.loadPreset (manager.findIndex ("Mine", false)));
    EXPECT_EQ (host.plainValue (ParamIDs::volume), -6.0f);
}

TEST_F (PresetManagerTest, ListingMatchesTheExtensionIgnoringCaseAndSortsByFileName)
{
    // Seven of these count as presets. "notes.txt" and "x.weylan.bak" end in another extension,
    // and "weylan" has no dot. "Loud.WEYLAN" and "loud.weylan" need a file system that tells case
    // apart, or the second write would replace the first.
    for (const char* name : { "Tape.weylan", "b.weylan", "Tape 2.weylan", "loud.weylan", "Loud.WEYLAN", "A.weylan",
                              ".weylan", "notes.txt", "weylan", "x.weylan.bak" })
        writePresetFile (name, "<WeylanPreset/>");

    // A folder with the right extension and a preset one level down: neither may be listed, since
    // the scan takes files directly inside the preset folder.
    presetFolder().getChildFile ("Folder.weylan").createDirectory();
    presetFolder().getChildFile ("Deeper").getChildFile ("Inner.weylan").create();

    manager.refreshList();

    // Lower-cased comparison: a blank sorts before a full stop, "b" after "A"; the two
    // "loud" files differ only in case and keep a fixed order.
    const std::vector<juce::String> expected { ".weylan", "A", "b", "Loud", "loud", "Tape 2", "Tape" };
    EXPECT_EQ (userNames(), expected);
    EXPECT_EQ (manager.entries.size(), 14 + expected.size());

    for (size_t i = 14; i < manager.entries.size(); ++i)
    {
        // -1 marks an entry that has no row in the factory table.
        EXPECT_EQ (manager.entries[i].factoryIndex, -1);
        EXPECT_EQ (juce::File (manager.entries[i].file).getParentDirectory(), presetFolder());
    }
}

TEST_F (PresetManagerTest, DisplayNameIsTheFileNameWithoutItsExtension)
{
    struct Case { const char* path; const char* name; };

    // Works on the path text alone, so these files need not exist. The name is cut at the last dot
    // after the last slash, unless that dot is the first character: "..weylan" leaves ".",
    // ".weylan" stays whole, and the dot in the folder "p.q" is ignored.
    for (const auto& c : { Case { "/p/Loud.WEYLAN", "Loud" }, Case { "/p/.weylan", ".weylan" },
                           Case { "/p/a.weylan", "a" }, Case { "/p/x.y.weylan", "x.y" },
                           Case { "/p.q/plain", "plain" }, Case { "/p/..weylan", "." } })
        EXPECT_EQ (PresetFiles::getDisplayName (c.path), c.name) << c.path;
}

TEST_F (PresetManagerTest, UserFileRootTagIsMatchedIgnoringCase)
{
    struct Case { const char* root; bool loads; };

    for (const auto& c : { Case { "WeylanPreset", true }, Case { "weylanpreset", true }, Case { "WEYLANPRESET", true },
                           Case { "OtherPreset", false }, Case { "TAVRINE", false } })
    {
        SCOPED_TRACE (c.root);
        manager.loadPreset (0);
        const auto before = ManagerSnapshot::of (manager, host);

        // The second element is written in lower case on purpose, and the dualFilter mark keeps
        // filter migration out of this test.
        const auto text = presetDocument (c.root, "dualFilter=\"1\"", param (ParamIDs::volume, "5.0") + "<param id=\"wear\" value=\"0.5\"/>");
        EXPECT_EQ (loadFile (juce::String (c.root) + ".weylan", text), c.loads);

        if (c.loads)
        {
            EXPECT_EQ (host.plainValue (ParamIDs::volume), 5.0f);
            EXPECT_EQ (host.plainValue (ParamIDs::wear), 0.5f) << "PARAM tags are matched ignoring case too";
            EXPECT_FALSE (manager.currentIsFactory);
            EXPECT_FALSE (manager.isModified());
        }
        else
        {
            manager.refreshList();   // the rescan adds the file; everything else must be as before
            auto after = ManagerSnapshot::of (manager, host);
            // The list is the one field allowed to differ, as it now holds the new file. Copying
            // the old names over it lets the remaining fields be compared in one go, including
            // that the rescan kept the current index.
            after.names = before.names;
            EXPECT_TRUE (after == before);
        }
    }
}

TEST_F (PresetManagerTest, FilesWithAByteOrderMarkLoadAsTheFrameworkReadsThem)
{
    // The declaration inside the text says UTF-8 in both cases, so the UTF-16 file has to load
    // even though its declaration disagrees with its bytes.
    const auto text = presetDocument ("WeylanPreset", "dualFilter=\"1\"", param (ParamIDs::volume, "4"));

    struct Case { const char* what; bool asUtf16; };

    for (const auto& c : { Case { "UTF-8", false }, Case { "UTF-16", true } })
    {
        // Without this reset the second case could pass on the 4 that the first one loaded.
        host.setPlainValue (ParamIDs::volume, 0.0f);
        presetFolder().createDirectory();
        ASSERT_TRUE (presetFolder().getChildFile ("Marked.weylan").replaceWithText (text, c.asUtf16, true, nullptr));
        manager.refreshList();
        ASSERT_TRUE (manager.loadPreset (manager.findIndex ("Marked", false))) << c.what;
        EXPECT_EQ (host.plainValue (ParamIDs::volume), 4.0f) << c.what;
    }
}

TEST_F (PresetManagerTest, UnreadableUserFilesFailAndChangeNothing)
{
    // In order: an empty file, plain text, a declaration without a root element, a document cut
    // off inside a tag, and an attribute given twice. XML forbids the last, so the whole file is
    // refused, unlike a repeated PARAM element, where the later one wins.
    for (const char* text : { "", "not xml at all", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?><WeylanPreset><PARAM",
                              "<WeylanPreset><PARAM id=\"wear\" value=\"1\" value=\"0\"/></WeylanPreset>" })
    {
        SCOPED_TRACE (text);
        manager.loadPreset (3);
        writePresetFile ("Broken.weylan", text);
        manager.refreshList();
        // Taken after the rescan, so that the entry for the broken file is in both snapshots and
        // the load is the one step being compared.
        const auto before = ManagerSnapshot::of (manager, host);

        EXPECT_FALSE (manager.loadPreset (manager.findIndex ("Broken", false)));
        EXPECT_TRUE (ManagerSnapshot::of (manager, host) == before);
    }
}

TEST_F (PresetManagerTest, FilesFarLargerThanAPresetAreRefused)
{
    struct Case { int padding; bool loads; };

    // The padding is blanks between elements, which leaves the document well formed, so size alone
    // decides. 2 << 20 is 2097152 bytes, and the limit lies somewhere between the two cases.
    for (const auto& c : { Case { 1000, true }, Case { 2 << 20, false } })
    {
        const auto text = presetDocument ("WeylanPreset", "dualFilter=\"1\"",
                                          param (ParamIDs::volume, "5") + juce::String::repeatedString (" ", c.padding));
        EXPECT_EQ (loadFile ("Large.weylan", text), c.loads) << c.padding;
    }

    // A device never ends; reading stops at the limit.
    const auto link = presetFolder().getChildFile ("Endless.weylan");
    // The device reports a length of zero, so a check of the file size beforehand would let it
    // through; the reading itself has to be bounded.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));
    manager.refreshList();
    EXPECT_FALSE (manager.loadPreset (manager.findIndex ("Endless", false)));
}

TEST_F (PresetManagerTest, FilesWithoutTheDualFilterMarkAreMigrated)
{
    struct Case { const char* rootAttributes; const char* filterMode; float lowPass, highPass; };

    // Each file holds lowPass 5000 and highPass 300, so a 20 or 20000 in the result shows which
    // filter was opened. The mode is rounded first: 0.5 gives 0 and 1.4 gives 1, while 1.5 gives
    // 2, which is not the high-pass mode and so keeps the low-pass at 5000.
    const Case cases[] = {
        { "", nullptr, 5000.0f, 20.0f },          // no mode: the old low-pass setting, high-pass opened
        { "", "0", 5000.0f, 20.0f },
        { "", "0.5", 5000.0f, 20.0f },            // halves round to even
        { "", "1", 20000.0f, 300.0f },            // the old high-pass mode: low-pass opened
        { "", "1.4", 20000.0f, 300.0f },
        { "", "1.5", 5000.0f, 20.0f },
        { "dualFilter=\"1\"", "1", 5000.0f, 300.0f },
        { "dualFilter=\"0\"", "0", 5000.0f, 300.0f },   // its presence counts, not its value
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rootAttributes) + " filterMode " + (c.filterMode != nullptr ? c.filterMode : "-"));
        auto params = param (ParamIDs::lowPass, "5000") + param (ParamIDs::highPass, "300");

        // A null mode leaves the element out altogether, which is a different case from a mode of
        // "0".
        if (c.filterMode != nullptr)
            params += param (ParamIDs::filterMode, c.filterMode);

        ASSERT_TRUE (loadFile ("Old.weylan", presetDocument ("WeylanPreset", c.rootAttributes, params)));
        EXPECT_EQ (host.plainValue (ParamIDs::lowPass), c.lowPass);
        EXPECT_EQ (host.plainValue (ParamIDs::highPass), c.highPass);
    }
}

TEST_F (PresetManagerTest, MigrationSetsOnlyTheFilterThatTheModeLeftOpen)
{
    struct Case { std::map<juce::String, float> in, out; };

    // The map is edited in place and one key is written. Mode 1 keeps highPass at 99 and adds
    // lowPass 20000; other modes, or none, write highPass 20. Rounding serves the decision alone:
    // 0.6 counts as 1 but stays 0.6 in the map.
    const Case cases[] = {
        { {}, { { ParamIDs::highPass, 20.0f } } },
        { { { ParamIDs::filterMode, 1.0f }, { ParamIDs::highPass, 99.0f } }, { { ParamIDs::filterMode, 1.0f }, { ParamIDs::highPass, 99.0f }, { ParamIDs::lowPass, 20000.0f } } },
        { { { ParamIDs::filterMode, 2.0f }, { ParamIDs::volume, 1.0f } }, { { ParamIDs::filterMode, 2.0f }, { ParamIDs::volume, 1.0f }, { ParamIDs::highPass, 20.0f } } },
        { { { ParamIDs::filterMode, 0.6f } }, { { ParamIDs::filterMode, 0.6f }, { ParamIDs::lowPass, 20000.0f } } },
    };

    for (const auto& c : cases)
    {
        auto values = c.in;
        migrateLegacyFilter (values);
        // Comparing whole maps also catches extra keys, such as a filterMode added to an empty
        // input.
        EXPECT_EQ (values, c.out);
    }
}

TEST_F (PresetManagerTest, FileValuesAreReadLikeThePresetWriterMeantThem)
{
    auto& deck = host.parameter (ParamIDs::bypass);

    struct Case { const char* what; juce::String params; const char* id; float expected; };

    // Two kinds of bad value must be kept apart. Text without a number, or no value at all, reads
    // as 0, while nan, infinity and numbers too large for a float count as not given, so the
    // default applies. For fuzz the two outcomes are 0 and 0.8. A nan also cancels an earlier
    // valid entry: 0.3 followed by NaN ends at 0.8, not 0.3.
    const Case cases[] = {
        { "later duplicate wins", param (ParamIDs::volume, "2") + param (ParamIDs::volume, "-7"), ParamIDs::volume, -7.0f },
        { "missing parameter takes its default", param (ParamIDs::volume, "2"), ParamIDs::fuzz, 0.8f },
        { "out of range is clamped", param (ParamIDs::echoTime, "99999"), ParamIDs::echoTime, 1000.0f },
        { "choice index is snapped", param (ParamIDs::echoStereo, "1.7"), ParamIDs::echoStereo, 2.0f },
        { "not a number reads as 0", param (ParamIDs::fuzz, "loud"), ParamIDs::fuzz, 0.0f },
        { "absent value reads as 0", "<PARAM id=\"fuzz\"/>", ParamIDs::fuzz, 0.0f },
        { "nan is no value", param (ParamIDs::fuzz, "nan"), ParamIDs::fuzz, 0.8f },
        { "inf is no value", param (ParamIDs::volume, "inf"), ParamIDs::volume, 0.0f },
        { "-inf is no value", param (ParamIDs::tremRate, "-inf"), ParamIDs::tremRate, 4.5f },
        { "beyond float is no value", param (ParamIDs::echoTime, "1e300"), ParamIDs::echoTime, 320.0f },
        { "a later nan drops an earlier value", param (ParamIDs::fuzz, "0.3") + param (ParamIDs::fuzz, "NaN"), ParamIDs::fuzz, 0.8f },
        { "unknown and empty ids are ignored", param ("nothing", "1") + param ("", "1") + param (ParamIDs::wear, "0.25"), ParamIDs::wear, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the same factory row, so it does not build on the values the
        // previous file loaded.
        manager.loadPreset (13);
        deck.setValueNotifyingHost (1.0f);

        // Every file also carries bypass 0 while the deck stands at 1, so a loader that applied it
        // would be caught whatever the case is about.
        ASSERT_TRUE (loadFile ("Values.weylan", presetDocument ("WeylanPreset", "dualFilter=\"1\"", c.params + param (ParamIDs::bypass, "0"))));
        EXPECT_EQ (host.plainValue (c.id), c.expected);
        EXPECT_EQ (deck.getValue(), 1.0f) << "\"bypass\" in a file is ignored";

        // Goes over the whole tree, as a bad number could have reached a parameter other than the
        // one named in the case.
        for (auto* p : host.getParameters())
            EXPECT_TRUE (std::isfinite (p->getValue()));
    }
}

TEST_F (PresetManagerTest, ModifiedOnlyWhenAParameterMovesBeyondTheThreshold)
{
    auto& wear = host.parameter (ParamIDs::wear);   // linear 0..1: normalised equals plain
    ASSERT_EQ (wear.getValue(), 0.0f);

    struct Case { float value; bool modified; };

    // The limit itself still counts as unmodified: 0.0001 is false and the next float above it is
    // true. The closing 0.0 shows that the answer is worked out from the present values, so moving
    // a parameter back clears it.
    for (const auto& c : { Case { 0.00005f, false }, Case { 0.0001f, false },
                           Case { std::nextafter (0.0001f, 1.0f), true }, Case { 0.5f, true }, Case { 0.0f, false } })
    {
        wear.setValueNotifyingHost (c.value);
        EXPECT_EQ (manager.isModified(), c.modified) << c.value;
    }

    host.parameter (ParamIDs::bypass).setValueNotifyingHost (1.0f);
    EXPECT_FALSE (manager.isModified()) << "the deck is not part of a preset";

    // The flag reports a change even though the values match the snapshot, and a successful load
    // clears it.
    manager.modifiedFlag = true;
    EXPECT_TRUE (manager.isModified());
    ASSERT_TRUE (manager.loadPreset (0));
    EXPECT_FALSE (manager.isModified());

    // One reference value fewer than there are parameters. The missing one cannot be compared, so
    // the state counts as modified.
    manager.snapshot.pop_back();
    EXPECT_TRUE (manager.isModified()) << "a short snapshot cannot vouch for every parameter";
}

TEST_F (PresetManagerTest, AFileRemovedOutsideTheProgramLeavesNoEntryCurrent)
{
    ASSERT_TRUE (manager.saveUserPreset ("Gone"));
    const auto index = manager.currentIndex;
    const juce::File file (manager.entries[(size_t) index].file);
    ASSERT_TRUE (file.deleteFile());

    // The list still holds the entry until the next scan, so loading has to cope with a path that
    // no longer exists.
    EXPECT_FALSE (manager.loadPreset (index)) << "the stale entry cannot be loaded";

    manager.refreshList();
    EXPECT_EQ (manager.currentIndex, -1);
    EXPECT_EQ (manager.entries.size(), 14u);
    // With no current entry the display name falls back to currentName. Saving "Gone" left that at
    // "Untitled"; in the next test it is deleting that fills it in.
    EXPECT_EQ (manager.getCurrentDisplayName(), "Untitled") << "loading never sets the fallback name";
}

TEST_F (PresetManagerTest, DeleteKeepsTheNameAndSavingItAgainMakesItCurrent)
{
    // The trash is made when it is missing; only where it cannot be made (here a plain
    // file stands where the data folder should be) is the file deleted outright.
    struct Case { const char* situation; bool trashCanBeMade; };

    // The order of the cases matters: the second relies on the trash folder that the first one
    // caused to be made.
    for (const auto& c : { Case { "trash made from nothing", true }, Case { "trash already there", true },
                           Case { "no trash can be made", false } })
    {
        SCOPED_TRACE (c.situation);
        const auto trash = home.getFolder().getChildFile (".local/share/Trash/files");
        const auto blocker = home.getFolder().getChildFile ("data-blocker");

        if (! c.trashCanBeMade)
        {
            ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
            ::setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);
        }

        // Counted afresh each round, because the files trashed in earlier rounds stay there. The
        // same name is trashed several times, so each copy must be kept separately for the count
        // to rise.
        const auto trashedBefore = trash.getNumberOfChildFiles (juce::File::findFiles);

        ASSERT_TRUE (manager.saveUserPreset ("Keeper"));
        const juce::File file (manager.entries[(size_t) manager.currentIndex].file);

        ASSERT_TRUE (manager.deleteUserPreset());
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (trash.getNumberOfChildFiles (juce::File::findFiles) - trashedBefore, c.trashCanBeMade ? 1 : 0);
        EXPECT_EQ (manager.currentIndex, -1);
        EXPECT_EQ (manager.currentName, "Keeper");
        EXPECT_EQ (manager.getCurrentDisplayName(), "Keeper");
        // The values have not moved, but there is no longer a preset they could match.
        EXPECT_TRUE (manager.isModified());
        EXPECT_TRUE (userNames().empty());

        EXPECT_FALSE (manager.deleteUserPreset()) << "nothing is current any more";

        ASSERT_TRUE (manager.saveUserPreset ("Keeper"));
        EXPECT_EQ (manager.entries[(size_t) manager.currentIndex].name, "Keeper");
        EXPECT_FALSE (manager.isModified());
        // Removes the second copy as well, so the next round starts without a user preset. This
        // happens before the variable is unset, so in the last case it too runs without a trash.
        ASSERT_TRUE (manager.deleteUserPreset());
        ::unsetenv ("XDG_DATA_HOME");
    }
}

TEST_F (PresetManagerTest, DeleteRefusesAFactoryPreset)
{
    manager.loadPreset (4);
    const auto before = ManagerSnapshot::of (manager, host);
    EXPECT_FALSE (manager.deleteUserPreset());
    EXPECT_TRUE (ManagerSnapshot::of (manager, host) == before);
}

TEST_F (PresetManagerTest, SavedFileIsTheDocumentedText)
{
    // The defaults, with one value of each kind moved: a switch, a choice, a whole
    // number, a frequency and a fraction that needs all its digits.
    host.setPlainValue (ParamIDs::fuzzOn, 0.0f);
    host.setPlainValue (ParamIDs::echoStereo, 2.0f);
    host.setPlainValue (ParamIDs::volume, -3.0f);
    host.setPlainValue (ParamIDs::lowPass, 4500.0f);
    host.setPlainValue (ParamIDs::tremDepth, 0.3f);
    ASSERT_TRUE (manager.saveUserPreset ("Golden"));

    // Read as raw bytes, so that the line endings are compared along with the text.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetFolder().getChildFile ("Golden.weylan").loadFileAsData (bytes));

    // Floats are written with the digits of their double value, so 0.3f appears as
    // 0.300000011920929, and whole numbers keep a ".0". Lines end in CR LF, and a blank line
    // follows the declaration. Changing an id, a default or the order of parameters changes this
    // text.
    const char* const expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<WeylanPreset name=\"Golden\" version=\"1.0.0\" dualFilter=\"1\">\r\n"
        "  <PARAM id=\"fuzzOn\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"fuzz\" value=\"0.800000011920929\"/>\r\n"
        "  <PARAM id=\"fuzzType\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"fuzzBlend\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"tremOn\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"tremRate\" value=\"4.5\"/>\r\n"
        "  <PARAM id=\"tremDepth\" value=\"0.300000011920929\"/>\r\n"
        "  <PARAM id=\"tremShape\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"echoOn\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"echoTime\" value=\"320.0\"/>\r\n"
        "  <PARAM id=\"echoRepeats\" value=\"0.3499999940395355\"/>\r\n"
        "  <PARAM id=\"echoMix\" value=\"0.3499999940395355\"/>\r\n"
        "  <PARAM id=\"verbOn\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"verbDecay\" value=\"0.449999988079071\"/>\r\n"
        "  <PARAM id=\"verbMix\" value=\"0.2199999988079071\"/>\r\n"
        "  <PARAM id=\"verbType\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"filterMode\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lowPass\" value=\"4500.0\"/>\r\n"
        "  <PARAM id=\"highPass\" value=\"20.0\"/>\r\n"
        "  <PARAM id=\"tone\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"wear\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"volume\" value=\"-3.0\"/>\r\n"
        "  <PARAM id=\"tremSync\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"tremDiv\" value=\"5.0\"/>\r\n"
        "  <PARAM id=\"echoSync\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"echoDiv\" value=\"7.0\"/>\r\n"
        "  <PARAM id=\"echoStereo\" value=\"2.0\"/>\r\n"
        "  <PARAM id=\"ttRpm\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"ttPitch\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"fuzzTone\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"tremStereo\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"verbTone\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"fuzzOctave\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"tremHarmonic\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"echoHold\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"verbPreDelay\" value=\"0.0\"/>\r\n"
        "</WeylanPreset>\r\n";

    EXPECT_EQ (bytes.toString(), juce::String (expected));
}

TEST_F (PresetManagerTest, SavedValuesReadBackAsTheSameFloats)
{
    // A fixed seed, so a failing round fails again with the same values.
    juce::Random random (1962);

    for (int round = 0; round < 20; ++round)
    {
        // Compared as plain values: a switch keeps whatever normalised value it is
        // given, but is written (and read back) as 0 or 1.
        std::vector<float> written;

        for (auto* p : manager.getPresetParameters())
        {
            p->setValueNotifyingHost (random.nextFloat());
            written.push_back (p->convertFrom0to1 (p->getValue()));
        }

        // The random filterMode can come out as any mode. The dualFilter mark written on saving
        // keeps migration from replacing the random lowPass or highPass on the way back.
        ASSERT_TRUE (manager.saveUserPreset ("Random"));
        manager.loadPreset (13);
        ASSERT_TRUE (manager.loadPreset (manager.findIndex ("Random", false)));

        const auto parameters = manager.getPresetParameters();

        // Matches values by position, which relies on getPresetParameters returning the same order
        // on each call. Equality is exact, so the file must hold enough digits to restore the very
        // same float.
        for (size_t i = 0; i < parameters.size(); ++i)
            ASSERT_EQ (parameters[i]->convertFrom0to1 (parameters[i]->getValue()), written[i])
                << parameters[i]->getParameterID() << " round " << round;
    }
}

TEST_F (PresetManagerTest, ChildFileCannotLeaveItsFolder)
{
    const auto folder = presetFolder();

    struct Case { const char* name; bool valid; };

    // A valid name is a single path component taken literally. "~root" would mean a user's home in
    // path syntax but has to stay a plain file name here, while separators of either kind and the
    // dot names are refused.
    for (const auto& c : { Case { "~x.weylan", true }, Case { "~.weylan", true }, Case { "~root", true },
                           Case { "..", false }, Case { ".", false }, Case { "", false },
                           Case { "a/b", false }, Case { "../up", false }, Case { "a\\b", false } })
    {
        const auto child = PresetFiles::getChildFileInFolder (folder, c.name);

        if (c.valid)
        {
            EXPECT_EQ (child.getParentDirectory(), folder) << c.name;
            EXPECT_EQ (child.getFileName(), c.name);
        }
        else
        {
            // An empty File is the sign of refusal, so callers have to check for it before using
            // the result.
            EXPECT_EQ (child, juce::File()) << c.name;
        }
    }
}

TEST_F (PresetManagerTest, WithoutAHomeFolderThereAreNoUserPresetsAndSavingFails)
{
    // Puts a real entry in the list first, so the count of 14 after the rescan shows that user
    // entries are dropped when the folder cannot be determined.
    ASSERT_TRUE (manager.saveUserPreset ("Before"));
    ::setenv ("HOME", "", 1);   // the fixture's home restores it

    EXPECT_EQ (PresetManager::getUserPresetFolder(), juce::File());
    manager.refreshList();
    EXPECT_EQ (manager.entries.size(), 14u);
    EXPECT_FALSE (manager.saveUserPreset ("Nowhere"));
    // An empty home joined with ".config" would give a folder at the file system root, which
    // neither the rescan nor the failed save may create.
    EXPECT_FALSE (juce::File ("/.config").exists());
}
