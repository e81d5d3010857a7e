#include <gtest/gtest.h>

#include "editor/Turntable.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/DeckTestSupport.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ParameterTreeHost.h"

namespace
{
    // The turntable at the size the editor gives it, in front of the panel grey, animated
    // by a clock that the test advances.
    struct TurntableRig
    {
        explicit TurntableRig (float bypassValue)
            : bypassAtStart ((host.setPlainValue (ParamIDs::bypass, bypassValue), bypassValue))
        {
        }

        ParameterTreeHost host;
        float bypassAtStart;    // set before the turntable exists, as when an editor opens
        ManualClock clock;
        Turntable turntable { host.parameter (ParamIDs::bypass),
                              host.apvts.getRawParameterValue (ParamIDs::ttRpm),
                              host.apvts.getRawParameterValue (ParamIDs::ttPitch),
                              clock };
        Backdrop backdrop { turntable };
        ComponentHarness harness { backdrop, 396, 444 };

        float bypass() const { return host.plainValue (ParamIDs::bypass); }
        bool animating() const { return clock.isTimerRunning (turntable); }
    };

    constexpr int stepMs = 16;
    constexpr int stopWaitMs = 4000;
}

TEST (Turntable, PivotSitsWhereTheStatusLampIsPlaced)
{
    TurntableRig rig (0.0f);
    EXPECT_EQ (rig.turntable.armPivot, juce::Point<float> (358.0f, 58.0f));
}

// With the deck running the arm lies on the record: from the pivot (358, 58) towards the
// stylus near (254, 202); its counterweight sticks out behind the pivot.
TEST (Turntable, OnlyTheTonearmTogglesTheDeck)
{
    struct Case { const char* where; juce::Point<float> point; bool toggles; };

    const Case cases[] =
    {
        { "pivot",                 { 358.0f,  58.0f }, true  },
        { "edge of pivot disc",    { 381.0f,  58.0f }, true  },
        { "middle of the arm",     { 306.0f, 130.0f }, true  },
        { "near the stylus",       { 256.0f, 199.0f }, true  },
        { "counterweight",         { 380.0f,  25.0f }, true  },
        { "just beside the pivot", { 383.0f,  58.0f }, false },
        { "record label",          { 163.0f, 279.0f }, false },
        { "record groove",         {  40.0f, 300.0f }, false },
        { "empty corner",          {  10.0f,  10.0f }, false },
    };

    for (const auto& c : cases)
    {
        TurntableRig rig (0.0f);
        ParameterLog log (rig.host.parameter (ParamIDs::bypass));

        rig.harness.click (c.point);

        EXPECT_EQ (rig.bypass(), c.toggles ? 1.0f : 0.0f) << c.where;
        EXPECT_EQ (log.text, c.toggles ? "bve" : "") << c.where;
    }
}

TEST (Turntable, SecondClickStartsTheDeckAgainAsOneGesture)
{
    TurntableRig rig (0.0f);
    ParameterLog log (rig.host.parameter (ParamIDs::bypass));

    rig.harness.click (rig.turntable.armPivot);
    rig.clock.advance (50);
    rig.harness.click (rig.turntable.armPivot);

    EXPECT_EQ (rig.bypass(), 0.0f);
    EXPECT_EQ (log.text, "bvebve");
}

TEST (Turntable, AnimatesWhileTheDeckTurnsAndStopsOnceItHasComeToRest)
{
    TurntableRig rig (0.0f);
    EXPECT_TRUE (rig.animating());

    rig.clock.advance (300);
    EXPECT_TRUE (rig.animating()) << "a running deck never stops animating";

    // The spinning label changes the picture from step to step.
    const auto spinning = rig.harness.render();
    rig.clock.advance (stepMs);
    EXPECT_FALSE (imagesEqual (spinning, rig.harness.render()));

    rig.host.setPlainValue (ParamIDs::bypass, 1.0f);

    int stoppedForMs = 0;

    while (rig.animating() && stoppedForMs < stopWaitMs)
    {
        rig.clock.advance (stepMs);
        stoppedForMs += stepMs;
    }

    // A full run-down takes 1.2 s of step time; the arm has settled on its rest long before.
    ASSERT_FALSE (rig.animating());
    EXPECT_GE (stoppedForMs, 1200);
    EXPECT_LE (stoppedForMs, 1200 + 2 * stepMs);

    const auto atRest = rig.harness.render();
    rig.clock.advance (100);
    EXPECT_TRUE (imagesEqual (atRest, rig.harness.render()));
}

TEST (Turntable, DeckStoppedBeforeLayoutShowsTheArmAtRestWithoutAnimating)
{
    TurntableRig stopped (1.0f);
    EXPECT_FALSE (stopped.animating());

    const auto first = stopped.harness.render();
    stopped.clock.advance (100);
    EXPECT_TRUE (imagesEqual (first, stopped.harness.render()));

    // The arm lies on its rest, off the record, so the point that is on the arm of a
    // running deck is not on it now.
    ParameterLog log (stopped.host.parameter (ParamIDs::bypass));
    stopped.harness.click ({ 306.0f, 130.0f });
    EXPECT_EQ (log.text, "");
}

TEST (Turntable, EqualSizesDrawIdenticalRecords)
{
    TurntableRig a (1.0f);
    TurntableRig b (1.0f);
    EXPECT_TRUE (imagesEqual (a.harness.render(), b.harness.render()));
}

TEST (Turntable, RendersItsStates)
{
    {
        TurntableRig rig (0.0f);
        writeRender (rig.harness.render(), "turntable_running");

        rig.harness.moveTo ({ 306.0f, 130.0f });
        rig.harness.pump (30);
        writeRender (rig.harness.render(), "turntable_running_hovered");
    }

    TurntableRig rig (1.0f);
    const auto image = rig.harness.render();
    EXPECT_GT (countInkPixels (image, Backdrop::colour), 396 * 444 / 4);
    EXPECT_TRUE (writeRender (image, "turntable_stopped").existsAsFile());
}
