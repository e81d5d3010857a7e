#pragma once

#include "editor/FuzzLookAndFeel.h"
#include "editor/KnobControl.h"
#include "editor/SelectorKnob.h"
#include "editor/SlideSwitch.h"
#include "editor/ChoiceSwitch.h"
#include "editor/SyncButton.h"
#include "editor/ModuleSwitch.h"
#include "editor/Turntable.h"
#include "editor/StatusLed.h"
#include "editor/PresetPlaque.h"
#include "editor/StartStopButton.h"
#include "editor/SpeedSelector.h"
#include "editor/PitchFader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TavrineAudioProcessor;

// Each holder declares its widget first and its attachments after it, so an attachment is
// always destroyed before the widget it is bound to.

/** One rotary on/off selector and its binding. */
struct SelectorControl
{
    SelectorKnob knob;
    std::unique_ptr<juce::ParameterAttachment> attachment;
};

/** One two-position slide switch, with the captions and title the editor paints around it. */
struct SlideSwitchControl
{
    SlideSwitch button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;

    /** Keeps position current, so the painted captions follow the parameter. */
    std::unique_ptr<juce::ParameterAttachment> positionAttachment;

    juce::String leftCaption;
    juce::String rightCaption;
    juce::String title;

    /** The switch's layout cell; the captions are painted in and around it. */
    juce::Rectangle<float> cell;

    /** The parameter's last reported position; -1 until the first report. */
    int position = -1;
};

/** The echo's three-way stereo switch, with the choice name and title painted under it. */
struct ChoiceSwitchControl
{
    ChoiceSwitch choiceSwitch;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::StringArray choiceNames;
    juce::String title;
    juce::Rectangle<float> cell;
};

/** One tempo-sync button; its parameter callback rebinds the module's time knob. */
struct SyncControl
{
    SyncButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;
    std::unique_ptr<juce::ParameterAttachment> syncAttachment;
};

/** One effect module: its on/off switch and the controls that dim with it. */
struct ModuleSection
{
    std::unique_ptr<ModuleSwitch> moduleSwitch;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;

    /** Calls setModuleEnabled whenever the module's on/off parameter changes. */
    std::unique_ptr<juce::ParameterAttachment> enableAttachment;

    /** The module's controls that dimming applies to (not owned; never the module switch). */
    std::vector<juce::Component*> members;

    /** The control placed at the right of the module's header strip (its sync button), or null. */
    juce::Component* headerExtra = nullptr;

    juce::Colour colour;

    /** The module's last on/off state; the painter draws its grooves fainter while off. */
    bool enabled = true;

    /** The module's row in the module column. */
    juce::Rectangle<float> bounds;
};

//==============================================================================
/** The plug-in window: 940 x 560, not resizable. It builds every control, binds it to its
    parameter, lays the window out and paints everything that is not a widget.

    It reaches the engine only through the processor's parameter tree and preset manager,
    has no timer and no listener of its own and runs on the message thread only.
*/
class TavrineAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    /** The turntable's animation and the lamp's and plaque's polls run on the clock given,
        the system clock unless a test drives it; the clock must outlive the editor. */
    explicit TavrineAudioProcessorEditor (TavrineAudioProcessor&, EditorClock& clock = EditorClock::getSystemClock());
    ~TavrineAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // Tests check each control's binding and place through this.
    friend struct TavrineAudioProcessorEditorTestAccess;

    //==============================================================================
    // The members in the order they are built; they are destroyed in reverse, the look-and-
    // feel last.
    TavrineAudioProcessor& audioProcessor;

    FuzzLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 600 };

    /** Three per module: fuzz, tremolo, echo, reverb. Knobs 3 and 6 follow tempo sync. */
    std::array<KnobControl, 12> moduleKnobs;
    std::array<SelectorControl, 4> selectors;
    std::array<SlideSwitchControl, 3> slideSwitches;
    ChoiceSwitchControl echoStereoSwitch;
    std::array<ModuleSection, 4> modules;
    SyncControl tremSyncControl, echoSyncControl;

    /** High pass, low pass, tone, wear, volume. */
    std::array<KnobControl, 5> masterKnobs;

    Turntable turntable;
    StatusLed statusLed;
    PresetPlaque presetPlaque;
    StartStopButton startStopButton;
    SpeedSelector speedSelector;
    PitchFader pitchFader;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> pitchAttachment;

    /** Written by resized, read by paint. */
    juce::Rectangle<float> headerArea, moduleArea, masterArea;

    /** The inline value entry while it is open. */
    std::unique_ptr<juce::TextEditor> valueEditor;

    //==============================================================================
    void setUpKnob (KnobControl& knob, const juce::String& parameterID, const juce::String& caption, float labelFontHeight);
    void bindKnob (KnobControl& knob, const juce::String& parameterID, const juce::String& caption);
    void setUpSelector (SelectorControl& control, const juce::String& parameterID, const juce::String& caption,
                        const juce::StringArray& choices, const juce::String& tooltip);
    void setUpSlideSwitch (SlideSwitchControl& control, const juce::String& parameterID, const juce::String& tooltip,
                           const juce::String& leftCaption, const juce::String& rightCaption);
    void setUpChoiceSwitch (ChoiceSwitchControl& control, const juce::String& parameterID, const juce::String& tooltip);
    void setUpSyncButton (SyncControl& control, const juce::String& parameterID, std::function<void (bool)> syncCallback);
    void setUpModule (ModuleSection& module, const juce::String& parameterID, const juce::String& name,
                      juce::Colour colour, std::vector<juce::Component*> members);
    void setModuleEnabled (ModuleSection& module, float value);

    void tremSyncChanged (bool synced);
    void echoSyncChanged (bool synced);

    void refreshKnobLabel (KnobControl& knob);
    void openValueEditor (KnobControl& knob);
    void closeValueEditor();

    /** One cell of a module row: its share of the row width and what goes into it. */
    struct LayoutItem
    {
        float weight;
        std::function<void (juce::Rectangle<int>)> place;
    };

    /** Lays out one module row, taken from the top of the free module area. */
    void layoutModule (ModuleSection& module, const std::vector<LayoutItem>& items,
                       juce::Rectangle<float>& freeModuleArea, float rowHeight);

    /** Places one master knob and its label in the next row of the master column. */
    void placeMasterKnob (KnobControl& knob, juce::Rectangle<int>& freeMasterArea, int rowHeight);

    static LayoutItem placeSlideSwitch (SlideSwitchControl& control);
    static LayoutItem placeChoiceSwitch (ChoiceSwitchControl& control);
    static LayoutItem placeModuleKnob (KnobControl& knob);
    static LayoutItem placeSelector (SelectorControl& control);

    void paintLogo (juce::Graphics&);
    void paintPanel (juce::Graphics&, juce::Rectangle<float> r);
    void paintModules (juce::Graphics&);
    void paintMasterPanel (juce::Graphics&);
    void paintSlideSwitchCaptions (juce::Graphics&, SlideSwitchControl& c);
    void paintChoiceSwitchCaptions (juce::Graphics&, ChoiceSwitchControl& c);

    /** Repaints a switch's layout cell grown by 4 pixels, where its captions are painted. */
    void repaintCell (juce::Rectangle<float> cell);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavrineAudioProcessorEditor)
};
