/*
 * Draws the name plaque and turns its clicks into calls on the preset manager. The manager owns
 * the list and the current index; the plaque keeps a snapshot of the modified flag, index and
 * name, which refresh() takes and timerCallback() compares on each poll. A click rescans the list,
 * builds a menu whose ids encode list positions, and routes the asynchronous answer through
 * menuItemChosen(). Saving and deleting open modal windows that answer later still, so their
 * callbacks hold the plaque by SafePointer and the delete path checks its preset again before
 * acting.
 */
#include "PresetPlaque.h"

#include "DrawingKit.h"
#include "engine/PresetManager.h"
#include "platform/PresetFiles.h"

namespace
{
    constexpr int pollIntervalMs = 125;
    constexpr int arrowWidth = 20;

    // List entries take ids from 1; after the 9999th they continue above the commands.
    constexpr int firstIdAboveCommands = PresetPlaque::showFolderCommandId + 1;
    // With the save command at 10000 this is 9999, the number of entries that fit into ids 1 to
    // 9999.
    constexpr int entriesBelowCommands = PresetPlaque::saveCommandId - 1;

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    // An alert centres itself on its component and keeps 12 px inside the screen, but the
    // look-and-feel that builds the framework's alert boxes then grows them by 50 px about
    // that centre, which pushed them past the screen's edge. Placed once more before they
    // show, they stay within the work area of the display they open on.
    void keepWithinWorkArea (juce::Component& window)
    {
        // A desktop window's bounds are in its own scale, the displays' in the desktop's.
        const auto scale = window.getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
        // Worked example: at a scale of 1.5, bounds 400 wide at x = 100 are looked up as 600 wide
        // at x = 150, and a work area 1920 wide is divided back to 1280 before the window is
        // fitted into it. A window larger than the area is also shrunk to it. Without a matching
        // display the bounds stay as they are.
        const auto bounds = window.getBounds();

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds * scale))
            window.setBounds (bounds.constrainedWithin (display->userArea / scale));
    }

    // The framework's asynchronous alert box, built the same way, placed within the work area.
    void showAlert (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
    {
        // The alert takes the look-and-feel of its associated component, so it matches the editor;
        // the default one serves when there is no component.
        auto* component = options.getAssociatedComponent();
        auto& lookAndFeel = component != nullptr ? component->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();

        // The unique_ptr owns the window until the modal manager takes over. Button texts beyond
        // the number given in the options come back empty.
        std::unique_ptr<juce::AlertWindow> window (lookAndFeel.createAlertWindow (options.getTitle(), options.getMessage(),
                                                                                  options.getButtonText (0),
                                                                                  options.getButtonText (1),
                                                                                  options.getButtonText (2),
                                                                                  options.getIconType(),
                                                                                  options.getNumButtons(), component));
        keepWithinWorkArea (*window);
        // The last argument makes the modal manager delete the window when it is dismissed, so
        // release() has to follow or the window would be deleted twice. A null onResult simply
        // means that nobody is told the answer.
        window->enterModalState (true, onResult != nullptr ? juce::ModalCallbackFunction::create (std::move (onResult)) : nullptr, true);
        window.release();
    }
}

//==============================================================================
PresetPlaque::Arrow::Arrow (const juce::String& buttonName, bool pointsLeftwards)
    : juce::Button (buttonName),
      pointsLeft (pointsLeftwards)
{
}

// The triangle is 8 by 10 px, centred before the shift. In a button 20 px wide it starts at x =
// 7.5 when pointing left and at 4.5 when pointing right.
void PresetPlaque::Arrow::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bw = (float) getWidth();
    const auto bh = (float) getHeight();

    // Moved 1.5 px towards the middle of the plaque, away from its frame.
    const auto x = (bw - 8.0f) * 0.5f + (pointsLeft ? 1.5f : -1.5f);
    const auto y0 = (bh - 10.0f) * 0.5f;
    // Pressing moves the triangle 0.6 px down. The gradient below is anchored to y0 instead, so
    // the shading stays put while the shape moves.
    const auto y = y0 + (shouldDrawButtonAsDown ? 0.6f : 0.0f);

    juce::Path triangle;

    if (pointsLeft)
        triangle.addTriangle (x + 8.0f, y, x + 8.0f, y + 10.0f, x, y + 5.0f);
    else
        triangle.addTriangle (x, y, x, y + 10.0f, x + 8.0f, y + 5.0f);

    // The shadow is the same path 1 px lower, filled first so that the brass triangle covers all
    // but its lower edge.
    g.setColour (juce::Colour (0x99000000));
    g.fillPath (triangle, juce::AffineTransform::translation (0.0f, 1.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (shouldDrawButtonAsHighlighted ? 0xfffff2c8 : 0xffe8cf88), 0.0f, y0,
                                             juce::Colour (0xff8a6418), 0.0f, y0 + 10.0f, false));
    g.fillPath (triangle);
}

