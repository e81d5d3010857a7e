#include <gtest/gtest.h>

#include "editor/FuzzLookAndFeel.h"
#include "tests/support/ComponentHarness.h"

// Writes pictures of the kit's artwork and the widgets in their states into the build
// folder (build/renders), so a person can look at them; each picture must hold ink.
namespace
{
    struct Sheet
    {
        Sheet (int w, int h) : image (juce::Image::ARGB, w, h, true), g (image)
        {
            g.fillAll (juce::Colour (0xffc6c6c3));
        }

        void save (const juce::String& name)
        {
            EXPECT_GT (countInkPixels (image, juce::Colour (0xffc6c6c3)), 100) << name;
            EXPECT_TRUE (writeRender (image, name).existsAsFile()) << name;
        }

        juce::Image image;
        juce::Graphics g;
    };
}

TEST (EditorKitRenders, DrawingKit)
{
    FuzzLookAndFeel lf;
    Sheet sheet (520, 300);
    auto& g = sheet.g;

    const float angles[] { -2.4f, -1.0f, 0.0f, 1.2f, 2.4f };
    for (int i = 0; i < 5; ++i)
    {
        lf.drawKnob (g, { 40.0f + 60.0f * (float) i, 40.0f }, 21.0f, angles[i], false);
        lf.drawKnob (g, { 40.0f + 60.0f * (float) i, 100.0f }, 21.0f, angles[i], true);
    }
    lf.drawKnob (g, { 400.0f, 70.0f }, 45.0f, 0.8f, false);

    drawScrew (g, { 30.0f, 160.0f }, 6.0f, 0.0f);
    drawScrew (g, { 60.0f, 160.0f }, 6.0f, 0.3f);
    drawScrew (g, { 100.0f, 160.0f }, 12.0f, 0.7f);

    drawButtonBody (g, { 140.0f, 146.0f, 100.0f, 28.0f }, false, false);
    drawButtonBody (g, { 250.0f, 146.0f, 100.0f, 28.0f }, false, true);
    drawButtonBody (g, { 360.0f, 146.0f, 100.0f, 28.0f }, true, true);

    drawButtonLamp (g, { 30.0f, 200.0f, 13.0f, 13.0f }, juce::Colour (0xffe0401c), true);
    drawButtonLamp (g, { 60.0f, 200.0f, 13.0f, 13.0f }, juce::Colour (0xffe0401c), false);

    drawSlideSwitch (g, { 100.0f, 196.0f, 46.0f, 22.0f }, 0.52f, 0.0f, false);
    drawSlideSwitch (g, { 160.0f, 196.0f, 46.0f, 22.0f }, 0.52f, 1.0f, true);
    drawSlideSwitch (g, { 220.0f, 196.0f, 54.0f, 22.0f }, 1.15f / 3.0f, 0.5f, false);

    drawEngravedText (g, "weylan", makeFontWithOptions ("Georgia", "Bold Italic", 38.0f), { 300.0f, 190.0f, 200.0f, 44.0f },
                      juce::Justification::centredLeft,
                      juce::Colour (0xff5a5a5a), juce::Colour (0xff1a1a1a), juce::Colour (0xff4a4a4a));

    g.setColour (inkColour);
    g.setFont (makeFont (15.5f, "Medium").withExtraKerningFactor (0.06f));
    g.drawText ("SIXTIES RECORD MACHINE", 20, 250, 240, 20, juce::Justification::centredLeft);
    g.setFont (makeFont (15.0f, "Bold").withExtraKerningFactor (0.12f));
    g.drawText (juce::String::fromUTF8 ("33\xe2\x85\x93 RPM"), 270, 250, 120, 20, juce::Justification::centredLeft);
    g.setFont (makeFont (15.0f, "Bold Italic"));
    g.drawText ("Bold Italic", 390, 250, 120, 20, juce::Justification::centredLeft);

    sheet.save ("drawing-kit");
    EXPECT_TRUE (writeRender (lf.metalTexture, "metal-texture").existsAsFile());
    EXPECT_TRUE (writeRender (lf.getKnobCapImage (67, false), "knob-cap").existsAsFile());
}
