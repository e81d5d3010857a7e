#pragma once

#include "editor/EditorClock.h"

#include <algorithm>
#include <vector>

/** A clock that stands still until the test advances it. The widgets' timers run on it
    alone: advance() calls each running timer back at every interval that falls due on the
    way, in the order they fall due, with the clock reading that moment. */
class ManualClock final : public EditorClock
{
public:
    double getMilliseconds() const override  { return now; }

    void startTimer (juce::Timer& timer, int intervalMilliseconds) override
    {
        stopTimer (timer);
        const auto interval = std::max (intervalMilliseconds, 1);
        running.push_back ({ &timer, interval, now + interval });
    }

    void stopTimer (juce::Timer& timer) override
    {
        running.erase (std::remove_if (running.begin(), running.end(), [&] (const Running& r) { return r.timer == &timer; }),
                       running.end());
    }

    bool isTimerRunning (const juce::Timer& timer) const override
    {
        return std::any_of (running.begin(), running.end(), [&] (const Running& r) { return r.timer == &timer; });
    }

    void advance (double milliseconds)
    {
        const auto end = now + milliseconds;

        for (;;)
        {
            // Earliest first; of two due together, the one started first.
            auto next = std::min_element (running.begin(), running.end(),
                                          [] (const Running& a, const Running& b) { return a.due < b.due; });

            if (next == running.end() || next->due > end)
                break;

            now = next->due;
            next->due += next->interval;
            next->timer->timerCallback();       // may start or stop timers, this one included
        }

        now = end;
    }

private:
    struct Running
    {
        juce::Timer* timer;
        int interval;
        double due;
    };

    std::vector<Running> running;
    double now = 0.0;
};
