#pragma once

#include "editor/DrawingKit.h"

/** A two-position slide switch; its toggle state is the position (on = right, choice 1).
    Clicking toggles it; the knob jumps from end to end and looks the same while pressed. */
class SlideSwitch : public juce::Button
{
public:
    SlideSwitch();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) final;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlideSwitch)
};
