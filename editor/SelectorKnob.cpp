/*
 * Implements a rotary switch with a few labelled positions, worked by click, drag and wheel. Each
 * gesture works out a target index and passes it to choose(), which tells the owner and then calls
 * setIndex() to store and repaint. getGeometry() derives centre, radius and sweep from the current
 * size, and both mouseDown() and paint() use it, so clicks are judged against the positions that
 * are drawn. Angles are in radians, with 0 pointing up and positive values turning clockwise.
 */
#include "editor/SelectorKnob.h"

#include <cmath>

namespace
{
    constexpr float degreesToRadians = juce::MathConstants<float>::pi / 180.0f;
    constexpr float pixelsPerDragStep = 18.0f;
}

SelectorKnob::SelectorKnob()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SelectorKnob::~SelectorKnob() = default;

// Spreads the detents evenly from -sweep to +sweep: three with a 60 degree sweep lie at -60, 0 and
// 60 degrees, two with 50 at -50 and 50. It needs at least two detents, since it divides by
// numDetents - 1.
float SelectorKnob::Geometry::detentAngle (int i) const noexcept
{
    return (sweep * 2.0f * (float) i) / (float) (numDetents - 1) - sweep;
}

SelectorKnob::Geometry SelectorKnob::getGeometry() const noexcept
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto faceHeight = h - captionStripHeight;

    Geometry geometry;
    geometry.numDetents = getNumDetents();
    geometry.centre = { w * 0.5f, faceHeight * 0.63f };
    // The radius follows the height up to 17 px: a face 60 px high gives 14.4, and from about 71
    // px on the limit applies.
    geometry.radius = juce::jmin (faceHeight * 0.24f, 17.0f);
    geometry.sweep = (geometry.numDetents == 2 ? 50.0f : 60.0f) * degreesToRadians;
    return geometry;
}

// Clamps the index and doesn't call onChange, so an owner can use it to show a value without
// hearing back.
void SelectorKnob::setIndex (int newIndex)
{
    newIndex = juce::jlimit (0, getNumDetents() - 1, newIndex);

    if (newIndex != index)
    {
        index = newIndex;
        repaint();
    }
}

// Expects a target already in range, as onChange receives it before setIndex() clamps it. Choosing
// the current index again notifies nobody.
void SelectorKnob::choose (int target)
{
    // The owner hears of the change before the knob shows it.
    if (target != index && onChange != nullptr)
        onChange (target);

    setIndex (target);
}

// Stops at both ends: past the last detent the clamped target equals the index and choose() does
// nothing. A click on the knob wraps round instead.
void SelectorKnob::step (int direction)
{
    choose (juce::jlimit (0, getNumDetents() - 1, index + direction));
}

// No hover state is stored; paint() asks isMouseOver(), so entering and leaving just need a
// repaint.
void SelectorKnob::mouseEnter (const juce::MouseEvent&)  { repaint(); }
void SelectorKnob::mouseExit (const juce::MouseEvent&)   { repaint(); }

void SelectorKnob::mouseDown (const juce::MouseEvent& e)
{
    const auto x = e.position.x, y = e.position.y;
    // Each press starts a fresh drag. The press itself already chooses a detent below, and a drag
    // that follows steps on from there.
    dragAccumulator = 0.0f;
    lastDragX = x;

    const auto geometry = getGeometry();
    const auto cx = geometry.centre.x, cy = geometry.centre.y;
    const auto distance = std::hypot (x - cx, y - cy);

    // On the knob, with a quarter radius of margin, or anywhere below its centre, a click moves on
    // by one and wraps, so with three detents index 2 goes to 0.
    if (distance <= 1.25f * geometry.radius || y > cy)
    {
        choose ((index + 1) % geometry.numDetents);
        return;
    }

    // Above the knob beside it, or on a label: the nearest detent (a tie keeps the lower one).
    const auto clickAngle = std::atan2 (x - cx, cy - y);
    int best = 0;

    for (int i = 1; i < geometry.numDetents; ++i)
        if (std::abs (geometry.detentAngle (best) - clickAngle) > std::abs (geometry.detentAngle (i) - clickAngle))
            best = i;

    choose (best);
}

void SelectorKnob::mouseDrag (const juce::MouseEvent& e)
{
    // The distance is signed, so 10 px right and 10 px back left cancel out.
    dragAccumulator += e.position.x - lastDragX;
    lastDragX = e.position.x;

    if (std::abs (dragAccumulator) < pixelsPerDragStep)
        return;

    // One step per event at most; each step needs another full distance.
    step (dragAccumulator > 0.0f ? 1 : -1);
    // Any excess is dropped with the step: a single jump of 40 px moves one detent and the other
    // 22 px don't count towards the next.
    dragAccumulator = 0.0f;
}

void SelectorKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The axis with the larger movement decides, and vertical wins a tie. The size of the movement
    // doesn't matter: each event with a nonzero delta moves one step at most.
    const auto d = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

    if (d == 0.0f)
        return;

    step (d > 0.0f ? 1 : -1);
}

bool SelectorKnob::hitTest (int, int y)
{
    // The caption strip is not the knob's: input there goes to whatever lies behind it.
    return y < getHeight() - (int) captionStripHeight;
}

