/*
 * Drives a preset plaque component and its preset manager together, through real clicks, typed
 * keys, alert buttons and rendered images, then checks the manager's state, the files on disk and
 * what is drawn. The fixture builds both over a temporary home and a parameter host, and time
 * moves for the plaque's poll when a test advances the manual clock. Alerts and menus answer
 * asynchronously, so tests pump the message loop through the harness before looking at results.
 * The free helpers turn menus, modal alerts and pixels into values that can be compared.
 */
#include <gtest/gtest.h>

#include <set>

#include "editor/PresetPlaque.h"
#include "engine/PresetManager.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/DisplayTurn.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ParameterTreeHost.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualDisplay.h"

namespace
{
    // Factory presets take list indices 0 to 13, so the first user preset is at index 14 and has
    // menu id 15.
    constexpr int numFactory = 14;
    // Advancing the clock by this much must be enough for one poll to happen.
    constexpr int pollMs = 125;

    // Built through CharPointer_UTF8 because juce::String expects plain ASCII from a bare char
    // literal.
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    // One line per menu item: "# header", "---", or "id text", " *" when ticked.
    juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;

        // The iterator doesn't descend into submenus by default, so the lines cover the top level
        // of the menu.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
                lines.add ("# " + item.text);
            else if (item.isSeparator)
                lines.add ("---");
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : "")
                           + (item.isEnabled ? "" : " (disabled)"));
        }

        return lines;
    }

    juce::AlertWindow* findAlert (const juce::String& title)
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        // Index 0 is the topmost, most recently shown modal component, so when two alerts share a
        // title the newer one is returned.
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                if (window->getName() == title)
                    return window;

        return nullptr;
    }

    // Pixels close to the modified lamp's amber, which nothing else on the plaque uses.
    int countLampPixels (const juce::Image& image)
    {
        // Each channel may differ by up to 9: a green of 175 still counts against the lamp's 184,
        // while 174 doesn't. This lets slightly blended pixels through.
        const juce::Colour lamp (0xffffb84a);
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (std::abs (c.getRed() - lamp.getRed()) < 10 && std::abs (c.getGreen() - lamp.getGreen()) < 10
                    && std::abs (c.getBlue() - lamp.getBlue()) < 10)
                    ++count;
            }

        return count;
    }
}

// Each test gets its own home, manager and plaque. Cases looped inside one test share them, so
// such loops must bring files and current preset back to a known state themselves.
class PresetPlaqueTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave an alert open, and the modal manager is
        // shared by the whole process. Cancelling here, before the members are destroyed, lets
        // pending callbacks run while the plaque still exists.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

        // Null when a test has already destroyed the harness itself.
        if (harness != nullptr)
            harness->pump (30);
    }

    void saveUserPresets (std::initializer_list<const char*> names)
    {
        // The last name saved ends up as the current preset, which several tests rely on. A failed
        // ASSERT leaves this helper but not the calling test.
        for (auto* name : names)
            ASSERT_TRUE (manager.saveUserPreset (name)) << name;

        // The clock stands still, so the plaque has to be told directly that the manager has
        // changed.
        plaque->refresh();
    }

    juce::Point<float> arrowCentre (const juce::String& name) const
    {
        for (auto* child : plaque->getChildren())
            if (child->getName() == name)
                return harness->centreOf (*child);

        // ASSERT can't be used in a function that returns a value, so the failure is recorded and
        // the caller carries on with the point (0, 0).
        ADD_FAILURE() << "no arrow " << name;
        return {};
    }

    juce::File userFile (const juce::String& name) const
    {
        return home.getPresetFolder().getChildFile (name + ".weylan");
    }

    // The question or dialog is answered with one of its buttons; its callback runs
    // once the modal manager has let the window go.
    void answer (const juce::String& title, const juce::String& button)
    {
        auto* window = findAlert (title);
        ASSERT_NE (window, nullptr) << title;
        // Becomes null when this very window is deleted. Searching by title instead could go
        // wrong, because the callback may open another alert with the same title, as a failed save
        // does.
        juce::Component::SafePointer<juce::AlertWindow> answered (window);
        window->triggerButtonClick (button);
        ASSERT_TRUE (harness->pumpUntil ([&] { return answered == nullptr; })) << title;
        // Gives the callback, and any alert it opens, time to run before the caller checks the
        // outcome.
        harness->pump (20);
    }

    // Declaration order matters: the manager is built on the host, the plaque on the manager and
    // clock, and the harness on the plaque. Destruction runs in reverse, so each goes before what
    // it was built on, and the home goes last.
    TemporaryHome home;
    ParameterTreeHost host;
    PresetManager manager { host.apvts };
    ManualClock clock;      // the plaque polls the manager only when the test advances it
    // Held by pointer so that a test can destroy the plaque early, as when an editor closes.
    std::unique_ptr<PresetPlaque> plaque = std::make_unique<PresetPlaque> (manager, clock);
    // At 214 by 50 the middle of the plaque is (107, 25), the point that tests click or hover over
    // to hit its window.
    std::unique_ptr<ComponentHarness> harness = std::make_unique<ComponentHarness> (*plaque, 214, 50);
};

