#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's knob: a rotary slider without a text box that tells its owner when the
    mouse enters, leaves or is released over it (so the label under it can switch between
    caption and value), and hands double-clicks to its owner instead of resetting itself. */
class ValueSlider : public juce::Slider
{
public:
    ValueSlider();
    ~ValueSlider() override;

    /** Called after the mouse entered, left or was released over the knob. */
    std::function<void()> onMouseStateChange;

    /** Called on a double-click, in place of the slider's own double-click handling. */
    std::function<void()> onDoubleClick;

    void mouseEnter (const juce::MouseEvent&) final;
    void mouseExit (const juce::MouseEvent&) final;
    void mouseUp (const juce::MouseEvent&) final;
    void mouseDoubleClick (const juce::MouseEvent&) final;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueSlider)
};