//==============================================================================
int PresetPlaque::menuIdForListIndex (int listIndex) noexcept
{
    return listIndex < entriesBelowCommands ? listIndex + 1
                                            : firstIdAboveCommands + (listIndex - entriesBelowCommands);
}

// The inverse of menuIdForListIndex(): 9999 gives 9998 and 10003 gives 9999. The result 0 of a
// dismissed menu, the command ids 10000 to 10002 and the placeholder's -1 all end at -1. The two
// functions must change together.
int PresetPlaque::listIndexForMenuId (int menuId) noexcept
{
    if (menuId >= 1 && menuId <= entriesBelowCommands)
        return menuId - 1;

    if (menuId >= firstIdAboveCommands)
        return entriesBelowCommands + (menuId - firstIdAboveCommands);

    return -1;
}

//==============================================================================
PresetPlaque::PresetPlaque (PresetManager& manager, EditorClock& clockToRunOn)
    : presetManager (manager),
      clock (clockToRunOn)
{
    setTitle ("Presets");

    for (auto* arrow : { &previousButton, &nextButton })
    {
        addAndMakeVisible (*arrow);
        arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    previousButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");

    previousButton.onClick = [this] { previousPreset(); };
    nextButton.onClick = [this] { nextPreset(); };

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Click for the preset list, Save and Delete");

    // The snapshot is taken before the poll starts, so the first tick has real values to compare
    // with.
    refresh();
    clock.startTimer (*this, pollIntervalMs);
}

PresetPlaque::~PresetPlaque()
{
    // The clock is only referenced, not owned, and can go on running after the plaque is gone, so
    // the plaque has to take itself off it.
    clock.stopTimer (*this);
}

//==============================================================================
bool PresetPlaque::isValidIndex (int index) const
{
    // The unsigned cast lets one comparison reject both ends: -1 turns into 4294967295, which is
    // beyond the list.
    return (size_t) (unsigned int) index < presetManager.entries.size();
}

juce::String PresetPlaque::getDisplayName() const
{
    return presetManager.getCurrentDisplayName();
}

int PresetPlaque::getNumFactoryPresets() const
{
    return (int) PresetManager::getFactoryPresets().size();
}

// A negative index means that no list entry is current. Factory numbers are printed from 1 with at
// least two digits, so index 4 of 40 reads "FACTORY  05 / 40".
juce::String PresetPlaque::getStatusText() const
{
    const auto index = presetManager.currentIndex;

    if (index < 0)
        return "UNSAVED";

    if (isValidIndex (index) && ! presetManager.entries[(size_t) index].isFactory)
        return "USER PRESET";

    return "FACTORY  " + juce::String (index + 1).paddedLeft ('0', 2) + " / " + juce::String (getNumFactoryPresets());
}

void PresetPlaque::refresh()
{
    // These three values must be the ones timerCallback() compares. A value compared there but not
    // stored here would cause a repaint on every tick.
    cachedModified = presetManager.isModified();
    cachedIndex = presetManager.currentIndex;
    displayName = getDisplayName();
    repaint();
}

void PresetPlaque::timerCallback()
{
    // The name is compared as well as the index, since it can change while the index stays the
    // same, for instance between two states that both have no current entry.
    if (presetManager.isModified() != cachedModified
        || presetManager.currentIndex != cachedIndex
        || getDisplayName() != displayName)
        refresh();
}

//==============================================================================
void PresetPlaque::resized()
{
    auto content = getLocalBounds().reduced (4);
    // Each removal shrinks content, so the second arrow gets what the first one left: a plaque 38
    // px wide has 30 px inside, 20 for the left arrow and 10 for the right.
    previousButton.setBounds (content.removeFromLeft (juce::jmin (content.getWidth(), arrowWidth)));
    nextButton.setBounds (content.removeFromRight (juce::jmin (content.getWidth(), arrowWidth)));
}

void PresetPlaque::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Keeps widths and heights from going negative when the plaque is smaller than its margins.
    const auto nonNegative = [] (float v) { return juce::jmax (v, 0.0f); };

    g.setColour (juce::Colour (0x403a2a10));
    g.fillRoundedRectangle (2.0f, 3.0f, nonNegative (w - 2.0f), nonNegative (h - 2.0f), 5.0f);

    const juce::Rectangle<float> frame (1.0f, 1.0f, nonNegative (w - 2.0f), nonNegative (h - 2.0f));
    g.setGradientFill (makeSteelGradient (frame));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2a27), 0.0f, 4.0f,
                                             juce::Colour (0xff0b0a09), 0.0f, h - 4.0f, false));
    g.fillRoundedRectangle (4.0f, 4.0f, nonNegative (w - 8.0f), nonNegative (h - 8.0f), 3.0f);

    // The glow covers just the part between the arrows: 24 px on either side is the 4 px inset
    // plus the 20 px arrow. Changing arrowWidth means changing the 24 and 48 in this method too.
    if (hover)
    {
        g.setColour (juce::Colour (0x0dffffff));
        g.fillRoundedRectangle (24.0f, 4.0f, nonNegative (w - 48.0f), nonNegative (h - 8.0f), 3.0f);
    }

    g.setColour (accentColour.withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (7.0f, 7.0f, nonNegative (w - 14.0f), nonNegative (h - 14.0f), 2.0f, 0.7f);

    // The status line takes up to 10 px at the bottom and the name gets the rest. At a height of
    // 44, H is 28, C is 10 and B is 18, so the name spans y = 8 to 26 and the status 26 to 36.
    // When space runs out, the name loses its height first.
    const auto D = nonNegative (w - 48.0f);
    const auto H = nonNegative (h - 16.0f);
    const auto C = juce::jmin (H, 10.0f);
    const auto B = H - C;

    // The block of name and lamp stays centred, so the name moves aside when the lamp lights.
    auto font = makeFont (15.0f, "Bold").withExtraKerningFactor (0.03f);
    const auto name = getDisplayName();
    const auto lampSpace = cachedModified ? 9.0f : 0.0f;
    const auto tw = getStringWidth (font, name);
    // With D = 200, a 150 px name starts at x = 49 unlit; the lit lamp claims 9 px and moves it to
    // 44.5. A 250 px name beside a lit lamp is limited to J = 191.
    const auto J = juce::jmin (tw, nonNegative (D - lampSpace));
    const auto x0 = 24.0f + (D - J - lampSpace) * 0.5f;

    // A name that is too wide is squeezed to fit, but to no less than 72 % of its width. The 250
    // px name in 191 px gets 0.764; beyond about 265 px the limit holds and the squeezed name is
    // still wider than its box.
    if (tw > J)
        font.setHorizontalScale (juce::jmax (J / tw, 0.72f));

    drawEngravedText (g, name, font, { x0, 8.0f, J, B }, juce::Justification::centred,
                      juce::Colour (0xfffbe7a8), juce::Colour (0xffd4a640), juce::Colour (0xff9a6e1c));

    if (cachedModified)
    {
        // The 9 px halo begins 1 px after the name's box, and the 5 px lamp sits at its centre.
        const juce::Point<float> centre (x0 + J + 5.5f, 8.0f + B * 0.5f - 3.0f);
        g.setColour (juce::Colour (0x59ffa020));
        g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (centre));
        g.setColour (juce::Colour (0xffffb84a));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (centre));
    }

    g.setFont (makeFont (8.0f, "Bold").withExtraKerningFactor (0.22f));
    g.setColour (accentColour.withAlpha ((juce::uint8) 0x99));
    g.drawText (getStatusText(), juce::Rectangle<float> (24.0f, 8.0f + H - C, D, C), juce::Justification::centred, false);
}

