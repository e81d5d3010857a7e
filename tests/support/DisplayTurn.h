#pragma once

#include <juce_core/juce_core.h>

/*  The test programs share one virtual X server and so one pointer. Whoever opens a
    window on it takes this lock first and holds it until the window has closed, so the
    windows of parallel tests never overlap and no pointer crossing meant for one test's
    window reaches another's. The lock is per X server: test runs on other virtual
    displays do not wait.
*/
class DisplayTurn
{
public:
    DisplayTurn()    { lock.enter(); }
    ~DisplayTurn()   { lock.exit(); }

    static juce::String lockName()
    {
        return "TavrineTestPointer" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})
                                          .retainCharacters ("0123456789");
    }

private:
    juce::InterProcessLock lock { lockName() };

    JUCE_DECLARE_NON_COPYABLE (DisplayTurn)
};
