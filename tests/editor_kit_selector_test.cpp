/*
 * Checks the selector knob through its state, its callback and its picture: where the detents lie,
 * how clicks, drags and wheel turns choose an index, and what is painted. The fixture hosts one
 * knob in a window and records the indices it reports, so a test can compare state and callbacks.
 * Exact float positions go straight to mouseDown and mouseDrag, while the harness sends gestures
 * through the window. An index set from code must stay silent, and user input must report real
 * changes only.
 */
#include <gtest/gtest.h>

#include "editor/SelectorKnob.h"
#include "tests/support/HostedWidget.h"

#include <cmath>
#include <vector>

namespace
{
    // A selector in the editor's 72 x 90 module cell: centre (36, 45.36), radius 17.
    struct Selector : HostedWidget<SelectorKnob>
    {
        explicit Selector (juce::StringArray choices = { "Off", "On" }, int index = 0)
            : HostedWidget<SelectorKnob> ({ 10, 10, 72, 90 })
        {
            widget.choices = choices;
            widget.caption = "OCTAVE";
            widget.setIndex (index);
            widget.onChange = [this] (int i) { reported.push_back (i); };
        }

        // An event exactly at a point of the knob's own coordinates, handed to the knob as
        // the framework would, for cases that need exact float positions.
        juce::MouseEvent eventAt (juce::Point<float> p)
        {
            const auto now = juce::Time::getCurrentTime();
            // The press position is p as well, so a drag event made here carries a drag distance
            // of zero. The knob has to measure movement from a position it stored itself.
            return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &widget, &widget, now, p, now, 1, false };
        }

        std::vector<int> reported;
    };

    constexpr float cy = 72.0f * 0.63f;
}

TEST (SelectorKnob, GeometryOfTheModuleCell)
{
    Selector selector;
    const auto geometry = selector.widget.getGeometry();

    EXPECT_FLOAT_EQ (geometry.centre.x, 36.0f);
    EXPECT_FLOAT_EQ (geometry.centre.y, 45.36f);
    EXPECT_FLOAT_EQ (geometry.radius, 17.0f);
    // The factor 0.017453292 turns degrees into radians. Two choices lie 100 degrees apart; with
    // three, the spacing is 60, so the geometry has to be fetched again once choices changes.
    EXPECT_NEAR (geometry.detentAngle (0), -50.0f * 0.017453292f, 1.0e-6f);
    EXPECT_NEAR (geometry.detentAngle (1), 50.0f * 0.017453292f, 1.0e-6f);

    selector.widget.choices = { "A", "B", "C" };
    EXPECT_NEAR (selector.widget.getGeometry().detentAngle (0), -60.0f * 0.017453292f, 1.0e-6f);
    EXPECT_NEAR (selector.widget.getGeometry().detentAngle (1), 0.0f, 1.0e-6f);
}

TEST (SelectorKnob, SetIndexClampsWithoutReporting)
{
    Selector selector;
    struct Case { int requested, expected; };

    for (auto c : { Case { -3, 0 }, Case { 7, 1 }, Case { 1, 1 } })
    {
        selector.widget.setIndex (c.requested);
        EXPECT_EQ (selector.widget.getIndex(), c.expected);
    }

    EXPECT_TRUE (selector.reported.empty());
    // The loop ends on index 1, so asking for 1 again must not repaint, while 0 is a real change.
    EXPECT_EQ (selector.repaintsDuring ([&] { selector.widget.setIndex (1); }), 0);
    EXPECT_GT (selector.repaintsDuring ([&] { selector.widget.setIndex (0); }), 0);
}

