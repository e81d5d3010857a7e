/*
 * Draws the brass knobs and generates their artwork in code, without image files. A slider paint
 * turns the slider position into an angle and hands it to drawKnob, which draws the fluted body as
 * a path and fetches the brushed cap from getKnobCapImage. That method renders a cap once for each
 * size and dimmed state and then serves it from the cache. The metal plate is built once, in the
 * constructor. Both kinds of artwork take their randomness from seeded generators, so the number
 * and order of random calls are part of the picture.
 */
#include "editor/FuzzLookAndFeel.h"

#include <cmath>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Fixed seeds: the artwork is the same in every editor and on every run.
    constexpr juce::int64 metalTextureSeed = 62;
    constexpr juce::int64 knobCapSeed = 7;
}

juce::Image makeMetalTexture (juce::int64 seed)
{
    // The image is not cleared on creation because fillAll covers every pixel straight away.
    juce::Image texture (juce::Image::RGB, 256, 512, false, juce::NativeImageType());
    juce::Graphics g (texture);
    g.fillAll (juce::Colour (0xffc6c6c3));

    juce::Random random (seed);

    for (int y = 0; y < texture.getHeight(); ++y)
    {
        for (int streak = 0; streak < 4; ++streak)
        {
            // Drawn in this order so the same seed always gives the same plate.
            const auto x = random.nextFloat() * 256.0f;
            // Streaks are 30 to 250 pixels long, and one that starts near the right edge is simply
            // clipped there.
            const auto length = random.nextFloat() * 220.0f + 30.0f;
            const auto base = random.nextBool() ? juce::Colours::white : juce::Colours::black;
            const auto alpha = random.nextFloat() * 0.09f + 0.03f;

            g.setColour (base.withAlpha (alpha));
            g.drawHorizontalLine (y, x, x + length);
        }
    }

    return texture;
}

FuzzLookAndFeel::FuzzLookAndFeel()
{
    setColour (juce::Label::textColourId, inkColour);
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff111111));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xff9a9a9a));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffeeeeee));

    metalTexture = makeMetalTexture (metalTextureSeed);
}

FuzzLookAndFeel::~FuzzLookAndFeel() = default;

void FuzzLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The knob keeps a 3-pixel margin inside the slider's bounds.
    const auto w = (float) juce::jmax (width - 6, 0);
    // Without the floor at 0, a slider under 6 pixels in either direction would give a negative
    // radius.
    const auto h = (float) juce::jmax (height - 6, 0);
    const auto radius = juce::jmin (w, h) / 2.0f;
    const juce::Point<float> centre ((float) x + 3.0f + w / 2.0f, (float) y + 3.0f + h / 2.0f);

    // Linear in the slider position: 0 gives the start angle, 0.5 the angle halfway between and 1
    // the end angle.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // Set by the editor on the knobs of a module that is switched off; read at every paint.
    const bool dimmed = (bool) slider.getProperties()["dimmed"];

    // A slider without the property yields a void var, which converts to false, so its knob is
    // drawn in full colour.
    drawKnob (g, centre, radius, angle, dimmed);
}

juce::Font FuzzLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return makeFont (14.0f, "Bold");
}

void FuzzLookAndFeel::drawKnob (juce::Graphics& g, juce::Point<float> centre, float r, float angle, bool dimmed)
{
    const auto cx = centre.x, cy = centre.y;
    auto dim = [dimmed] (juce::uint32 argb) { return dimColour (juce::Colour (argb), dimmed); };

    g.setColour (shadowColour);
    // The shadow is as large as the knob but shifted right and down by a fraction of the radius,
    // so it scales with the knob.
    g.fillEllipse (cx + 0.07f * r - r, cy + 0.12f * r - r, 2.0f * r, 2.0f * r);

    // 40 flutes that turn with the knob.
    juce::Path body;

    // The 80 points alternate between r and 0.93 r at steps of 4.5 degrees. Point 0 is an outer
    // one and sits exactly at the pointer's angle.
    for (int i = 0; i < 80; ++i)
    {
        const auto a = (float) i * pi / 40.0f + angle;
        const auto rho = (i % 2 == 0) ? r : 0.93f * r;
        // Sine for x and negative cosine for y put angle 0 at the top and turn clockwise on a
        // y-down screen: a quarter turn gives (cx + rho, cy).
        const juce::Point<float> vertex (cx + std::sin (a) * rho, cy - std::cos (a) * rho);

        if (i == 0)
            body.startNewSubPath (vertex);
        else
            body.lineTo (vertex);
    }

    body.closeSubPath();

    // The gradient's ends depend on the centre and radius but not on the angle, so the light stays
    // put while the flutes turn through it.
    juce::ColourGradient bodyFill (dim (0xfff6dc8c), cx - r, cy - r, dim (0xff5e3c0a), cx + 0.7f * r, cy + r, false);
    bodyFill.addColour (0.45, dim (0xffc8952e));
    g.setGradientFill (bodyFill);
    g.fillPath (body);

    g.setColour (dim (0xff4a2e06));
    g.strokePath (body, juce::PathStrokeType (0.8f));

    const auto capRadius = 0.8f * r;
    const juce::Rectangle<float> cap (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius);

    // The alpha is set after dimming, so this ring has the same opacity in both states.
    g.setColour (dim (0xff3a2204).withAlpha ((juce::uint8) 178));
    g.drawEllipse (cap.expanded (1.0f), 1.6f);

    // The cap image holds twice the on-screen resolution; a knob too small to have a cap
    // image of at least one pixel simply shows no cap.
    const auto capSize = juce::roundToInt (4.0f * capRadius);

    if (capSize > 0)
    {
        // Images are drawn with the context's current opacity, so without this the cap would
        // inherit the translucency of the ring colour set above.
        g.setOpacity (1.0f);
        // Copying a juce::Image copies a handle to shared pixels, so this is cheap and does not
        // depend on the cache's storage staying in place.
        const auto capImage = getKnobCapImage (capSize, dimmed);
        g.drawImage (capImage, cap, juce::RectanglePlacement::stretchToFit);
    }

    const auto sn = std::sin (angle), cs = std::cos (angle);
    // The pointer runs from 0.22 to 0.86 of the cap radius, leaving the hub and the rim free.
    const juce::Point<float> inner (cx + 0.22f * capRadius * sn, cy - 0.22f * capRadius * cs);
    const juce::Point<float> outer (cx + 0.86f * capRadius * sn, cy - 0.86f * capRadius * cs);
    const juce::Point<float> lightOffset (0.6f, 0.8f);

    // The highlight is dimmed by lowering its alpha, not by dimColour. It goes down first,
    // slightly right and below, so that the dark pointer covers all but its edge.
    g.setColour (juce::Colour (dimmed ? 0x4cfff0c0 : 0x8cfff0c0));
    g.drawLine (juce::Line<float> (inner + lightOffset, outer + lightOffset), 2.4f);

    g.setColour (dim (0xff2a1804));
    g.drawLine (juce::Line<float> (inner, outer), 2.4f);
}

