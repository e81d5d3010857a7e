/*
 * Checks the editor's small switches: which position or state a click or drag gives, what is
 * reported, and what is painted. Mapping and clamping are tested on bare objects, pointer input
 * and pictures on widgets that the harness hosts in a window. The picture tests render one widget
 * in different states and compare pixels, so toggle state and pointer position have to be set
 * before each render. Where just the look matters, the state is set without notification.
 */
#include <gtest/gtest.h>

#include "editor/ChoiceSwitch.h"
#include "editor/FuzzLookAndFeel.h"
#include "editor/ModuleSwitch.h"
#include "editor/SlideSwitch.h"
#include "editor/SyncButton.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/HostedWidget.h"

#include <array>
#include <vector>

namespace
{
    // Darkest luminance of the picture composited on white: how strong the darkest ink is.
    float darkestInk (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starts at white, so an area without ink gives 1. Compositing on white makes faint,
        // half-transparent ink count as light instead of by its bare colour.
        float darkest = 1.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                darkest = juce::jmin (darkest, juce::Colours::white.overlaidWith (image.getPixelAt (x, y)).getBrightness());
        return darkest;
    }
}

//==============================================================================
TEST (ChoiceSwitch, MapsXOverTheWidthToPositions)
{
    ChoiceSwitch choiceSwitch;
    choiceSwitch.setSize (54, 22);

    struct Case { int x, expected; };
    // Three positions share 54 px, 18 px each: 17 is the last x of position 0, 18 the first of
    // position 1, and 36 the first of position 2. Points outside the width clamp to the nearest
    // end.
    const Case cases[] { { 0, 0 }, { 17, 0 }, { 18, 1 }, { 35, 1 }, { 36, 2 }, { 53, 2 }, { -5, 0 }, { 80, 2 },
                         { 18, 1 }, { 0, 0 } };
    std::vector<int> reported;
    choiceSwitch.onChange = [&reported] (int i) { reported.push_back (i); };

    for (auto c : cases)
    {
        choiceSwitch.setIndexFromX (c.x);
        EXPECT_EQ (choiceSwitch.getIndex(), c.expected) << c.x;
        // The starting position 0 is not reported, so an empty list stands for 0. After that the
        // last report must agree with the index, also when a call changed nothing.
        EXPECT_EQ (reported.empty() ? 0 : reported.back(), c.expected) << c.x;
    }

    // Only the changes are reported: 0 -> 1 -> 2, then 2 -> 0 -> 2 -> 1 -> 0.
    EXPECT_EQ (reported, (std::vector<int> { 1, 2, 0, 2, 1, 0 }));

    choiceSwitch.setSize (1, 22);     // a width below 2 counts as 1: no division by zero
    choiceSwitch.setIndexFromX (0);
    EXPECT_EQ (choiceSwitch.getIndex(), 0);
    choiceSwitch.setIndexFromX (1);
    EXPECT_EQ (choiceSwitch.getIndex(), 2);
}

TEST (ChoiceSwitch, SetIndexClampsAndNeverReports)
{
    ChoiceSwitch choiceSwitch;
    int reports = 0;
    choiceSwitch.onChange = [&reports] (int) { ++reports; };

    struct Case { int requested, expected; };
    // The switch has three positions without being given any choices, so 7 clamps to 2.
    for (auto c : { Case { -3, 0 }, Case { 7, 2 }, Case { 1, 1 }, Case { 2, 2 } })
    {
        choiceSwitch.setIndex (c.requested);
        EXPECT_EQ (choiceSwitch.getIndex(), c.expected);
    }

    EXPECT_EQ (reports, 0);
    EXPECT_EQ (choiceSwitch.getNumChoices(), 3);
}