//==============================================================================
TEST_F (PresetPlaqueTest, StatusLineNamesTheKindOfPreset)
{
    EXPECT_EQ (plaque->getStatusText(), "FACTORY  01 / 14");
    writeRender (harness->render(), "preset_plaque_factory");

    // List indices start at 0 and the status line counts from 1, so index 9 reads as 10.
    ASSERT_TRUE (manager.loadPreset (9));
    EXPECT_EQ (plaque->getStatusText(), "FACTORY  10 / 14");

    saveUserPresets ({ "Warm Tape" });
    EXPECT_EQ (plaque->getStatusText(), "USER PRESET");
    writeRender (harness->render(), "preset_plaque_user");

    // Deleting leaves the sound and its name in place but with no file behind them, hence the
    // UNSAVED status next to the old name.
    ASSERT_TRUE (manager.deleteUserPreset());
    plaque->refresh();
    EXPECT_EQ (plaque->getStatusText(), "UNSAVED");
    EXPECT_EQ (manager.getCurrentDisplayName(), "Warm Tape");
    EXPECT_GT (countLampPixels (harness->render()), 0) << "a deleted preset shows as modified";
    writeRender (harness->render(), "preset_plaque_unsaved_modified");
}

TEST_F (PresetPlaqueTest, ModifiedLampFollowsTheParametersWithinAPoll)
{
    const auto clean = harness->render();
    EXPECT_EQ (countLampPixels (clean), 0);

    host.setPlainValue (ParamIDs::echoMix, 0.9f);
    // Without this the changed parameter would go unnoticed, since the lamp is updated by the
    // poll.
    clock.advance (pollMs);
    ASSERT_GT (countLampPixels (harness->render()), 0) << "lit after one poll";
    writeRender (harness->render(), "preset_plaque_modified");

    // getDefaultValue() is normalised to 0..1 while setPlainValue() takes the parameter's own
    // units, so the default is converted first.
    host.setPlainValue (ParamIDs::echoMix, host.parameter (ParamIDs::echoMix).convertFrom0to1 (host.parameter (ParamIDs::echoMix).getDefaultValue()));
    clock.advance (pollMs);
    ASSERT_EQ (countLampPixels (harness->render()), 0) << "out after the next poll";
    // Comparing whole images also catches anything other than the lamp that the change might have
    // left behind.
    EXPECT_TRUE (imagesEqual (clean, harness->render()));
}

TEST_F (PresetPlaqueTest, ArrowsStepThroughTheWholeListWithWrapAround)
{
    // start and expected are list indices, and a start of -1 means that no preset is current.
    struct Case { const char* name; bool withUsers; int start; const char* arrowName; int expected; };

    // With users the list is 14 factory entries and then "A", "B" at 14 and 15.
    const Case cases[] =
    {
        { "last factory, no users, next",  false, 13, "Next",     0  },
        { "first factory, no users, prev", false, 0,  "Previous", 13 },
        { "last factory to first user",    true,  13, "Next",     14 },
        { "last entry wraps to first",     true,  15, "Next",     0  },
        { "first entry wraps to last",     true,  0,  "Previous", 15 },
        { "none current, next",            true,  -1, "Next",     0  },
        { "none current, previous",        true,  -1, "Previous", 15 },
    };

    for (const auto& c : cases)
    {
        // Clears the user presets of the previous case, which would otherwise lengthen the list
        // and move the wrap-around point.
        for (auto& file : home.getPresetFolder().findChildFiles (juce::File::findFiles, false, "*"))
            file.deleteFile();

        if (c.withUsers)
            saveUserPresets ({ "A", "B" });

        // The files were deleted without the manager's knowledge, so its list must be read again
        // before an index is loaded.
        manager.refreshList();

        if (c.start >= 0)
        {
            ASSERT_TRUE (manager.loadPreset (c.start)) << c.name;
        }
        else
        {
            // Set directly, leaving the list itself intact. From here Next goes to the first entry
            // and Previous to the last, index 15 of the 16.
            manager.currentIndex = -1;
        }

        harness->click (arrowCentre (c.arrowName));

        EXPECT_EQ (manager.currentIndex, c.expected) << c.name;
        EXPECT_EQ (manager.isModified(), false) << c.name;
    }
}