//==============================================================================
void PresetPlaque::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

// Moving onto an arrow also counts as leaving, because the arrows are child components that take
// the mouse themselves. The glow therefore goes out over them.
void PresetPlaque::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

// Presses on the arrows go to those buttons, so the menu opens just for the rest of the plaque.
void PresetPlaque::mouseDown (const juce::MouseEvent&)
{
    showPresetMenu();
}

//==============================================================================
juce::PopupMenu PresetPlaque::createPresetMenu() const
{
    const auto& entries = presetManager.entries;
    const auto current = presetManager.currentIndex;
    // The menu relies on the factory presets coming first in the list. The smaller of the two
    // numbers keeps the loops in range if the list is shorter than the factory set.
    const auto numFactory = juce::jmin (getNumFactoryPresets(), (int) entries.size());
    const auto numEntries = (int) entries.size();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Factory");

    for (int i = 0; i < numFactory; ++i)
        menu.addItem (menuIdForListIndex (i), entries[(size_t) i].name, true, i == current);

    menu.addSectionHeader ("User");

    // The placeholder is disabled, so it can't be chosen, and its id of -1 maps to no entry.
    if (numEntries == numFactory)
        menu.addItem (-1, "(none saved yet)", false, false);

    for (int i = numFactory; i < numEntries; ++i)
        menu.addItem (menuIdForListIndex (i), entries[(size_t) i].name, true, i == current);

    menu.addSeparator();
    menu.addItem (saveCommandId, juce::String (juce::CharPointer_UTF8 ("Save Preset As\xe2\x80\xa6")), true, false);

    // Delete is offered for a current user preset and left out for factory presets and for an
    // unsaved state.
    if (isValidIndex (current) && ! entries[(size_t) current].isFactory)
        menu.addItem (deleteCommandId, "Delete " + quoted (entries[(size_t) current].name), true, false);

    menu.addItem (showFolderCommandId, "Show Preset Folder", true, false);
    return menu;
}