TEST (ChoiceSwitch, ClicksAndDragsThroughThePeer)
{
    HostedWidget<ChoiceSwitch> hosted ({ 10, 10, 54, 22 });
    auto& harness = *hosted.harness;
    std::vector<int> reported;
    hosted.widget.onChange = [&reported] (int i) { reported.push_back (i); };

    // Clicking the position already selected reports nothing and repaints nothing.
    harness.moveTo (hosted.at (5, 11));
    // The pointer was moved there first, so the hover repaint is already done and cannot be
    // counted as one caused by the click.
    EXPECT_EQ (hosted.repaintsDuring ([&] { harness.click (hosted.at (5, 11)); }), 0);
    EXPECT_TRUE (reported.empty());

    // A slow drag reports every new position; a jump reports once; outside clamps.
    harness.press (hosted.at (5, 11));
    // 12 is still position 0, 20 and 30 are position 1, 40 and 50 position 2, and 90 clamps to 2.
    // Six drag events therefore give two reports.
    for (float x : { 12.0f, 20.0f, 30.0f, 40.0f, 50.0f, 90.0f })
        harness.dragTo (hosted.at (x, 11));
    harness.release();
    EXPECT_EQ (reported, (std::vector<int> { 1, 2 }));

    reported.clear();
    harness.press (hosted.at (50, 11));
    // The press at 50 hit the selected position 2 and reported nothing. This jump passes over
    // position 1 without reporting it, and the next point, outside the switch, clamps to 0 again.
    harness.dragTo (hosted.at (2, 11));
    harness.dragTo (hosted.at (-30, 40));
    harness.release();
    EXPECT_EQ (reported, (std::vector<int> { 0 }));

    EXPECT_GT (hosted.repaintsDuring ([&] { harness.click (hosted.at (27, 11)); }), 0);
    EXPECT_EQ (hosted.widget.getIndex(), 1);
}

TEST (ChoiceSwitch, HighlightFollowsThePointer)
{
    HostedWidget<ChoiceSwitch> hosted ({ 10, 10, 54, 22 });
    auto& harness = *hosted.harness;

    const auto away = hosted.render();
    EXPECT_GT (hosted.repaintsDuring ([&] { harness.moveTo (hosted.at (27, 11)); }), 0);
    const auto over = hosted.render();
    EXPECT_FALSE (imagesEqual (away, over));

    // The picture must return exactly to the first one, so no trace of the highlight may remain
    // once the pointer has left.
    harness.moveAway();
    EXPECT_TRUE (imagesEqual (away, hosted.render()));
}

//==============================================================================
TEST (SlideSwitch, KnobJumpsBetweenTheEndsAndTogglesOnClick)
{
    HostedWidget<SlideSwitch> hosted ({ 10, 10, 46, 22 });
    auto& harness = *hosted.harness;
    auto& button = hosted.widget;

    EXPECT_EQ (button.getName(), juce::String ("Mode"));
    EXPECT_EQ (button.getButtonText(), juce::String ("Mode"));
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Knob face lighter than the bare track: left end when off, right end when on.
    auto knobSide = [&hosted]
    {
        const auto image = hosted.render();
        // The two sample points mirror each other about the middle of the 46 px width, 15 px to
        // each side of x 23, so the brighter one shows where the knob is.
        const auto left = image.getPixelAt (8, 6).getBrightness(), right = image.getPixelAt (38, 6).getBrightness();
        return left > right ? 'L' : 'R';
    };

    EXPECT_EQ (knobSide(), 'L');
    harness.click (hosted.at (23, 11));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (knobSide(), 'R');

    // Holding the button down shows nothing new; the toggle happens on release.
    harness.moveTo (hosted.at (23, 11));
    // The reference is taken with the pointer already over the button; otherwise the hover
    // highlight would show up as a difference caused by the press.
    const auto hovered = hosted.render();
    harness.press (hosted.at (23, 11));
    EXPECT_TRUE (imagesEqual (hovered, hosted.render()));
    harness.release();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (knobSide(), 'L');
}

//==============================================================================
TEST (SyncButton, TogglesWithItsTooltipAndPreferredWidth)
{
    HostedWidget<SyncButton> hosted ({ 10, 10, 49, 16 });
    auto& button = hosted.widget;

    EXPECT_EQ (button.getName(), juce::String ("SYNC"));
    EXPECT_EQ (button.getTooltip(), juce::String ("Lock to host tempo: the knob picks a note value instead"));

    const auto textWidth = getStringWidth (SyncButton::getLabelFont(), "SYNC");
    // Rounded up to whole pixels, so a fractional text width is not cut short.
    EXPECT_EQ (button.getPreferredWidth(), (int) std::ceil (textWidth + 18.0f));
    EXPECT_GT (textWidth, getStringWidth (makeFont (10.0f, "Bold"), "SYNC"));   // the extra kerning

    hosted.harness->click (hosted.at (20, 8));
    EXPECT_TRUE (button.getToggleState());
    hosted.harness->click (hosted.at (20, 8));
    EXPECT_FALSE (button.getToggleState());
}

