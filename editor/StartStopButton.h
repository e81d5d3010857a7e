#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The deck's start/stop push button on "bypass". It toggles the deck as soon as a mouse
    button goes down (any button) and lights its lamp while the deck runs. Message thread only. */
class StartStopButton final : public juce::Component,
                              public juce::SettableTooltipClient
{
public:
    explicit StartStopButton (juce::RangedAudioParameter& bypassParameter);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::ParameterAttachment attachment;
    bool running = true;    // "bypass" below 0.5; changes only when the parameter reports back
    bool pressed = false;   // a mouse button is held on the button

    void bypassChanged (float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartStopButton)
};
