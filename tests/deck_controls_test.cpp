/*
 * Drives the deck's widgets with simulated mouse input and host parameter changes, then checks the
 * parameter's plain value, the logged gesture letters and the rendered pixels. Widgets and hosts
 * are built afresh inside the tests, so no parameter state passes from one test to the next. Where
 * a test logs a click, it sets the starting value first and attaches the log afterwards, so that
 * the log holds the click's own traffic only. Pictures are compared either at one lamp pixel or as
 * a whole; whole-picture comparisons need the pointer in the same state in both renders.
 */
#include <gtest/gtest.h>

#include "editor/PitchFader.h"
#include "editor/SpeedSelector.h"
#include "editor/StartStopButton.h"
#include "editor/StatusLed.h"
#include "editor/Turntable.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/DeckTestSupport.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ParameterTreeHost.h"

namespace
{
    // The harness presses the left button only; a press with any other button goes
    // straight to the peer the same way.
    void clickWithButton (ComponentHarness& harness, juce::Point<float> position, juce::ModifierKeys::Flags button)
    {
        harness.moveTo (position);
        const auto time = juce::Time::currentTimeMillis();

        // The first pass is the press, with the button's flag set; the second, with no flags, is
        // the release at the same point and time.
        for (const auto mods : { juce::ModifierKeys (button), juce::ModifierKeys() })
        {
            // This is a global of the framework, so it must agree with the event being sent. The
            // second pass leaves it empty, and no button seems held to whatever runs next.
            juce::ModifierKeys::currentModifiers = mods;
            harness.getPeer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, time);
        }
    }

    // Red channel at a point of a render: lamps glow red when lit and are near black when dark.
    int redAt (const juce::Image& image, int x, int y)
    {
        // A point outside the image reads as transparent black, so a wrong coordinate gives 0 and
        // would pass for a dark lamp.
        return image.getPixelAt (x, y).getRed();
    }

    constexpr int lampLitRed = 150;
}

