#pragma once

#include "editor/DrawingKit.h"

#include <vector>

/** A brushed-metal plate, 256 x 512 RGB: 2048 faint horizontal streaks, lighter and darker,
    on light grey, each cut at the right edge. The same seed always gives the same plate;
    the look-and-feel builds its texture from a fixed one. */
juce::Image makeMetalTexture (juce::int64 seed);

//==============================================================================
/*  The editor's look-and-feel: the framework's dark scheme with four colours of our own,
    the brass knobs that every rotary slider of the editor is drawn as, and the two pieces of
    generated artwork that several painters share (the brushed-metal texture and the cache
    of rendered knob caps). The editor owns exactly one; message thread only.
*/
class FuzzLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** One rendered knob cap: key = cap size in pixels x 2, plus 1 when dimmed. */
    struct KnobCapEntry
    {
        int key = 0;
        juce::Image image;
    };

    FuzzLookAndFeel();
    ~FuzzLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    /** A fluted brass knob of radius r at the centre, its pointer at the angle (radians,
        0 up, clockwise); dimmed draws it in the washed-out colours of a switched-off module. */
    void drawKnob (juce::Graphics&, juce::Point<float> centre, float radius, float angle, bool dimmed);

    /** The cap image of the given size (twice the drawn resolution), rendered on first use.
        The reference stays valid until the next cap is added to the cache. */
    const juce::Image& getKnobCapImage (int size, bool dimmed);

    /** Rendered knob caps, one per size and dimmed state; only ever appended. */
    std::vector<KnobCapEntry> knobCapCache;

    /** Brushed-metal plate, 256 x 512, built once here and scaled into the editor's panels. */
    juce::Image metalTexture;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FuzzLookAndFeel)
};
