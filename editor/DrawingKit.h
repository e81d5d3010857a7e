#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The editor's shared drawing routines. Everything in the window is drawn in code; the
    pieces that several widgets and the editor's painter share live here. All of them run
    on the message thread inside paint calls and keep no state.
*/

/** Text ink: label text, captions, titles and button labels. */
inline const juce::Colour inkColour { 0xff141414 };

/** Soft drop shadow under knobs, screws, slide switches and the turntable's parts. */
inline const juce::Colour shadowColour { 0x59000000 };

//==============================================================================
/** A font of the given typeface name, style and height, as the editor names them. This is
    what a font made from font options holds (all options but these three at their
    defaults); on machines without the named family it maps onto an installed look-alike,
    and characters the family lacks come from a fallback family, so text always draws.
*/
juce::Font makeFontWithOptions (const juce::String& typefaceName, const juce::String& style, float height);

/** The house font: "Helvetica Neue" in the given style and height (limited to 0.1 .. 10000). */
juce::Font makeFont (float height, const juce::String& style);

/** Width of a string laid out on one line in the font, whitespace included: the width of
    the arrangement's bounding box. Every text measurement of the editor goes through here.
*/
float getStringWidth (const juce::Font& font, const juce::String& text);

/** Brushed steel across the rectangle's diagonal, light at the top left. */
juce::ColourGradient makeSteelGradient (juce::Rectangle<float> area);

/** The colour of a knob in a module that is switched off: nearly grey and a little darker,
    same hue and alpha. Unchanged when dimmed is false. */
juce::Colour dimColour (juce::Colour colour, bool dimmed);

/** Text on one line fitted into the area and filled with a vertical three-colour gradient
    that spans the glyphs actually drawn. No shadow. */
void drawEngravedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                       juce::Rectangle<float> area, juce::Justification justification,
                       juce::Colour top, juce::Colour middle, juce::Colour bottom);

/** A steel cross-head screw; slot angle 0 is a vertical slot, angles grow clockwise. */
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

/** A steel-framed black push-button body. */
void drawButtonBody (juce::Graphics& g, juce::Rectangle<float> area, bool pressed, bool highlighted);

/** A round lamp, glowing when lit. */
void drawButtonLamp (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit);

/** A one-line label pressed into the panel: a faint white copy one pixel lower, then the
    text itself in ink at the given alpha, left-aligned and vertically centred in area. */
void drawEmbossedLabel (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                        juce::Rectangle<float> area, juce::uint8 inkAlpha);

/** A slide switch: a slot with a ribbed knob whose width is ratio x the track's; position
    0 puts the knob at the left end, 1 at the right end. */
void drawSlideSwitch (juce::Graphics& g, juce::Rectangle<float> area, float knobWidthRatio,
                      float position, bool highlighted);
