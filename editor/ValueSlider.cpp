#include "editor/ValueSlider.h"

ValueSlider::ValueSlider()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
}

ValueSlider::~ValueSlider() = default;

void ValueSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    if (onMouseStateChange != nullptr)
        onMouseStateChange();
}

void ValueSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    if (onMouseStateChange != nullptr)
        onMouseStateChange();
}

void ValueSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (onMouseStateChange != nullptr)
        onMouseStateChange();
}

void ValueSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // The slider's own handling would reset the value; a double-click opens the value entry
    // instead, and the reset is left to Alt+click.
    if (onDoubleClick != nullptr)
        onDoubleClick();
}