TEST (SelectorKnob, ClickZones)
{
    struct Case { const char* what; int numChoices; int startIndex; juce::Point<float> at; int expected; bool reports; };
    // A point inside the 17 px radius advances the index and wraps at the end. Outside it, a point
    // above or level with the centre picks the detent nearest in angle: (55, 24) is 19 right and
    // 21.36 up, about 42 degrees, so 50 wins. At (5, cy) the angle is -90 degrees, so the left
    // detent wins and, being selected already, is not reported.
    const Case cases[] {
        { "on the knob toggles",                2, 0, { 36.0f, 45.0f }, 1, true },
        { "on the knob toggles back",           2, 1, { 40.0f, 50.0f }, 0, true },
        { "on the knob cycles three",           3, 2, { 36.0f, 45.0f }, 0, true },
        { "lower half beside the knob steps",   2, 0, { 3.0f, 60.0f },  1, true },
        { "label of the right detent",          2, 0, { 55.0f, 24.0f }, 1, true },
        { "label of the left detent",           2, 1, { 16.0f, 24.0f }, 0, true },
        { "level with the centre is by angle",  2, 0, { 5.0f, cy },     0, false },
        { "bisector keeps the lower index",     2, 1, { 36.0f, 8.0f },  0, true },
        { "middle of three above the knob",     3, 0, { 36.0f, 10.0f }, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Selector selector (c.numChoices == 2 ? juce::StringArray { "Off", "On" } : juce::StringArray { "A", "B", "C" },
                           c.startIndex);
        selector.widget.mouseDown (selector.eventAt (c.at));

        EXPECT_EQ (selector.widget.getIndex(), c.expected);
        EXPECT_EQ (selector.reported, c.reports ? std::vector<int> { c.expected } : std::vector<int> {});
    }
}

TEST (SelectorKnob, ClicksThroughThePeerAndTheCaptionStripIsNotTheKnobs)
{
    Selector selector;
    auto& harness = *selector.harness;

    harness.click (selector.at (36, 45));
    harness.click (selector.at (36, 45));
    EXPECT_EQ (selector.reported, (std::vector<int> { 1, 0 }));

    EXPECT_TRUE (selector.widget.hitTest (36, 71));
    EXPECT_FALSE (selector.widget.hitTest (36, 72));
    // hitTest gives up the caption strip from row 72 on, so a click at y 80 leaves index and
    // report list alone.
    harness.click (selector.at (36, 80));
    EXPECT_EQ (selector.widget.getIndex(), 0);
    EXPECT_EQ (selector.reported.size(), 2u);
}

TEST (SelectorKnob, DragStepsOncePerEighteenPixels)
{
    Selector selector ({ "A", "B", "C" });
    auto& harness = *selector.harness;

    // Pressing above the left detent keeps index 0; then drag horizontally.
    harness.press (selector.at (5, 5));
    // Positions follow on from one another, and a step sets the reference to the current x. From
    // 63 to 100 is 37 px, which moves the reference although the index is already 2; 64 is then 36
    // px back, enough for one step down.
    struct Step { float x, y; int expectedIndex; };
    const Step steps[] {
        { 22.0f, 5.0f, 0 },      // 17 px: nothing yet
        { 23.0f, 5.0f, 1 },      // 18 px: one step, the distance starts again
        { 23.0f, 60.0f, 1 },     // vertical movement is ignored
        { 63.0f, 60.0f, 2 },     // 40 px in one event: still only one step
        { 100.0f, 60.0f, 2 },    // 37 px further: at the end, nothing to step to
        { 83.0f, 60.0f, 2 },     // the overshoot was dropped: 17 px back does nothing
        { 64.0f, 60.0f, 1 },
    };

    for (const auto& s : steps)
    {
        harness.dragTo (selector.at (s.x, s.y));
        EXPECT_EQ (selector.widget.getIndex(), s.expectedIndex) << s.x;
    }

    harness.release();
    EXPECT_EQ (selector.reported, (std::vector<int> { 1, 2, 1 }));
}

TEST (SelectorKnob, DragLeftAtTheFirstIndexReportsNothing)
{
    Selector selector;
    auto& knob = selector.widget;

    knob.mouseDown (selector.eventAt ({ 5.0f, 5.0f }));           // above the left detent: stays 0
    knob.mouseDrag (selector.eventAt ({ -20.0f, 5.0f }));         // -25: a step that cannot move
    knob.mouseDrag (selector.eventAt ({ -3.0f, 5.0f }));          // +17 after the reset: nothing
    EXPECT_EQ (knob.getIndex(), 0);
    EXPECT_TRUE (selector.reported.empty());

    // The refused step moved the reference to -20, and -2 is 18 px from there. Measured from the
    // press at 5 it would be 7 px to the left and would not step.
    knob.mouseDrag (selector.eventAt ({ -2.0f, 5.0f }));          // +18 in all
    EXPECT_EQ (selector.reported, (std::vector<int> { 1 }));
}

TEST (SelectorKnob, WheelStepsOncePerEvent)
{
    struct Case { float dx, dy; int start, expected; };
    // The axis with the larger movement decides the direction, and its size does not matter: -3.0
    // still gives one step.
    const Case cases[] {
        { 0.0f, 0.5f, 0, 1 },      // vertical upwards: up
        { 0.0f, -3.0f, 2, 1 },     // vertical downwards: one step only
        { 0.5f, 0.1f, 1, 0 },      // horizontal positive: down
        { -0.5f, 0.1f, 1, 2 },
        { 0.3f, -0.3f, 1, 0 },     // equal magnitudes count as vertical
        { 0.0f, 0.0f, 1, 1 },
        { 0.0f, 0.5f, 2, 2 },      // no wrap
    };

    for (const auto& c : cases)
    {
        Selector selector ({ "A", "B", "C" }, c.start);
        selector.harness->wheel (selector.at (36, 45), c.dx, c.dy);
        EXPECT_EQ (selector.widget.getIndex(), c.expected) << c.dx << " " << c.dy;
        EXPECT_EQ (selector.reported.size(), c.expected != c.start ? 1u : 0u);
    }
}

TEST (SelectorKnob, PointerShowsTheDetentEvenWithoutChoices)
{
    // With an empty list the knob still has two positions, so index 1 must not be clamped to 0.
    for (int index : { 0, 1 })
    {
        Selector selector ({}, index);
        const auto image = selector.render();

        // The light pointer line: brightest spot on a circle of 0.6 r around the centre.
        float bestAngle = 0.0f, bestLevel = -1.0f;
        for (int step = 0; step < 720; ++step)
        {
            const auto a = (float) step * juce::MathConstants<float>::twoPi / 720.0f - juce::MathConstants<float>::pi;
            // Angle 0 points up and grows clockwise, hence the minus before the cosine. One pixel
            // at a radius of 10.2 is nearly 0.1 rad, which is the tolerance used below.
            const auto level = image.getPixelAt (juce::roundToInt (36.0f + 10.2f * std::sin (a)),
                                                 juce::roundToInt (cy - 10.2f * std::cos (a))).getBrightness();
            if (level > bestLevel) { bestLevel = level; bestAngle = a; }
        }

        EXPECT_NEAR (bestAngle, (index == 0 ? -50.0f : 50.0f) * 0.017453292f, 0.1f);
    }
}

TEST (SelectorKnob, HoverLightensTheKnob)
{
    Selector selector;
    const auto away = selector.render();
    EXPECT_GT (selector.repaintsDuring ([&] { selector.harness->moveTo (selector.at (36, 45)); }), 0);
    const auto over = selector.render();

    // (27, 54) is about 12.5 px from the centre, down and to the left: inside the knob, but clear
    // of the pointer, which stands up and to the left at index 0.
    EXPECT_GT (over.getPixelAt (27, 54).getBrightness(), away.getPixelAt (27, 54).getBrightness());
}
