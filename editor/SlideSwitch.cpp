/*
 * Draws a two-position switch on a toggle button: a click flips the toggle state, which sets the
 * drawn position.
 */
#include "editor/SlideSwitch.h"

SlideSwitch::SlideSwitch()
    : juce::Button ("Mode")
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SlideSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    drawSlideSwitch (g, getLocalBounds().toFloat(), 0.52f, getToggleState() ? 1.0f : 0.0f,
                     shouldDrawButtonAsHighlighted);
}