TEST_F (PresetPlaqueTest, MenuListsPresetsAndCommandsWithTheirIds)
{
    juce::StringArray factory { "# Factory" };

    // The menu id is the list index plus one, because a popup menu uses 0 for "nothing chosen".
    // Index 0 is current at the start and carries the tick.
    for (int i = 0; i < numFactory; ++i)
        factory.add (juce::String (i + 1) + " " + PresetManager::getFactoryPresets()[(size_t) i].name + (i == 0 ? " *" : ""));

    auto expected = factory;
    // With no user presets a disabled placeholder with id -1 fills the section. The delete
    // command, 10001, is absent because a factory preset is current.
    expected.addArray ({ "# User", "-1 (none saved yet) (disabled)", "---",
                         "10000 Save Preset As" + ellipsis, "10002 Show Preset Folder" });
    EXPECT_EQ (describe (plaque->createPresetMenu()), expected);

    saveUserPresets ({ "Alpha", "beta" });
    factory.set (1, factory[1].upToLastOccurrenceOf (" *", false, false));
    expected = factory;
    expected.addArray ({ "# User", "15 Alpha", "16 beta *", "---", "10000 Save Preset As" + ellipsis,
                         "10001 Delete \"beta\"", "10002 Show Preset Folder" });
    EXPECT_EQ (describe (plaque->createPresetMenu()), expected);

    // Choosing an entry loads it; a dismissed menu changes nothing.
    plaque->menuItemChosen (15);
    // Menu id 15 is list index 14, "Alpha".
    EXPECT_EQ (manager.currentIndex, 14);
    plaque->menuItemChosen (0);
    EXPECT_EQ (manager.currentIndex, 14);
}

TEST_F (PresetPlaqueTest, ClickingThePlaqueRescansTheFolderBeforeTheMenuOpens)
{
    saveUserPresets ({ "Mine" });
    ASSERT_TRUE (userFile ("Mine").copyFileTo (userFile ("Copied Elsewhere")));
    // The copy bypassed the manager, so its list still has 15 entries until something rescans the
    // folder.
    EXPECT_EQ (manager.entries.size(), (size_t) numFactory + 1);

    harness->click ({ 107.0f, 25.0f });
    EXPECT_EQ (manager.entries.size(), (size_t) numFactory + 2);

    // Dismissal is delivered through the message loop, so the pump has to come before the check
    // that the current preset is unchanged.
    juce::PopupMenu::dismissAllActiveMenus();
    harness->pump (50);
    EXPECT_EQ (manager.getCurrentDisplayName(), "Mine");
}

TEST_F (PresetPlaqueTest, ListIdsNeverTakeTheCommandIdsHoweverLongTheList)
{
    struct Case { int listIndex; int menuId; };

    // Up to index 9998 the id is index + 1. Index 9999 would then get 10000, the save command, so
    // from there on ids skip the three commands: 9999 becomes 10003, or index + 4. The pairs sit
    // on both sides of that jump and are checked in both directions.
    const Case cases[] = { { 0, 1 }, { 13, 14 }, { 9998, 9999 }, { 9999, 10003 }, { 10000, 10004 }, { 50000, 50004 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetPlaque::menuIdForListIndex (c.listIndex), c.menuId) << c.listIndex;
        EXPECT_EQ (PresetPlaque::listIndexForMenuId (c.menuId), c.listIndex) << c.menuId;
    }

    // Ids that stand for no list entry, including the 0 of a dismissed menu and the placeholder's
    // -1, must give -1 and never an index that could be loaded.
    for (auto id : { 0, -1, PresetPlaque::saveCommandId, PresetPlaque::deleteCommandId, PresetPlaque::showFolderCommandId })
        EXPECT_EQ (PresetPlaque::listIndexForMenuId (id), -1) << id;

    // A list long enough to reach the commands: every id appears once.
    for (int i = 0; i < 10010; ++i)
        manager.entries.push_back ({ "User " + juce::String (i), false, -1, "/nowhere/" + juce::String (i) });

    std::set<int> ids;
    int items = 0;

    // Built from the entries in memory, so the made-up paths needn't exist.
    const auto menu = plaque->createPresetMenu();

    // The id test leaves out headers and separators, which are not choices.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID > 0)
        {
            ids.insert (it.getItem().itemID);
            ++items;
        }

    // A set drops duplicates, so equal counts mean that no id was used twice.
    EXPECT_EQ ((int) ids.size(), items);
    // 14 + 10010 presets plus two commands, save and show folder, make 10026. Delete is missing
    // because a factory preset is current.
    EXPECT_EQ (items, numFactory + 10010 + 2);
}