void SelectorKnob::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto geometry = getGeometry();
    const auto cx = geometry.centre.x, cy = geometry.centre.y, r = geometry.radius;
    const auto stripHeight = juce::jmin (h, captionStripHeight);

    g.setFont (makeFont (9.0f, "Bold").withExtraKerningFactor (0.03f));

    for (int i = 0; i < geometry.numDetents; ++i)
    {
        const auto a = geometry.detentAngle (i);
        const auto sn = std::sin (a), cs = std::cos (a);
        // Screen y grows downwards, so the cosine is subtracted to put angle 0 at the top.
        const juce::Point<float> tickEnd (cx + (r + 6.0f) * sn, cy - (r + 6.0f) * cs);

        g.setColour (inkColour.withAlpha ((juce::uint8) 0xb2));
        g.drawLine (juce::Line<float> ({ cx + (r + 2.5f) * sn, cy - (r + 2.5f) * cs }, tickEnd), 1.2f);

        const auto text = choices[i].toUpperCase();
        const auto labelWidth = getStringWidth (g.getCurrentFont(), text) + 2.0f;
        float x, y;

        // The middle one of three labels is centred above its tick. The others extend outwards
        // from their ticks, overlapping the tick's end by 3 px.
        if (geometry.numDetents == 3 && i == 1)
        {
            x = cx + (r + 12.0f) * sn - labelWidth / 2.0f;
            y = cy - (r + 12.0f) * cs - 5.5f;
        }
        else
        {
            y = tickEnd.y - 12.0f;
            x = a < 0.0f ? tickEnd.x + 3.0f - labelWidth : tickEnd.x - 3.0f;
        }

        // Keeps the label inside the component. At a width of 60, a 30 px label placed at x = 35
        // moves back to 30; one wider than the component starts at 0.
        x = x < 0.0f ? 0.0f : juce::jmin (x, juce::jmax (w - labelWidth, 0.0f));

        g.setColour (i == index ? inkColour : inkColour.withAlpha ((juce::uint8) 0x61));
        g.drawFittedText (text, { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (labelWidth), 11 },
                          juce::Justification::centred, 1, 0.75f);
    }

    drawKnobFace (g, geometry.centre, r, geometry.detentAngle (index), isMouseOver (true));

    g.setFont (makeFont (captionFontHeight, "Bold").withExtraKerningFactor (0.06f));
    g.setColour (inkColour);
    g.drawFittedText (caption, { 0, juce::roundToInt (h - stripHeight), juce::roundToInt (w), juce::roundToInt (stripHeight) },
                      juce::Justification::centred, 1, 0.75f);
}

// Paints from back to front, with sizes in proportion to r apart from a few fixed line widths.
// Shadows, gradients and gloss ignore the angle, so the light seems to stay at the upper left
// while the pointer turns.
void SelectorKnob::drawKnobFace (juce::Graphics& g, juce::Point<float> centre, float r, float angle, bool highlighted)
{
    const auto cx = centre.x, cy = centre.y;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x61));
    g.fillEllipse (cx + 0.08f * r - r, cy + 0.16f * r - r, 2.0f * r, 2.0f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (highlighted ? 0xff4a4a4a : 0xff3c3c3c), cx - r, cy - r,
                                             juce::Colour (0xff050505), cx + 0.7f * r, cy + r, false));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    // The inner ring is inset by 0.8 px on each side, so its size would turn negative for a radius
    // below 0.8.
    const auto innerSize = juce::jmax (0.0f, 2.0f * r - 1.6f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
    g.drawEllipse (cx - r + 0.8f, cy - r + 0.8f, innerSize, innerSize, 0.9f);

    g.setColour (juce::Colours::black);
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.8f);

    // The pointer body in the knob's own frame (pointing up), then turned and placed.
    juce::Path pointer;
    pointer.startNewSubPath (-0.475f * r, 0.8f * r);
    pointer.lineTo (-0.21f * r, -0.91f * r);
    // The curve peaks at about 1.07 r, so the pointer's tip reaches slightly beyond the disc.
    pointer.quadraticTo (0.0f, -1.225f * r, 0.21f * r, -0.91f * r);
    pointer.lineTo (0.475f * r, 0.8f * r);
    pointer.quadraticTo (0.0f, (0.8f + 0.35f * 0.95f) * r, -0.475f * r, 0.8f * r);
    pointer.closeSubPath();
    // The rotation has to come first, while the pointer is still centred on the origin; after the
    // move it would swing the pointer about the component's corner.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    g.fillPath (pointer, juce::AffineTransform::translation (0.06f * r, 0.12f * r));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5a5a), cx - r, cy - r,
                                             juce::Colour (0xff080808), cx + 0.5f * r, cy + 0.6f * r, false));
    g.fillPath (pointer);

    g.setColour (juce::Colours::black);
    g.strokePath (pointer, juce::PathStrokeType (0.8f));

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x29));
    g.fillEllipse (cx - 0.25f * r - 0.35f * r, cy - 0.35f * r - 0.225f * r, 0.7f * r, 0.45f * r);

    const auto sn = std::sin (angle), cs = std::cos (angle);
    g.setColour (juce::Colour (0xfff2efe6));
    // The white line uses the same angle as the pointer, running from 0.15 r to 0.98 r. Its width
    // stays at 1.4 px for a radius below about 12.7, so that it remains visible on small knobs.
    g.drawLine (juce::Line<float> (cx + 0.15f * r * sn, cy - 0.15f * r * cs, cx + 0.98f * r * sn, cy - 0.98f * r * cs),
                juce::jmax (0.11f * r, 1.4f));
}
