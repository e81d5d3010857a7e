#pragma once

#include "editor/TavrineAudioProcessorEditor.h"

/*  The editor's members, for tests that check each control's binding, place and state. The
    editor declares this its friend; nothing else reaches them. The members keep the names
    and order they have in the editor.

        TavrineAudioProcessorEditorTestAccess e (editor);
        EXPECT_EQ (e.moduleKnobs[0].slider.getBounds(), ...);
*/
struct TavrineAudioProcessorEditorTestAccess
{
    explicit TavrineAudioProcessorEditorTestAccess (TavrineAudioProcessorEditor& e)
        : editor (e),
          lookAndFeel (e.lookAndFeel),
          moduleKnobs (e.moduleKnobs),
          selectors (e.selectors),
          slideSwitches (e.slideSwitches),
          echoStereoSwitch (e.echoStereoSwitch),
          modules (e.modules),
          tremSyncControl (e.tremSyncControl),
          echoSyncControl (e.echoSyncControl),
          masterKnobs (e.masterKnobs),
          turntable (e.turntable),
          statusLed (e.statusLed),
          presetPlaque (e.presetPlaque),
          startStopButton (e.startStopButton),
          speedSelector (e.speedSelector),
          pitchFader (e.pitchFader),
          headerArea (e.headerArea),
          moduleArea (e.moduleArea),
          masterArea (e.masterArea),
          valueEditor (e.valueEditor)
    {
    }

    TavrineAudioProcessorEditor& editor;

    FuzzLookAndFeel& lookAndFeel;
    decltype (TavrineAudioProcessorEditor::moduleKnobs)& moduleKnobs;
    decltype (TavrineAudioProcessorEditor::selectors)& selectors;
    decltype (TavrineAudioProcessorEditor::slideSwitches)& slideSwitches;
    ChoiceSwitchControl& echoStereoSwitch;
    decltype (TavrineAudioProcessorEditor::modules)& modules;
    SyncControl& tremSyncControl;
    SyncControl& echoSyncControl;
    decltype (TavrineAudioProcessorEditor::masterKnobs)& masterKnobs;
    Turntable& turntable;
    StatusLed& statusLed;
    PresetPlaque& presetPlaque;
    StartStopButton& startStopButton;
    SpeedSelector& speedSelector;
    PitchFader& pitchFader;
    const juce::Rectangle<float>& headerArea;
    const juce::Rectangle<float>& moduleArea;
    const juce::Rectangle<float>& masterArea;
    const std::unique_ptr<juce::TextEditor>& valueEditor;
};
