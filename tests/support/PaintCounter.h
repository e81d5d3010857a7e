#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain parent that counts its paints: a child that is not opaque repaints through its
    parent, so a test can tell whether a change of the child caused a repaint. */
struct PaintCounter final : public juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colour (0xffc6c6c3));
    }

    int paints = 0;
};
