#pragma once

#include "editor/DrawingKit.h"

#include <functional>

/** A small rotary switch: a dark knob whose pointer clicks between detents, each detent's
    name printed around it and a caption strip under it. It shows an index into its choices;
    a click steps to the next choice (or jumps to the detent nearest the click), a horizontal
    drag steps once per 18 pixels and each wheel event steps once. The user's changes are
    reported through onChange before they are shown; setIndex shows changes from outside. */
class SelectorKnob : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    SelectorKnob();
    ~SelectorKnob() override;

    /** Called with the new index when the user's input changes it, before it is stored. */
    std::function<void (int)> onChange;

    /** One detent per entry; the entry, upper-cased, is printed at its detent. */
    juce::StringArray choices;

    /** Text of the caption strip under the knob. */
    juce::String caption;

    float captionStripHeight = 18.0f;
    float captionFontHeight = 12.0f;

    /** Shows the index, limited to 0 .. detents - 1; never reports it. */
    void setIndex (int newIndex);
    int getIndex() const noexcept      { return index; }

    /** The number of detents: the number of choices, but at least 2. */
    int getNumDetents() const noexcept { return juce::jmax (choices.size(), 2); }

    /** The knob's centre, radius and detent angles for the current size. */
    struct Geometry
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        float sweep = 0.0f;
        int numDetents = 2;

        /** Angle of a detent: radians from straight up, clockwise. */
        float detentAngle (int i) const noexcept;
    };

    Geometry getGeometry() const noexcept;

    void mouseEnter (const juce::MouseEvent&) final;
    void mouseExit (const juce::MouseEvent&) final;
    void mouseDown (const juce::MouseEvent&) final;
    void mouseDrag (const juce::MouseEvent&) final;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) final;
    bool hitTest (int x, int y) final;
    void paint (juce::Graphics&) final;

private:
    void step (int direction);
    void choose (int target);
    static void drawKnobFace (juce::Graphics&, juce::Point<float> centre, float r, float angle, bool highlighted);

    int index = 0;
    float dragAccumulator = 0.0f;   // horizontal drag distance not yet turned into a step
    float lastDragX = 0.0f;         // mouse x of the previous mouse-down or drag event

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectorKnob)
};
