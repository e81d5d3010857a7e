/*
 * Draws text, ornaments and knobs into small in-memory images and measures the pixels, so no
 * window or stored reference picture is needed. The helpers supply blank images, count ink, find
 * the darkest direction around a point and wrap a slider for snapshots. The tests go from font
 * lookup through the separate drawing functions to the look-and-feel that paints whole knobs.
 * Expected positions are worked out from the geometry, with tolerances for antialiasing and 8-bit
 * rounding. Where artwork has to be repeatable, two renders or two instances are compared pixel by
 * pixel.
 */
#include <gtest/gtest.h>

#include "editor/FuzzLookAndFeel.h"
#include "editor/HouseFonts.h"
#include "tests/support/ComponentHarness.h"

#include <algorithm>
#include <cmath>

namespace
{
    juce::Image blankImage (int w, int h, juce::Colour background = juce::Colours::white)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (background);
        return image;
    }

    // Counts the pixels that the text changes on a white 200 x 60 image. Text that is too wide is
    // cut off, not shortened with dots, because the last drawText argument is false.
    int inkOfText (const juce::Font& font, const juce::String& text)
    {
        // The inner scope closes the Graphics before the pixels are read, as some image types
        // finish drawing only when their context ends.
        auto image = blankImage (200, 60);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawText (text, image.getBounds(), juce::Justification::centred, false);
        }
        return countInkPixels (image, juce::Colours::white);
    }

    // Angle (0 up, clockwise) of the darkest pixel on a circle around the centre.
    float darkestAngleOnCircle (const juce::Image& image, juce::Point<float> centre, float radius)
    {
        // Brightness is at most 1, so starting at 10 lets the first sample win.
        float bestAngle = 0.0f, bestLevel = 10.0f;

        // Half-degree steps.
        for (int step = 0; step < 720; ++step)
        {
            const auto a = (float) step * juce::MathConstants<float>::twoPi / 720.0f;
            // y grows downwards, hence the minus: angle 0 gives (0, -1), straight up, and a
            // quarter turn gives (1, 0), to the right.
            const auto p = centre + juce::Point<float> (std::sin (a), -std::cos (a)) * radius;
            // Pixels outside the image read as transparent black and would win as the darkest, so
            // the circle must lie within it.
            const auto level = image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)).getPerceivedBrightness();

            if (level < bestLevel)
            {
                bestLevel = level;
                bestAngle = a;
            }
        }

        return bestAngle;
    }

    // Shortest way round between two angles, from 0 to pi; whole turns drop out. 2.8 pi and 0.8 pi
    // are 0 apart, while 0.1 and 6.2 differ by 6.1 and so are 6.283 - 6.1 = 0.183 apart.
    float angleDistance (float a, float b)
    {
        const auto d = std::fmod (std::abs (a - b), juce::MathConstants<float>::twoPi);
        return juce::jmin (d, juce::MathConstants<float>::twoPi - d);
    }

    // Bare slider set up as a rotary knob. The look-and-feel is borrowed and must outlive it, so
    // the tests declare theirs first.
    struct RotaryKnob
    {
        explicit RotaryKnob (FuzzLookAndFeel& lf, double position = 0.0)
        {
            slider.setLookAndFeel (&lf);
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // The range comes before the value, which is limited to whatever range is set at that
            // moment.
            slider.setRange (0.0, 1.0);
            slider.setValue (position, juce::dontSendNotification);
            slider.setSize (48, 48);
        }

        ~RotaryKnob() { slider.setLookAndFeel (nullptr); }

        // Paints afresh on each call, so property changes show in the next image without a
        // repaint.
        juce::Image render() { return slider.createComponentSnapshot (slider.getLocalBounds()); }

        juce::Slider slider;
    };
}

//==============================================================================
TEST (HouseFonts, EveryTextOfTheEditorDrawsVisibly)
{
    struct Case { const char* family; const char* style; const char* text; };
    // Besides the editor's own texts, the table asks for a style and a family that don't exist;
    // both must still end in a font that draws.
    const Case cases[] {
        { "Helvetica Neue", "Bold",        "SYNC" },
        { "Helvetica Neue", "Medium",      "SIXTIES " },
        { "Helvetica Neue", "Bold Italic", "Record" },
        { "Helvetica Neue", "Bold",        "\xe2\x85\x93" },          // the fraction of "33⅓ RPM"
        { "Helvetica Neue", "Bold",        "33\xe2\x85\x93 RPM" },
        { "Helvetica Neue", "Extra Wide",  "Missing style" },
        { "Georgia",        "Bold Italic", "weylan" },
        { "No Such Family", "Bold",        "Missing family" },
    };

    for (const auto& c : cases)
    {
        // The fraction is written as UTF-8 bytes, which the plain String constructor does not
        // accept.
        const auto text = juce::String::fromUTF8 (c.text);
        const auto font = makeFontWithOptions (c.family, c.style, 24.0f);
        SCOPED_TRACE (juce::String (c.family) + " / " + c.style + " / " + text);

        EXPECT_GT (inkOfText (font, text), 20);
        EXPECT_GT (getStringWidth (font, text), 5.0f);
    }
}

