/*
 * Provides a toggle button that paints a lamp and its own name, and works out the width it needs.
 * The measured text and the painted text use the same font, from getLabelFont, so the label fits
 * the width that getPreferredWidth returns.
 */
#include "editor/SyncButton.h"

#include <cmath>

SyncButton::SyncButton()
    : juce::Button ("SYNC")
{
    // A button attachment sends the toggle state after a click, so the click has to flip that
    // state first.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Lock to host tempo: the knob picks a note value instead");
}

juce::Font SyncButton::getLabelFont()
{
    return makeFont (10.0f, "Bold").withExtraKerningFactor (0.12f);
}

int SyncButton::getPreferredWidth() const
{
    // The 16 is the 11 px lamp plus the 5 px gap used in paintButton; 2 px are spare. The literal
    // must match the name given to the constructor, which is what gets painted.
    return (int) std::ceil (getStringWidth (getLabelFont(), "SYNC") + 16.0f + 2.0f);
}

void SyncButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const bool on = getToggleState();

    // Lamp, gap and text share the width in that order, so a button that is too narrow loses its
    // text first.
    const auto cell = juce::jmin (w, 11.0f);
    const juce::Rectangle<float> lamp ((cell - 11.0f) / 2.0f, (h - 11.0f) / 2.0f, 11.0f, 11.0f);
    const auto gap = juce::jmin (w - cell, 5.0f);
    const juce::Rectangle<float> textArea (cell + gap, 0.0f, w - cell - gap, h);

    g.setGradientFill (makeSteelGradient (lamp));
    g.fillEllipse (lamp);

    const juce::Rectangle<float> bulb (lamp.getX() + 2.0f, lamp.getY() + 2.0f, 7.0f, 7.0f);

    if (on)
    {
        g.setColour (juce::Colour (0x59ffa020));
        g.fillEllipse (bulb.getX() - 2.5f, bulb.getY() - 2.5f, 12.0f, 12.0f);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (on ? 0xffffca83 : 0xff5b390b), bulb.getX() + 3.5f, bulb.getY(),
                                             juce::Colour (on ? 0xffc47b18 : 0xff382307), bulb.getX() + 7.0f, bulb.getY() + 7.0f,
                                             true));
    g.fillEllipse (bulb);

    g.setColour (juce::Colour (0x99000000));
    g.drawEllipse (bulb, 0.6f);

    const auto alpha = on ? 255 : (shouldDrawButtonAsHighlighted ? 191 : 140);
    drawEmbossedLabel (g, getName(), getLabelFont(), textArea, (juce::uint8) alpha);
}
