#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/*  Helpers for the tests of the deck widgets and the preset plaque. */

/** Writes down what a parameter tells its listeners, one letter per call: "b" a gesture
    begins, "v" the value changes, "e" the gesture ends. One complete gesture reads "bve". */
class ParameterLog final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterLog (juce::AudioProcessorParameter& parameterToWatch)
        : parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~ParameterLog() override
    {
        parameter.removeListener (this);
    }

    juce::String text;

private:
    void parameterValueChanged (int, float) override             { text << "v"; }
    void parameterGestureChanged (int, bool starting) override   { text << (starting ? "b" : "e"); }

    juce::AudioProcessorParameter& parameter;

    JUCE_DECLARE_NON_COPYABLE (ParameterLog)
};

/** The editor's panel grey behind a widget that paints no background of its own, so that
    renders show the widget as it looks in the window. */
class Backdrop final : public juce::Component
{
public:
    explicit Backdrop (juce::Component& widget)
    {
        addAndMakeVisible (widget);
    }

    void resized() override
    {
        for (auto* child : getChildren())
            if (child->getBounds().isEmpty())
                child->setBounds (getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
    }

    static inline const juce::Colour colour { 0xffc6c6c3 };
};
