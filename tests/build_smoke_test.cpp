/*
 * Constructs the whole audio processor and checks its reported name.
 */
#include <gtest/gtest.h>
#include "engine/TavrineAudioProcessor.h"

TEST (BuildSmoke, ProcessorConstructs)
{
    TavrineAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Weylan"));
}
