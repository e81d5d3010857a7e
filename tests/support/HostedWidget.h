#pragma once

#include "editor/FuzzLookAndFeel.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/PaintCounter.h"

#include <functional>
#include <memory>

/** One widget in a window of its own, inside a parent that counts paints and carries the
    editor's look-and-feel, as the editor hosts its widgets. */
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

    /** Number of repaints that the action causes. */
    int paintsDuring (const std::function<void()>& action)
    {
        harness->pump (30);
        const auto before = parent.paints;
        action();
        harness->pump (60);
        return parent.paints - before;
    }

    /** A point in the widget's coordinates, for the harness's mouse methods. */
    juce::Point<float> at (float x, float y) const { return harness->pointIn (widget, { x, y }); }

    juce::Image render() { return widget.createComponentSnapshot (widget.getLocalBounds()); }

    FuzzLookAndFeel lookAndFeel;
    PaintCounter parent;
    Widget widget;
    std::unique_ptr<ComponentHarness> harness;
};
