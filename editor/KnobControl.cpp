#include "editor/KnobControl.h"

void refreshKnobLabel (KnobControl& knob)
{
    auto& slider = knob.slider;
    const bool active = slider.isMouseOverOrDragging() || slider.isMouseButtonDown();

    const auto text = active ? slider.getTextFromValue (slider.getValue())
                             : knob.name.toUpperCase();

    if (knob.valueLabel.getText() != text)
        knob.valueLabel.setText (text, juce::dontSendNotification);

    auto colour = active ? knobLabelColours::active : knobLabelColours::idle;

    if (knob.dimmed)
        colour = colour.withAlpha (knobLabelColours::dimmedAlpha);

    knob.valueLabel.setColour (juce::Label::textColourId, colour);
}

void bindKnob (KnobControl& knob, juce::AudioProcessorValueTreeState& tree,
               const juce::String& parameterID, const juce::String& caption)
{
    knob.name = caption;

    // Unbind first: two attachments on one slider would fight over its value.
    knob.attachment.reset();

    if (auto* parameter = tree.getParameter (parameterID))
    {
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, parameterID, knob.slider);

        // The slider resets on a click with Alt held; its double-click opens the value entry.
        knob.slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                               juce::ModifierKeys (juce::ModifierKeys::altModifier));
    }

    refreshKnobLabel (knob);
}