TEST (HouseFonts, FractionIsDrawnAsAGlyphNotAsAnEmptyBox)
{
    // A font without the glyph answers with its "missing" shape; the fallback must step in,
    // so the fraction has more ink than a plain digit of the same size.
    const auto font = makeFont (30.0f, "Bold");
    EXPECT_GT (inkOfText (font, juce::String::fromUTF8 ("\xe2\x85\x93")), inkOfText (font, "1"));
}

TEST (HouseFonts, LookAlikeFamiliesAndStylesAreResolved)
{
    const auto sans = houseFonts::resolveFamily ("Helvetica Neue");
    const auto serif = houseFonts::resolveFamily ("Georgia");

    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (sans)) << sans;
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (serif)) << serif;
    // If both names fell back to one common font, the checks above would still pass; this one
    // would not.
    EXPECT_NE (sans, serif);

    for (auto* style : { "Bold", "Bold Italic", "Medium" })
        EXPECT_TRUE (juce::Font::findAllTypefaceStyles (sans).contains (houseFonts::resolveStyle (sans, style))) << style;

    // Only the weight is checked here, so a face that names its slant differently still passes.
    EXPECT_TRUE (houseFonts::resolveStyle (serif, "Bold Italic").containsIgnoreCase ("Bold"));
}

TEST (HouseFonts, EveryRoleIsDrawnInTheLookAlikeFamilyAndStyle)
{
    // The free look-alikes from Debian's fonts-texgyre, whatever else is installed; the
    // framework's own font scan does not see the folder they live in.
    FuzzLookAndFeel lf;
    juce::Slider slider;

    struct Case { const char* role; juce::Font font; const char* family; const char* style; };
    // The strapline asks for Medium but expects Regular, as TeX Gyre Heros has no medium weight.
    const Case cases[] {
        { "caption",   makeFont (11.0f, "Bold"),                               "TeX Gyre Heros",  "Bold" },
        { "value",     makeFont (12.5f, "Bold"),                               "TeX Gyre Heros",  "Bold" },
        { "strapline", makeFont (15.5f, "Medium"),                             "TeX Gyre Heros",  "Regular" },
        { "logo",      makeFontWithOptions ("Georgia", "Bold Italic", 38.0f),  "TeX Gyre Schola", "Bold Italic" },
        { "pop-up",    lf.getSliderPopupFont (slider),                         "TeX Gyre Heros",  "Bold" },
    };

    for (const auto& c : cases)
    {
        // Asks the typeface really in use: a Font keeps the name it was given even when another
        // face is substituted.
        const auto typeface = c.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << c.role;
        EXPECT_EQ (typeface->getName(), juce::String (c.family)) << c.role;
        EXPECT_EQ (typeface->getStyle(), juce::String (c.style)) << c.role;
    }
}

TEST (HouseFonts, MakeFontKeepsHeightInTheFrameworkLimits)
{
    struct Case { float requested, expected; };
    // Heights outside 0.1 to 10000 are limited to the nearer end, so a zero height still gives a
    // usable font.
    for (auto c : { Case { 12.5f, 12.5f }, Case { 0.0f, 0.1f }, Case { 20000.0f, 10000.0f } })
        EXPECT_FLOAT_EQ (makeFont (c.requested, "Bold").getHeight(), c.expected);
}

TEST (DrawingKit, StringWidthCountsKerningAndTrailingBlanks)
{
    const auto font = makeFont (10.0f, "Bold");
    const auto plain = getStringWidth (font, "SYNC");

    EXPECT_GT (plain, 10.0f);
    // At height 10, a factor of 0.12 adds 1.2 pixels per letter. Even the three gaps alone make
    // 3.6, well over the 2 required.
    EXPECT_GT (getStringWidth (font.withExtraKerningFactor (0.12f), "SYNC"), plain + 2.0f);
    // The trailing blank leaves no ink, so the width has to come from glyph advances and not from
    // drawn outlines.
    EXPECT_GT (getStringWidth (font, "SYNC "), plain + 1.0f);
    EXPECT_FLOAT_EQ (getStringWidth (font, {}), 0.0f);
}

