#pragma once

#include "editor/DrawingKit.h"

/** A module's on/off toggle: a lamp in the module's colour and the module's name. */
class ModuleSwitch : public juce::Button
{
public:
    ModuleSwitch (const juce::String& name, juce::Colour colour);

    /** Also sizes the switch in the layout and sets the master panel's title. */
    static juce::Font getLabelFont();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) final;

    /** The module's colour: the lit lamp, and a dark ember of it when off. */
    const juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleSwitch)
};