//==============================================================================
TEST_F (PresetPlaqueTest, SaveDialogSavesUnderTheTypedNameAndReportsFailure)
{
    plaque->menuItemChosen (PresetPlaque::saveCommandId);
    auto* dialog = findAlert ("Save Preset");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "") << "a factory preset offers no name";

    dialog->getTextEditor ("name")->setText ("A/B: C?");
    answer ("Save Preset", "Save");

    // The characters "/", ":" and "?" are dropped from the typed name, while the space is kept, in
    // both the file name and the displayed name.
    EXPECT_TRUE (userFile ("AB C").existsAsFile());
    EXPECT_EQ (manager.getCurrentDisplayName(), "AB C");
    EXPECT_EQ (plaque->getStatusText(), "USER PRESET");

    // A user preset's name is offered again, so Return saves over it.
    plaque->menuItemChosen (PresetPlaque::saveCommandId);
    ASSERT_NE (findAlert ("Save Preset"), nullptr);
    EXPECT_EQ (findAlert ("Save Preset")->getTextEditorContents ("name"), "AB C");
    answer ("Save Preset", "Cancel");

    plaque->menuItemChosen (PresetPlaque::saveCommandId);
    // A name of blanks alone can't be saved, which is a simple way to bring about the failure.
    findAlert ("Save Preset")->getTextEditor ("name")->setText ("   ");
    answer ("Save Preset", "Save");

    // The warning has the same title as the dialog. answer() has already waited for the dialog to
    // be deleted, so this finds the warning.
    auto* warning = findAlert ("Save Preset");
    ASSERT_NE (warning, nullptr) << "a failed save is reported";
    EXPECT_TRUE (warning->getDescription().endsWith ("Couldn't save \"   \" to "
                                                     + PresetManager::getUserPresetFolder().getFullPathName()))
        << warning->getDescription();
    EXPECT_EQ (manager.getCurrentDisplayName(), "AB C") << "the failure changes nothing";
    answer ("Save Preset", "OK");
}

// Typed on the keyboard, not clicked: the name field holds the focus as soon as the dialog
// shows, with an empty field or one that offers the current user preset's name.
TEST_F (PresetPlaqueTest, SaveDialogTakesTypingWithoutAClick)
{
    // The order matters: the first pass needs the factory preset that is current at the start, and
    // the second makes a user preset current.
    for (const bool userPresetCurrent : { false, true })
    {
        SCOPED_TRACE (userPresetCurrent ? "user preset current" : "factory preset current");

        if (userPresetCurrent)
            saveUserPresets ({ "Old Tone" });

        plaque->menuItemChosen (PresetPlaque::saveCommandId);
        auto* dialog = findAlert ("Save Preset");
        ASSERT_NE (dialog, nullptr);
        juce::Component::SafePointer<juce::AlertWindow> shown (dialog);
        // Lets the window appear and take the keyboard focus before any keys are sent.
        harness->pump (20);

        // The newline acts as Return and confirms the dialog. In the second pass the field already
        // holds "Old Tone", so getting a file named exactly "My Tone" shows that typing replaces
        // the offered name and isn't added to it.
        ASSERT_TRUE (typeIntoFocusedWindow ("My Tone\n")) << "no window has the keyboard focus";
        EXPECT_TRUE (harness->pumpUntil ([&] { return userFile ("My Tone").existsAsFile(); }))
            << (shown != nullptr ? "still typed: \"" + shown->getTextEditorContents ("name") + "\"" : juce::String ("dialog gone"));
        EXPECT_TRUE (harness->pumpUntil ([&] { return shown == nullptr; }));
        EXPECT_EQ (manager.getCurrentDisplayName(), "My Tone");
        EXPECT_EQ (findAlert ("Save Preset"), nullptr) << "no failure reported";

        // Otherwise the second pass would find the first pass's file and succeed without saving
        // anything.
        ASSERT_TRUE (userFile ("My Tone").deleteFile());
        // Closes a dialog left open by a failed expectation, so that the next pass doesn't pick it
        // up by title.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        harness->pump (20);
    }
}

