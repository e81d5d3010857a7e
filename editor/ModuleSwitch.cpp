/*
 * A toggle button that paints itself as a small lamp with an embossed name beside it. The button
 * flips its own state on a click, and paintButton reads that state to choose between lit and dark
 * colours.
 */
#include "editor/ModuleSwitch.h"

ModuleSwitch::ModuleSwitch (const juce::String& name, juce::Colour colourToUse)
    : juce::Button (name), colour (colourToUse)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Switch " + name.toLowerCase() + " on / off");
}

juce::Font ModuleSwitch::getLabelFont()
{
    return makeFont (13.0f, "Bold").withExtraKerningFactor (0.16f);
}

void ModuleSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const bool on = getToggleState();

    // Narrow switches shrink step by step without negative widths: at w = 18 the gap drops to 3
    // and the text area to 0; at w = 9 the lamp starts at -3, so it stays centred and is cut on
    // both sides.
    const auto cell = juce::jmin (w, 15.0f);
    const juce::Rectangle<float> lamp ((cell - 15.0f) / 2.0f, (h - 15.0f) / 2.0f, 15.0f, 15.0f);
    const auto gap = juce::jmin (w - cell, 7.0f);
    const juce::Rectangle<float> textArea (cell + gap, 0.0f, w - cell - gap, h);

    g.setColour (juce::Colour (0x4c000000));
    g.fillEllipse (lamp.getX() + 0.6f, lamp.getY() + 1.0f, 15.0f, 15.0f);

    g.setGradientFill (makeSteelGradient (lamp));
    g.fillEllipse (lamp);

    const juce::Rectangle<float> bulb (lamp.getX() + 3.0f, lamp.getY() + 3.0f, 9.0f, 9.0f);

    if (on)
    {
        // The glow reaches 2.7 pixels past the bulb, which keeps it just inside the 15-pixel steel
        // ring.
        g.setColour (colour.withAlpha ((juce::uint8) 89));
        g.fillEllipse (bulb.getX() - 2.7f, bulb.getY() - 2.7f, 14.4f, 14.4f);
    }

    // Radial, with its centre above the bulb's middle, so the light seems to come from the top.
    g.setGradientFill (juce::ColourGradient (on ? colour.brighter (0.9f) : colour.darker (1.6f),
                                             bulb.getX() + 4.5f, bulb.getY() + 2.7f,
                                             on ? colour.darker (0.3f) : colour.darker (3.5f),
                                             bulb.getX() + 9.0f, bulb.getY() + 9.0f,
                                             true));
    g.fillEllipse (bulb);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 178 : 64)));
    g.fillEllipse (bulb.getX() + 3.06f - 1.26f, bulb.getY() + 3.06f - 1.44f, 2.88f, 2.88f);

    g.setColour (juce::Colour (0x99000000));
    g.drawEllipse (bulb, 0.8f);

    // Hovering only changes the label of a switch that is off; a lit one is already fully opaque.
    const auto alpha = on ? 255 : (shouldDrawButtonAsHighlighted ? 178 : 128);
    drawEmbossedLabel (g, getName(), getLabelFont(), textArea, (juce::uint8) alpha);
}
