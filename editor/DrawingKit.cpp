/*
 * Draws the parts the editor's widgets share, from fonts and text to screws, buttons, lamps and
 * slide switches, straight into the Graphics passed in. Shapes are built up from back to front,
 * with shadow or glow first, then body, outline and highlights, so the order of the fills matters.
 * Shapes scale with the area or radius given, while line widths, shadow offsets and corner sizes
 * are fixed. The drawing functions leave their last colour, gradient or font set, so a caller must
 * choose its own before drawing on.
 */
#include "editor/DrawingKit.h"
#include "editor/HouseFonts.h"

#include <cmath>

namespace
{
    constexpr float halfPi = juce::MathConstants<float>::halfPi;
    constexpr float pi = juce::MathConstants<float>::pi;

    /** The rectangle shrunk by dx and dy on each side; sizes never go below 0. */
    juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float dx, float dy)
    {
        // The origin moves by the full dx and dy even when the size bottoms out: a width of 10
        // shrunk by 6 gives 0, not -2.
        return { r.getX() + dx, r.getY() + dy,
                 juce::jmax (0.0f, r.getWidth() - 2.0f * dx), juce::jmax (0.0f, r.getHeight() - 2.0f * dy) };
    }

    void setVerticalGradient (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
    {
        // Both ends share the same x, so the colour changes with y alone.
        g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    }
}

//==============================================================================
juce::Font makeFontWithOptions (const juce::String& typefaceName, const juce::String& style, float height)
{
    // A typeface from houseFonts already has its style, so only the height is set; a null result
    // falls through to a lookup by name.
    if (auto typeface = houseFonts::getTypeface (typefaceName, style))
        return juce::Font (typeface).withHeight (height);

    return juce::Font (typefaceName, style, height);
}

juce::Font makeFont (float height, const juce::String& style)
{
    return makeFontWithOptions ("Helvetica Neue", style, height);
}

float getStringWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    // -1 takes in all glyphs from index 0, and true counts whitespace, so trailing spaces widen
    // the result.
    return arrangement.getBoundingBox (0, -1, true).getWidth();
}

juce::ColourGradient makeSteelGradient (juce::Rectangle<float> r)
{
    juce::ColourGradient gradient (juce::Colour (0xfff4f4f4), r.getX(), r.getY(),
                                   juce::Colour (0xff5c5c5c), r.getX() + r.getWidth(), r.getY() + r.getHeight(),
                                   false);
    // The close stops at 0.45 and 0.55 make a quick drop from light to dark, which reads as a
    // reflection across the metal.
    gradient.addColour (0.45, juce::Colour (0xffbfbfbf));
    gradient.addColour (0.55, juce::Colour (0xff8a8a8a));
    gradient.addColour (0.8, juce::Colour (0xffd6d6d6));
    return gradient;
}

juce::Colour dimColour (juce::Colour colour, bool dimmed)
{
    if (! dimmed)
        return colour;

    // A saturation of 0.5 becomes 0.06, and a brightness of 1.0 becomes 0.86.
    return colour.withSaturation (colour.getSaturation() * 0.12f)
                 .withMultipliedBrightness (0.86f);
}

void drawEngravedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                       juce::Rectangle<float> area, juce::Justification justification,
                       juce::Colour top, juce::Colour middle, juce::Colour bottom)
{
    juce::GlyphArrangement glyphs;
    // At most one line; the final 0 selects JUCE's default limit for squeezing text horizontally.
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, 1, 0.0f);

    // The text is filled as an outline because the path gives the bounds of the visible shapes,
    // which the gradient below needs.
    juce::Path path;
    glyphs.createPath (path);

    // The gradient spans the glyphs as drawn, so a squeezed or short text keeps all three tones.
    const auto bounds = path.getBounds();
    juce::ColourGradient gradient (top, 0.0f, bounds.getY(), bottom, 0.0f, bounds.getBottom(), false);
    gradient.addColour (0.5, middle);
    g.setGradientFill (gradient);
    g.fillPath (path);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float r, float slotAngle)
{
    const auto cx = centre.x, cy = centre.y;
    const juce::Rectangle<float> head (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (shadowColour);
    // Larger than the head by 1.2 and shifted, the shadow shows 1.4 pixels at the right and 1.8 at
    // the bottom, but nothing at the left or top.
    g.fillEllipse (head.getX() + 0.2f, head.getY() + 0.6f, 2.0f * r + 1.2f, 2.0f * r + 1.2f);

    g.setGradientFill (makeSteelGradient (head));
    g.fillEllipse (head);

    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawEllipse (head, 0.8f);

    g.setColour (juce::Colour (0xff2a2a2a));
    const auto slotHalfLength = 0.62f * r;

    // Two slots at right angles form the cross.
    for (auto a : { slotAngle, slotAngle + halfPi })
    {
        // With y growing downwards, sine for x and minus cosine for y turn clockwise from straight
        // up. At angle 0 this end lies directly above the centre, and adding pi gives the opposite
        // end.
        const juce::Point<float> from (cx + std::sin (a) * slotHalfLength, cy - std::cos (a) * slotHalfLength);
        const juce::Point<float> to (cx + std::sin (a + pi) * slotHalfLength, cy - std::cos (a + pi) * slotHalfLength);
        g.drawLine (juce::Line<float> (from, to), 1.6f);
    }
}

void drawButtonBody (juce::Graphics& g, juce::Rectangle<float> area, bool pressed, bool highlighted)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (juce::Colour (0x383a2a10));
    g.fillRoundedRectangle (x + 1.0f, y + 2.0f, w, h, 4.0f);

    g.setGradientFill (makeSteelGradient (area));
    g.fillRoundedRectangle (area, 4.0f);

    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (area, 4.0f, 0.7f);

    // Pressing moves the face down by 0.8 without resizing it, so the steel rim below it narrows
    // from 2.5 to 1.7 pixels and the one above widens to 3.3.
    const juce::Rectangle<float> face (x + 2.5f, y + 2.5f + (pressed ? 0.8f : 0.0f),
                                       juce::jmax (0.0f, w - 5.0f), juce::jmax (0.0f, h - 5.0f));
    // Highlighting changes only the top colour and pressing only the bottom one, so the two states
    // combine freely.
    setVerticalGradient (g, face,
                         juce::Colour (highlighted ? 0xff4c4c4c : 0xff3a3a3a),
                         juce::Colour (pressed ? 0xff050505 : 0xff0e0e0e));
    g.fillRoundedRectangle (face, 2.5f);

    // The cast picks the withAlpha overload that takes 0 to 255; the float overload expects 0 to
    // 1.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (pressed ? 20 : 46)));
    g.drawLine (juce::Line<float> (face.getX() + 2.0f, face.getY() + 0.8f,
                                   face.getX() + face.getWidth() - 2.0f, face.getY() + 0.8f), 0.8f);
}

void drawEmbossedLabel (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                        juce::Rectangle<float> area, juce::uint8 inkAlpha)
{
    g.setFont (font);
    g.setColour (juce::Colour (0x73ffffff));
    // Drawn before the ink so that the ink covers it except along the lower edges. With false,
    // text too wide for the area is cut off without an ellipsis.
    g.drawText (text, area.translated (0.0f, 1.0f), juce::Justification::centredLeft, false);

    g.setColour (inkColour.withAlpha (inkAlpha));
    g.drawText (text, area, juce::Justification::centredLeft, false);
}

