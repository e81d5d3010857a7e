#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/AssertionFailures.h"
#include "tests/support/VirtualDisplay.h"

// The host side runs on a message thread of its own, as in a real host: plug-in instances
// are created, prepared and processed on it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    failTestsOnFrameworkAssertions();

    // On Linux the plug-in's copy of the framework runs its own message thread, and reports
    // a latency change (in prepareToPlay) to the host from there; the framework's host side
    // asserts that restartComponent comes from its own message thread, although it handles
    // the call from any thread. Framework against framework, so it fails no test here.
    const ExpectedFrameworkAssertion restartFromThePluginsMessageThread ("juce_VST3PluginFormat.cpp:3635");
    createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
