#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/AssertionFailures.h"
#include "tests/support/VirtualDisplay.h"

// The message manager and the desktop exist for the whole run, so components,
// timers and asynchronous calls behave in tests as they do in a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    failTestsOnFrameworkAssertions();
    createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
