/*
 * Turns pointer positions into switch positions and paints the result; clicks and drags share one
 * path that reports a new position and then shows it.
 */
#include "editor/ChoiceSwitch.h"

ChoiceSwitch::ChoiceSwitch()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ChoiceSwitch::setIndexFromX (int x)
{
    const auto n = numChoices;
    // Keeps the divisor above 0 before the component has a size.
    const auto w = getWidth() < 2 ? 1 : getWidth();
    // With 3 choices and width 90, x = 50 gives 150 / 90 = 1; a drag out to x = 95 gives 3,
    // limited to 2.
    const auto i = juce::jlimit (0, n - 1, (x * n) / w);

    // The owner's callback may already show the new position through setIndex.
    if (i != index && onChange != nullptr)
        onChange (i);

    setIndex (i);
}

void ChoiceSwitch::setIndex (int newIndex)
{
    newIndex = juce::jlimit (0, numChoices - 1, newIndex);

    if (newIndex != index)
    {
        index = newIndex;
        repaint();
    }
}

// The paint reads the hover state, so entering and leaving must redraw.
void ChoiceSwitch::mouseEnter (const juce::MouseEvent&)   { repaint(); }
void ChoiceSwitch::mouseExit (const juce::MouseEvent&)    { repaint(); }
void ChoiceSwitch::mouseDown (const juce::MouseEvent& e)  { setIndexFromX (e.x); }
void ChoiceSwitch::mouseDrag (const juce::MouseEvent& e)  { setIndexFromX (e.x); }

void ChoiceSwitch::paint (juce::Graphics& g)
{
    drawSlideSwitch (g, getLocalBounds().toFloat(), 1.15f / (float) numChoices,
                     (float) index / (float) (numChoices - 1), isMouseOver (true));
}
