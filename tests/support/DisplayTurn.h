#pragma once

#include <juce_core/juce_core.h>

/*  The test programs share one virtual X server and so one pointer. Whoever opens a
    window on it takes this lock first and holds it until the window has closed, so the
    windows of parallel tests never overlap and no pointer crossing meant for one test's
    window reaches another's. The lock is per X server: test runs on other virtual
    displays do not wait.

    Turns nest: a test that holds one while a harness takes its own keeps the display
    until both have ended. The lock beneath is a file lock, which belongs to the whole
    process and goes with the first of its descriptors to close, so every turn of a
    process shares one lock object, which counts them.
*/
class DisplayTurn
{
public:
    DisplayTurn()    { processLock().enter(); }
    ~DisplayTurn()   { processLock().exit(); }

    static juce::String lockName()
    {
        return "TavrineTestPointer" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})
                                          .retainCharacters ("0123456789");
    }

private:
    static juce::InterProcessLock& processLock()
    {
        static juce::InterProcessLock lock { lockName() };
        return lock;
    }

    JUCE_DECLARE_NON_COPYABLE (DisplayTurn)
};