//==============================================================================
TEST (DrawingKit, DimColourKeepsHueAndAlpha)
{
    for (auto argb : { 0xfff6dc8cu, 0x80c8952eu, 0xff3f86d8u, 0x20808080u, 0xffffffffu })
    {
        const juce::Colour c (argb);
        // Without dimming the colour must come back bit for bit.
        EXPECT_EQ (dimColour (c, false).getARGB(), argb);

        const auto dimmed = dimColour (c, true);
        EXPECT_EQ (dimmed.getAlpha(), c.getAlpha());
        // Saturation falls to 12 % and brightness to 86 %. Rounding to 8-bit channels shifts both
        // a little, hence the tolerances.
        EXPECT_NEAR (dimmed.getSaturation(), c.getSaturation() * 0.12f, 0.02f);
        EXPECT_NEAR (dimmed.getBrightness(), c.getBrightness() * 0.86f, 0.01f);
    }

    // Grey has no saturation to lose, so the channels stay equal and only the level falls: 128 *
    // 0.86 is about 110.
    const auto grey = dimColour (juce::Colour (0xff808080), true);
    EXPECT_EQ (grey.getRed(), grey.getGreen());
    EXPECT_EQ (grey.getGreen(), grey.getBlue());
    EXPECT_LT (grey.getRed(), 0x80);
}

TEST (DrawingKit, SteelGradientRunsAlongTheDiagonal)
{
    // The arguments are x, y, width and height, so the far corner is (10 + 30, 20 + 40) = (40,
    // 60).
    const auto gradient = makeSteelGradient ({ 10.0f, 20.0f, 30.0f, 40.0f });

    EXPECT_EQ (gradient.point1, juce::Point<float> (10.0f, 20.0f));
    EXPECT_EQ (gradient.point2, juce::Point<float> (40.0f, 60.0f));
    ASSERT_EQ (gradient.getNumColours(), 5);

    const std::pair<double, juce::uint32> stops[] { { 0.0, 0xfff4f4f4 }, { 0.45, 0xffbfbfbf }, { 0.55, 0xff8a8a8a },
                                                    { 0.8, 0xffd6d6d6 }, { 1.0, 0xff5c5c5c } };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (gradient.getColourPosition (i), stops[i].first, 1.0e-3);
        EXPECT_EQ (gradient.getColour (i).getARGB(), stops[i].second);
    }
}

TEST (DrawingKit, SlideSwitchKnobSitsAtTheEndsWithItsRibs)
{
    // 46 x 22: slot (1, 1, 44, 20), track (4.2, 4.2, 37.6, 13.6).
    struct Case { float ratio, position; int expectedRibs; float knobLeft; };
    // knobLeft is the track's left edge plus a 0.5 inset, 4.2 + 0.5 = 4.7, plus the position times
    // the free travel of 37.6 * (1 - ratio). At ratio 0.52 and position 1 that is 4.7 + 18.05 =
    // 22.75; with a knob width of 18.55 it ends at 41.3, again 0.5 inside the track.
    const Case cases[] {
        { 0.52f, 0.0f, 6, 4.7f },
        { 0.52f, 1.0f, 6, 4.7f + 37.6f * 0.48f },
        { 1.15f / 3.0f, 0.5f, 4, 4.7f + 37.6f * (1.0f - 1.15f / 3.0f) * 0.5f },
    };

    for (const auto& c : cases)
    {
        auto image = blankImage (46, 22);
        {
            juce::Graphics g (image);
            drawSlideSwitch (g, { 0.0f, 0.0f, 46.0f, 22.0f }, c.ratio, c.position, false);
        }

        // Along the middle row the ribs are the darkest runs inside the lighter knob.
        const auto knobWidth = 37.6f * c.ratio - 1.0f;
        int ribs = 0;
        bool inRib = false;

        // Stays a pixel inside both knob edges, so a dark rim isn't taken for a rib. In the first
        // case it covers columns 6 to 21.
        for (int x = (int) std::ceil (c.knobLeft + 1.0f); x < (int) (c.knobLeft + knobWidth - 1.0f); ++x)
        {
            const bool dark = image.getPixelAt (x, 11).getBrightness() < 0.12f;
            // Counts a rib where a dark run begins, whatever its width: dark, dark, light, dark
            // makes two.
            ribs += (dark && ! inRib) ? 1 : 0;
            inRib = dark;
        }

        EXPECT_EQ (ribs, c.expectedRibs) << c.position;

        // The knob's face is lighter than the bare track on either side of it.
        const auto knobFace = image.getPixelAt ((int) (c.knobLeft + knobWidth / 2.0f), 6).getBrightness();
        EXPECT_GT (knobFace, 0.15f);

        // Column 39 lies in the track clear of a knob at the left, which ends near 23; column 6 is
        // clear of a knob at the right, which starts near 22.7. The middle position tests neither
        // end.
        if (c.position == 0.0f)
        {
            EXPECT_LT (image.getPixelAt (39, 6).getBrightness(), 0.1f);
        }
        else if (c.position == 1.0f)
        {
            EXPECT_LT (image.getPixelAt (6, 6).getBrightness(), 0.1f);
        }
    }
}