void PresetPlaque::showPresetMenu()
{
    // Files added or removed in the user folder since the last scan show up now.
    presetManager.refreshList();

    // The menu's answer arrives after this method has returned, and the editor may have been
    // closed by then. The SafePointer becomes null in that case and the answer is dropped.
    juce::Component::SafePointer<PresetPlaque> safeThis (this);
    createPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                                                .withMinimumWidth (getWidth()),
                                      [safeThis] (int result)
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->menuItemChosen (result);
                                      });
}

// A dismissed menu sends 0, which matches no branch and leads just to the refresh. The refresh
// doesn't wait for the save and delete windows, which are still open at that point; their own
// handlers refresh again.
void PresetPlaque::menuItemChosen (int result)
{
    const auto listIndex = listIndexForMenuId (result);

    if (listIndex >= 0)
    {
        // The ids refer to the list the menu was built from; no newer scan is made.
        presetManager.loadPreset (listIndex);
    }
    else if (result == saveCommandId)
    {
        showSaveDialog();
    }
    else if (result == deleteCommandId)
    {
        confirmDelete();
    }
    else if (result == showFolderCommandId)
    {
        const auto folder = PresetManager::getUserPresetFolder();
        // The folder may not exist before the first save, so it is created before it is shown.
        folder.createDirectory();
        folder.revealToUser();
    }

    refresh();
}

//==============================================================================
void PresetPlaque::previousPreset()
{
    const auto count = (int) presetManager.entries.size();

    if (count == 0)
        return;

    // Without a current entry the step back starts from 0 and so lands on the last preset. In C++
    // -1 % 5 is -1, so the count is added before the second remainder: (-1 + 5) % 5 = 4.
    const auto base = presetManager.currentIndex < 0 ? 0 : presetManager.currentIndex;
    presetManager.loadPreset (((base - 1) % count + count) % count);
    refresh();
}

