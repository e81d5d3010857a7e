#pragma once

#include "editor/DrawingKit.h"

#include <functional>

/** A slide switch with several positions (the echo's three-way stereo switch). A click
    jumps to the position under the pointer and a drag follows it; each new position is
    reported through onChange before it is shown. */
class ChoiceSwitch : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    ChoiceSwitch();

    /** Called with the new position when the user picks a different one. */
    std::function<void (int)> onChange;

    /** Maps an x position (component pixels) to a position; reports it when it is new. */
    void setIndexFromX (int x);

    /** Shows the position, limited to the range; never reports it. */
    void setIndex (int newIndex);

    int getIndex() const noexcept          { return index; }
    int getNumChoices() const noexcept     { return numChoices; }

    void mouseEnter (const juce::MouseEvent&) final;
    void mouseExit (const juce::MouseEvent&) final;
    void mouseDown (const juce::MouseEvent&) final;
    void mouseDrag (const juce::MouseEvent&) final;
    void paint (juce::Graphics&) final;

private:
    int numChoices = 3;     // at least 2: the paint divides by numChoices - 1
    int index = 0;          // 0 .. numChoices - 1

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceSwitch)
};