TEST (DrawingKit, ScrewSlotsFollowTheAngle)
{
    for (auto angle : { 0.0f, 0.3f })
    {
        auto image = blankImage (60, 60);
        {
            juce::Graphics g (image);
            drawScrew (g, { 30.0f, 30.0f }, 20.0f, angle);
        }

        // The cross has four-fold symmetry: average the dark slot pixels on a circle as
        // vectors at four times their angle.
        double sx = 0.0, sy = 0.0;
        for (int step = 0; step < 720; ++step)
        {
            const auto a = (float) step * juce::MathConstants<float>::twoPi / 720.0f;
            const auto level = image.getPixelAt (juce::roundToInt (30.0f + 8.0f * std::sin (a)),
                                                 juce::roundToInt (30.0f - 8.0f * std::cos (a))).getBrightness();
            // Pixels of brightness 0.35 or more weigh nothing; darker ones count more the darker
            // they are.
            const auto weight = juce::jmax (0.0f, 0.35f - level);
            // Arms a quarter turn apart fall on the same direction once the angle is multiplied by
            // four, so they add up instead of cancelling. Slots turned by 0.3 all point to 1.2,
            // and dividing by 4 gives 0.3 back.
            sx += weight * std::cos (4.0f * a);
            sy += weight * std::sin (4.0f * a);
        }

        // A zero sum has no direction, and atan2 would answer 0, which would pass as a correct
        // result for the unturned screw.
        ASSERT_GT (std::hypot (sx, sy), 0.0);
        // The answer is only unique between -pi/4 and pi/4, about 0.785 either way, so test angles
        // must stay within that.
        const auto found = (float) std::atan2 (sy, sx) / 4.0f;
        EXPECT_NEAR (found, angle, 0.06f);
    }
}

TEST (DrawingKit, EngravedTextGradientSpansTheGlyphs)
{
    auto image = blankImage (120, 80);
    {
        juce::Graphics g (image);
        drawEngravedText (g, "HIGHWAY", makeFont (20.0f, "Bold"), { 10.0f, 10.0f, 100.0f, 60.0f },
                          juce::Justification::centred,
                          juce::Colours::red, juce::Colours::green, juce::Colours::blue);
    }

    // Finds the first and last rows with ink; -1 means none. Brightness alone would miss pure red
    // or blue, whose brightness is 1, so strong saturation counts as ink too.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.9f || image.getPixelAt (x, y).getSaturation() > 0.5f)
            {
                if (top < 0) top = y;
                bottom = y;
            }

    ASSERT_GE (top, 0);
    EXPECT_GT (bottom - top, 8);     // the glyphs, not the 60-pixel area
    EXPECT_LT (bottom - top, 25);

    // Tells whether red or blue prevails in a row, looking at clearly coloured pixels. A tie, or a
    // row without any, gives 'b'.
    auto dominant = [&image] (int y)
    {
        int red = 0, blue = 0;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getSaturation() > 0.5f) { red += c.getRed(); blue += c.getBlue(); }
        }
        return red > blue ? 'r' : 'b';
    };

    // One row in from each end, since the outermost rows may hold just faint antialiased edges.
    EXPECT_EQ (dominant (top + 1), 'r');
    EXPECT_EQ (dominant (bottom - 1), 'b');
}