void drawButtonLamp (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (lit)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 102));
        // The glow reaches 2.5 pixels beyond the area on each side, so the caller needs that
        // margin or the glow is clipped.
        g.fillEllipse (area.expanded (2.5f));
    }

    // A radial gradient centred on the top middle, with the distance to the bottom right corner as
    // its radius. For a 10 by 10 lamp that is about 11.2, so the bottom edge comes close to the
    // outer colour.
    g.setGradientFill (juce::ColourGradient (lit ? colour.brighter (0.8f) : colour.darker (2.2f), x + w / 2.0f, y,
                                             lit ? colour.darker (0.3f) : colour.darker (4.0f), x + w, y + h,
                                             true));
    g.fillEllipse (area);

    g.setColour (juce::Colour (0x99000000));
    g.drawEllipse (area, 0.6f);
}

void drawSlideSwitch (juce::Graphics& g, juce::Rectangle<float> area, float ratio, float position, bool highlighted)
{
    const auto slot = shrunk (area, 1.0f, 1.0f);

    g.setColour (shadowColour);
    g.fillRoundedRectangle (slot.translated (0.0f, 1.2f), 2.5f);

    setVerticalGradient (g, slot, juce::Colour (0xff4a4a4a), juce::Colour (0xff141414));
    g.fillRoundedRectangle (slot, 2.5f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (slot, 2.5f, 0.8f);

    // The border is taken from the height on all four sides: a slot 20 high gives 3.2, leaving a
    // track 13.6 high.
    const auto k = 0.16f * slot.getHeight();
    const auto track = shrunk (slot, k, k);
    setVerticalGradient (g, track, juce::Colours::black, juce::Colour (0xff262626));
    g.fillRect (track);

    // The span is the knob's share of the track, and the knob is drawn 1 pixel narrower to leave
    // half a pixel free at either end. With a track of 60, a ratio of 1/3 and position 0.5, the
    // span is 20, the knob 19 wide, and it starts 0.5 + 40 * 0.5 = 20.5 into the track, exactly
    // centred. Position is not limited here, so values outside 0 to 1 push the knob off the track.
    const auto knobSpan = track.getWidth() * ratio;
    const auto knobWidth = juce::jmax (0.0f, juce::jmax (knobSpan, 0.0f) - 1.0f);
    const juce::Rectangle<float> knob (track.getX() + 0.5f + (track.getWidth() - knobSpan) * position,
                                       track.getY(), knobWidth, track.getHeight());
    setVerticalGradient (g, knob, juce::Colour (highlighted ? 0xff5a5a5a : 0xff4a4a4a), juce::Colour (0xff0e0e0e));
    g.fillRect (knob);

    // A wide knob, such as one covering half the track, gets more ribs so they don't spread too
    // far apart.
    const int numRibs = ratio > 0.45f ? 6 : 4;
    const auto zoneX = knob.getX() + 0.12f * knobWidth;
    const auto zoneWidth = 0.76f * knobWidth;
    // The ribs start 18% down and cover 64% of the height, leaving 18% below as well.
    const auto zoneTop = knob.getY() + 0.18f * knob.getHeight();
    const auto zoneBottom = zoneTop + 0.64f * knob.getHeight();

    for (int i = 0; i < numRibs; ++i)
    {
        // Adding 0.5 puts each rib in the middle of its equal share of the zone, so the row stays
        // centred on the knob.
        const auto ribX = zoneX + ((float) i + 0.5f) * zoneWidth / (float) numRibs;

        g.setColour (juce::Colour (0xcc000000));
        g.drawLine (juce::Line<float> (ribX, zoneTop, ribX, zoneBottom), 1.2f);
        g.setColour (juce::Colour (0x24ffffff));
        // A faint light line just right of the dark one makes the rib look cut into the knob.
        g.drawLine (juce::Line<float> (ribX + 1.0f, zoneTop, ribX + 1.0f, zoneBottom), 0.8f);
    }

    g.setColour (juce::Colour (0x40ffffff));
    g.drawLine (juce::Line<float> (knob.getX(), knob.getY() + 0.5f, knob.getX() + knobWidth, knob.getY() + 0.5f), 0.8f);
}