// The alerts open centred on the plaque; with the plaque at any edge of the screen, even
// partly beyond it, each stays within the display's work area.
TEST_F (PresetPlaqueTest, AlertsStayWithinTheWorkAreaNearTheScreensEdges)
{
    saveUserPresets ({ "Edge" });
    // userArea leaves out space taken by the system, such as taskbars, so it can be smaller than
    // the screen.
    const auto workArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto centre = workArea.getCentre();

    struct Case { const char* edge; juce::Point<int> plaqueCentre; };
    const Case cases[] {
        { "left",   { workArea.getX() + 20,      centre.y } },
        { "right",  { workArea.getRight() - 20,  centre.y } },
        { "top",    { centre.x,                  workArea.getY() + 10 } },
        { "bottom", { centre.x,                  workArea.getBottom() - 10 } },
        { "top-left corner, half beyond it", { workArea.getX() - 50, workArea.getY() - 10 } },
    };

    // The ASSERT inside returns from the lambda alone. The loop then goes on to answer(), which
    // reports a missing window itself.
    const auto expectWithinWorkArea = [&] (const juce::String& title)
    {
        auto* window = findAlert (title);
        ASSERT_NE (window, nullptr) << title;
        EXPECT_TRUE (workArea.contains (window->getScreenBounds()))
            << title << " at " << window->getScreenBounds().toString() << " in " << workArea.toString();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.edge);
        // Turns the wanted centre into a top-left position. For the left edge, a centre 20 pixels
        // in minus half the width of 107 puts the plaque's left side 87 pixels outside the work
        // area.
        plaque->setTopLeftPosition (c.plaqueCentre - plaque->getLocalBounds().getCentre());
        harness->pump (20);

        plaque->menuItemChosen (PresetPlaque::saveCommandId);
        expectWithinWorkArea ("Save Preset");
        answer ("Save Preset", "Cancel");

        // Passes a confirmed dialog with a blank name straight to the handler, which opens the
        // failure warning without going through the dialog again.
        plaque->saveDialogFinished (1, "   ");
        expectWithinWorkArea ("Save Preset");
        answer ("Save Preset", "OK");

        // Deleting needs a current user preset. "Edge" remains current through all the cases
        // because each question is cancelled.
        plaque->menuItemChosen (PresetPlaque::deleteCommandId);
        expectWithinWorkArea ("Delete Preset");
        answer ("Delete Preset", "Cancel");
    }
}

TEST_F (PresetPlaqueTest, DeleteQuestionPromisesTheTrashOnlyWhereThereIsOne)
{
    // No trash can be made where a plain file stands in place of the data folder; a
    // missing trash is made.
    struct Case { bool trashCanBeMade; const char* question; bool fileInTrash; };

    const Case cases[] =
    {
        { false, "Delete \"Gone\" for good? It can't be moved to the Trash here.", false },
        { true,  "Move \"Gone\" to the Trash?",                                   true  },
    };

    for (const auto& c : cases)
    {
        // Where the trash lies when XDG_DATA_HOME is unset: the data folder then defaults to
        // .local/share under the home folder.
        const auto trash = home.getFolder().getChildFile (".local/share/Trash/files");
        const auto blocker = home.getFolder().getChildFile ("data-blocker");

        // The variable belongs to the whole process, so the second case has to clear what the
        // first one set. Pointing it at a plain file means no folder can be created beneath it.
        if (c.trashCanBeMade)
        {
            ::unsetenv ("XDG_DATA_HOME");
        }
        else
        {
            ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
            ::setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);
        }

        saveUserPresets ({ "Gone" });
        plaque->menuItemChosen (PresetPlaque::deleteCommandId);

        auto* question = findAlert ("Delete Preset");
        ASSERT_NE (question, nullptr);
        // An alert's description is its title, a full stop and a space, then the message.
        EXPECT_EQ (question->getDescription(), juce::String ("Delete Preset. ") + c.question);

        answer ("Delete Preset", "Delete");

        // The preset's file leaves the folder in both cases; they differ in whether it turns up in
        // the trash.
        EXPECT_FALSE (userFile ("Gone").exists());
        EXPECT_EQ (trash.getChildFile ("Gone.weylan").existsAsFile(), c.fileInTrash);
        EXPECT_EQ (plaque->getStatusText(), "UNSAVED");
        EXPECT_EQ (manager.getCurrentDisplayName(), "Gone");
        EXPECT_TRUE (manager.isModified());
    }
}