TEST (DrawingKit, EngravedTextTooWideIsSqueezedOntoOneLine)
{
    // The image is far wider than the area, so text running past the area's right edge would still
    // be seen.
    const juce::Rectangle<float> area (10.0f, 10.0f, 60.0f, 40.0f);
    auto image = blankImage (200, 60);
    {
        juce::Graphics g (image);
        drawEngravedText (g, "A VERY LONG PLAQUE NAME", makeFont (14.0f, "Bold"), area,
                          juce::Justification::centred, juce::Colours::black, juce::Colours::black, juce::Colours::black);
    }

    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.6f)
            {
                minX = juce::jmin (minX, x); maxX = juce::jmax (maxX, x);
                minY = juce::jmin (minY, y); maxY = juce::jmax (maxY, y);
            }

    // Allows one pixel of antialiasing beyond the area, which spans 10 to 70.
    EXPECT_GE (minX, 9);
    EXPECT_LE (maxX, 71);
    // Two lines of a 14-pixel font would need about 28 rows.
    EXPECT_LT (maxY - minY, 16);   // one line
}

//==============================================================================
TEST (FuzzLookAndFeel, SetsTheHouseColours)
{
    FuzzLookAndFeel lf;
    const std::pair<int, juce::uint32> colours[] {
        { juce::Label::textColourId, 0xff141414 },
        { juce::BubbleComponent::backgroundColourId, 0xff111111 },
        { juce::BubbleComponent::outlineColourId, 0xff9a9a9a },
        { juce::TooltipWindow::textColourId, 0xffeeeeee },
    };

    for (auto [id, argb] : colours)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb);

    juce::Slider slider;
    EXPECT_FLOAT_EQ (lf.getSliderPopupFont (slider).getHeight(), 14.0f);
}

TEST (FuzzLookAndFeel, MetalTextureIsTheSameOnEveryConstruction)
{
    FuzzLookAndFeel first, second;

    ASSERT_TRUE (first.metalTexture.isValid());
    EXPECT_EQ (first.metalTexture.getFormat(), juce::Image::RGB);
    EXPECT_EQ (first.metalTexture.getBounds(), juce::Rectangle<int> (0, 0, 256, 512));
    // Held by separate objects, so equal pixels mean that the streaks don't depend on a time-based
    // seed or on shared state.
    EXPECT_TRUE (imagesEqual (first.metalTexture, second.metalTexture));

    const juce::Colour base (0xffc6c6c3);

    // Row 0 holds exactly the four streaks that the seed 62 gives, drawn in the order
    // x, length, tone, alpha: untouched pixels keep the base, each streak starts where its
    // x says and is cut at the right edge.
    {
        // Replays the texture's random draws. The sequence depends on the number and order of
        // calls, so tone and alpha are drawn and thrown away; leaving them out would shift the
        // next streak's x and length.
        juce::Random random (62);
        juce::Range<float> spans[4];

        for (auto& span : spans)
        {
            const auto x = random.nextFloat() * 256.0f;
            const auto length = random.nextFloat() * 220.0f + 30.0f;
            random.nextBool();
            random.nextFloat();
            span = { x, x + length };
        }

        for (int x = 0; x < 256; ++x)
        {
            // A pixel covers one unit, from x to x + 1, so streaks with fractional ends can be
            // matched against it.
            const juce::Range<float> pixel ((float) x, (float) x + 1.0f);
            const bool touched = std::any_of (std::begin (spans), std::end (spans),
                                              [&] (auto span) { return span.intersects (pixel); });
            // Must lie wholly within the first streak. Pixels it covers partly, or that belong to
            // other streaks alone, are left unchecked, as their change may be too faint to show.
            const bool insideFirst = spans[0].contains (pixel);

            if (! touched)
            {
                EXPECT_EQ (first.metalTexture.getPixelAt (x, 0), base) << x;
            }
            else if (insideFirst)
            {
                EXPECT_NE (first.metalTexture.getPixelAt (x, 0), base) << x;
            }
        }
    }

    // Faint scratches on a light grey plate: every row differs from the base somewhere,
    // and no pixel strays far from it.
    for (int y = 0; y < 512; y += 37)
    {
        bool scratched = false;
        for (int x = 0; x < 256; ++x)
        {
            const auto c = first.metalTexture.getPixelAt (x, y);
            scratched = scratched || c != base;
            // Compares the red channel: the base is 198 and the allowance 0.35 * 255, about 89.
            EXPECT_NEAR (c.getRed(), base.getRed(), 0.35 * 255);
        }
        EXPECT_TRUE (scratched) << y;
    }
}