//==============================================================================
TEST (StartStopButton, TogglesTheDeckOnMouseDownWithAnyButton)
{
    // The values are those of the bypass parameter: 0 is a running deck, 1 a stopped one.
    struct Case { const char* name; juce::ModifierKeys::Flags button; float before; float after; };

    const Case cases[] =
    {
        { "left stops",    juce::ModifierKeys::leftButtonModifier,   0.0f, 1.0f },
        { "left starts",   juce::ModifierKeys::leftButtonModifier,   1.0f, 0.0f },
        { "right stops",   juce::ModifierKeys::rightButtonModifier,  0.0f, 1.0f },
        { "middle starts", juce::ModifierKeys::middleButtonModifier, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        ParameterTreeHost host;
        host.setPlainValue (ParamIDs::bypass, c.before);
        StartStopButton button (host.parameter (ParamIDs::bypass));
        Backdrop backdrop (button);
        ComponentHarness harness (backdrop, 100, 28);
        ParameterLog log (host.parameter (ParamIDs::bypass));

        clickWithButton (harness, { 50.0f, 14.0f }, c.button);

        EXPECT_EQ (host.plainValue (ParamIDs::bypass), c.after) << c.name;
        // One gesture begin, one value and one gesture end. A button that toggled again on release
        // would log more and end at the value it started from.
        EXPECT_EQ (log.text, "bve") << c.name;
    }
}

// Takes pictures before the press, while held, after the release and after a host start. The value
// is checked while the button is still down, which ties the toggle to the press and not to the
// release.
TEST (StartStopButton, LampFollowsTheParameterBeforeTheButtonIsReleased)
{
    ParameterTreeHost host;
    StartStopButton button (host.parameter (ParamIDs::bypass));
    Backdrop backdrop (button);
    ComponentHarness harness (backdrop, 100, 28);

    // The lamp sits at (9.2, 9.2, 7.6, 7.6); it sinks by 0.8 px while pressed.
    const auto idle = harness.render();
    // The lamp's centre is 9.2 + 3.8 = 13 on both axes.
    EXPECT_GT (redAt (idle, 13, 13), lampLitRed);
    writeRender (idle, "start_stop_running");

    harness.press ({ 50.0f, 14.0f });
    EXPECT_EQ (host.plainValue (ParamIDs::bypass), 1.0f);
    const auto held = harness.render();
    // Sunk by 0.8 px the centre lies at y 13.8, hence row 14 here instead of 13.
    EXPECT_LT (redAt (held, 13, 14), lampLitRed) << "dark as soon as the deck is stopped";
    writeRender (held, "start_stop_pressed_stopped");

    harness.release();
    // The first picture was taken before any mouse event, so the pointer has to leave before a
    // later one can be expected to match it pixel for pixel.
    harness.moveAway();
    const auto stopped = harness.render();
    // The deck is stopped in both pictures, so the lamp's state cannot be what makes them differ.
    EXPECT_FALSE (imagesEqual (held, stopped)) << "the body comes back up on release";
    writeRender (stopped, "start_stop_stopped");

    host.setPlainValue (ParamIDs::bypass, 0.0f);
    EXPECT_TRUE (imagesEqual (idle, harness.render())) << "a host start lights the lamp again";
}

//==============================================================================
// At 100 by 28 the segment bodies start at x 1, 35.67 and 70.33 and are 28.67 by 24;
// grown by 2 px for hit testing, with 2 px strips between them.
TEST (SpeedSelector, SegmentsAreFoundInTheirGrownBodiesOnly)
{
    ParameterTreeHost host;
    SpeedSelector selector (host.parameter (ParamIDs::ttRpm));
    selector.setSize (100, 28);

    struct Case { float x, y; int segment; };

    // Grown, the segments span x -1 to 31.67, 33.67 to 66.33 and 68.33 to 101, and y -1 to 27. The
    // near edge belongs to a segment and the far edge does not: x -1 gives segment 0 while x 101
    // gives -1, and y 26.9 hits where y 27 misses.
    const Case cases[] =
    {
        { -1.0f, 14.0f, 0 }, { 15.0f, -1.0f, 0 }, { 15.0f, 26.9f, 0 }, { 15.0f, 27.0f, -1 },
        { 31.6f, 14.0f, 0 }, { 31.7f, 14.0f, -1 }, { 33.6f, 14.0f, -1 }, { 33.67f, 14.0f, 1 },
        { 50.0f, 14.0f, 1 }, { 68.0f, 14.0f, -1 }, { 85.0f, 14.0f, 2 }, { 101.0f, 14.0f, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (selector.getSegmentAt (c.x, c.y), c.segment) << c.x << ", " << c.y;
}

TEST (SpeedSelector, WritesOnlyADifferentSegmentAndNothingFromTheGaps)
{
    struct Case { const char* name; float before; float x; float after; const char* log; };

    // The gap clicks at 32.5 and 67.5 fall in the strips 31.67 to 33.67 and 66.33 to 68.33,
    // outside even the grown bodies.
    const Case cases[] =
    {
        { "33 to 45",          0.0f, 50.0f, 1.0f, "bve" },
        { "33 to 78",          0.0f, 85.0f, 2.0f, "bve" },
        { "78 to 33",          2.0f, 15.0f, 0.0f, "bve" },
        { "45 again",          1.0f, 50.0f, 1.0f, ""    },
        { "gap between 33/45", 0.0f, 32.5f, 0.0f, ""    },
        { "gap between 45/78", 2.0f, 67.5f, 2.0f, ""    },
    };

    for (const auto& c : cases)
    {
        ParameterTreeHost host;
        host.setPlainValue (ParamIDs::ttRpm, c.before);
        SpeedSelector selector (host.parameter (ParamIDs::ttRpm));
        Backdrop backdrop (selector);
        ComponentHarness harness (backdrop, 100, 28);
        ParameterLog log (host.parameter (ParamIDs::ttRpm));

        harness.click ({ c.x, 14.0f });

        EXPECT_EQ (host.plainValue (ParamIDs::ttRpm), c.after) << c.name;
        EXPECT_EQ (log.text, c.log) << c.name;
    }
}

TEST (SpeedSelector, FollowsTheParameterAndRendersItsStates)
{
    ParameterTreeHost host;
    SpeedSelector selector (host.parameter (ParamIDs::ttRpm));
    Backdrop backdrop (selector);
    ComponentHarness harness (backdrop, 100, 28);

    const auto at33 = harness.render();
    writeRender (at33, "speed_selector_33");

    // The change comes from the host and not from a click, so the new picture shows that the
    // selector listens to the parameter.
    host.setPlainValue (ParamIDs::ttRpm, 2.0f);
    const auto at78 = harness.render();
    EXPECT_FALSE (imagesEqual (at33, at78));
    writeRender (at78, "speed_selector_78");

    harness.moveTo ({ 50.0f, 14.0f });
    writeRender (harness.render(), "speed_selector_78_hover_45");

    // A click in a gap presses no segment: the picture stays as it was.
    harness.moveAway();
    // The pointer was moved away first, so the hover picture of the 45 segment is gone, and the
    // comparison is made while the button is still down.
    harness.press ({ 32.5f, 14.0f });
    EXPECT_TRUE (imagesEqual (at78, harness.render()));
    harness.release();
}

//==============================================================================
TEST (StatusLed, FollowsBypassWithinOnePollAndPassesClicksToTheTurntable)
{
    ParameterTreeHost host;
    // Time moves only when the test advances this clock, so "within one poll" is checked exactly
    // and without waiting. The turntable and the lamp share it.
    ManualClock clock;
    Turntable turntable (host.parameter (ParamIDs::bypass),
                         host.apvts.getRawParameterValue (ParamIDs::ttRpm),
                         host.apvts.getRawParameterValue (ParamIDs::ttPitch),
                         clock);
    StatusLed lamp (host.apvts.getRawParameterValue (ParamIDs::bypass), clock);
    constexpr int pollMs = 50;

    Backdrop backdrop (turntable);
    // Added after the turntable, the lamp lies in front of it, so a click at its centre reaches
    // the turntable only if the lamp lets it through.
    backdrop.addAndMakeVisible (lamp);
    ComponentHarness harness (backdrop, 396, 444);

    // Over the tonearm's pivot disc, where the turntable takes clicks.
    lamp.setBounds (352, 52, 13, 13);
    const auto centre = harness.centreOf (lamp).roundToInt();
    EXPECT_GT (redAt (harness.render(), centre.x, centre.y), lampLitRed);

    host.setPlainValue (ParamIDs::bypass, 1.0f);
    clock.advance (pollMs);
    EXPECT_LT (redAt (harness.render(), centre.x, centre.y), lampLitRed) << "dark after one 50 ms poll";

    juce::Image lampAlone (juce::Image::ARGB, 13, 13, true);
    {
        // The inner scope ends the graphics context before the image is written out, so all
        // drawing has reached the image by then.
        juce::Graphics g (lampAlone);
        lamp.paintEntireComponent (g, false);
    }
    writeRender (lampAlone, "status_led_dark");

    harness.click (harness.centreOf (lamp));
    EXPECT_EQ (host.plainValue (ParamIDs::bypass), 0.0f) << "the click went through the lamp to the tonearm";
    clock.advance (pollMs);
    EXPECT_GT (redAt (harness.render(), centre.x, centre.y), lampLitRed) << "lit again after one poll";

    {
        // The image still holds the dark lamp; without clearing, the lit one would be painted over
        // it.
        lampAlone.clear (lampAlone.getBounds());
        juce::Graphics g (lampAlone);
        lamp.paintEntireComponent (g, false);
    }
    writeRender (lampAlone, "status_led_lit");
}

//==============================================================================
namespace
{
    // The fader bound to "ttPitch" the way the editor binds it.
    struct PitchRig
    {
        PitchRig()
        {
            // The constructor's body runs once all members exist, so this setting comes after the
            // attachment's own set-up of the fader and is the one that stays.
            pitch.fader.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
        }

        ParameterTreeHost host;
        PitchFader pitch;
        // Member order matters: the attachment refers to the host and the fader, so it is declared
        // after both and destroyed before them. The harness, built on the backdrop, goes first of
        // all.
        juce::AudioProcessorValueTreeState::SliderAttachment attachment { host.apvts, ParamIDs::ttPitch, pitch.fader };
        Backdrop backdrop { pitch };
        ComponentHarness harness { backdrop, 62, 182 };

        float value() const { return host.plainValue (ParamIDs::ttPitch); }

        // The cap's centre in the widget for a fader value.
        juce::Point<float> capAt (double v) const
        {
            // Asking the fader for the position keeps the tests' mouse points on the cap if its
            // layout changes.
            return harness.pointIn (pitch.fader, { pitch.fader.getWidth() * 0.5f, pitch.fader.getPositionOfValue (v) });
        }
    };
}

TEST (PitchFader, UserGesturesSnapToZeroInsideTheDeadZone)
{
    struct Case { double attempted; double snapped; };

    // The dead zone excludes its edge: 0.2499 becomes 0, while 0.25 and -0.25 stay as they are.
    const Case cases[] = { { 0.2, 0.0 }, { -0.1, 0.0 }, { 0.2499, 0.0 }, { 0.25, 0.25 }, { -0.25, -0.25 }, { 3.0, 3.0 } };

    PitchFader pitch;

    for (const auto& c : cases)
        EXPECT_EQ (pitch.fader.snapValue (c.attempted, juce::Slider::notDragging), c.snapped) << c.attempted;
}

TEST (PitchFader, DraggingMovesByTheDistanceAndLandsOnZeroNearTheCentre)
{
    struct Case { double target; float expected; };

    // Drags that would end at 0.2 or -0.1 end at 0; farther ones keep their value.
    const Case cases[] = { { 0.2, 0.0f }, { -0.1, 0.0f }, { 1.0, 1.0f }, { -2.0, -2.0f } };

    for (const auto& c : cases)
    {
        PitchRig rig;
        ParameterLog log (rig.host.parameter (ParamIDs::ttPitch));

        // The framework's default drag: the full range of 16 percent over 250 pixels,
        // upwards for higher values, wherever on the fader the drag begins.
        const auto start = rig.capAt (0.0);
        rig.harness.press (start);
        // A target of 1.0 is 1 / 16 * 250 = 15.625 pixels. It is subtracted because y grows
        // downwards and higher values lie upwards.
        rig.harness.dragTo (start - juce::Point<float> (0.0f, (float) (c.target / 16.0 * 250.0)));
        rig.harness.release();

        EXPECT_NEAR (rig.value(), c.expected, 0.011f) << c.target;
        // The tolerance above would let 0.01 pass, so a snapped drag is also required to give
        // exactly 0.
        EXPECT_TRUE (c.expected != 0.0f || rig.value() == 0.0f) << "exactly 0 from " << c.target;
        // A drag that ends in the dead zone leaves the value at 0, so its gesture opens and closes
        // without a value in between.
        EXPECT_EQ (log.text, c.expected == 0.0f ? "be" : "bve") << "one gesture for " << c.target;
    }

    // A click on the slot away from the cap leaves the value alone.
    PitchRig rig;
    rig.harness.click (rig.capAt (6.0));
    EXPECT_EQ (rig.value(), 0.0f);
}

TEST (PitchFader, HostValuesAreNotSnappedAndDoubleClickResets)
{
    PitchRig rig;
    const auto before = rig.harness.render();

    // 0.1 lies inside the dead zone, so a fader that snapped host values would show 0 here.
    rig.host.setPlainValue (ParamIDs::ttPitch, 0.1f);
    EXPECT_NEAR (rig.pitch.fader.getValue(), 0.1, 1.0e-6);
    rig.harness.pump (30);
    EXPECT_FALSE (imagesEqual (before, rig.harness.render())) << "the widget repaints for host changes";

    rig.harness.doubleClick (rig.capAt (0.1));
    EXPECT_EQ (rig.value(), 0.0f);

    // Moves the value off 0 again; otherwise the Alt-click below would have nothing to reset.
    rig.host.setPlainValue (ParamIDs::ttPitch, 4.0f);
    rig.harness.click (rig.capAt (4.0), juce::ModifierKeys::altModifier);
    EXPECT_EQ (rig.value(), 0.0f);
}

TEST (PitchFader, ShowsTheValueOnlyWhileHoveredOrDragged)
{
    PitchRig rig;
    rig.host.setPlainValue (ParamIDs::ttPitch, 3.5f);

    // The value's strip is the top 16 rows, over the fader's centre line.
    const auto inkInValueStrip = [&]
    {
        const auto image = rig.harness.render();
        return countInkPixels (image.getClippedImage ({ 0, 0, 46, 16 }), Backdrop::colour);
    };

    rig.harness.moveAway();
    EXPECT_EQ (inkInValueStrip(), 0);
    writeRender (rig.harness.render(), "pitch_fader_plus_3_5");

    rig.harness.moveTo (rig.capAt (3.5));
    rig.harness.pump (30);
    EXPECT_GT (inkInValueStrip(), 20);
    writeRender (rig.harness.render(), "pitch_fader_hovered");

    // Still shown while a drag that began on the fader continues outside it.
    rig.harness.press (rig.capAt (3.5));
    rig.harness.dragTo ({ 58.0f, 60.0f });
    rig.harness.pump (30);
    EXPECT_GT (inkInValueStrip(), 20);
    rig.harness.release();
    // The button is released before the pointer leaves, since a drag in progress would keep the
    // value on show.
    rig.harness.moveAway();
    rig.harness.pump (30);
    EXPECT_EQ (inkInValueStrip(), 0);
}