TEST (ModuleSwitch, TogglesAndSaysWhatItSwitches)
{
    struct Case { const char* name; juce::uint32 colour; const char* tooltip; };
    const Case cases[] {
        { "FUZZ", 0xffe0401c, "Switch fuzz on / off" },
        { "TAPE ECHO", 0xff3fae5a, "Switch tape echo on / off" },
    };

    for (const auto& c : cases)
    {
        ModuleSwitch moduleSwitch (c.name, juce::Colour (c.colour));
        EXPECT_EQ (moduleSwitch.getName(), juce::String (c.name));
        // The tooltip is built from the name in lower case, while the name itself keeps its
        // capitals.
        EXPECT_EQ (moduleSwitch.getTooltip(), juce::String (c.tooltip));
        EXPECT_EQ (moduleSwitch.colour.getARGB(), c.colour);
        EXPECT_TRUE (moduleSwitch.getClickingTogglesState());
    }

    HostedWidget<ModuleSwitch> hosted ({ 10, 10, 120, 22 }, "REVERB", juce::Colour (0xff3f86d8));
    hosted.harness->click (hosted.at (30, 11));
    EXPECT_TRUE (hosted.widget.getToggleState());
}

TEST (SwitchLabels, InkStrengthFollowsStateAndHover)
{
    // The label is full ink when on; when off it is stronger under the mouse than away.
    auto measure = [] (auto& hosted, juce::Rectangle<int> labelArea)
    {
        auto& harness = *hosted.harness;
        auto& button = hosted.widget;
        // The pointer leaves before the on and off pictures, since hovering changes the ink. The
        // result is ordered on, hovered off, off, and a lower value means darker ink.
        harness.moveAway();
        button.setToggleState (true, juce::dontSendNotification);
        const auto on = darkestInk (hosted.render(), labelArea);
        button.setToggleState (false, juce::dontSendNotification);
        const auto off = darkestInk (hosted.render(), labelArea);
        harness.moveTo (hosted.at (5, 5));
        const auto offHovered = darkestInk (hosted.render(), labelArea);
        harness.moveAway();
        return std::array<float, 3> { on, offHovered, off };
    };

    {
        HostedWidget<SyncButton> sync ({ 10, 10, 49, 16 });
        // The area starts right of the lamp, whose centre is near x 5.5, so the lamp's own dark
        // pixels cannot pass for label ink. The module switch below starts at 22 for the same
        // reason.
        const auto ink = measure (sync, { 16, 0, 33, 16 });
        EXPECT_LT (ink[0] + 0.1f, ink[1]);
        EXPECT_LT (ink[1] + 0.05f, ink[2]);
    }
    {
        HostedWidget<ModuleSwitch> module ({ 10, 10, 120, 22 }, "TREMOLO", juce::Colour (0xffeac020));
        const auto ink = measure (module, { 22, 0, 98, 22 });
        EXPECT_LT (ink[0] + 0.1f, ink[1]);
        EXPECT_LT (ink[1] + 0.05f, ink[2]);
    }
}

TEST (SwitchLamps, LitLampsGlowInTheirColour)
{
    // Lamp centres: SYNC at (5.5, 8), the module lamp at (7.5, 11).
    HostedWidget<SyncButton> sync ({ 10, 10, 49, 16 });
    HostedWidget<ModuleSwitch> module ({ 10, 10, 120, 22 }, "FUZZ", juce::Colour (0xffe0401c));

    // The two hosts are different template types, so each probe holds its button by the common
    // base class and renders through a function. Both refer to the hosts above, which have to
    // outlive the probes.
    struct Probe { juce::Button& button; std::function<juce::Image()> render; juce::Point<int> lamp; };
    const Probe probes[] { { sync.widget, [&] { return sync.render(); }, { 6, 9 } },
                           { module.widget, [&] { return module.render(); }, { 8, 12 } } };

    for (const auto& probe : probes)
    {
        probe.button.setToggleState (false, juce::dontSendNotification);
        const auto off = probe.render().getPixelAt (probe.lamp.x, probe.lamp.y);
        probe.button.setToggleState (true, juce::dontSendNotification);
        const auto on = probe.render().getPixelAt (probe.lamp.x, probe.lamp.y);

        // A margin of 0.3 demands a clearly lit lamp, not a slight change of shade.
        EXPECT_GT (on.getBrightness(), off.getBrightness() + 0.3f);
        EXPECT_GT (on.getRed(), on.getBlue());     // amber and red lamps
    }
}
