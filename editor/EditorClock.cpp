/*
 * Forwards every clock call to JUCE's high-resolution counter or to the timer passed in, so the
 * adapter keeps no state and a single instance can serve many timers.
 */
#include "editor/EditorClock.h"

namespace
{
    class SystemClock final : public EditorClock
    {
    public:
        double getMilliseconds() const override                                  { return juce::Time::getMillisecondCounterHiRes(); }
        void startTimer (juce::Timer& timer, int intervalMilliseconds) override  { timer.startTimer (intervalMilliseconds); }
        void stopTimer (juce::Timer& timer) override                             { timer.stopTimer(); }
        bool isTimerRunning (const juce::Timer& timer) const override            { return timer.isTimerRunning(); }
    };
}

EditorClock& EditorClock::getSystemClock()
{
    // Constructed on the first call and shared by later ones.
    static SystemClock clock;
    return clock;
}
