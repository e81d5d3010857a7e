#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Counts the repaints that a component asks for while the counter exists. Counting paints
    would also count the repaints the window system asks for (another window moving over
    ours, say); this counts the component's own repaint() calls, as they happen. While it is
    installed the component itself draws nothing, so render before or after. */
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& componentToWatch)
        : component (componentToWatch)
    {
        component.setCachedComponentImage (new Recorder (requests));
        requests = 0;     // installing it repaints once
    }

    ~RepaintCounter()
    {
        component.setCachedComponentImage (nullptr);
    }

    int getCount() const noexcept { return requests; }

private:
    struct Recorder final : public juce::CachedComponentImage
    {
        explicit Recorder (int& counter) : count (counter) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override                              { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override     { ++count; return true; }
        void releaseResources() override {}

        int& count;
    };

    juce::Component& component;
    int requests = 0;

    JUCE_DECLARE_NON_COPYABLE (RepaintCounter)
};
