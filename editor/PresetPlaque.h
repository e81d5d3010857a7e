#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EditorClock.h"

class PresetManager;

/** The deck's name display: the current preset's name, a lamp while it is modified and a
    status line. The arrows step through the whole preset list; a click elsewhere opens the
    preset menu, from which presets are loaded, saved and deleted.

    The plaque is the editor's only user of the preset manager. It polls the manager every
    125 ms to follow changes made elsewhere (host programs, restored state, parameter edits)
    and repaints only when what it shows has changed. Message thread only.
*/
class PresetPlaque final : public juce::Component,
                           public juce::SettableTooltipClient,
                           public juce::Timer
{
public:
    /** One of the two brass arrows at the plaque's ends. */
    class Arrow final : public juce::Button
    {
    public:
        Arrow (const juce::String& buttonName, bool pointsLeftwards);

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        bool pointsLeft;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arrow)
    };

    /** Menu ids of the commands below the preset list. */
    static constexpr int saveCommandId = 10000;
    static constexpr int deleteCommandId = 10001;
    static constexpr int showFolderCommandId = 10002;

    /** Menu id of the list entry at this index: index + 1 below the commands, and above
        them past the 9999th entry, so no entry ever takes a command's id. */
    static int menuIdForListIndex (int listIndex) noexcept;

    /** The list index a menu id stands for, or -1 for a command or no entry. */
    static int listIndexForMenuId (int menuId) noexcept;

    /** The manager must outlive the plaque. The poll runs on the clock given, the system
        clock unless a test drives it. */
    explicit PresetPlaque (PresetManager& manager, EditorClock& clockToRunOn = EditorClock::getSystemClock());
    ~PresetPlaque() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Re-reads the manager into what the plaque shows, and repaints. */
    void refresh();

    /** The line under the name: "UNSAVED", "USER PRESET" or the factory number. */
    juce::String getStatusText() const;

    /** Rescans the user folder and opens the preset menu against the plaque. */
    void showPresetMenu();

    /** The preset menu as it stands for the list of the last scan. */
    juce::PopupMenu createPresetMenu() const;

    /** The menu's result, delivered asynchronously; 0 when it was dismissed. */
    void menuItemChosen (int result);

    void showSaveDialog();
    void saveDialogFinished (int result, const juce::String& typedName);

    /** Asks before deleting the current user preset. */
    void confirmDelete();

    /** The question's answer. Deletes only when the answer is "Delete" and the preset the
        question named, by its file, is still the current one: the host may have made
        another preset current while the question was open. */
    void deleteConfirmed (int result, const juce::String& fileNamedByQuestion);

    /** The question that confirmDelete shows for the current preset. It promises the
        trash only where the file can really go there. */
    juce::MessageBoxOptions makeDeleteQuestion();

    void previousPreset();
    void nextPreset();

private:
    const juce::Colour accentColour { 0xffd8b25a };
    PresetManager& presetManager;
    EditorClock& clock;
    Arrow previousButton { "Previous", true };
    Arrow nextButton { "Next", false };
    juce::String displayName;       // display name seen by the last refresh
    int cachedIndex = -2;           // -2 matches no list index and not -1 (no current entry)
    bool cachedModified = false;    // drives the modified lamp
    bool hover = false;

    juce::String getDisplayName() const;
    bool isValidIndex (int index) const;
    int getNumFactoryPresets() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPlaque)
};
