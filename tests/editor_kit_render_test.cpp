/*
 * Draws onto flat plate-coloured sheets and hands each finished sheet to the reference comparison
 * under a fixed name. The first test calls the drawing functions directly on the sheet's graphics
 * context; the other two host real widgets, put them in a state, photograph them and paste the
 * pictures in a grid. Positions are fixed numbers, so moving, adding or reordering an item changes
 * the sheet's stored picture. State has to be set before the picture is taken, and saving comes
 * last.
 */
#include <gtest/gtest.h>

#include "editor/FuzzLookAndFeel.h"
#include "editor/ChoiceSwitch.h"
#include "editor/ModuleSwitch.h"
#include "editor/SelectorKnob.h"
#include "editor/SlideSwitch.h"
#include "editor/SyncButton.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/HostedWidget.h"
#include "tests/support/ReferenceImages.h"

// Renders the kit's artwork and the widgets in their states and compares each picture with
// its stored reference in tests/data/renders, within a small tolerance (see
// ReferenceImages.h). After a deliberate change of the artwork, write new references with
//     TAVRINE_WRITE_REFERENCES=1 xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/TavrineTests --gtest_filter='EditorKitRenders.*'
// and look at them before committing (tests/data/README.md). Every render is also written to
// build/renders.
namespace
{
    struct Sheet
    {
        // The initialisers run in the order the members are declared, and g draws into image, so
        // image must stay declared before g.
        Sheet (int w, int h) : image (juce::Image::ARGB, w, h, true), g (image)
        {
            g.fillAll (juce::Colour (0xffc6c6c3));
        }

        void save (const juce::String& name)
        {
            // Guards against a blank sheet: the colour here must equal the constructor's fill, or
            // the bare plate would itself count as ink. A failure is recorded without returning,
            // so the comparison below still runs.
            EXPECT_GT (countInkPixels (image, juce::Colour (0xffc6c6c3)), 100) << name;
            referenceImages::expectMatches (image, name);
        }

        // Places a picture of the widget (on the sheet's plate colour) at the given point.
        void place (const juce::Image& picture, int x, int y)
        {
            g.drawImageAt (picture, x, y);
        }

        juce::Image image;
        juce::Graphics g;
    };

    // Pictures of a hosted widget: idle, under the mouse and (for buttons) toggled on.
    template <typename Widget>
    juce::Image pictureOf (HostedWidget<Widget>& hosted, bool hovered)
    {
        // A hosted widget can be photographed several times, so the mouse is placed for every
        // picture; without the else branch a hover would carry over into the next one.
        if (hovered)
            hosted.harness->moveTo (hosted.at (4.0f, 4.0f));
        else
            hosted.harness->moveAway();

        return hosted.render();
    }
}

TEST (EditorKitRenders, DrawingKit)
{
    FuzzLookAndFeel lf;
    Sheet sheet (520, 300);
    auto& g = sheet.g;

    const float angles[] { -2.4f, -1.0f, 0.0f, 1.2f, 2.4f };
    // Centres fall at x = 40, 100, 160, 220 and 280. Each angle is drawn twice, 60 px apart
    // vertically, with only the last flag changed.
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

    // The colour stays set on g for the three texts below; only the font changes between them.
    g.setColour (inkColour);
    g.setFont (makeFont (15.5f, "Medium").withExtraKerningFactor (0.06f));
    g.drawText ("SIXTIES RECORD MACHINE", 20, 250, 240, 20, juce::Justification::centredLeft);
    g.setFont (makeFont (15.0f, "Bold").withExtraKerningFactor (0.12f));
    // The escaped bytes are UTF-8, which a plain char literal would not carry into a juce::String.
    // The space before RPM also ends the last hex escape.
    g.drawText (juce::String::fromUTF8 ("33\xe2\x85\x93 RPM"), 270, 250, 120, 20, juce::Justification::centredLeft);
    g.setFont (makeFont (15.0f, "Bold Italic"));
    g.drawText ("Bold Italic", 390, 250, 120, 20, juce::Justification::centredLeft);

    sheet.save ("drawing-kit");

    // The texture is all streaks from one fixed seed: its reference holds each of them.
    referenceImages::expectMatches (lf.metalTexture, "metal-texture");
    // Compared directly, so the sheet's ink count does not apply here.
    referenceImages::expectMatches (lf.getKnobCapImage (67, false), "knob-cap");
}

TEST (EditorKitRenders, SwitchesAndButtons)
{
    Sheet sheet (420, 200);

    HostedWidget<SlideSwitch> slide ({ 10, 10, 46, 22 });
    HostedWidget<ChoiceSwitch> choice ({ 10, 10, 54, 22 });
    HostedWidget<SyncButton> sync ({ 10, 10, 49, 16 });
    HostedWidget<ModuleSwitch> fuzz ({ 10, 10, 90, 22 }, "FUZZ", juce::Colour (0xffe0401c));
    HostedWidget<ModuleSwitch> echo ({ 10, 10, 130, 22 }, "TAPE ECHO", juce::Colour (0xff3fae5a));

    // Column 0 is idle, column 1 hovered, column 2 switched on with the mouse away; x becomes 10,
    // 150 and 290.
    for (int column = 0; column < 3; ++column)
    {
        const bool on = column == 2, hovered = column == 1;
        const auto x = 10 + column * 140;

        slide.widget.setToggleState (on, juce::dontSendNotification);
        sheet.place (pictureOf (slide, hovered), x, 10);

        // The column doubles as the index, so all three positions appear, and the middle one is
        // also the hovered one.
        choice.widget.setIndex (column);
        sheet.place (pictureOf (choice, hovered), x + 60, 10);

        sync.widget.setToggleState (on, juce::dontSendNotification);
        sheet.place (pictureOf (sync, hovered), x, 50);

        fuzz.widget.setToggleState (on, juce::dontSendNotification);
        sheet.place (pictureOf (fuzz, hovered), x, 90);

        echo.widget.setToggleState (on, juce::dontSendNotification);
        sheet.place (pictureOf (echo, hovered), x, 130);
    }

    sheet.save ("switches-and-buttons");
}

TEST (EditorKitRenders, SelectorKnobs)
{
    Sheet sheet (330, 110);
    // Paired by position with the indices below: "Off", "On", "High" would need index 2, so the
    // third shows "Mid". The last has no choices at all and keeps index 0, which names no entry.
    const juce::StringArray choiceLists[] { { "Off", "On" }, { "Off", "On" }, { "Low", "Mid", "High" }, {} };
    const int indices[] { 0, 1, 1, 0 };

    for (int i = 0; i < 4; ++i)
    {
        // Built anew on each pass, so no choice, caption or hover carries over from the selector
        // before.
        HostedWidget<SelectorKnob> selector ({ 10, 10, 72, 90 });
        selector.widget.choices = choiceLists[i];
        selector.widget.caption = i == 3 ? "EMPTY" : "OCTAVE";
        selector.widget.setIndex (indices[i]);
        // Only the second selector is hovered. Pictures start at x = 10, 90, 170 and 250.
        sheet.place (pictureOf (selector, i == 1), 10 + i * 80, 10);
    }

    sheet.save ("selector-knobs");
}