const juce::Image& FuzzLookAndFeel::getKnobCapImage (int size, bool dimmed)
{
    // Doubling the size leaves the lowest bit free for the dimmed flag: size 64 gives 128 in full
    // colour and 129 dimmed.
    const auto key = size * 2 + (dimmed ? 1 : 0);

    for (const auto& entry : knobCapCache)
        if (entry.key == key)
            return entry.image;

    // Cleared to transparent, because the corners outside the disc are never painted and must let
    // the knob body show through.
    juce::Image image (juce::Image::ARGB, size, size, true, juce::NativeImageType());
    juce::Graphics g (image);

    const auto s = (float) size;
    const auto h = s / 2.0f;

    juce::Path disc;
    disc.addEllipse (0.0f, 0.0f, s, s);
    g.reduceClipRegion (disc);

    const auto dark = dimColour (juce::Colour (0xff7a5212), dimmed);
    const auto mid = dimColour (juce::Colour (0xffc8952e), dimmed);
    const auto light = dimColour (juce::Colour (0xfff8e4a0), dimmed);

    // Brushed brass: 240 overlapping wedges, shaded with two sheens around the circle.
    for (int i = 0; i < 240; ++i)
    {
        const auto a0 = (float) i * twoPi / 240.0f;
        // Each wedge reaches 0.01 radians into the next, which hides the seams that antialiased
        // edges would leave between them.
        const auto a1 = (float) (i + 1) * twoPi / 240.0f + 0.01f;
        const auto m = (a0 + a1) / 2.0f;
        // The base level is 0.22. Because of the absolute cosine each sheen peaks twice, on
        // opposite sides of the cap; the power of 8 makes the first narrower than the second. The
        // clamp keeps t valid for the interpolation below.
        const auto t = juce::jlimit (0.0f, 1.0f,
                                     0.22f + 0.75f * std::pow (std::abs (std::cos (m + 0.75f)), 8.0f)
                                           + 0.2f * std::pow (std::abs (std::cos (m - 0.55f)), 4.0f));
        // Two ramps that meet at the middle colour: t = 0.22 lies 44 % of the way from dark to
        // mid, and t = 0.75 halfway from mid to light.
        const auto colour = t < 0.5f ? dark.interpolatedWith (mid, 2.0f * t)
                                     : mid.interpolatedWith (light, 2.0f * (t - 0.5f));

        juce::Path wedge;
        wedge.startNewSubPath (h, h);
        wedge.addCentredArc (h, h, h, h, 0.0f, a0, a1, false);
        wedge.closeSubPath();

        g.setColour (colour);
        g.fillPath (wedge);
    }

    // Turning rings, one per pixel of radius.
    juce::Random random (knobCapSeed);

    // A 64-pixel cap has h = 32 and gets rings 1 to 31. The generator starts afresh for each
    // image, so the full-colour and dimmed caps of one size carry the same rings.
    for (int rho = 1; (float) rho < h; ++rho)
    {
        const auto base = random.nextBool() ? juce::Colours::black : juce::Colours::white;
        const auto alpha = 0.03f + random.nextFloat() * 0.06f;
        const auto rf = (float) rho;

        g.setColour (base.withAlpha (alpha));
        g.drawEllipse (h - rf, h - rf, 2.0f * rf, 2.0f * rf, 0.6f);
    }

    juce::ColourGradient sheen (juce::Colour (0x2effffff), 0.25f * s, 0.2f * s,
                                juce::Colour (0x38000000), 0.8f * s, 0.9f * s, false);
    sheen.addColour (0.5, juce::Colour (0x00ffffff));
    g.setGradientFill (sheen);
    g.fillEllipse (0.0f, 0.0f, s, s);

    g.setColour (dimColour (juce::Colour (0xff4a2e06), dimmed).withAlpha ((juce::uint8) 153));
    // The rim is inset by one pixel on each side; the floor at 0 covers caps smaller than 2
    // pixels.
    const auto rimSize = juce::jmax (0.0f, s - 2.0f);
    g.drawEllipse (1.0f, 1.0f, rimSize, rimSize, juce::jmax (0.03f * h, 1.0f));

    knobCapCache.push_back ({ key, image });
    return knobCapCache.back().image;
}