void PresetPlaque::nextPreset()
{
    const auto count = (int) presetManager.entries.size();

    if (count == 0)
        return;

    // Starting from -1 makes the first step forward land on entry 0 when nothing is current; from
    // the last entry it wraps to 0 as well.
    const auto base = presetManager.currentIndex < 0 ? -1 : presetManager.currentIndex;
    presetManager.loadPreset (((base + 1) % count + count) % count);
    refresh();
}

//==============================================================================
void PresetPlaque::showSaveDialog()
{
    const auto current = presetManager.currentIndex;
    // A user preset offers its own name for saving again; with a factory preset or no current
    // entry the field starts empty.
    const auto initialName = isValidIndex (current) && ! presetManager.entries[(size_t) current].isFactory
                                 ? presetManager.entries[(size_t) current].name
                                 : juce::String();

    auto* window = new juce::AlertWindow ("Save Preset", "Name your preset:", juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", initialName, {}, false);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window hands the keyboard focus to the first of its children in focus order,
    // both when it enters its modal state and whenever its peer gains the focus later (as
    // under a window manager that maps it after the request). Its buttons carry focus
    // order 1 and the field none, so the focus went to "Save": typing did nothing and
    // Return saved whatever the field held. At the same order the field, above the
    // buttons, comes first.
    window->getTextEditor ("name")->setExplicitFocusOrder (1);
    keepWithinWorkArea (*window);

    // The modal manager deletes the window after the callback, so the text is read inside it.
    juce::Component::SafePointer<PresetPlaque> safeThis (this);
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // Both pointers are checked because either component may be gone when the answer comes. The
    // final argument passes ownership of the window to the modal manager, so nothing here deletes
    // it.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safeThis, safeWindow] (int result)
                             {
                                 if (safeThis != nullptr && safeWindow != nullptr)
                                     safeThis->saveDialogFinished (result, safeWindow->getTextEditorContents ("name"));
                             }),
                             true);
}

void PresetPlaque::saveDialogFinished (int result, const juce::String& typedName)
{
    // 1 is the value given to the "Save" button; "Cancel" and Escape give 0.
    if (result != 1)
        return;

    // A failed save is reported without waiting for the alert, and the refresh below runs after
    // success and failure alike.
    if (! presetManager.saveUserPreset (typedName))
        showAlert (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                            .withTitle ("Save Preset")
                                            .withMessage ("Couldn't save " + quoted (typedName) + " to "
                                                          + PresetManager::getUserPresetFolder().getFullPathName())
                                            .withButton (juce::translate ("OK"))
                                            .withAssociatedComponent (this),
                   nullptr);

    refresh();
}

//==============================================================================
juce::MessageBoxOptions PresetPlaque::makeDeleteQuestion()
{
    const auto name = quoted (getDisplayName());
    const auto question = PresetFiles::canMoveToTrash() ? "Move " + name + " to the Trash?"
                                                : "Delete " + name + " for good? It can't be moved to the Trash here.";

    return juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                    .withTitle ("Delete Preset")
                                    .withMessage (question)
                                    .withButton ("Delete")
                                    .withButton ("Cancel")
                                    .withAssociatedComponent (this);
}

void PresetPlaque::confirmDelete()
{
    const auto current = presetManager.currentIndex;

    if (! isValidIndex (current) || presetManager.entries[(size_t) current].isFactory)
        return;

    // The answer comes later; by then another preset may be current. Remember which file
    // the question is about.
    const auto namedFile = presetManager.entries[(size_t) current].file;

    juce::Component::SafePointer<PresetPlaque> safeThis (this);
    showAlert (makeDeleteQuestion(), [safeThis, namedFile] (int result)
    {
        if (safeThis != nullptr)
            safeThis->deleteConfirmed (result, namedFile);
    });
}

void PresetPlaque::deleteConfirmed (int result, const juce::String& fileNamedByQuestion)
{
    if (result != 1)
        return;

    const auto current = presetManager.currentIndex;

    // deleteUserPreset() takes no argument, so these checks alone tie it to the question that was
    // answered. If the question named a user preset and the host has since selected a factory one,
    // nothing is deleted.
    if (! isValidIndex (current)
        || presetManager.entries[(size_t) current].isFactory
        || presetManager.entries[(size_t) current].file != fileNamedByQuestion)
        return;

    presetManager.deleteUserPreset();
    refresh();
}
