#pragma once

#include "editor/ValueSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** One labelled knob: the slider, the label under it (a child of the hosting component,
    placed by the layout) and the binding to its parameter. Destroyed in reverse order, so
    the attachment unbinds the slider before the slider goes. */
struct KnobControl
{
    ValueSlider slider;

    /** Shows the caption while the knob is idle and the value text while it is in use. */
    juce::Label valueLabel;

    /** The caption shown (upper-cased) while the knob is idle. */
    juce::String name;

    /** The knob belongs to a module that is switched off: its label is drawn fainter. */
    bool dimmed = false;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

/** Label text colours: idle caption, value text while the knob is in use, and the alpha of
    both while the knob is dimmed. */
namespace knobLabelColours
{
    inline const juce::Colour idle { 0xff141414 };
    inline const juce::Colour active { 0xff7a5410 };
    inline constexpr juce::uint8 dimmedAlpha = 140;
}

/** Brings the knob's label up to date: while the mouse is over the knob, drags it or holds
    a button down on it, the label shows the parameter's value text in brown, otherwise the
    upper-cased caption in ink; fainter when dimmed. The text is replaced only when it
    differs, so an unchanged label is neither laid out nor repainted again. */
void refreshKnobLabel (KnobControl& knob);

/** Binds the knob to a parameter of the tree (the old binding goes first), sets its caption
    and its reset value (the parameter's default, reached by Alt+click) and refreshes the
    label. A missing parameter leaves the knob unbound, without a reset value. */
void bindKnob (KnobControl& knob, juce::AudioProcessorValueTreeState& tree,
               const juce::String& parameterID, const juce::String& caption);
