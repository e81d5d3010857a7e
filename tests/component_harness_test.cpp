/*
 * Checks the component harness itself, so that the widget tests can rely on it. The first test
 * sends moves, clicks, wheel and drag through the peer and compares the callbacks a recording
 * component logs, in order. The second renders a component to an image and runs the message loop
 * until a posted call arrives.
 */
#include <gtest/gtest.h>

#include "tests/support/ComponentHarness.h"

namespace
{
    // Records what the framework delivers, to show that the harness's input is real input.
    struct Recorder final : public juce::Component
    {
        void mouseEnter (const juce::MouseEvent&) override       { log << "enter "; }
        void mouseExit (const juce::MouseEvent&) override        { log << "exit "; }
        void mouseDown (const juce::MouseEvent& e) override      { log << (e.mods.isAltDown() ? "altdown " : "down "); }
        void mouseDrag (const juce::MouseEvent&) override        { log << "drag "; }
        void mouseUp (const juce::MouseEvent&) override          { log << "up "; }
        void mouseDoubleClick (const juce::MouseEvent&) override { log << "double "; }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
        {
            log << "wheel" << (w.deltaY > 0 ? "+ " : "- ");
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkred); }

        juce::String log;
    };
}

TEST (ComponentHarness, DeliversRealMouseInputThroughThePeer)
{
    juce::Component parent;
    Recorder child;
    parent.addAndMakeVisible (child);
    child.setBounds (10, 10, 30, 30);

    ComponentHarness harness (parent, 80, 60);
    ASSERT_NE (parent.getPeer(), nullptr);

    harness.moveTo (harness.centreOf (child));
    EXPECT_TRUE (child.isMouseOver());
    harness.moveTo ({ 70.0f, 50.0f });
    EXPECT_FALSE (child.isMouseOver());

    // Drops the enter and exit of the hover check, so the expected text starts with a fresh enter.
    child.log.clear();
    harness.click (harness.centreOf (child), juce::ModifierKeys::altModifier);
    harness.doubleClick (harness.centreOf (child));
    harness.wheel (harness.centreOf (child), 0.0f, 0.5f);
    harness.press (harness.centreOf (child));
    harness.dragTo ({ 75.0f, 55.0f });
    harness.pump (30);     // nothing the X server sends may end the drag
    // The pointer is now at (75, 55), outside the child's 10 to 40 square; the held button alone
    // keeps the child as the target.
    EXPECT_TRUE (child.isMouseButtonDown());
    EXPECT_TRUE (child.isMouseOverOrDragging());
    harness.release();
    harness.moveAway();

    // The double click arrives after the second up, and the alt click before it does not count
    // toward it. The exit comes only after the button is released.
    EXPECT_EQ (child.log.trim(), "enter altdown up down up down up double wheel+ down drag up exit");
}

TEST (ComponentHarness, RendersAndPumpsAsynchronousCalls)
{
    Recorder component;
    ComponentHarness harness (component, 20, 10);

    const auto image = harness.render();
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 20, 10));
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::darkred);

    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });
    // The posted call runs only when the message loop does, so the flag cannot change without
    // pumping.
    EXPECT_TRUE (harness.pumpUntil ([&called] { return called; }));
}
