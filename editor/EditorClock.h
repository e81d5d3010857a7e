#pragma once

#include <juce_events/juce_events.h>

/** Where the editor's animated and polling widgets take their time and their timer ticks
    from. The program runs them on the system clock: the framework's timers and its
    high-resolution counter. Tests give the widgets a clock of their own and advance it, so
    the widgets step exactly as far as the test says, at once and without waiting.
    Message thread only.
*/
class EditorClock
{
public:
    virtual ~EditorClock() = default;

    /** Milliseconds since an arbitrary start; never runs backwards. */
    virtual double getMilliseconds() const = 0;

    /** Calls the timer back after every interval of this clock's time until it is stopped.
        Starting a running timer again restarts its count, as the framework's timers do. */
    virtual void startTimer (juce::Timer& timer, int intervalMilliseconds) = 0;
    virtual void stopTimer (juce::Timer& timer) = 0;
    virtual bool isTimerRunning (const juce::Timer& timer) const = 0;

    /** The clock the program runs on. */
    static EditorClock& getSystemClock();
};