TEST_F (PresetPlaqueTest, DeleteAnswerDeletesOnlyThePresetTheQuestionNamed)
{
    // madeCurrentMeanwhile is the list index loaded while the question is open, or -1 to load
    // nothing.
    struct Case { const char* name; int madeCurrentMeanwhile; const char* answerButton; bool namedFileGone; };

    // The list holds the factory presets, then "First" (14) and "Second" (15).
    const Case cases[] =
    {
        { "cancel",                          -1, "Cancel", false },
        { "another user preset meanwhile",   15, "Delete", false },
        { "a factory preset meanwhile",       3, "Delete", false },
        { "still current",                   -1, "Delete", true  },
    };

    for (const auto& c : cases)
    {
        // "First" is saved last and so becomes current, yet it sorts ahead of "Second" at index
        // 14. Saving both again each round also undoes whatever the previous case loaded.
        saveUserPresets ({ "Second", "First" });
        ASSERT_EQ (manager.currentIndex, 14) << c.name;

        plaque->menuItemChosen (PresetPlaque::deleteCommandId);

        if (c.madeCurrentMeanwhile >= 0)
        {
            // The question has already named "First", so the answer must not be applied to
            // whichever preset is current when it arrives.
            ASSERT_TRUE (manager.loadPreset (c.madeCurrentMeanwhile)) << c.name;
        }

        answer ("Delete Preset", c.answerButton);

        EXPECT_EQ (! userFile ("First").exists(), c.namedFileGone) << c.name;
        EXPECT_TRUE (userFile ("Second").existsAsFile()) << c.name;
        // A real deletion leaves no current preset, -1. Otherwise the index stays where the case
        // put it, such as 15 after "Second" was loaded, or at 14 if nothing was loaded.
        EXPECT_EQ (manager.currentIndex, c.namedFileGone ? -1 : (c.madeCurrentMeanwhile >= 0 ? c.madeCurrentMeanwhile : 14)) << c.name;
    }
}

TEST_F (PresetPlaqueTest, AnswersArrivingAfterThePlaqueHasGoneDoNothing)
{
    saveUserPresets ({ "Kept" });
    plaque->menuItemChosen (PresetPlaque::deleteCommandId);
    auto* question = findAlert ("Delete Preset");
    ASSERT_NE (question, nullptr);

    // The question stays on the screen between the two windows: the display stays ours.
    DisplayTurn turn;

    // The editor closes while the question is open.
    harness.reset();
    // The harness was built on the plaque, so it has to go first.
    plaque.reset();

    juce::Component stillOpen;
    // Pumping needs a harness, and the old one went with the plaque, so an empty component stands
    // in.
    harness = std::make_unique<ComponentHarness> (stillOpen, 10, 10);
    // The alert outlives the plaque that opened it, so its callback runs with no plaque left and
    // must not touch it or delete the preset.
    question->triggerButtonClick ("Delete");
    EXPECT_TRUE (harness->pumpUntil ([] { return findAlert ("Delete Preset") == nullptr; }));

    EXPECT_TRUE (userFile ("Kept").existsAsFile());
    EXPECT_EQ (manager.getCurrentDisplayName(), "Kept");
    // stillOpen is a local that ends with this test body, while the harness is a fixture member
    // that would outlive it. This also makes TearDown skip its pump.
    harness.reset();
}

TEST_F (PresetPlaqueTest, LongNamesAreSqueezedAndHoverTintsTheWindow)
{
    saveUserPresets ({ "A Very Long Preset Name That Will Not Fit" });
    // Nothing is asserted about the squeezed text; the image is written out for looking at.
    writeRender (harness->render(), "preset_plaque_long_name");

    // Taken before the pointer moves onto the plaque, so that the hover tint is the difference
    // between the two images.
    const auto idle = harness->render();
    harness->moveTo ({ 107.0f, 25.0f });
    const auto hovered = harness->render();
    EXPECT_FALSE (imagesEqual (idle, hovered));
    writeRender (hovered, "preset_plaque_hovered");

    harness->moveTo (arrowCentre ("Next"));
    writeRender (harness->render(), "preset_plaque_arrow_highlighted");
}