TEST (FuzzLookAndFeel, KnobCapsAreCachedPerSizeAndDimmedState)
{
    FuzzLookAndFeel lf;
    // The knobs differ in position, so a single cache entry after both renders shows that the cap
    // doesn't depend on the angle.
    RotaryKnob a (lf), b (lf, 0.5);

    a.render();
    b.render();

    // A 48 x 48 knob: radius 21, cap radius 16.8, cap image 67 x 67 (key 134).
    ASSERT_EQ (lf.knobCapCache.size(), 1u);
    // The cap's diameter of 33.6 at two pixels per unit gives 67 pixels, and the key is twice
    // that, 134. The dimmed cap of the same size has the next number, 135.
    EXPECT_EQ (lf.knobCapCache[0].key, 134);
    EXPECT_EQ (lf.knobCapCache[0].image.getBounds(), juce::Rectangle<int> (0, 0, 67, 67));
    EXPECT_EQ (lf.knobCapCache[0].image.getFormat(), juce::Image::ARGB);

    a.slider.getProperties().set ("dimmed", true);
    a.render();
    ASSERT_EQ (lf.knobCapCache.size(), 2u);
    EXPECT_EQ (lf.knobCapCache[1].key, 135);

    a.slider.getProperties().set ("dimmed", false);
    a.render();
    // Going back to undimmed finds the first entry again, so no third one is added.
    EXPECT_EQ (lf.knobCapCache.size(), 2u);

    // The cap's corners stay transparent; inside the rim it is brass.
    const auto& cap = lf.knobCapCache[0].image;
    EXPECT_EQ (cap.getPixelAt (0, 0).getAlpha(), 0);
    // The image centre is near (33.5, 33.5) and the cap radius about 33.6 pixels. This point is
    // some 21 from the centre and the next about 18, both well inside, while the corner is 47
    // away.
    EXPECT_GT (cap.getPixelAt (33, 12).getAlpha(), 100);
    EXPECT_GT (cap.getPixelAt (50, 40).getAlpha(), 100);
}

TEST (FuzzLookAndFeel, KnobPointerFollowsTheRotaryAngle)
{
    // The framework's default rotary range runs from 1.2 pi to 2.8 pi.
    struct Case { double position; float expectedAngle; };
    const auto pi = juce::MathConstants<float>::pi;

    // Position 0.8 gives 1.2 pi + 1.28 pi = 2.48 pi, which is 0.48 pi after a full turn: nearly
    // straight right.
    for (auto c : { Case { 0.0, 1.2f * pi }, Case { 0.8, 1.2f * pi + 0.8f * 1.6f * pi }, Case { 1.0, 2.8f * pi } })
    {
        FuzzLookAndFeel lf;
        RotaryKnob knob (lf, c.position);
        const auto image = knob.render();

        // The dark groove of the pointer lies between 0.22 and 0.86 of the cap radius (16.8).
        const auto found = darkestAngleOnCircle (image, { 24.0f, 24.0f }, 0.55f * 16.8f);
        // The angle found lies between 0 and 2 pi while the expected one reaches 2.8 pi, so a
        // plain subtraction could be off by a full turn.
        EXPECT_LT (angleDistance (found, c.expectedAngle), 0.12f) << c.position;
    }
}

TEST (FuzzLookAndFeel, KnobArtworkIsTheSameOnEveryRender)
{
    // Two instances, so b has to build its own cap. The second render of a can take its cap from
    // the cache, which must give the same pixels as a new one.
    FuzzLookAndFeel lf1, lf2;
    RotaryKnob a (lf1, 0.3), b (lf2, 0.3);

    const auto first = a.render();
    EXPECT_TRUE (imagesEqual (first, a.render()));
    EXPECT_TRUE (imagesEqual (first, b.render()));

    a.slider.getProperties().set ("dimmed", true);
    const auto dimmed = a.render();
    EXPECT_FALSE (imagesEqual (first, dimmed));

    // Dimmed brass is greyer: the knob's mean saturation drops.
    auto meanSaturation = [] (const juce::Image& image)
    {
        float sum = 0.0f;
        // Adds up saturation over nearly opaque pixels without dividing by their number. Both
        // images have the same size and knob shape, so the sums compare as means would.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getAlpha() > 200 ? image.getPixelAt (x, y).getSaturation() : 0.0f;
        return sum;
    };
    EXPECT_LT (meanSaturation (dimmed), 0.3f * meanSaturation (first));
}
