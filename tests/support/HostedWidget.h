#pragma once

#include "editor/FuzzLookAndFeel.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/RepaintCounter.h"

#include <functional>
#include <memory>

/** One widget in a window of its own, inside a plain parent that carries the editor's
    look-and-feel, as the editor hosts its widgets. */
template <typename Widget>
struct HostedWidget
{
    template <typename... Args>
    explicit HostedWidget (juce::Rectangle<int> bounds, Args&&... args)
        : widget (std::forward<Args> (args)...)
    {
        parent.setLookAndFeel (&lookAndFeel);
        parent.addAndMakeVisible (widget);
        widget.setBounds (bounds);
        harness = std::make_unique<ComponentHarness> (parent, bounds.getRight() + 20, bounds.getBottom() + 20);
        harness->pump (30);
    }

    ~HostedWidget()
    {
        harness.reset();
        parent.setLookAndFeel (nullptr);
    }

    /** Number of repaints of the widget that the action asks for. */
    int repaintsDuring (const std::function<void()>& action)
    {
        RepaintCounter counter (widget);
        action();
        return counter.getCount();
    }

    /** A point in the widget's coordinates, for the harness's mouse methods. */
    juce::Point<float> at (float x, float y) const { return harness->pointIn (widget, { x, y }); }

    juce::Image render() { return widget.createComponentSnapshot (widget.getLocalBounds()); }

    struct Plate final : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffc6c6c3)); }
    };

    FuzzLookAndFeel lookAndFeel;
    Plate parent;
    Widget widget;
    std::unique_ptr<ComponentHarness> harness;
};
